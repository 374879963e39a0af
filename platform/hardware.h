// Fixed facts of the PC the game was written for.
#pragma once

#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColourCount = 16;

// The BIOS clock ticks at the timer chip's 1193182 Hz divided by 65536 (about 18.2 Hz).
inline constexpr std::int64_t kTimerHz = 1193182;
inline constexpr std::int64_t kTimerDivisor = 65536;
inline constexpr std::int32_t kTicksPerDay = 1573040;

// The BIOS type-ahead buffer holds 15 keystrokes; further ones are dropped.
inline constexpr int kKeyBufferSize = 15;

// Console text cells on the graphics screen.
inline constexpr int kConsoleCellWidth = 8;
inline constexpr int kConsoleCellHeight = 16;
