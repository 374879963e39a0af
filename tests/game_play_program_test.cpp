// Whole games through the real program: the menu starts a game, keys move and drop the pieces,
// the screenshots show the well, and the speaker capture holds the cues.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/wav_cues.h"

namespace {

using fixtures::cues_in_wav;
using fixtures::Shot;
using fixtures::Tone;

// Checks every cell of the well in a shot: the rows from `top` downwards as pictured ('.' empty,
// else the colour digit), every other row empty.
void expectWell(const std::filesystem::path& png, int top, const std::vector<std::string>& rows) {
    const Shot shot(png);
    for (int row = 0; row <= 29; ++row) {
        const int i = top - row;
        for (int col = 0; col < 9; ++col) {
            const char ch =
                i < 0 || i >= int(rows.size()) ? '.' : rows[std::size_t(i)][std::size_t(col)];
            const int want = ch == '.' ? 0 : ch - '0';
            EXPECT_EQ(shot.at(63 + 15 * col, 456 - 15 * row), want)
                << shot.name() << " row " << row << " col " << col;
        }
    }
}

// The preview's 4 x 4 cells, its top row first.
void expectPreview(const std::filesystem::path& png, const std::vector<std::string>& rows) {
    const Shot shot(png);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const char ch = rows[std::size_t(j)][std::size_t(i)];
            EXPECT_EQ(shot.at(311 + 19 * i, 311 + 19 * j), ch == '.' ? 0 : ch - '0')
                << shot.name() << " preview " << j << "," << i;
        }
    }
}

const std::vector<Tone> kGameOverCue = {{150, 150}, {75, 200}};

TEST(GamePlay, PiecesMoveTurnFallLandAndClearARow) {
    // Seed 3 brings: bar (7), square (4), bar (7), shape 1 (4), shape 4 (4), square (6).
    const auto dir = fixtures::temp_dir("game-play-hand");
    const auto run = fixtures::run_bloxen(dir,
                                          "seed 3\n"
                                          "key space\n"
                                          "shot start.png\n"
                                          "key up\n"
                                          "key left 5\n"
                                          "key down\n"  // bar upright in column 0
                                          "key left 4\n"
                                          "key down\n"  // square in columns 1 and 2
                                          "key left 2\n"
                                          "key down\n"  // bar flat in columns 3 to 6
                                          "key up 3\n"
                                          "key right 2\n"
                                          "wait 25\n"  // two fall steps
                                          "shot fall.png\n"
                                          "key down\n"  // completes row 0
                                          "shot row.png\n",
                                          "--wav out.wav");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("script ended"), std::string::npos);

    expectWell(dir / "start.png", 29, {".....7777"});
    expectPreview(dir / "start.png", {"44..", "44..", "....", "...."});

    expectWell(dir / "fall.png", 27,
               {"........4", "........4", ".......44", ".........", ".........", ".........",
                ".........", ".........", ".........", ".........", ".........", ".........",
                ".........", ".........", ".........", ".........", ".........", ".........",
                ".........", ".........", ".........", ".........", ".........", ".........",
                "7........", "7........", "744......", "7447777.."});
    expectPreview(dir / "fall.png", {"44..", ".44.", "....", "...."});

    std::vector<std::string> after(30, ".........");
    after[0] = "......44.";  // shape 4 has come in: rows 29 and 28
    after[1] = ".....44..";
    after[27] = "7........";
    after[28] = "7.......4";
    after[29] = "744.....4";
    expectWell(dir / "row.png", 29, after);
    expectPreview(dir / "row.png", {"66..", "66..", "....", "...."});

    fixtures::expect_cues(cues_in_wav(dir / "out.wav"), {{{150, 100}}});
}

TEST(GamePlay, Keys4To7AreIgnoredInAGame) {
    // Taken as messages they would land, step or bring a piece in while the bar still stands
    // where new pieces enter, and the game would hang.
    const auto dir = fixtures::temp_dir("game-play-keys4to7");
    const auto run = fixtures::run_bloxen(dir,
                                          "seed 3\nkey space\nkey 4\nkey 5\nkey 6\nkey 7\n"
                                          "shot keys.png\nkey down\nshot drop.png\n");
    EXPECT_EQ(run.status, 3) << run.err;
    expectWell(dir / "keys.png", 29, {".....7777"});
    expectPreview(dir / "keys.png", {"44..", "44..", "....", "...."});
    std::vector<std::string> dropped(30, ".........");
    dropped[0] = dropped[1] = ".....44..";  // the square has come in
    dropped[29] = ".....7777";
    expectWell(dir / "drop.png", 29, dropped);
}

TEST(GamePlay, EscapeEndsTheProgramAtOnce) {
    const auto dir = fixtures::temp_dir("game-play-escape");
    const auto run = fixtures::run_bloxen(dir, "seed 1\nkey space\nkey left\nkey esc\nkey space\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("script ended"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "DATA.BLS"));  // the game is not ranked
}

}  // namespace
