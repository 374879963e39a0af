#include "platform/backends/web/web_keys.h"

#include <array>

#include "platform/cp437.h"

namespace web_keys {
namespace {

struct Named {
    std::string_view code;
    int usage;
};

// The codes that are not a run of letters, digits, function keys or keypad digits, by the
// USB usage the DOM names them after (UI Events KeyboardEvent code values).
constexpr std::array<Named, 46> kNamed = {{
    {"Enter", usb::kEnter},
    {"Escape", usb::kEscape},
    {"Backspace", usb::kBackspace},
    {"Tab", usb::kTab},
    {"Space", usb::kSpace},
    {"Minus", usb::kMinus},
    {"Equal", usb::kEquals},
    {"BracketLeft", usb::kLeftBracket},
    {"BracketRight", usb::kRightBracket},
    {"Backslash", usb::kBackslash},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", usb::kSlash},
    {"CapsLock", usb::kCapsLock},
    {"PrintScreen", 0x46},
    {"ScrollLock", usb::kScrollLock},
    {"Pause", usb::kPause},
    {"Insert", usb::kInsert},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"ArrowRight", usb::kRight},
    {"ArrowLeft", usb::kLeft},
    {"ArrowDown", usb::kDown},
    {"ArrowUp", usb::kUp},
    {"NumLock", usb::kNumLock},
    {"NumpadDivide", usb::kKeypadSlash},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", usb::kKeypadPlus},
    {"NumpadEnter", usb::kKeypadEnter},
    {"NumpadDecimal", usb::kKeypadPeriod},
    {"IntlBackslash", 0x64},
    {"ControlLeft", usb::kLeftCtrl},
    {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},
    {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},
    {"AltRight", 0xE6},
    {"MetaRight", 0xE7},
}};

// The number behind `prefix` in `code`, or -1.
int numbered(std::string_view code, std::string_view prefix) {
    if (!code.starts_with(prefix) || code.size() == prefix.size()) return -1;
    int n = 0;
    for (char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9' || n > 99) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The one character a key typed, or 0 for named keys ("Enter", "Dead", "Unidentified").
char32_t typed_char(std::string_view key) {
    const std::u32string code_points = cp437::decode_utf8(key);
    return code_points.size() == 1 && code_points[0] >= U' ' ? code_points[0] : 0;
}

bool keypad_digit(int usage) {
    return usage >= usb::kKeypad1 && usage <= usb::kKeypadPeriod;
}

}  // namespace

int usage(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return usb::kA + (code[3] - 'A');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? usb::kDigit0 : usb::kDigit1 + (code[5] - '1');
    if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
        return code[6] == '0' ? usb::kKeypadPeriod - 1 : usb::kKeypad1 + (code[6] - '1');
    if (const int f = numbered(code, "F"); f >= 1 && f <= 12) return usb::kF1 + f - 1;
    for (const Named& n : kNamed) {
        if (n.code == code) return n.usage;
    }
    return 0;
}

const char* pad_code(int index) {
    using key_pad::Button;
    // W3C Gamepad's standard mapping, button by button; the triggers stand for no key.
    constexpr std::array<Button, kPadButtons> kStandard = {
        Button::A,
        Button::B,
        Button::X,
        Button::Y,
        Button::LeftShoulder,
        Button::RightShoulder,
        Button::Other,
        Button::Other,
        Button::Back,
        Button::Start,
        Button::LeftStick,
        Button::RightStick,
        Button::DpadUp,
        Button::DpadDown,
        Button::DpadLeft,
        Button::DpadRight,
        Button::Guide,
    };
    if (index < 0 || index >= kPadButtons) return nullptr;
    const key_pad::Control* control = key_pad::control_of(kStandard[index]);
    if (!control) return nullptr;
    for (const Named& n : kNamed) {
        // Each code is a literal: its text ends in a 0.
        if (n.usage == control->usage) return n.code.data();
    }
    return nullptr;
}

bool game_key(const DomKey& event, bool typing) {
    const std::string_view code = event.code;
    if (code == "ArrowUp" || code == "ArrowDown" || code == "ArrowLeft" || code == "ArrowRight" ||
        code == "Space" || code == "Backspace" || code == "BracketRight" || code == "Slash")
        return true;
    // A character typed with Ctrl or Alt alone is a browser shortcut; with both it is AltGr's.
    const char32_t chr = event.ctrl == event.alt ? typed_char(event.key) : 0;
    if (typing) return code == "Tab" || chr != 0;
    // Outside a text field these two open a browser's find bar, which takes the keyboard.
    return chr == U'/' || chr == U'\'';
}

bool browser_only(std::string_view code, bool typing) {
    return code == "Tab" && !typing;
}

void Keyboard::key_down(const DomKey& event, std::int64_t now_ms) {
    if (event.key == "AltGraph") altgr_held_ = true;
    // The typematic repeats as the PC did; the system's own repeat is not a keystroke.
    if (event.repeat) return;
    const int key_usage = usage(event.code);
    const char32_t chr = typed_char(event.key);
    key_rules::Modifiers mods;
    mods.shift = event.shift;
    // Windows reports AltGr as Ctrl and Alt together.
    mods.altgr = altgr_held_ || (event.ctrl && event.alt && chr != 0);
    mods.ctrl = event.ctrl && !mods.altgr;
    mods.alt = event.alt && !mods.altgr;
    // The DOM tells no Num Lock state, but a keypad key that typed its digit had it on (or
    // Shift held with it off).
    if (keypad_digit(key_usage)) mods.num_lock = (chr != 0) != event.shift;
    input_.key_typed(key_usage, chr, mods, now_ms);
}

void Keyboard::key_up(const DomKey& event) {
    if (event.key == "AltGraph" || event.code == "AltRight") altgr_held_ = false;
    input_.key_up(usage(event.code));
}

void Keyboard::type(char32_t code_point, std::int64_t now_ms) {
    input_.type_alone(code_point, now_ms);
}

void Keyboard::focus_lost() {
    altgr_held_ = false;
    input_.focus_lost();
}

}  // namespace web_keys
