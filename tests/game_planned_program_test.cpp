// A long game through the real program: a simple player, run here on the game's own rules,
// plans where every piece goes; the program then plays the same keys. The well it shows and
// the cues it sounds must be those of the plan, up to level 1 and on to the end of the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/moves.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "engine/spawn.h"
#include "platform/generator.h"
#include "platform/palette.h"
#include "support/fixtures.h"
#include "support/game_state.h"
#include "support/wav_cues.h"

namespace {

using fixtures::cues_in_wav;
using fixtures::Tone;
using State = fixtures::GameState;

int columnHeight(int c) {
    for (int r = 29; r >= 0; --r) {
        if (area[r][c]) return r + 1;
    }
    return 0;
}

// The usual weights of a one-piece look-ahead player.
double judge(int rows) {
    double heights = 0, holes = 0, bumps = 0;
    for (int c = 0; c < 9; ++c) {
        const int h = columnHeight(c);
        heights += h;
        for (int r = 0; r < h; ++r) holes += area[r][c] == 0;
        if (c > 0) bumps += std::abs(h - columnHeight(c - 1));
    }
    return -0.51 * heights + 0.76 * rows - 0.36 * holes - 0.18 * bumps;
}

// Turns, then shifts; false when one of them is refused.
bool steer(int turns, int shift) {
    for (int i = 0; i < turns; ++i) {
        if (!rotate()) return false;
    }
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
        if (!(shift < 0 ? moveLeft() : moveRight())) return false;
    }
    return true;
}

struct Plan {
    std::string script;
    std::vector<int> rowsPerLanding;  // landings that removed rows, in order
    State atShot{};
    int highest = 0;  // the highest stack while the player steered
};

constexpr const char* kWellShot = "game_planned_well.png";
constexpr const char* kOverShot = "game_planned_over.png";

Plan plan(std::uint32_t seed, int rowsWanted) {
    fixtures::use_script("");
    Plan p;
    std::memset(area, 0, sizeof area);
    std::memset(oldarea, 0, sizeof oldarea);
    punkte = 0;
    level = 0;
    generator::srand(seed);  // as the set-up seeds and draws the first piece
    genBox();
    // Slowest fall, so the stray fall step between pieces stays rare.
    p.script = "seed " + std::to_string(seed) + "\nkey space\nkey /\nkey /\n";
    bool steering = true;
    for (int piece = 0; piece < 400; ++piece) {
        MESSAGE = MSG_NEWBOX;
        dispatchMessage();
        if (steering && punkte / 100 >= rowsWanted) {
            steering = false;
            p.atShot = fixtures::save_game();
            p.script += std::string("shot ") + kWellShot + "\n";
        }
        if (piece > 0) p.script += "wait 1\n";
        const State spawned = fixtures::save_game();
        int turns = 0;
        int shift = 0;
        if (steering) {
            double best = -1e18;
            for (int t = 0; t < 4; ++t) {
                for (int s = -8; s <= 8; ++s) {
                    fixtures::restore_game(spawned);
                    if (!steer(t, s)) continue;
                    fallDown();
                    double value = -1e9;
                    if (!gameOver()) {
                        lineFull();
                        value = judge((punkte - spawned.punkte) / 100);
                    }
                    if (value > best) {
                        best = value;
                        turns = t;
                        shift = s;
                    }
                }
            }
            fixtures::restore_game(spawned);
            if (turns) p.script += "key up " + std::to_string(turns) + "\n";
            if (shift < 0) p.script += "key left " + std::to_string(-shift) + "\n";
            if (shift > 0) p.script += "key right " + std::to_string(shift) + "\n";
            steer(turns, shift);
        }
        p.script += "key down\n";
        fallDown();
        if (gameOver()) {
            p.script += std::string("shot ") + kOverShot + "\n";
            return p;
        }
        const std::int32_t before = punkte;
        dispatchMessage();  // the rows
        if (punkte > before) p.rowsPerLanding.push_back((punkte - before) / 100);
        if (steering) {
            for (int c = 0; c < 9; ++c) p.highest = std::max(p.highest, columnHeight(c));
        }
    }
    ADD_FAILURE() << "the game did not end";
    return p;
}

// The cues expected of the plan: one sounding stretch per landing that removed rows, a row cue
// for each row and the level cue after every tenth; then the end. Tones of one frequency that
// follow each other are one tone in the capture.
std::vector<std::vector<Tone>> expectedCues(const Plan& p) {
    std::vector<std::vector<Tone>> out;
    int total = 0;
    auto add = [](std::vector<Tone>& tones, int hz, int ms) {
        if (!tones.empty() && tones.back().hz == hz) {
            tones.back().ms += ms;
        } else {
            tones.push_back({hz, ms});
        }
    };
    for (int rows : p.rowsPerLanding) {
        std::vector<Tone> tones;
        for (int i = 0; i < rows; ++i) {
            add(tones, 150, 100);
            if (++total % 10 == 0) {
                add(tones, 400, 150);
                add(tones, 500, 150);
                add(tones, 450, 150);
            }
        }
        out.push_back(tones);
    }
    out.push_back({{150, 150}, {75, 200}});
    return out;
}

TEST(PlannedGame, ClearsRowsReachesLevelOneAndEnds) {
    const Plan p = plan(2024, 12);
    ASSERT_FALSE(HasFailure());
    // A low stack keeps the plan apart from the stray fall step.
    ASSERT_LE(p.highest, 20);
    int rows = 0;
    for (int r : p.rowsPerLanding) rows += r;
    ASSERT_GE(rows, 12);

    const auto dir = fixtures::temp_dir("game-planned");
    const auto run = fixtures::run_bloxen(dir, p.script, "--wav out.wav");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("script ended"), std::string::npos);

    const fixtures::Shot well(dir / kWellShot);
    ASSERT_TRUE(well.ok());
    // The stack as planned; at the top the new piece, maybe one fall step further down.
    int entering = 0;
    for (int row = 0; row <= 29; ++row) {
        for (int col = 0; col < 9; ++col) {
            const int seen = well.at(63 + 15 * col, 456 - 15 * row);
            if (row >= 26) {
                if (seen != 0) {
                    ++entering;
                    EXPECT_EQ(seen, p.atShot.box[0][0] | p.atShot.box[0][1]) << row << "," << col;
                }
                continue;
            }
            EXPECT_EQ(seen, p.atShot.area[row][col]) << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(entering, 4);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(well.at(311 + 19 * i, 311 + 19 * j), p.atShot.Vbox[j][i]) << j << i;
        }
    }

    const fixtures::Shot over(dir / kOverShot);
    ASSERT_TRUE(over.ok());
    EXPECT_EQ(over.at(0, 0), BLUE);
    EXPECT_EQ(over.at(63, 456), BLUE);  // the well is gone
    EXPECT_EQ(over.at(55, 13), BLUE);

    const auto seen = cues_in_wav(dir / "out.wav");
    fixtures::expect_cues(seen, expectedCues(p));
}

}  // namespace
