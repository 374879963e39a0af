// The PC keyboard buffer of keystroke words (scan code * 256 + character code).
#pragma once

#include <array>
#include <cstdint>

#include "platform/hardware.h"

// The PC's key codes. A keystroke word's high byte is the key's set-1 scan code; an extended
// key (cursor and function keys, Alt and Ctrl combinations) types character code 0, and
// getch hands out its scan code as the second code.
namespace pc_scan {
// A row of the keyboard to a line.
// clang-format off
enum Code : std::uint8_t {
    // The keys, in scan-code order: the rows of the main block, then the keypad.
    kEscape = 1,
    kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9, kDigit0,
    kMinus, kEquals, kBackspace,
    kTab, kQ, kW, kE, kR, kT, kY, kU, kI, kO, kP, kLeftBracket, kRightBracket, kEnter,
    kCtrl, kA, kS, kD, kF, kG, kH, kJ, kK, kL, kSemicolon, kQuote, kBackquote,
    kLeftShift, kBackslash, kZ, kX, kC, kV, kB, kN, kM, kComma, kPeriod, kSlash, kRightShift,
    kKeypadStar, kAlt, kSpace, kCapsLock,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
    kNumLock, kScrollLock,
    kHome, kUp, kPageUp, kKeypadMinus, kLeft, kKeypad5, kRight, kKeypadPlus,
    kEnd, kDown, kPageDown, kInsert, kDelete,
    kNonUsBackslash = 86,  // the key between left Shift and Z
    kF11, kF12,
    kRo = 115,   // Japanese keyboards
    kYen = 125,  // Japanese and Brazilian keyboards

    // Second codes of combinations only. The function-key runs follow F1..F10, the Alt run
    // the digit row 1..0.
    kShiftF1 = 84,
    kCtrlF1 = 94,
    kAltF1 = 104,
    kCtrlLeft = 115, kCtrlRight, kCtrlEnd, kCtrlPageDown, kCtrlHome,
    kAltDigit1 = 120,
    kAltMinus = 130, kAltEquals, kCtrlPageUp,
};
// clang-format on
// The implicit numbering skips no key.
static_assert(kTab == 15 && kCtrl == 29 && kLeftShift == 42 && kSpace == 57 && kF10 == 68);
static_assert(kHome == 71 && kDelete == 83 && kF12 == 88 && kCtrlHome == 119);
}  // namespace pc_scan

// Character codes, the low byte, of the keys that type control characters.
namespace pc_char {
enum Code : std::uint8_t {
    kCtrlAt = 0,  // Ctrl+2; also the first code of an extended key
    kCtrlA = 1,   // Ctrl+A .. Ctrl+Z are 1 .. 26
    kBackspace = 8,
    kTab = 9,
    kLineFeed = 10,  // Ctrl+Enter
    kEnter = 13,
    kCtrlZ = 26,
    kEscape = 27,  // also Ctrl+[; Ctrl+\ ] 6 - give the next four codes
    kSpace = 32,
    kDelete = 127,  // Ctrl+Backspace
};
}  // namespace pc_char

// Waits for a key and returns its character code; an extended key gives 0 and then its
// scan code on the next call.
int getch();
// 0: wait for and remove a keystroke word. 1: non-zero while a keystroke waits (it stays).
// 2: shift state (always 0 here).
int bioskey(int cmd);

namespace keyboard {

inline constexpr std::uint16_t word(int scan, int chr) {
    return std::uint16_t(((scan & 0xFF) << 8) | (chr & 0xFF));
}

// Adds a keystroke; false when the buffer is full and it is dropped, as the BIOS did.
bool push(std::uint16_t keystroke);
bool waiting();
int count();
// Keystroke words taken out of the buffer, oldest first (no more than it holds, so no heap).
struct Keystrokes {
    std::array<std::uint16_t, kKeyBufferSize> words{};
    int size = 0;
    const std::uint16_t* begin() const { return words.data(); }
    const std::uint16_t* end() const { return words.data() + size; }
};
// Removes the keystrokes behind the first `keep` and returns them: a backend that decides
// itself when the game gets a key (a recording, a replay) takes them back.
Keystrokes take_after(int keep);
// Empties the buffer and forgets a pending extended scan code.
void reset();

// While a Typing lives the game takes every key as text (the name entry): a backend whose
// machine gives some keys another use (Tab moving a page's focus) leaves them to the game then,
// and one without a keyboard of its own brings up its text input (Backend::text_entry).
class Typing {
  public:
    Typing();
    ~Typing();
    Typing(const Typing&) = delete;
    Typing& operator=(const Typing&) = delete;
};
bool typing();
// The text typed so far, as the game holds it, for the backend (Backend::text_typed).
void show_typed(const char* cp437_text);

}  // namespace keyboard
