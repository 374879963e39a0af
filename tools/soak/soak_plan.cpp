// Writes the soak session: a script of many games, played fairly well so that rows clear and
// scores enter the table. It plays the real game in-process behind a backend that steps
// exactly as the scripted one does and decides each line when the game looks for a key, so
// the script replays the very same session.
//   bloxen_soak_plan GAMES > soak.script   (run it in an empty directory: it saves DATA.BLS)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "engine/moves.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "frontend/menu.h"
#include "highscore/table.h"
#include "platform/backend.h"
#include "platform/backends/script/script.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/game_state.h"

namespace {

int games = 100;
int game = 0;
std::uint32_t x = 12345;  // a fixed generator for the player's whims

int whim(int n) {
    x = x * 1103515245u + 12345u;
    return int((x >> 16) % std::uint32_t(n));
}

// How good the well looks after a drop: full rows first, then low and even with few holes.
int rating() {
    int full = 0, holes = 0, heights = 0, bumps = 0, last = -1;
    for (int r = 0; r < 30; ++r) {
        int filled = 0;
        for (int c = 0; c < 9; ++c) filled += area[r][c] != 0;
        full += filled == 9;
    }
    for (int c = 0; c < 9; ++c) {
        int h = 30;
        while (h > 0 && area[h - 1][c] == 0) --h;
        for (int r = 0; r < h; ++r) holes += area[r][c] == 0;
        heights += h;
        if (last >= 0) bumps += std::abs(h - last);
        last = h;
    }
    return full * 1000 - heights * 5 - holes * 40 - bumps * 2;
}

// The lines that place the falling piece best: turns, shifts, then the drop.
std::deque<std::string> place_piece() {
    const fixtures::GameState before = fixtures::save_game();
    int best = -1000000, best_turns = 0, best_shift = 0;
    for (int turns = 0; turns < 4; ++turns) {
        for (int shift = -8; shift <= 8; ++shift) {
            for (int t = 0; t < turns; ++t) rotate();
            for (int s = 0; s < std::abs(shift); ++s) shift < 0 ? moveLeft() : moveRight();
            while (active == 1) moveDown();
            const int r = rating();
            if (r > best) best = r, best_turns = turns, best_shift = shift;
            fixtures::restore_game(before);
        }
    }
    std::deque<std::string> lines;
    if (best_turns > 0) lines.push_back("key up " + std::to_string(best_turns));
    if (best_shift != 0) {
        lines.push_back((best_shift < 0 ? "key left " : "key right ") +
                        std::to_string(std::abs(best_shift)));
    }
    if (whim(60) == 0) lines.push_back(whim(2) ? "key ]" : "key /");
    lines.push_back("key down");
    return lines;
}

// After a game: the game-over key, a name when the score enters, the table's key, now and
// then the table or the credits from the menu, and the next game or Exit.
std::deque<std::string> after_game(bool named) {
    std::deque<std::string> lines = {"key x"};
    if (named) {
        static const char kChars[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-";
        std::string name = "type ";
        for (int n = 1 + whim(12); n > 0; --n) name += kChars[whim(sizeof kChars - 1)];
        lines.push_back(name);
        if (whim(3) == 0) lines.push_back("key backspace " + std::to_string(whim(4)));
        if (whim(4) == 0) lines.push_back("key left");
        if (whim(5) == 0) lines.push_back("raw 0 10");
        if (whim(5) == 0) lines.push_back("key esc");
        if (whim(6) == 0) lines.push_back("type \xC3\xA4\xC3\xB6");
        lines.push_back("key enter");
    }
    lines.push_back("key x");
    if (game % 5 == 0) lines.insert(lines.end(), {"key down", "key space", "key x"});
    if (game % 7 == 0) lines.insert(lines.end(), {"key down 2", "key space", "key x"});
    if (game == games) {
        lines.insert(lines.end(), {"key down 3", "key space"});
    } else {
        lines.insert(lines.end(), {"seed " + std::to_string(game + 1), "key space"});
    }
    return lines;
}

// The scripted backend's stepping and virtual clock, with lines made up as they are needed.
class Planner final : public Backend {
  public:
    void present(Frame& frame) override { frame.clear_damage(); }
    void wait_for_keys(bool block) override {
        if (!block) {
            in_game_ = true;
            if (lines_.empty()) {
                // A game runs for a while, then its pieces just drop until it ends.
                lines_ = ++pieces_ < pieces_of_game_ ? place_piece()
                                                     : std::deque<std::string>{"key down"};
            }
        } else if (in_game_) {
            in_game_ = false;
            lines_ = after_game(punkte > scores[9].points);
        } else if (game == 0) {
            lines_ = {"seed 1", "key space"};
        }
        do {
            step();
        } while (block && !keyboard::waiting());
    }
    void delay(unsigned ms) override { now_ms_ += ms; }
    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(now_ms_); }
    void tone(unsigned) override {}
    std::uint32_t time_seed() override { return seed_; }

    void start_game() {
        ++game;
        pieces_ = 0;
        pieces_of_game_ = 60 + whim(200);
    }

  private:
    // Runs lines until one queues a keystroke, writing each to the script.
    void step() {
        while (!lines_.empty()) {
            const std::string line = lines_.front();
            lines_.pop_front();
            std::printf("%s\n", line.c_str());
            std::string error;
            const std::optional<Script> script = parse_script(line, "plan", &error);
            if (!script) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(2);
            }
            ScriptReader reader(*script);
            const ScriptLine parsed = *reader.next();
            if (parsed.kind == ScriptLine::Seed) {
                seed_ = parsed.value;
                start_game();
            }
            bool queued = false;
            for_each_key(parsed, [&](std::uint16_t word) {
                keyboard::push(word);
                queued = true;
            });
            if (queued) return;
        }
    }

    std::deque<std::string> lines_;
    bool in_game_ = false;
    int pieces_ = 0;
    int pieces_of_game_ = 0;
    std::int64_t now_ms_ = 0;
    std::uint32_t seed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) games = std::atoi(argv[1]);
    install_backend(std::make_unique<Planner>());
    // A starting table below any score, so that the first games all take a name.
    std::printf("# DATA.BLS\n");
    for (int i = 0; i < 10; ++i) {
        std::snprintf(scores[i].name, sizeof scores[i].name, "start%d", i);
        scores[i].points = -1 - i;
        std::printf("#| %s:%d;\n", scores[i].name, scores[i].points);
    }
    menu_loop();
}
