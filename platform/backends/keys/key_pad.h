// The keys a gamepad's controls stand for, on the desktop and on the page alike: the d-pad and
// the left stick are the arrow keys, A and Start are Space, Back is Escape, X is Enter and B
// Backspace (so a name is finished from the pad), the shoulder buttons the two speed keys as
// the US layout types them.
#pragma once

#include <cstdint>
#include <span>

namespace key_pad {

// A pad's controls, named as on the usual controller layout.
enum class Button : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Other,
};

// A control and the key it stands for: the key's USB usage (for the repeat) and its PC
// keystroke.
struct Control {
    Button button;
    int usage;
    std::uint16_t word;
};

// Every control that stands for a key, one row each: what a press looks up and what a pad
// taken away lets go.
std::span<const Control> controls();

// The row of `button`; null for a control that stands for no key.
const Control* control_of(Button button);

// How far the left stick must lean before it counts as the d-pad's key that way, of 32767.
constexpr int kDeadZone = 12000;

}  // namespace key_pad
