// The speaker cues: each tone on, held, off; the next starts at once. They block.
#include "frontend/cues.h"

#include "platform/bios_clock.h"
#include "platform/speaker.h"

namespace {

// Kept: the speaker cues block the game while they sound; keys pressed meanwhile wait.
void tone(unsigned hz, unsigned ms) {
    sound(hz);
    delay(ms);
    nosound();
}

}  // namespace

void sound_line() {
    tone(150, 100);
}

void sound_level() {
    tone(400, 150);
    tone(500, 150);
    tone(450, 150);
}

void sound_game_over() {
    tone(150, 150);
    tone(75, 200);
}
