#include "platform/backends/desktop/desktop_speaker.h"

#include <algorithm>
#include <cmath>

#include "platform/backends/desktop/desktop_support.h"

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

bool Speaker::open() {
    if (device_ != 0) return true;
    if (no_audio_ || SDL_GetTicks64() < retry_after_ms_) return false;
    if (!audio_started_) {
        const QuietStderr quiet;
        no_audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) != 0;
        if (no_audio_) return false;
        audio_started_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Speaker::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    {
        const QuietStderr quiet;
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (device_ == 0) {
        // A device that cannot be had now is asked for again only a while later, so that
        // the cues of a machine without one cost nothing.
        retry_after_ms_ = SDL_GetTicks64() + kRetryMs;
        return false;
    }
    rate_ = have.freq;
    ramp_step_ = 1.0 / (kRampSeconds * rate_);
    // A fresh stream starts from silence.
    last_fill_ns_ = 0;
    target_hz_ = 0;
    amplitude_ = phase_ = step_ = 0.0;
    changes_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Speaker::close_device() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void Speaker::close() {
    close_device();
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started_ = false;
}

void Speaker::set(unsigned hz) {
    if (device_ == 0 && (hz == 0 || !open())) return;
    SDL_LockAudioDevice(device_);
    // A full queue keeps its latest entry up to date, so the tone ends as it should.
    if (changes_ == kMaxChanges) --changes_;
    change_[std::size_t(changes_++)] = {hz, steady_ns()};
    SDL_UnlockAudioDevice(device_);
}

void SDLCALL Speaker::callback(void* self, Uint8* stream, int len) {
    static_cast<Speaker*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                      len / int(sizeof(std::int16_t)));
}

double Speaker::step_of(unsigned hz) const {
    return std::min(double(hz) / rate_, 0.45);
}

void Speaker::fill(std::int16_t* out, int n) {
    // The changes made since the last buffer are spread over this one by their times.
    const std::int64_t now = steady_ns();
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

double Speaker::next_sample() {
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
