#include "platform/backends/record/paced_replay.h"

#include <algorithm>
#include <cmath>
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

constexpr int kFastest = 8;

bool is_escape(std::uint16_t word) {
    return (word >> 8) == pc_scan::kEscape;
}

class Replay final : public Backend {
  public:
    Replay(std::unique_ptr<Backend> window, Script script, std::int64_t (*steady_ms)(),
           ReplayWatch watch)
        : window_(std::move(window)),
          steady_ms_(steady_ms),
          watch_(watch),
          player_(
              std::move(script),
              [this](std::int64_t ms) {
                  played_ms_ += ms;
                  due_ms_ += double(ms) / speed_;
              },
              ScriptPlayer::Shots::PassOver),
          due_ms_(double(steady_ms())) {}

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
        if (watch_.on_time) watch_.on_time(played_ms_, speed_);
        for (;;) {
            const std::int64_t now = steady_ms_();
            if (double(now) >= due_ms_) {
                due_ms_ = std::max(due_ms_, double(now - kMostBehindMs));
                return;
            }
            const int keep = keyboard::count();
            window_->delay(unsigned(std::min(std::int64_t(std::ceil(due_ms_)) - now, kLookMs)));
            watch_keyboard(keep);
        }
    }

    void watch_keyboard(int keep) {
        for (const std::uint16_t word : keyboard::take_after(keep)) {
            if (is_escape(word)) std::exit(0);
            const int scan = word >> 8;
            if (watch_.speed_keys && (scan == pc_scan::kSpace || scan == pc_scan::kRight)) {
                speed_ = speed_ == kFastest ? 1 : speed_ * 2;
            }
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
        if (watch_.on_end) watch_.on_end();
        std::puts("replay ended: press a key to close");
        std::fflush(stdout);
        window_->wait_for_keys(true);
        std::exit(0);
    }

    std::unique_ptr<Backend> window_;
    std::int64_t (*steady_ms_)();
    ReplayWatch watch_;
    int speed_ = 1;
    std::int64_t played_ms_ = 0;  // of the recording
    ScriptPlayer player_;
    double due_ms_;  // the steady time the script's clock has reached
    bool said_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_paced_replay(std::unique_ptr<Backend> window, Script script,
                                           std::int64_t (*steady_ms)(), ReplayWatch watch) {
    return std::make_unique<Replay>(std::move(window), std::move(script), steady_ms, watch);
}
