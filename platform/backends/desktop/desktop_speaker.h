// The PC speaker on the desktop: a square wave through the audio device.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

namespace desktop {

// The PC speaker: a square wave from the audio callback. Switching on and off ramps the
// loudness over a few milliseconds, so there are no clicks; a new pitch is taken at the next
// edge of the wave, as the timer chip took a new count. Changes carry the time they were made
// and are laid out over the next buffer by that time, so tone lengths do not snap to buffers.
class Speaker {
  public:
    // Opens the audio device; false when the machine has none (the game then runs silent).
    bool open();
    // Closes the device, so that the sound server has no stream to mix while nothing sounds.
    void close_device();
    // Closes the device and the audio subsystem.
    void close();
    // Opens the device for a tone when it is closed.
    void set(unsigned hz);

  private:
    static constexpr int kMaxChanges = 64;
    static constexpr double kRampSeconds = 0.004;
    static constexpr double kVolume = 0.15 * 32767;

    struct Change {
        unsigned hz;
        std::int64_t at_ns;
    };

    static void SDLCALL callback(void* self, Uint8* stream, int len);
    double step_of(unsigned hz) const;
    void fill(std::int16_t* out, int n);
    double next_sample();

    SDL_AudioDeviceID device_ = 0;
    bool audio_started_ = false;
    bool no_audio_ = false;  // no audio driver at all: not asked again
    static constexpr Uint64 kRetryMs = 5000;
    Uint64 retry_after_ms_ = 0;
    int rate_ = 44100;
    double ramp_step_ = 0.0;
    // Shared with the callback, under the device lock.
    std::array<Change, kMaxChanges> change_{};
    int changes_ = 0;
    // The callback's own.
    std::int64_t last_fill_ns_ = 0;
    unsigned target_hz_ = 0;
    double amplitude_ = 0.0;
    double phase_ = 0.0;
    double step_ = 0.0;
};

}  // namespace desktop
