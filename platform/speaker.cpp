/*
 * Passes tones on to the installed backend, where 0 Hz means silence.
 */
#include "platform/speaker.h"

#include "platform/backend.h"

void sound(unsigned hz) {
    backend().tone(hz);
}

void nosound() {
    backend().tone(0);
}
