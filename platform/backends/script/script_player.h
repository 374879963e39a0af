// Carrying out a script as the game looks for keys: its lines, its virtual clock and its
// seed. The headless backend runs one with nothing sleeping, the replay one paced in real time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backends/script/script.h"
#include "platform/backends/script/virtual_clock.h"

class ScriptPlayer {
  public:
    // What a `shot` line does: write its picture (the headless run's writer, script_shot.h),
    // or nothing (PassOver: a replay, which writes no file a recording names, and so links
    // no writing of files at all: the page's watching has no file system).
    struct Shots {
        void (*write)(const Script& script, const ScriptLine& line);
        static const Shots PassOver;
    };

    // `on_time(ms)` hears of every stretch of time that passes (a `clock` jump is none).
    ScriptPlayer(Script script, std::function<void(std::int64_t)> on_time, Shots shots);

    enum class Step { Keys, Tick, Ended };
    // One look with the buffer empty: lines run in order until one queues keystrokes or lets
    // a tick pass; `seed`, `clock` and `shot` lines run on the way.
    Step step();

    // A delay of the game.
    void pass_ms(std::int64_t ms) { on_time_(clock_.pass_ms(ms)); }

    std::int32_t tick() const { return clock_.tick(); }
    std::uint32_t seed() const { return seed_; }
    // The `shot` lines passed over so far.
    std::size_t shots_passed_over() const { return passed_over_; }

    // `watch(line)` hears of every line right before it runs (the check of a recording).
    void watch_lines(std::function<void(const ScriptLine&)> watch) { watch_ = std::move(watch); }

  private:
    void next_tick() { on_time_(clock_.pass_ticks(1)); }

    Script script_;
    ScriptReader reader_;
    std::function<void(std::int64_t)> on_time_;
    VirtualClock clock_;
    std::uint32_t wait_left_ = 0;
    std::uint32_t seed_ = 0;
    Shots shots_;
    std::size_t passed_over_ = 0;
    std::function<void(const ScriptLine&)> watch_;
};
