#include "platform/backends/desktop/desktop_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/backends/desktop/desktop_support.h"
#include "platform/bios_clock.h"
#include "platform/data_dir.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"

namespace desktop {
namespace {

constexpr std::int64_t kMsPerDay = 24 * 60 * 60 * 1000;

class SystemClocks final : public Clocks {
  public:
    std::int64_t steady_ns() override { return desktop::steady_ns(); }

    // Local wall-clock time of day, as the BIOS clock counted it.
    std::int64_t ms_since_midnight() override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * std::int64_t(1000) +
               ms % 1000;
    }

    // The seconds clock, as the C library's randomize used it.
    std::uint32_t seconds() override { return std::uint32_t(std::time(nullptr)); }
};

// Anything under that name, a dangling link too.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

Clocks& system_clocks() {
    static SystemClocks clocks;
    return clocks;
}

// A full buffer drops the keystroke, as the BIOS did.
DesktopBackend::DesktopBackend(std::unique_ptr<Host> host, Clocks& clocks, const Options& options)
    : host_(std::move(host)),
      clocks_(clocks),
      keys_([](std::uint16_t word) { keyboard::push(word); }),
      latency_(options.latency_log),
      fullscreen_(options.fullscreen),
      muted_(options.mute) {}

DesktopBackend::~DesktopBackend() {
    shutdown();
}

void DesktopBackend::shutdown() {
    latency_.close();
    host_.reset();
}

void DesktopBackend::present(Frame& frame) {
    if (!host_ || (!full_ && !frame.dirty())) return;
    const std::span<const OutRect> sent = presenter_.draw(frame, host_->canvas(), full_, paused_);
    frame.clear_damage();
    full_ = false;
    if (sent.empty()) return;
    host_->update(sent);
    if (latency_.on()) latency_.presented(clocks_.steady_ns());
}

void DesktopBackend::wait_for_keys(bool block) {
    if (!block) {
        present(screen_frame);
        pump(sooner(int(bios_clock::ms_to_next_tick(game_ms_since_midnight()))));
        return;
    }
    while (!keyboard::waiting()) {
        present(screen_frame);
        pump(sooner(-1));
    }
}

void DesktopBackend::delay(unsigned ms) {
    present(screen_frame);
    const std::int64_t end = game_steady_ms() + ms;
    for (std::int64_t now = game_steady_ms(); now < end; now = game_steady_ms()) {
        pump(sooner(int(end - now)));
        present(screen_frame);
    }
    if (ms == 0) pump(0);
}

std::int32_t DesktopBackend::bios_ticks() {
    return bios_clock::tick_of_day(game_ms_since_midnight());
}

void DesktopBackend::tone(unsigned hz) {
    // What the game drew before a cue shows as the cue starts, not after the audio device
    // has been opened for it.
    if (hz != 0) present(screen_frame);
    wanted_hz_ = hz;
    sound();
}

void DesktopBackend::sound() {
    const unsigned hz = muted_ || paused_ ? 0 : wanted_hz_;
    if (hz == sent_hz_) return;
    if (host_) host_->tone(hz);
    sent_hz_ = hz;
    if (hz != 0) audio_open_ = true;
    if (hz == 0) silent_since_ms_ = clocks_.steady_ms();
}

void DesktopBackend::close_idle_audio() {
    if (!audio_open_ || sent_hz_ != 0) return;
    if (clocks_.steady_ms() - silent_since_ms_ < kAudioIdleMs) return;
    if (host_) host_->close_audio();
    audio_open_ = false;
}

std::int64_t DesktopBackend::game_steady_ms() {
    if (paused_) return pause_began_ms_ - paused_total_ms_;
    return clocks_.steady_ms() - paused_total_ms_;
}

std::int64_t DesktopBackend::game_ms_since_midnight() {
    if (paused_) return frozen_day_ms_;
    const std::int64_t ms = clocks_.ms_since_midnight() - paused_total_ms_;
    return (ms % kMsPerDay + kMsPerDay) % kMsPerDay;
}

int DesktopBackend::sooner(int ms) {
    const std::int64_t now = clocks_.steady_ms();
    std::int64_t wait = ms;
    const auto take = [&](std::int64_t due) {
        const std::int64_t until = std::max<std::int64_t>(0, due - now);
        wait = wait < 0 ? until : std::min(wait, until);
    };
    if (const std::optional<std::int64_t> due = keys_.next_due()) take(*due);
    if (audio_open_ && sent_hz_ == 0) take(silent_since_ms_ + kAudioIdleMs);
    return int(wait);
}

void DesktopBackend::pump_once(int timeout_ms) {
    if (!host_) return;
    Event event;
    if (host_->next_event(event, timeout_ms)) {
        do {
            handle(event);
        } while (host_->next_event(event, 0));
    }
    if (!paused_) keys_.repeat(clocks_.steady_ms());
    close_idle_audio();
}

void DesktopBackend::pump(int timeout_ms) {
    pump_once(timeout_ms);
    while (paused_ && host_) {
        present(screen_frame);
        pump_once(sooner(-1));
    }
}

void DesktopBackend::handle(const Event& event) {
    switch (event.kind) {
        case Event::Quit:
            std::exit(0);
        case Event::KeyDown:
            on_key_down(event);
            break;
        case Event::KeyUp:
            keys_.key_up(event.usage);
            break;
        case Event::Text:
            if (!paused_) keys_.text(event.text, clocks_.steady_ms());
            break;
        case Event::FocusLost:
        case Event::Minimised:
            // The key-ups of held keys go to another window: they count as released.
            keys_.focus_lost();
            pads_.release_all();
            pause();
            break;
        case Event::Exposed:
        case Event::Resized:
            full_ = true;
            break;
        case Event::PadDown:
            if (paused_) {
                resume();
                break;
            }
            pads_.handle(event, clocks_.steady_ms());
            break;
        case Event::PadUp:
        case Event::PadMotion:
        case Event::PadRemoved:
            if (!paused_ || event.kind == Event::PadRemoved)
                pads_.handle(event, clocks_.steady_ms());
            break;
        default:
            break;
    }
}

void DesktopBackend::on_key_down(const Event& event) {
    // The system's own repeat is ignored: the typematic repeats as the PC did.
    if (event.repeat) return;
    if (latency_.on()) latency_.key_arrived(clocks_.steady_ns());
    const int usage = event.usage;
    if (usage == usb::kF11 ||
        ((usage == usb::kEnter || usage == usb::kKeypadEnter) && event.mods.alt)) {
        fullscreen_ = !fullscreen_;
        host_->set_fullscreen(fullscreen_);
        full_ = true;
        return;
    }
    if (usage == usb::kF12) return screenshot();
    if (usage == usb::kF8) {
        muted_ = !muted_;
        return sound();
    }
    if (usage == usb::kPause) return paused_ ? resume() : pause();
    if (paused_) {
        // A modifier or lock does not end a pause, so Alt+Enter still works in one.
        if (!key_rules::is_modifier_or_lock(usage)) resume();
        return;
    }
    keys_.key_down(usage, event.layout_char, event.mods, clocks_.steady_ms());
}

void DesktopBackend::pause() {
    if (paused_) return;
    frozen_day_ms_ = game_ms_since_midnight();
    pause_began_ms_ = clocks_.steady_ms();
    paused_ = true;
    full_ = true;
    sound();
}

void DesktopBackend::resume() {
    if (!paused_) return;
    paused_total_ms_ += clocks_.steady_ms() - pause_began_ms_;
    paused_ = false;
    full_ = true;
    sound();
}

void DesktopBackend::screenshot() {
    if (!data_dir::available()) {
        std::fputs("bloxen: no data directory for the screenshot\n", stderr);
        return;
    }
    const std::time_t now = std::time_t(clocks_.seconds());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Two shots in one second keep both.
    std::string path = data_dir::path(std::string("bloxen-") + stamp + ".png");
    for (int n = 2; exists(path) && n < 100; ++n)
        path = data_dir::path(std::string("bloxen-") + stamp + "-" + std::to_string(n) + ".png");
    std::string error;
    if (write_png(path, screen_frame, &error)) {
        std::printf("bloxen: screenshot saved as %s\n", path.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
    }
}

}  // namespace desktop
