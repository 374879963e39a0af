// The PC speaker on Windows: the square wave (desktop_square_wave.h) through waveOut, which
// every Windows has. A machine without a sound device runs silent.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/backends/desktop/desktop_square_wave.h"

namespace desktop {

class Win32Speaker {
  public:
    Win32Speaker() = default;
    ~Win32Speaker() {
        close_device();
        if (done_) CloseHandle(done_);
    }
    Win32Speaker(const Win32Speaker&) = delete;
    Win32Speaker& operator=(const Win32Speaker&) = delete;

    // Opens the device for a tone when it is closed; 0 for silence.
    void set(unsigned hz);
    // Closes the device, so that an idle game keeps no stream open.
    void close_device();

  private:
    static constexpr int kRate = 44100;
    // Four buffers of about 12 ms: the tone starts within 50 ms of the game's asking.
    static constexpr int kBuffers = 4;
    static constexpr int kSamples = 512;

    bool open();
    // Refills and queues every buffer the device has played; the feeder thread's loop.
    void feed();
    void queue(WAVEHDR& header);

    HWAVEOUT device_ = nullptr;
    HANDLE done_ = nullptr;  // set by the device whenever a buffer has played
    std::array<WAVEHDR, kBuffers> headers_{};
    std::array<std::array<std::int16_t, kSamples>, kBuffers> samples_{};
    std::thread feeder_;
    std::atomic<bool> stopping_{false};
    DeviceRetry retry_;
    std::mutex lock_;  // the wave's queue of changes, shared with the feeder
    SquareWave wave_;
};

}  // namespace desktop
