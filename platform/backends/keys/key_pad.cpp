/*
 * Keeps one fixed table that ties pad buttons to keys, handed out whole for walking or searched
 * for a single button's row.
 */
#include "platform/backends/keys/key_pad.h"

#include <array>

#include "platform/backends/keys/key_rules.h"
#include "platform/keyboard.h"

namespace key_pad {
namespace {

constexpr std::uint16_t kSpace = keyboard::word(pc_scan::kSpace, pc_char::kSpace);

// A and Start share usb::kSpace, so a repeat tracked by usage, as in Typematic, ends when either
// is released. Keep the size equal to the rows: a spare one would be zero-filled and read as
// Button::A with word 0.
constexpr std::array<Control, 11> kControls = {{
    {Button::DpadUp, usb::kUp, keyboard::word(pc_scan::kUp, 0)},
    {Button::DpadDown, usb::kDown, keyboard::word(pc_scan::kDown, 0)},
    {Button::DpadLeft, usb::kLeft, keyboard::word(pc_scan::kLeft, 0)},
    {Button::DpadRight, usb::kRight, keyboard::word(pc_scan::kRight, 0)},
    {Button::A, usb::kSpace, kSpace},
    {Button::Start, usb::kSpace, kSpace},
    {Button::Back, usb::kEscape, keyboard::word(pc_scan::kEscape, pc_char::kEscape)},
    {Button::X, usb::kEnter, keyboard::word(pc_scan::kEnter, pc_char::kEnter)},
    {Button::B, usb::kBackspace, keyboard::word(pc_scan::kBackspace, pc_char::kBackspace)},
    // Faster and slower, as the US layout types them.
    {Button::RightShoulder, usb::kRightBracket, keyboard::word(pc_scan::kRightBracket, ']')},
    {Button::LeftShoulder, usb::kSlash, keyboard::word(pc_scan::kSlash, '/')},
}};

}  // namespace

std::span<const Control> controls() {
    // The table has static storage, so the span and control_of()'s pointers stay valid.
    return kControls;
}

const Control* control_of(Button button) {
    for (const Control& c : kControls) {
        if (c.button == button) return &c;
    }
    // Y, Guide, both stick buttons and Other end here.
    return nullptr;
}

}  // namespace key_pad
