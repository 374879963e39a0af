#include "platform/backends/script/script_player.h"

#include <cstdio>
#include <cstdlib>

#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"

ScriptPlayer::ScriptPlayer(Script script, std::function<void(std::int64_t)> on_time)
    : script_(std::move(script)), reader_(script_), on_time_(std::move(on_time)) {}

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
        switch (line.kind) {
            case ScriptLine::Seed:
                seed_ = line.value;
                break;
            case ScriptLine::Clock:
                clock_.set_tick(std::int32_t(line.value));
                break;
            case ScriptLine::Shot: {
                std::string error;
                if (!write_png(std::string(line.path), screen_frame, &error)) {
                    std::fprintf(stderr, "%s:%zu: %s\n", script_.file.c_str(), line.line_no,
                                 error.c_str());
                    std::exit(2);
                }
                break;
            }
            case ScriptLine::Keys: {
                bool queued = false;
                for_each_key(line, [&](std::uint16_t word) {
                    keyboard::push(word);
                    queued = true;
                });
                if (queued) return Step::Keys;
                break;
            }
            case ScriptLine::Wait:
                if (line.value == 0) break;
                wait_left_ = line.value - 1;
                next_tick();
                return Step::Tick;
        }
    }
}
