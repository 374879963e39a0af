// The BIOS tick count and millisecond delays.
#pragma once

#include <cstdint>

#include "platform/hardware.h"

// Command 0 reads the ticks since midnight; the second argument plays no part.
std::int32_t biostime(int cmd, std::int32_t newtime);
void delay(unsigned ms);

namespace bios_clock {

// Ticks since time 0 (not wrapped at midnight) for a time in milliseconds.
constexpr std::int64_t ticks_elapsed(std::int64_t ms) {
    return ms * kTimerHz / (kTimerDivisor * 1000);
}
// The tick count the BIOS shows at a time in milliseconds after midnight.
constexpr std::int32_t tick_of_day(std::int64_t ms) {
    return std::int32_t(ticks_elapsed(ms) % kTicksPerDay);
}
// The first millisecond at which ticks_elapsed reaches `tick`.
constexpr std::int64_t first_ms_of_tick(std::int64_t tick) {
    return (tick * kTimerDivisor * 1000 + kTimerHz - 1) / kTimerHz;
}
// Milliseconds from `ms` until the next tick begins.
constexpr std::int64_t ms_to_next_tick(std::int64_t ms) {
    return first_ms_of_tick(ticks_elapsed(ms) + 1) - ms;
}

}  // namespace bios_clock
