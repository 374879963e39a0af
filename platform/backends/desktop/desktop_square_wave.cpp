#include "platform/backends/desktop/desktop_square_wave.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// Correction that rounds off a jump of the wave at phase 0 (PolyBLEP).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

void SquareWave::start(int rate) {
    rate_ = rate;
    ramp_step_ = 1.0 / (kRampSeconds * rate_);
    last_fill_ns_ = 0;
    target_hz_ = 0;
    amplitude_ = phase_ = step_ = 0.0;
    changes_ = 0;
}

void SquareWave::change(unsigned hz, std::int64_t at_ns) {
    // A full queue keeps its latest entry up to date, so the tone ends as it should.
    if (changes_ == kMaxChanges) --changes_;
    change_[std::size_t(changes_++)] = {hz, at_ns};
}

double SquareWave::step_of(unsigned hz) const {
    return std::min(double(hz) / rate_, 0.45);
}

void SquareWave::fill(std::int16_t* out, int n, std::int64_t now) {
    // The changes made since the last buffer are spread over this one by their times.
    const std::int64_t since = last_fill_ns_ ? last_fill_ns_ : now;
    last_fill_ns_ = now;
    int next = 0;
    for (int i = 0; i < n; ++i) {
        while (next < changes_) {
            const Change& c = change_[std::size_t(next)];
            const std::int64_t at =
                now > since ? (c.at_ns - since) * n / (now - since) : std::int64_t(0);
            if (at > i) break;
            target_hz_ = c.hz;
            ++next;
        }
        out[i] = std::int16_t(std::lround(kVolume * next_sample()));
    }
    changes_ = 0;
}

double SquareWave::next_sample() {
    amplitude_ = std::clamp(amplitude_ + (target_hz_ ? ramp_step_ : -ramp_step_), 0.0, 1.0);
    if (amplitude_ == 0.0 && target_hz_ == 0) {
        step_ = 0.0;
        phase_ = 0.0;
        return 0.0;
    }
    if (step_ == 0.0) step_ = step_of(target_hz_);
    const double before = phase_;
    phase_ += step_;
    const bool edge = (before < 0.5 && phase_ >= 0.5) || phase_ >= 1.0;
    if (phase_ >= 1.0) phase_ -= 1.0;
    if (edge && target_hz_ != 0) step_ = step_of(target_hz_);
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += blep(phase_, step_);
    v -= blep(std::fmod(phase_ + 0.5, 1.0), step_);
    return v * amplitude_;
}

}  // namespace desktop
