#include "platform/backends/desktop/desktop_pad.h"

#include "platform/keyboard.h"

namespace desktop {
namespace {

// The key each control stands for: its USB usage (for the repeat) and its PC keystroke.
struct Stand {
    int usage;
    std::uint16_t word;
};

constexpr Stand kUp{usb::kUp, keyboard::word(pc_scan::kUp, 0)};
constexpr Stand kDown{usb::kDown, keyboard::word(pc_scan::kDown, 0)};
constexpr Stand kLeft{usb::kLeft, keyboard::word(pc_scan::kLeft, 0)};
constexpr Stand kRight{usb::kRight, keyboard::word(pc_scan::kRight, 0)};
constexpr Stand kSpace{usb::kSpace, keyboard::word(pc_scan::kSpace, pc_char::kSpace)};
constexpr Stand kEscape{usb::kEscape, keyboard::word(pc_scan::kEscape, pc_char::kEscape)};
// A name entry is finished from the pad too.
constexpr Stand kEnter{usb::kEnter, keyboard::word(pc_scan::kEnter, pc_char::kEnter)};
constexpr Stand kBackspace{usb::kBackspace,
                           keyboard::word(pc_scan::kBackspace, pc_char::kBackspace)};
// The speed keys as the US layout types them: faster, slower.
constexpr Stand kFaster{usb::kRightBracket, keyboard::word(pc_scan::kRightBracket, ']')};
constexpr Stand kSlower{usb::kSlash, keyboard::word(pc_scan::kSlash, '/')};

const Stand* stand_of(PadButton button) {
    switch (button) {
        case PadButton::DpadUp:
            return &kUp;
        case PadButton::DpadDown:
            return &kDown;
        case PadButton::DpadLeft:
            return &kLeft;
        case PadButton::DpadRight:
            return &kRight;
        case PadButton::A:
        case PadButton::Start:
            return &kSpace;
        case PadButton::Back:
            return &kEscape;
        case PadButton::X:
            return &kEnter;
        case PadButton::B:
            return &kBackspace;
        case PadButton::RightShoulder:
            return &kFaster;
        case PadButton::LeftShoulder:
            return &kSlower;
        default:
            return nullptr;
    }
}

// A stick moved along one axis from one side (-1, 0, 1) to another: the key of the side it
// left goes up, the key of the side it took is held.
void lean(key_rules::Input& keys, int from, int to, const Stand& less, const Stand& more,
          std::int64_t now_ms) {
    if (from == to) return;
    if (from != 0) keys.key_up((from < 0 ? less : more).usage);
    if (to != 0) {
        const Stand& s = to < 0 ? less : more;
        keys.hold(s.usage, s.word, now_ms);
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
            if (const Stand* s = stand_of(event.button)) keys_.hold(s->usage, s->word, now_ms);
            break;
        case Event::PadUp:
            if (const Stand* s = stand_of(event.button)) keys_.key_up(s->usage);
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
            for (const Stand* s :
                 {&kUp, &kDown, &kLeft, &kRight, &kSpace, &kEscape, &kFaster, &kSlower})
                keys_.key_up(s->usage);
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
