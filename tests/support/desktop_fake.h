// A desktop host without a window: events are queued by the test, the clocks move only when
// the backend waits, and presents land in a plain pixel buffer that remembers what was sent.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/backends/desktop/desktop_backend.h"

namespace fixtures {

class FakeClocks final : public desktop::Clocks {
  public:
    std::int64_t steady_ns() override { return now_ns; }
    std::int64_t ms_since_midnight() override { return day_start_ms + now_ns / 1000000; }
    std::uint32_t seconds() override { return epoch_seconds + std::uint32_t(now_ns / 1000000000); }
    void advance_ms(std::int64_t ms) { now_ns += ms * 1000000; }

    std::int64_t now_ns = 0;
    std::int64_t day_start_ms = 12 * 3600 * 1000;  // noon
    std::uint32_t epoch_seconds = 1700000000;
};

class FakeHost final : public desktop::Host {
  public:
    // Pixels of 4 bytes, or of 3 as some X servers have them.
    FakeHost(FakeClocks& clocks, int width, int height, int bytes_per_pixel = 4);

    // Waiting with nothing queued lets the time pass; waiting for ever with nothing queued
    // is a fault of the test and throws.
    bool next_event(desktop::Event& event, int timeout_ms) override;
    desktop::Canvas canvas() override;
    void update(std::span<const desktop::OutRect> rects) override;
    void set_fullscreen(bool on) override { fullscreen = on; }
    void tone(unsigned hz) override { tones.push_back(hz); }
    void close_audio() override { ++audio_closes; }

    void resize(int width, int height);
    std::uint32_t at(int x, int y) const;

    FakeClocks& clocks;
    std::deque<desktop::Event> events;
    int width, height;
    int bytes_per_pixel;
    PixelFormat format{};      // 0x00RRGGBB unless a test says otherwise
    int pixels_per_point = 1;  // 2 as on a Wayland output at scale 2
    std::vector<std::uint8_t> pixels;
    std::vector<std::vector<desktop::OutRect>> updates;
    bool fullscreen = false;
    std::vector<unsigned> tones;
    int audio_closes = 0;
};

// A desktop backend on a fake host of that size; `host` points at it.
struct FakeDesktop {
    explicit FakeDesktop(int width = 1280, int height = 960, desktop::Options options = {},
                         int bytes_per_pixel = 4);

    void send(const desktop::Event& event) { host->events.push_back(event); }
    // Queues a key press (and its typed text, if any) and lets the backend handle it.
    void press(int usage, char32_t layout_char = 0, const char* text = nullptr);
    void release(int usage);

    FakeClocks clocks;
    FakeHost* host = nullptr;
    std::unique_ptr<desktop::DesktopBackend> backend;
};

desktop::Event key_event(desktop::Event::Kind kind, int usage, char32_t layout_char = 0);
desktop::Event pad_event(desktop::Event::Kind kind, desktop::PadButton button);
desktop::Event stick_event(desktop::PadAxis axis, int value);

}  // namespace fixtures
