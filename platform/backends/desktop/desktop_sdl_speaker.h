// The PC speaker on the desktop: a square wave through the audio device.
#pragma once

#include <SDL.h>

#include "platform/backends/desktop/desktop_square_wave.h"

namespace desktop {

// The PC speaker: the square wave (desktop_square_wave.h) from the audio callback.
class SdlSpeaker {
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
    static void SDLCALL callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    bool audio_started_ = false;
    bool no_audio_ = false;  // no audio driver at all: not asked again
    DeviceRetry retry_;
    // Shared with the callback, under the device lock.
    SquareWave wave_;
};

}  // namespace desktop
