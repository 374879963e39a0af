/*
 * Plays tones through an SDL audio device that is opened on demand. set() queues a pitch change in
 * wave_, and SDL's audio thread draws the samples through callback(). Both take their times from
 * steady_ns(), so wave_ can place a change within a buffer.
 */
#include "platform/backends/desktop/desktop_sdl_speaker.h"

#include "platform/backends/desktop/desktop_support.h"

namespace desktop {

bool SdlSpeaker::open() {
    if (device_ != 0) return true;
    // A missing audio driver is final, while a failed device is tried again after the 5000 ms of
    // DeviceRetry.
    if (no_audio_ || !retry_.may_try(SDL_GetTicks64())) return false;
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
    want.callback = &SdlSpeaker::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    {
        const QuietStderr quiet;
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (device_ == 0) {
        retry_.failed(SDL_GetTicks64());
        return false;
    }
    // The device opens paused, so wave_ is reset before the callback uses it. The rate is the one
    // obtained: at 48000, steps reckoned for 44100 would sound 440 Hz as about 479.
    wave_.start(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::close_device() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlSpeaker::close() {
    close_device();
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started_ = false;
}

void SdlSpeaker::set(unsigned hz) {
    if (device_ == 0 && (hz == 0 || !open())) return;
    SDL_LockAudioDevice(device_);
    wave_.change(hz, steady_ns());
    SDL_UnlockAudioDevice(device_);
}

void SDLCALL SdlSpeaker::callback(void* self, Uint8* stream, int len) {
    // len counts bytes: 2048 make 1024 mono samples.
    static_cast<SdlSpeaker*>(self)->wave_.fill(reinterpret_cast<std::int16_t*>(stream),
                                               len / int(sizeof(std::int16_t)), steady_ns());
}

}  // namespace desktop
