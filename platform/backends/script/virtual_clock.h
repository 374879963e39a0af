// The scripted mode's clock: it moves only when a script line or a delay moves it. A
// recording runs the same clock, so that its replay reads the very same ticks.
#pragma once

#include <cstdint>

#include "platform/bios_clock.h"

class VirtualClock {
  public:
    std::int64_t ms() const { return ms_; }
    std::int32_t tick() const { return bios_clock::tick_of_day(ms_); }

    // `clock T`: a jump to the first millisecond of tick T; no time passes.
    void set_tick(std::int32_t tick) { ms_ = bios_clock::first_ms_of_tick(tick); }

    // `n` ticks pass, to the first millisecond of the n-th next one. Returns the time passed.
    std::int64_t pass_ticks(std::int64_t n) {
        return pass_ms(bios_clock::first_ms_of_tick(bios_clock::ticks_elapsed(ms_) + n) - ms_);
    }

    std::int64_t pass_ms(std::int64_t ms) {
        ms_ += ms;
        return ms;
    }

  private:
    std::int64_t ms_ = 0;
};
