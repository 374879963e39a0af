// A desktop window for recording tests: every wait ends late by a random amount, and a player
// on their own schedule sends key events to the real desktop backend that runs on it.
#pragma once

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <span>
#include <vector>

#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/keys/key_rules.h"
#include "platform/bios_clock.h"

namespace fixtures {

// What the player does: press a key `gap_ms` after the last act, play a game with random
// keys until the game waits for a key (or for at most `gap_ms`), or close the window.
struct Act {
    enum Kind { Press, Play, Close, Kill } kind;
    int gap_ms;
    int usage = 0;          // USB usage of the key
    const char* text = "";  // what it types
    bool shift = false;
};

inline Act key(int gap_ms, int usage, const char* text = "", bool shift = false) {
    return {Act::Press, gap_ms, usage, text, shift};
}

// The keys the player uses, by the desktop key map's own USB usages; letters run in order.
using namespace usb;
constexpr int letter(char c) {
    return usb::kA + (c - 'a');
}

// The clock as the game last read it, and whether it is looking for a key without waiting
// for one (it read the clock just before): the witness (game_witness.h) sets them.
inline std::int32_t last_game_tick = 0;
inline bool game_looks = false;

inline constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

class LateClocks final : public desktop::Clocks {
  public:
    LateClocks(std::int64_t day_ms, std::uint32_t seconds) : day_ms_(day_ms), seconds_(seconds) {}
    std::int64_t steady_ns() override { return now_ms * 1000000; }
    std::int64_t ms_since_midnight() override { return (day_ms_ + now_ms) % kDayMs; }
    // A clock stopped at `seconds`, if given, for a game whose pieces are known.
    std::uint32_t seconds() override {
        return seconds_ ? seconds_ : std::uint32_t(1700000000 + now_ms / 1000);
    }
    std::int64_t now_ms = 0;

  private:
    std::int64_t day_ms_;
    std::uint32_t seconds_;
};

// A window whose every wait ends late by a random amount (so delays run late and ticks go
// by unseen), with a player on their own schedule sending key events.
class LateHost final : public desktop::Host {
  public:
    LateHost(LateClocks& clocks, std::uint32_t seed, int most_late_ms, std::deque<Act> acts)
        : clocks_(clocks), random_(seed), most_late_(most_late_ms), acts_(std::move(acts)) {
        schedule(0);
    }

    bool next_event(desktop::Event& event, int timeout_ms) override {
        // A wait without end, or a long one, is the game waiting for a key: a game being
        // played is over, and a player with nothing left to do closes the window.
        if (game_looks) note_lag();
        if (timeout_ms < 0 || timeout_ms > 1000) {
            if (!acts_.empty() && acts_.front().kind == Act::Play) next_act(clocks_.now_ms);
            if (acts_.empty()) acts_.push_back({Act::Close, 0});
            if (events_.empty() && acts_.front().kind == Act::Close) schedule(clocks_.now_ms);
        }
        // Only a wait ends late; a look at what is there takes no time.
        if (timeout_ms != 0 && (events_.empty() || events_.front().first > clocks_.now_ms)) {
            std::int64_t wake = timeout_ms < 0 ? next_due() : clocks_.now_ms + timeout_ms;
            wake = std::min(wake, next_due());
            clocks_.now_ms = std::max(clocks_.now_ms, wake) + late();
        }
        act_until(clocks_.now_ms);
        if (events_.empty() || events_.front().first > clocks_.now_ms) return false;
        event = events_.front().second;
        events_.pop_front();
        return true;
    }

    desktop::Canvas canvas() override {
        return {reinterpret_cast<std::uint8_t*>(pixels_.data()), 640 * 4, 4, 640, 480};
    }
    void update(std::span<const desktop::OutRect>) override {}
    void set_fullscreen(bool) override {}
    void tone(unsigned) override {}
    void close_audio() override {}

  private:
    int late() { return int(random_() % std::uint32_t(most_late_ + 1)); }

