// The PC keyboard buffer of keystroke words (scan code * 256 + character code).
#pragma once

#include <cstdint>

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
// Empties the buffer and forgets a pending extended scan code.
void reset();

}  // namespace keyboard
