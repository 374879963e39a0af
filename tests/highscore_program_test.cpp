// The real program with a DATA.BLS of its own: the table it shows, and a game whose score
// ranks and is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixtures.h"
#include "support/shots.h"

namespace {

using fixtures::read_file;

namespace fs = std::filesystem;

// One saved line holds no name, the points 0 and the ending CR CR LF, six bytes in all, so n lines
// stand for n unused places at the end of the table.
std::string empty_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ":0;\r\r\n";
    return s;
}

TEST(HighscoreProgram, ShowsTheTableFromDataBls) {
    const fs::path dir = fixtures::temp_dir("hs-table-file");
    // The records cover a name of ten characters, a code page 437 letter, a missing name and
    // negative points; the last line has neither colon nor semicolon.
    const std::string file =
        "ABCDEFGHIJ:9900;\r\r\nM\x81ller:5000;\r\r\n:4000;\r\r\nNONAME:1200;\r\r\n"
        "X:-5;\r\r\nshort\n";
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // the program starts.
    std::ofstream(dir / "DATA.BLS", std::ios::binary) << file;
    const std::string script = "key down\nkey space\nshot hs_table_file.png\n";
    const fixtures::RunResult run = fixtures::run_bloxen(dir, script);
    EXPECT_EQ(run.status, 3) << run.err;
    fixtures::expect_shots_match(dir, script);
    // Only a game writes the file.
    EXPECT_EQ(read_file(dir / "DATA.BLS"), file);
}

TEST(HighscoreProgram, AGameThatRanksIsSavedWithItsName) {
    const fs::path dir = fixtures::temp_dir("hs-game");
    std::ofstream(dir / "DATA.BLS", std::ios::binary)
        << "A:500;\r\r\nB:100;\r\r\nC:50;\r\r\n" + empty_lines(7);
    const std::string script = read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    ASSERT_FALSE(script.empty());
    const fixtures::RunResult run = fixtures::run_bloxen(dir, script);
    EXPECT_EQ(run.status, 0) << run.err;
    // The new 100 equals B's and goes below it. C moves down one place and the last empty entry
    // drops out, so six empty lines remain of seven.
    EXPECT_EQ(read_file(dir / "DATA.BLS"),
              "A:500;\r\r\nB:100;\r\r\nPlayer One:100;\r\r\nC:50;\r\r\n" + empty_lines(6));
    EXPECT_FALSE(fs::exists(dir / "DATA.BLS.tmp"));
    fixtures::expect_shots_match(dir, script);
}

}  // namespace
