// The desktop backend's rules, apart from any window library: what a present sends, how keys,
// text and the gamepad become PC keystrokes, the keys the window keeps for itself (Alt+Enter
// and F11 fullscreen, F12 screenshot, F8 sound, Pause), pausing when the window is left, and
// closing the idle audio device. It runs on a Host and Clocks (desktop_host.h): the SDL or
// the Win32 window in the program, a fake one in tests and replays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/desktop/desktop_latency.h"
#include "platform/backends/desktop/desktop_options.h"
#include "platform/backends/desktop/desktop_pad.h"
#include "platform/backends/desktop/desktop_present.h"
#include "platform/backends/keys/key_rules.h"
#include "platform/pause_clock.h"

namespace desktop {

class DesktopBackend final : public Backend {
  public:
    // After this long without a tone the audio device is closed.
    static constexpr std::int64_t kAudioIdleMs = 3000;
    // How long a window key's notice ("Sound off") stays over the picture.
    static constexpr std::int64_t kNoticeMs = 1500;
    // How long the word of a save that failed stays: long enough to read, over the table.
    static constexpr std::int64_t kSaveNoticeMs = 6000;
    // How long the window must stay without focus, or hidden, before the game pauses.
    static constexpr std::int64_t kLeftMs = 300;

    DesktopBackend(std::unique_ptr<Host> host, Clocks& clocks, const Options& options);
    ~DesktopBackend() override;

    void present(Frame& frame) override;
    void wait_for_keys(bool block) override;
    void delay(unsigned ms) override;
    std::int32_t bios_ticks() override;
    void tone(unsigned hz) override;
    std::uint32_t time_seed() override { return clocks_.seconds(); }
    void shutdown() override;
    void text_entry(bool on) override;
    void say(const std::string& text) override { notice(text, kSaveNoticeMs); }

    // One event from the host, as the window's event loop handles it.
    void handle(const Event& event);

    // While a save waits for another copy of the game: the window keeps answering, and a close
    // waits for the save (the program ends at the next wait). False once it was closed.
    bool answer_while_saving();

    bool paused() const { return clock_.paused(); }
    // What the window shows over the picture now.
    Overlay overlay() const;
    bool muted() const { return muted_; }
    bool fullscreen() const { return fullscreen_; }

  private:
    // Sleeps until an event comes or `timeout_ms` passes (-1: no limit), handles every event
    // waiting, gives what fell due; returns only once the game is not paused.
    void pump(int timeout_ms);
    void pump_once(int timeout_ms);
    // A wait of `ms` (-1: no limit), cut short by whatever falls due sooner.
    int sooner(int ms);
    void on_key_down(const Event& event);
    // The window was closed.
    void quit();
    void pause();
    // Pauses once the window has stayed left long enough.
    void pause_if_left();
    void resume();
    // Shows `text` over the picture for `ms`.
    void notice(std::string text, std::int64_t ms = kNoticeMs);
    // The window's scale as the player left it, taken at each full present.
    void note_scale(const Canvas& canvas);
    // Writes what the player changed over the settings file, if anything.
    void remember_settings();
    void screenshot();
    // Passes the tone that should sound now to the host.
    void sound();
    void close_idle_audio();
    // The game's clocks stand still while paused.
    std::int64_t game_steady_ms();
    std::int64_t game_ms_since_midnight();

    std::unique_ptr<Host> host_;
    Clocks& clocks_;
    key_rules::Input keys_;
    Pads pads_{keys_};
    Presenter presenter_;
    LatencyLog latency_;
    bool full_ = true;
    bool fullscreen_ = false;
    bool muted_ = false;
    PauseClock clock_;
    bool keys_panel_ = false;                   // the pause is F1's, showing the keys
    std::optional<std::int64_t> pause_due_ms_;  // steady: the window was left, not yet long
    std::string settings_path_;
    std::string settings_error_;  // why there is no settings path, when there is none
    bool started_fullscreen_ = false, started_muted_ = false;
    int first_scale_ = 0;  // of the first windowed picture; 0 before it
    int scale_ = 0;        // of the last one
    std::string notice_;
    bool typing_ = false;               // the game reads a typed name
    bool quit_after_entry_ = false;     // closed during it: the name is ended
    bool quit_after_save_ = false;      // and is saved: the program ends at the next key wait
    std::int64_t notice_until_ms_ = 0;  // steady
    unsigned wanted_hz_ = 0;            // the game's tone
    unsigned sent_hz_ = 0;              // the tone the host plays
    bool audio_open_ = false;
    std::int64_t silent_since_ms_ = 0;
    bool saving_ = false;       // a close waits for the save under way
    bool close_asked_ = false;  // and came
};

}  // namespace desktop
