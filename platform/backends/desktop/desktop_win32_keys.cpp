#include "platform/backends/desktop/desktop_win32_keys.h"

#include <array>
#include <cstdint>

namespace win32_keys {
namespace {

// Set-1 scan code to usage, keys without the E0 prefix.
constexpr std::array<std::uint8_t, 0x80> kPlain = [] {
    std::array<std::uint8_t, 0x80> t{};
    t[0x01] = 0x29;                                                                 // Escape
    for (int i = 0; i < 9; ++i) t[std::size_t(0x02 + i)] = std::uint8_t(0x1E + i);  // 1-9
    t[0x0B] = 0x27;                                                                 // 0
    t[0x0C] = 0x2D;                                                                 // -
    t[0x0D] = 0x2E;                                                                 // =
    t[0x0E] = 0x2A;                                                                 // Backspace
    t[0x0F] = 0x2B;                                                                 // Tab
    constexpr std::uint8_t kTop[] = {0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13};
    for (int i = 0; i < 10; ++i) t[std::size_t(0x10 + i)] = kTop[i];  // Q-P
    t[0x1A] = 0x2F;                                                   // [
    t[0x1B] = 0x30;                                                   // ]
    t[0x1C] = 0x28;                                                   // Enter
    t[0x1D] = 0xE0;                                                   // left Ctrl
    constexpr std::uint8_t kHome[] = {0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F};
    for (int i = 0; i < 9; ++i) t[std::size_t(0x1E + i)] = kHome[i];  // A-L
    t[0x27] = 0x33;                                                   // ;
    t[0x28] = 0x34;                                                   // '
    t[0x29] = 0x35;                                                   // `
    t[0x2A] = 0xE1;                                                   // left Shift
    t[0x2B] = 0x31;  // backslash (the ISO keyboard's # key sends the same)
    constexpr std::uint8_t kBottom[] = {0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10};
    for (int i = 0; i < 7; ++i) t[std::size_t(0x2C + i)] = kBottom[i];               // Z-M
    t[0x33] = 0x36;                                                                  // ,
    t[0x34] = 0x37;                                                                  // .
    t[0x35] = 0x38;                                                                  // /
    t[0x36] = 0xE5;                                                                  // right Shift
    t[0x37] = 0x55;                                                                  // keypad *
    t[0x38] = 0xE2;                                                                  // left Alt
    t[0x39] = 0x2C;                                                                  // Space
    t[0x3A] = 0x39;                                                                  // Caps Lock
    for (int i = 0; i < 10; ++i) t[std::size_t(0x3B + i)] = std::uint8_t(0x3A + i);  // F1-F10
    t[0x45] = 0x53;                                                                  // Num Lock
    t[0x46] = 0x47;                                                                  // Scroll Lock
    constexpr std::uint8_t kPad[] = {0x5F, 0x60, 0x61, 0x56, 0x5C, 0x5D, 0x5E,
                                     0x57, 0x59, 0x5A, 0x5B, 0x62, 0x63};
    for (int i = 0; i < 13; ++i) t[std::size_t(0x47 + i)] = kPad[i];  // keypad 7 to .
    t[0x54] = 0x46;                                                   // Alt+Print Screen (SysRq)
    t[0x56] = 0x64;  // the ISO keyboard's key left of Z
    t[0x57] = 0x44;  // F11
    t[0x58] = 0x45;  // F12
    t[0x70] = 0x88;  // Katakana/Hiragana
    t[0x73] = 0x87;  // the Japanese and Brazilian keyboards' key left of the right Shift
    t[0x79] = 0x8A;  // Henkan
    t[0x7B] = 0x8B;  // Muhenkan
    t[0x7D] = 0x89;  // Yen
    t[0x7E] = 0x85;  // the Brazilian keypad's .
    return t;
}();

// The keys with the E0 prefix.
constexpr std::array<std::uint8_t, 0x80> kExtended = [] {
    std::array<std::uint8_t, 0x80> t{};
    t[0x1C] = 0x58;  // keypad Enter
    t[0x1D] = 0xE4;  // right Ctrl
    t[0x35] = 0x54;  // keypad /
    t[0x36] = 0xE5;  // right Shift, as some keyboards send it
    t[0x37] = 0x46;  // Print Screen
    t[0x38] = 0xE6;  // right Alt (AltGr)
    t[0x45] = 0x53;  // Num Lock, as Windows reports it
    t[0x46] = 0x48;  // Ctrl+Break: the Pause key
    t[0x47] = 0x4A;  // Home
    t[0x48] = 0x52;  // Up
    t[0x49] = 0x4B;  // Page Up
    t[0x4B] = 0x50;  // Left
    t[0x4D] = 0x4F;  // Right
    t[0x4F] = 0x4D;  // End
    t[0x50] = 0x51;  // Down
    t[0x51] = 0x4E;  // Page Down
    t[0x52] = 0x49;  // Insert
    t[0x53] = 0x4C;  // Delete
    t[0x5B] = 0xE3;  // left Windows key
    t[0x5C] = 0xE7;  // right Windows key
    t[0x5D] = 0x65;  // Menu
    return t;
}();

}  // namespace

int usage(unsigned scan, bool extended, unsigned virtual_key) {
    // Pause sends the scan code of Num Lock, with Ctrl first; Windows tells them apart by
    // their virtual keys only.
    if (virtual_key == kVkPause) return 0x48;
    if (virtual_key == kVkNumLock) return 0x53;
    if (scan >= 0x80) return 0;
    return (extended ? kExtended : kPlain)[scan];
}

}  // namespace win32_keys
