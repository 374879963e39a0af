#include "platform/backends/record/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/backends/script/script_player.h"
#include "platform/hardware.h"
#include "platform/keyboard.h"

namespace {

// The window is looked at this often while the replay waits, so Escape stops it at once.
constexpr std::int64_t kLookMs = 50;
// Behind the recorded pace by more than this (the window was paused, the machine stalled),
// the replay goes on from where it is instead of hurrying to make up the time.
constexpr std::int64_t kMostBehindMs = 250;

bool is_escape(std::uint16_t word) {
    return (word >> 8) == pc_scan::kEscape;
}

class Replay final : public Backend {
  public:
    Replay(std::unique_ptr<Backend> window, Script script, desktop::Clocks& clocks)
        : window_(std::move(window)),
          clocks_(clocks),
          player_(
              std::move(script), [this](std::int64_t ms) { due_ms_ += ms; },
              ScriptPlayer::Shots::PassOver),
          due_ms_(clocks.steady_ms()) {}

    void present(Frame& frame) override { window_->present(frame); }

    void wait_for_keys(bool block) override {
        do {
            if (player_.step() == ScriptPlayer::Step::Ended) finish();
            keep_pace();
        } while (block && !keyboard::waiting());
    }

    void delay(unsigned ms) override {
        player_.pass_ms(ms);
        keep_pace();
    }

    std::int32_t bios_ticks() override { return player_.tick(); }
    void tone(unsigned hz) override { window_->tone(hz); }
    void say(const std::string& text) override { window_->say(text); }
    std::uint32_t time_seed() override { return player_.seed(); }
    void shutdown() override {
        say_shots_passed_over();
        window_->shutdown();
    }

  private:
    // Real time catches up with the script's: the window is shown and its events handled
    // meanwhile, and what the keyboard types is taken away from the game.
    void keep_pace() {
        for (;;) {
            const std::int64_t now = clocks_.steady_ms();
            if (now >= due_ms_) {
                due_ms_ = std::max(due_ms_, now - kMostBehindMs);
                return;
            }
            const int keep = keyboard::count();
            window_->delay(unsigned(std::min(due_ms_ - now, kLookMs)));
            watch_keyboard(keep);
        }
    }

    void watch_keyboard(int keep) {
        for (const std::uint16_t word : keyboard::take_after(keep)) {
            if (is_escape(word)) std::exit(0);
        }
    }

    // Said once, at the end: the recording asked for pictures the replay did not write.
    void say_shots_passed_over() {
        const std::size_t n = player_.shots_passed_over();
        if (n == 0 || said_) return;
        said_ = true;
        std::fprintf(stderr, "bloxen: %zu shot line%s passed over: a replay writes no files\n", n,
                     n == 1 ? "" : "s");
    }

    // The last picture stays until a key is pressed or the window is closed.
    [[noreturn]] void finish() {
        window_->tone(0);
        std::puts("replay ended: press a key to close");
        std::fflush(stdout);
        window_->wait_for_keys(true);
        std::exit(0);
    }

    std::unique_ptr<Backend> window_;
    desktop::Clocks& clocks_;
    ScriptPlayer player_;
    std::int64_t due_ms_;  // the steady time the script's clock has reached
    bool said_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_replay(std::unique_ptr<Backend> window, Script script,
                                     desktop::Clocks& clocks) {
    return std::make_unique<Replay>(std::move(window), std::move(script), clocks);
}
