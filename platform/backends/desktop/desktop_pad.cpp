#include "platform/backends/desktop/desktop_pad.h"

namespace desktop {
namespace {

using key_pad::Button;
using key_pad::Control;

// The keys the stick's sides stand for: the d-pad's.
const Control& kUp = *key_pad::control_of(Button::DpadUp);
const Control& kDown = *key_pad::control_of(Button::DpadDown);
const Control& kLeft = *key_pad::control_of(Button::DpadLeft);
const Control& kRight = *key_pad::control_of(Button::DpadRight);

// A stick moved along one axis from one side (-1, 0, 1) to another: the key of the side it
// left goes up, the key of the side it took is held.
void lean(key_rules::Input& keys, int from, int to, const Control& less, const Control& more,
          std::int64_t now_ms) {
    if (from == to) return;
    if (from != 0) keys.key_up((from < 0 ? less : more).usage);
    if (to != 0) {
        const Control& c = to < 0 ? less : more;
        keys.hold(c.usage, c.word, now_ms);
    }
}

int direction(int value) {
    if (value <= -Pads::kDeadZone) return -1;
    if (value >= Pads::kDeadZone) return 1;
    return 0;
}

}  // namespace

Pads::Stick& Pads::stick_of(int pad) {
    for (Stick& s : sticks_) {
        if (s.pad == pad) return s;
    }
    for (Stick& s : sticks_) {
        if (s.pad < 0) {
            s.pad = pad;
            return s;
        }
    }
    // More pads than places: the last place is shared.
    sticks_.back().pad = pad;
    return sticks_.back();
}

void Pads::handle(const Event& event, std::int64_t now_ms) {
    switch (event.kind) {
        case Event::PadDown:
            if (const Control* c = key_pad::control_of(event.button))
                keys_.hold(c->usage, c->word, now_ms);
            break;
        case Event::PadUp:
            if (const Control* c = key_pad::control_of(event.button)) keys_.key_up(c->usage);
            break;
        case Event::PadMotion: {
            Stick& stick = stick_of(event.pad);
            const int to = direction(event.value);
            if (event.axis == PadAxis::LeftX) {
                lean(keys_, stick.x, to, kLeft, kRight, now_ms);
                stick.x = to;
            } else if (event.axis == PadAxis::LeftY) {
                lean(keys_, stick.y, to, kUp, kDown, now_ms);
                stick.y = to;
            }
            break;
        }
        case Event::PadRemoved:
            // Whatever it held is let go.
            for (const Control& c : key_pad::controls()) keys_.key_up(c.usage);
            stick_of(event.pad) = Stick{};
            break;
        default:
            break;
    }
}

void Pads::release_all() {
    for (Stick& s : sticks_) s.x = s.y = 0;
}

}  // namespace desktop
