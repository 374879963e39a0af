// The PC speaker's sound, apart from any audio library: a square wave whose pitch changes
// carry the time they were made.
#pragma once

#include <array>
#include <cstdint>

namespace desktop {

// Switching on and off ramps the loudness over a few milliseconds, so there are no clicks; a
// new pitch is taken at the next edge of the wave, as the timer chip took a new count. Changes
// are laid out over the next buffer by their times, so tone lengths do not snap to buffers.
// change() and fill() share the queue: the caller keeps them apart (the device's lock).
class SquareWave {
  public:
    // A fresh stream of `rate` samples a second, starting from silence.
    void start(int rate);
    // `hz` from `at_ns` on (steady nanoseconds), 0 for silence.
    void change(unsigned hz, std::int64_t at_ns);
    // The next `n` samples, as of `now_ns`.
    void fill(std::int16_t* out, int n, std::int64_t now_ns);

  private:
    static constexpr int kMaxChanges = 64;
    static constexpr double kRampSeconds = 0.004;
    static constexpr double kVolume = 0.15 * 32767;

    struct Change {
        unsigned hz;
        std::int64_t at_ns;
    };

    double step_of(unsigned hz) const;
    double next_sample();

    int rate_ = 44100;
    double ramp_step_ = 0.0;
    std::array<Change, kMaxChanges> change_{};
    int changes_ = 0;
    std::int64_t last_fill_ns_ = 0;
    unsigned target_hz_ = 0;
    double amplitude_ = 0.0;
    double phase_ = 0.0;
    double step_ = 0.0;
};

// A sound device that cannot be had now is asked for again only a while later, so that the
// cues of a machine without one cost nothing.
class DeviceRetry {
  public:
    static constexpr std::int64_t kWaitMs = 5000;

    bool may_try(std::int64_t now_ms) const { return now_ms >= after_ms_; }
    void failed(std::int64_t now_ms) { after_ms_ = now_ms + kWaitMs; }

  private:
    std::int64_t after_ms_ = 0;
};

}  // namespace desktop
