// The game's clocks on a machine the player can leave (a window, a page): while the game is
// paused, no steady time passes for it and its time of day stands still.
#pragma once

#include <cstdint>

class PauseClock {
  public:
    static constexpr std::int64_t kMsPerDay = 24 * 60 * 60 * 1000;

    bool paused() const { return paused_; }

    // The machine's readings now: its steady milliseconds and its time of day.
    void pause(std::int64_t steady_ms, std::int64_t day_ms) {
        if (paused_) return;
        frozen_day_ms_ = day(day_ms);
        began_ms_ = steady_ms;
        paused_ = true;
    }
    void resume(std::int64_t steady_ms) {
        if (!paused_) return;
        total_ms_ += steady_ms - began_ms_;
        paused_ = false;
    }

    // The game's steady milliseconds and time of day for the machine's readings now.
    std::int64_t steady(std::int64_t steady_ms) const {
        return (paused_ ? began_ms_ : steady_ms) - total_ms_;
    }
    std::int64_t day(std::int64_t day_ms) const {
        if (paused_) return frozen_day_ms_;
        const std::int64_t ms = day_ms - total_ms_;
        return (ms % kMsPerDay + kMsPerDay) % kMsPerDay;
    }

  private:
    bool paused_ = false;
    std::int64_t began_ms_ = 0;       // steady, when the pause began
    std::int64_t total_ms_ = 0;       // steady time spent paused
    std::int64_t frozen_day_ms_ = 0;  // the time of day the game saw when it paused
};
