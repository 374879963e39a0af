/*
 * Drives a DesktopBackend against a screen held in memory and a clock that the test controls.
 * FakeDesktop owns the clocks and the backend; the backend takes over the FakeHost, and a raw
 * pointer to it stays with the test for queueing events and reading pixels back. When next_event
 * finds its queue empty, time moves on by exactly the timeout, so runs are repeatable.
 */
#include "support/desktop_fake.h"

#include <cstring>
#include <stdexcept>

namespace fixtures {

FakeHost::FakeHost(FakeClocks& c, int w, int h, int bytes) : clocks(c), bytes_per_pixel(bytes) {
    resize(w, h);
}

void FakeHost::resize(int w, int h) {
    width = w;
    height = h;
    // The 0xAB filler makes pixels that were never drawn stand out from black; a resize wipes what
    // was there.
    pixels.assign(std::size_t(w) * h * bytes_per_pixel, 0xAB);
}

std::uint32_t FakeHost::at(int x, int y) const {
    std::uint32_t v = 0;
    // With 3-byte pixels the fourth byte of v stays 0. At width 1280, pixel (2, 1) then starts at
    // byte (1280 + 2) * 3 = 3846.
    std::memcpy(&v, &pixels[(std::size_t(y) * width + x) * bytes_per_pixel],
                std::size_t(bytes_per_pixel));
    return v;
}

bool FakeHost::next_event(desktop::Event& event, int timeout_ms) {
    if (!events.empty()) {
        event = events.front();
        events.pop_front();
        return true;
    }
    if (timeout_ms < 0) throw std::runtime_error("the backend waits for ever for an event");
    clocks.advance_ms(timeout_ms);
    return false;
}

desktop::Canvas FakeHost::canvas() {
    return {pixels.data(), width * bytes_per_pixel, bytes_per_pixel, width, height,
            format,        pixels_per_point};
}

void FakeHost::update(std::span<const desktop::OutRect> rects) {
    // The span only refers to the caller's rectangles, so they are copied, one list per call.
    updates.emplace_back(rects.begin(), rects.end());
}

FakeDesktop::FakeDesktop(int width, int height, desktop::Options options, int bytes_per_pixel) {
    auto fake = std::make_unique<FakeHost>(clocks, width, height, bytes_per_pixel);
    // Taken before the move, which leaves fake null.
    host = fake.get();
    backend = std::make_unique<desktop::DesktopBackend>(std::move(fake), clocks, options);
}

void FakeDesktop::press(int usage, char32_t layout_char, const char* text) {
    backend->handle(key_event(desktop::Event::KeyDown, usage, layout_char));
    if (text) {
        desktop::Event e;
        e.kind = desktop::Event::Text;
        std::strncpy(e.text, text, sizeof e.text - 1);
        backend->handle(e);
    }
}

void FakeDesktop::release(int usage) {
    backend->handle(key_event(desktop::Event::KeyUp, usage));
}

desktop::Event key_event(desktop::Event::Kind kind, int usage, char32_t layout_char) {
    desktop::Event e;
    e.kind = kind;
    e.usage = usage;
    e.layout_char = layout_char;
    return e;
}

desktop::Event pad_event(desktop::Event::Kind kind, desktop::PadButton button) {
    desktop::Event e;
    e.kind = kind;
    e.button = button;
    return e;
}

desktop::Event stick_event(desktop::PadAxis axis, int value) {
    desktop::Event e;
    e.kind = desktop::Event::PadMotion;
    e.axis = axis;
    e.value = value;
    return e;
}

}  // namespace fixtures
