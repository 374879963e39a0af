#include "platform/backends/desktop/desktop_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/backends/desktop/desktop_settings.h"
#include "platform/backends/desktop/desktop_support.h"
#include "platform/bios_clock.h"
#include "platform/data_dir.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"
#include "platform/save_turns.h"
#include "platform/utf8_path.h"

namespace desktop {
namespace {

class SystemClocks final : public Clocks {
  public:
    std::int64_t steady_ns() override { return desktop::steady_ns(); }

    // Local wall-clock time of day, as the BIOS clock counted it.
    std::int64_t ms_since_midnight() override {
        // Seconds and milliseconds come from one reading, so they cannot disagree at the turn of a
        // second. At 01:02:03.456 the sum is 3723 * 1000 + 456 = 3723456.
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

// The backend whose window answers while a save waits.
DesktopBackend* answering = nullptr;

// Anything under that name, a dangling link too.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(utf8_path::to_path(path), error));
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
      muted_(options.mute),
      settings_path_(options.settings_path),
      settings_error_(options.settings_error),
      started_fullscreen_(options.fullscreen),
      started_muted_(options.mute) {
    answering = this;
    save_turns::set_answer([] { return answering->answer_while_saving(); });
}

DesktopBackend::~DesktopBackend() {
    if (answering == this) {
        answering = nullptr;
        save_turns::set_answer(nullptr);
    }
    shutdown();
}

bool DesktopBackend::answer_while_saving() {
    saving_ = true;
    present(screen_frame);
    pump_once(0);
    saving_ = false;
    return !close_asked_;
}

// May run twice, once from install_backend() and again from the destructor: with host_ gone, the
// second run does not save the settings again.
void DesktopBackend::shutdown() {
    latency_.close();
    if (host_) remember_settings();
    host_.reset();
}

// Tracks the window's whole-number scale, ignoring fullscreen, whose size says nothing about the
// window. A canvas three screens wide and two high has scale 2, or 1 when each point is two
// pixels. The first scale seen is the baseline that remember_settings() compares with.
void DesktopBackend::note_scale(const Canvas& canvas) {
    if (fullscreen_) return;
    // In the window's size units, as the window is opened with it.
    const int scale = std::min(canvas.width / kScreenWidth, canvas.height / kScreenHeight) /
                      std::max(1, canvas.pixels_per_point);
    if (scale < 1) return;
    if (first_scale_ == 0) first_scale_ = scale;
    scale_ = scale;
}

void DesktopBackend::remember_settings() {
    const bool changed =
        fullscreen_ != started_fullscreen_ || muted_ != started_muted_ || scale_ != first_scale_;
    if (settings_path_.empty()) {
        if (changed && !settings_error_.empty())
            std::fprintf(stderr, "bloxen: the settings were not remembered: %s\n",
                         settings_error_.c_str());
        return;
    }
    std::string error;
    const std::optional<Settings> was = load_settings(settings_path_, &error);
    if (!was) return;  // not readable since the start: left as it is
    Settings now = *was;
    if (fullscreen_ != started_fullscreen_) now.fullscreen = fullscreen_;
    if (muted_ != started_muted_) now.sound = !muted_;
    if (scale_ != first_scale_) now.scale = scale_;
    if (now == *was) return;
    if (!save_settings(settings_path_, now, &error)) {
        // The reason names the file (the one its links lead to, where it is a link).
        std::fprintf(stderr, "bloxen: the settings were not remembered: %s\n", error.c_str());
    }
}

// Does nothing when there is neither damage nor a full redraw due, so callers may call it freely.
// The damage is cleared even if the presenter sends nothing.
void DesktopBackend::present(Frame& frame) {
    if (!host_ || (!full_ && !frame.dirty())) return;
    const Canvas canvas = host_->canvas();
    if (full_) note_scale(canvas);
    const std::span<const OutRect> sent = presenter_.draw(frame, canvas, full_, overlay());
    frame.clear_damage();
    full_ = false;
    if (sent.empty()) return;
    host_->update(sent);
    if (latency_.on()) latency_.presented(clocks_.steady_ns());
}

// Mended: closing the window during the name entry saves the entry. The entry was earned, and
// closing the window dropped it; now the name typed so far is ended as Enter ends it, the
// table saved, and the program ends when the game next waits for a key. (The window system
// may tell a close more than once: it is one close.) At any other time, or with the keyboard
// buffer too full to take the Enter, a close ends the program at once.
void DesktopBackend::quit() {
    if (quit_after_entry_) return;
    if (!typing_ || !keyboard::push(keyboard::word(pc_scan::kEnter, pc_char::kEnter))) std::exit(0);
    quit_after_entry_ = true;
}

void DesktopBackend::text_entry(bool on) {
    typing_ = on;
    if (!on && quit_after_entry_) quit_after_save_ = true;
}

void DesktopBackend::wait_for_keys(bool block) {
    if (block && quit_after_save_) std::exit(0);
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
    // The end is set in game time, and each round waits only for what is left, since an event or a
    // timer can end a pump early.
    const std::int64_t end = game_steady_ms() + ms;
    for (std::int64_t now = game_steady_ms(); now < end; now = game_steady_ms()) {
        pump(sooner(int(end - now)));
        present(screen_frame);
    }
    // A delay of 0 never enters the loop, yet still takes in the events already waiting.
    if (ms == 0) pump(0);
}

std::int32_t DesktopBackend::bios_ticks() {
    return bios_clock::tick_of_day(game_ms_since_midnight());
}

void DesktopBackend::tone(unsigned hz) {
    // What the game drew before a cue shows as the cue starts, not after the audio device
    // has been opened for it.
    if (hz != 0) present(screen_frame);
    // The wish is kept apart from what was sent, so a tone still wanted comes back when the sound
    // is switched on or the pause ends.
    wanted_hz_ = hz;
    sound();
}

// Brings the host in line with the wanted tone, the mute and the pause. It has to be called after
// a change to any of them; an unchanged result sends nothing.
void DesktopBackend::sound() {
    const unsigned hz = muted_ || clock_.paused() ? 0 : wanted_hz_;
    if (hz == sent_hz_) return;
    if (host_) host_->tone(hz);
    sent_hz_ = hz;
    if (hz != 0) audio_open_ = true;
    if (hz == 0) silent_since_ms_ = clocks_.steady_ms();
}

// Closes the audio device after kAudioIdleMs of silence. The device counts as open from the first
// tone sent, and sooner() wakes the pump in time for this.
void DesktopBackend::close_idle_audio() {
    if (!audio_open_ || sent_hz_ != 0) return;
    if (clocks_.steady_ms() - silent_since_ms_ < kAudioIdleMs) return;
    if (host_) host_->close_audio();
    audio_open_ = false;
}

std::int64_t DesktopBackend::game_steady_ms() {
    return clock_.steady(clocks_.steady_ms());
}

std::int64_t DesktopBackend::game_ms_since_midnight() {
    return clock_.day(clocks_.ms_since_midnight());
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
    if (!notice_.empty()) take(notice_until_ms_);
    if (pause_due_ms_) take(*pause_due_ms_);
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
    pause_if_left();
    if (!clock_.paused()) keys_.repeat(clocks_.steady_ms());
    if (!notice_.empty() && clocks_.steady_ms() >= notice_until_ms_) {
        notice_.clear();
        full_ = true;
    }
    close_idle_audio();
}

void DesktopBackend::pump(int timeout_ms) {
    if (close_asked_) std::exit(0);
    pump_once(timeout_ms);
    while (clock_.paused() && host_) {
        present(screen_frame);
        pump_once(sooner(-1));
    }
}

void DesktopBackend::pause_if_left() {
    if (pause_due_ms_ && clocks_.steady_ms() >= *pause_due_ms_) {
        pause_due_ms_.reset();
        pause();
    }
}

void DesktopBackend::handle(const Event& event) {
    pause_if_left();
    switch (event.kind) {
        case Event::Quit:
            if (saving_) {
                close_asked_ = true;
                break;
            }
            return quit();
        case Event::KeyDown:
            on_key_down(event);
            break;
        case Event::KeyUp:
            keys_.key_up(event.usage);
            break;
        case Event::Text:
            if (!clock_.paused()) keys_.text(event.text, clocks_.steady_ms());
            break;
        case Event::FocusLost:
        case Event::Minimised:
            // The key-ups of held keys go to another window: they count as released.
            keys_.focus_lost();
            pads_.release_all();
            // The game pauses once the window has stayed left a moment: a report of focus
            // lost or of the window hidden that the window system takes back at once (focus
            // or sight back within it) changes nothing for the player, and must not pause.
            if (!clock_.paused() && !pause_due_ms_) pause_due_ms_ = clocks_.steady_ms() + kLeftMs;
            break;
        case Event::FocusGained:
            pause_due_ms_.reset();
            break;
        case Event::Exposed:
            pause_due_ms_.reset();
            full_ = true;
            break;
        case Event::Resized:
            full_ = true;
            break;
        case Event::PadDown:
            if (clock_.paused()) {
                resume();
                break;
            }
            pads_.handle(event, clocks_.steady_ms());
            break;
        case Event::PadUp:
        case Event::PadMotion:
        case Event::PadRemoved:
            if (!clock_.paused() || event.kind == Event::PadRemoved)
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
        notice(muted_ ? "Sound off" : "Sound on");
        return sound();
    }
    if (usage == usb::kPause) return clock_.paused() ? resume() : pause();
    if (usage == usb::kF1 && !clock_.paused()) {
        pause();
        keys_panel_ = true;
        return;
    }
    if (clock_.paused()) {
        // A modifier or lock does not end a pause, so Alt+Enter still works in one.
        if (!key_rules::is_modifier_or_lock(usage)) resume();
        keys_.taken(usage);
        return;
    }
    keys_.key_down(usage, event.layout_char, event.mods, clocks_.steady_ms());
}

void DesktopBackend::pause() {
    pause_due_ms_.reset();
    if (clock_.paused()) return;
    // The clock must be paused before sound() is called, which reads paused() to decide on
    // silence.
    clock_.pause(clocks_.steady_ms(), clocks_.ms_since_midnight());
    full_ = true;
    sound();
}

void DesktopBackend::resume() {
    if (!clock_.paused()) return;
    clock_.resume(clocks_.steady_ms());
    keys_panel_ = false;
    full_ = true;
    sound();
}

Overlay DesktopBackend::overlay() const {
    const Overlay::Panel panel = !clock_.paused() ? Overlay::None
                                 : keys_panel_    ? Overlay::Keys
                                                  : Overlay::Paused;
    return {panel, notice_};
}

void DesktopBackend::notice(std::string text, std::int64_t ms) {
    notice_ = std::move(text);
    notice_until_ms_ = clocks_.steady_ms() + ms;
    full_ = true;
}

void DesktopBackend::screenshot() {
    if (!data_dir::available()) {
        std::fputs("bloxen: no data directory for the screenshot\n", stderr);
        notice("Screenshot not saved");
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
        // Where it went, in full: the working directory may be anywhere a launcher chose.
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(utf8_path::to_path(path), ec);
        notice("Screenshot saved as\n" + (ec ? path : utf8_path::of(whole.lexically_normal())));
    } else {
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
        notice("Screenshot not saved");
    }
}

}  // namespace desktop