    std::int64_t next_due() const {
        std::int64_t due = events_.empty() ? INT64_MAX : events_.front().first;
        if (!acts_.empty()) due = std::min(due, due_);
        return due;
    }

    void note_lag() {
        const int real = bios_clock::tick_of_day(clocks_.ms_since_midnight());
        // Just after midnight the real count, which wraps a little late, may be behind.
        const int lag = (real - last_game_tick + kTicksPerDay) % kTicksPerDay;
        if (lag < kTicksPerDay / 2 && lag > most_lag_) {
            most_lag_ = lag;
            std::ofstream("lag.txt") << most_lag_;  // as it goes, since a kill ends a session
        }
    }

    // The player's acts up to `now` become events.
    void act_until(std::int64_t now) {
        while (!acts_.empty() && due_ <= now) {
            Act act = acts_.front();
            const std::int64_t at = due_;
            if (act.kind == Act::Kill) ::raise(SIGKILL);
            if (act.kind == Act::Close) {
                desktop::Event quit;
                quit.kind = desktop::Event::Quit;
                events_.emplace_back(at, quit);
                acts_.clear();
                return;
            }
            if (act.kind == Act::Play) {
                act = game_key();
                due_ += 20 + late() + int(random_() % 250);
            }
            type(at, act);
            if (acts_.front().kind == Act::Press || due_ > play_end_) next_act(at);
        }
    }

    // A press, its text, and its release: mostly at once, now and then held long enough
    // to repeat.
    void type(std::int64_t at, const Act& act) {
        desktop::Event down;
        down.kind = desktop::Event::KeyDown;
        down.usage = act.usage;
        down.mods.shift = act.shift;
        down.layout_char = act.text[0] ? char32_t(std::tolower(act.text[0])) : 0;
        events_.emplace_back(at, down);
        if (act.text[0]) {
            desktop::Event text;
            text.kind = desktop::Event::Text;
            std::snprintf(text.text, sizeof text.text, "%s", act.text);
            events_.emplace_back(at, text);
        }
        desktop::Event up;
        up.kind = desktop::Event::KeyUp;
        up.usage = act.usage;
        const int held = random_() % 12 == 0 ? 700 : 10 + int(random_() % 60);
        events_.emplace_back(at + held, up);
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    void next_act(std::int64_t from) {
        acts_.pop_front();
        schedule(from);
    }

    // A press comes its gap after the last act; a game is played for at most its gap.
    void schedule(std::int64_t from) {
        if (acts_.empty()) return;
        due_ = from + acts_.front().gap_ms;
        if (acts_.front().kind == Act::Play) {
            play_end_ = due_;
            due_ = from + 300;
        }
    }

    // Each piece turned and moved a random amount, then dropped, which now and then fills a
    // row; a speed key or a key the game ignores in between.
    Act game_key() {
        if (plan_.empty()) {
            for (int n = int(random_() % 4); n > 0; --n)
                plan_.push_back(random_() % 2 ? kUp : kSpace);
            for (int n = 0; n < 8; ++n) plan_.push_back(kLeft);
            for (int n = int(random_() % 8); n > 0; --n) plan_.push_back(kRight);
            if (random_() % 4 == 0)
                plan_.push_back(kRightBracket + int(random_() % 2) * (kSlash - kRightBracket));
            if (random_() % 8 == 0) plan_.push_back(kA);
            plan_.push_back(kDown);
        }
        const int usage = plan_.front();
        plan_.pop_front();
        const char* text = usage == kSpace          ? " "
                           : usage == kRightBracket ? "]"
                           : usage == kSlash        ? "/"
                           : usage == kA            ? "a"
                                                    : "";
        return key(0, usage, text);
    }

    LateClocks& clocks_;
    std::mt19937 random_;
    int most_late_;
    std::deque<Act> acts_;
    std::deque<std::pair<std::int64_t, desktop::Event>> events_;
    std::deque<int> plan_;
    std::int64_t due_ = 0;
    std::int64_t play_end_ = 0;
    int most_lag_ = 0;
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(640 * 480);
};

}  // namespace fixtures
