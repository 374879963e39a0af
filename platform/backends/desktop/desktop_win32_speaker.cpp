/*
 * Plays a tone by passing a fixed set of buffers back and forth between the sound device and a
 * feeder thread. The first nonzero tone opens the device, queues every buffer and starts the
 * thread, which refills played buffers from the wave when the device signals. Later tones only
 * change the wave, under the lock it shares with the feeder.
 */
#include "platform/backends/desktop/desktop_win32_speaker.h"

#include <mmsystem.h>

#include "platform/backends/desktop/desktop_support.h"

namespace desktop {

bool Win32Speaker::open() {
    if (device_) return true;
    if (!retry_.may_try(steady_ns() / 1000000)) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    if (!done_) done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!done_ || waveOutOpen(&device_, WAVE_MAPPER, &format, DWORD_PTR(done_), 0,
                              CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        retry_.failed(steady_ns() / 1000000);
        return false;
    }
    wave_.start(kRate);
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = headers_[std::size_t(i)];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(samples_[std::size_t(i)].data());
        h.dwBufferLength = kSamples * sizeof(std::int16_t);
        waveOutPrepareHeader(device_, &h, sizeof h);
        queue(h);
    }
    stopping_ = false;
    feeder_ = std::thread([this] { feed(); });
    return true;
}

void Win32Speaker::queue(WAVEHDR& header) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        wave_.fill(reinterpret_cast<std::int16_t*>(header.lpData), kSamples, steady_ns());
    }
    waveOutWrite(device_, &header, sizeof header);
}

void Win32Speaker::feed() {
    while (!stopping_) {
        WaitForSingleObject(done_, INFINITE);
        if (stopping_) break;
        // The auto-reset event holds one signal however many buffers have finished, so each wake
        // checks all headers.
        for (WAVEHDR& h : headers_) {
            if (h.dwFlags & WHDR_DONE) queue(h);
        }
    }
}

void Win32Speaker::close_device() {
    if (!device_) return;
    // Set before the event, so the woken feeder sees it and leaves. The join precedes the reset,
    // which marks queued buffers done and could have the feeder queue them again.
    stopping_ = true;
    SetEvent(done_);
    if (feeder_.joinable()) feeder_.join();
    waveOutReset(device_);
    for (WAVEHDR& h : headers_) waveOutUnprepareHeader(device_, &h, sizeof h);
    waveOutClose(device_);
    device_ = nullptr;
}

void Win32Speaker::set(unsigned hz) {
    // Silence never opens a closed device.
    if (!device_ && (hz == 0 || !open())) return;
    const std::lock_guard<std::mutex> hold(lock_);
    wave_.change(hz, steady_ns());
}

}  // namespace desktop
