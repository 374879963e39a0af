/*
 * Runs a script one step at a time: each step() either uses up a tick of a pending wait or reads
 * lines until one queues keystrokes or starts a wait. Time goes through the virtual clock to the
 * time callback, while a clock line sets the clock without calling it. Keystrokes go straight into
 * the shared keyboard buffer.
 */
#include "platform/backends/script/script_player.h"

#include "platform/keyboard.h"

// The reader keeps a pointer into script_, so script_ must stay declared before reader_.
ScriptPlayer::ScriptPlayer(Script script, std::function<void(std::int64_t)> on_time, Shots shots)
    : script_(std::move(script)), reader_(script_), on_time_(std::move(on_time)), shots_(shots) {}

const ScriptPlayer::Shots ScriptPlayer::Shots::PassOver{nullptr};

ScriptPlayer::Step ScriptPlayer::step() {
    if (wait_left_ > 0) {
        --wait_left_;
        next_tick();
        return Step::Tick;
    }
    for (;;) {
        const std::optional<ScriptLine> next = reader_.next();
        if (!next) return Step::Ended;
        const ScriptLine& line = *next;
        if (watch_) watch_(line);
        switch (line.kind) {
            case ScriptLine::Seed:
                seed_ = line.value;
                break;
            case ScriptLine::Clock:
                clock_.set_tick(std::int32_t(line.value));
                break;
            case ScriptLine::Shot:
                // Mended: a replay writes no file a recording names. Its `shot` lines wrote
                // anywhere, through links too, so a shared recording could turn DATA.BLS or
                // any file of the player's into a picture.
                if (shots_.write) {
                    shots_.write(script_, line);
                } else {
                    ++passed_over_;
                }
                break;
            case ScriptLine::Keys: {
                bool queued = false;
                for_each_key(line, [&](std::uint16_t word) {
                    keyboard::push(word);
                    queued = true;
                });
                // A Keys line can hold no keystrokes at all; reading then goes on to the next
                // line.
                if (queued) return Step::Keys;
                break;
            }
            case ScriptLine::Wait:
                if (line.value == 0) break;
                // A wait of 3 passes one tick now and leaves 2 for the next two calls.
                wait_left_ = line.value - 1;
                next_tick();
                return Step::Tick;
        }
    }
}
