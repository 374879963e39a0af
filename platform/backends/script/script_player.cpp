#include "platform/backends/script/script_player.h"

#include <cstdio>
#include <cstdlib>

#include "platform/data_file.h"
#include "platform/file_links.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"
#include "platform/shown.h"

ScriptPlayer::ScriptPlayer(Script script, std::function<void(std::int64_t)> on_time, Shots shots)
    : script_(std::move(script)), reader_(script_), on_time_(std::move(on_time)), shots_(shots) {}

namespace {

// A picture is never written over the high-score table, whatever a script names.
void write_shot(const Script& script, const ScriptLine& line) {
    const std::string path(line.path);
    std::string error;
    const std::string table = data_file::table_path();
    // A name that leads nowhere (too long, say) is refused for what it is, not taken for the
    // table's.
    if (!file_links::target(path, &error)) {
        error = "shot " + error;
    } else if (!table.empty() && file_links::same_file(path, table)) {
        error = "shot " + shown::name(path) +
                ": that is the high-score table, which a shot never replaces";
    } else if (write_png(path, screen_frame, &error)) {
        return;
    }
    std::fprintf(stderr, "%s:%zu: %s\n", shown::name(script.file).c_str(), line.line_no,
                 error.c_str());
    std::exit(2);
}

}  // namespace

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
                if (shots_ == Shots::PassOver) {
                    ++passed_over_;
                } else {
                    write_shot(script_, line);
                }
                break;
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
