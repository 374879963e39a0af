// The message loop of a game: one pending message, filled from the fall timer or the keyboard.
#include "engine/messages.h"

#include <cstdint>
#include <cstdlib>

#include "engine/moves.h"
#include "engine/rows.h"
#include "engine/spawn.h"
#include "platform/bios_clock.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/cells.h"

int MESSAGE = 0;
// Kept: the fall speed carries over to the next game; only the speed keys change it.
int TIMEINT = 10;

// Kept: the first piece of a game steps down right after it appears. The latest clock reading
// and the reading at which the last fall step was posted carry over from one game to the next.
// File statics rather than an unnamed namespace: there `tm` would clash with the C library's
// struct tm, which some C libraries declare through <cstdlib>.
static std::int32_t tm = 0;
static std::int32_t old = 0;

namespace {

// Kept: the speed keys go by their place on the keyboard, not by what they type: the second
// key right of P and the key left of the right Shift.
constexpr int kFaster = pc_scan::kRightBracket;
constexpr int kSlower = pc_scan::kSlash;

bool isInternalCode(int scan) {
    return scan >= MSG_REDRAW && scan <= MSG_NEWBOX;
}

}  // namespace

int timeCome() {
    tm = biostime(0, tm);
    // Mended: the fall timer survives midnight. The count starts again from 0 then: a reading
    // below the last step is due at once, else no step would come for a day.
    if (tm < old) {
        old = tm;
        return 1;
    }
    if (tm - old >= std::int32_t(TIMEINT)) {
        old = tm;
        return 1;
    }
    return 0;
}

void getMessage() {
    if (MESSAGE != MSG_NONE) return;
    if (timeCome()) {
        MESSAGE = MSG_TICK;
        return;
    }
    if (bioskey(1) != 0) {
        // The scan code with its sign kept, as a 16-bit keystroke word shifted right by 8;
        // the character code is dropped, so Shift and Caps Lock make no difference.
        const int scan = std::int16_t(std::uint16_t(bioskey(0))) >> 8;
        // Mended: the keys 4 to 7 no longer act as internal messages. Their scan codes equal
        // the message numbers; taken as messages they could hang the game. Ignored as keys.
        MESSAGE = isInternalCode(scan) ? MSG_NONE : scan;
    }
}

void test() {
    gotoxy(1, 1);
    console::printf("TIMEINT=%i ", TIMEINT);
}

void dispatchMessage() {
    switch (MESSAGE) {
        case pc_scan::kEscape:
            // Kept: escape ends the whole program at once; the game is neither ranked nor saved.
            closegraph();
            std::exit(0);
        case MSG_REDRAW:
            draw();
            break;
        case MSG_LANDED:
            lineFull();
            break;
        case MSG_TICK:
            moveDown();
            break;
        case MSG_NEWBOX:
            drawbox();
            genBox();
            drawVbox();
            break;
        case kFaster:
            if (TIMEINT > 1) --TIMEINT;
            test();
            MESSAGE = MSG_NONE;
            break;
        case kSlower:
            if (TIMEINT < 12) ++TIMEINT;
            test();
            MESSAGE = MSG_NONE;
            break;
        case pc_scan::kSpace:
        case pc_scan::kUp:
            rotate();
            break;
        case pc_scan::kLeft:
            moveLeft();
            break;
        case pc_scan::kRight:
            moveRight();
            break;
        case pc_scan::kDown:
            fallDown();
            break;
        default:
            MESSAGE = MSG_NONE;
            break;
    }
}
