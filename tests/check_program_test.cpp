// `bloxen --check FILE` as a hall runs it: one line of JSON with each game as the game showed
// it, nothing written anywhere, and status 2 with one line for a recording it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/check_run.h"
#include "support/fixtures.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

const fs::path kFixtures = fs::path(BLOXEN_TEST_DIR) / "fixtures";

// The digest by another program than ours.
std::string sha256sum(const fs::path& file) {
    const fs::path out = file.string() + ".sum";
    const std::string command = "sha256sum '" + file.string() + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) return "";
    return read_file(out).substr(0, 64);
}

std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.insert(fs::relative(entry.path(), dir).string());
    }
    return names;
}

std::string head(const std::string& sha, int status, const std::string& reason) {
    return "{\"version\":\"" BLOXEN_VERSION "\",\"sha256\":\"" + sha +
           "\",\"status\":" + std::to_string(status) +
           ",\"plausible\":" + (reason == "null" ? "true" : "false") + ",\"reason\":" + reason +
           ",\"games\":[";
}

TEST(CheckProgram, ReportsEachGameAsTheGameShowedIt) {
    struct Case {
        const char* what;
        fs::path script;
        std::string table;  // DATA.BLS in the folder, which the check must not read
        int status;
        std::string reason;
        std::string games;
    };
    const Case cases[] = {
        // 17 pieces dropped to the top, 67 ticks waited between its keys and the 350 ms of the
        // game-over cue; the carried table ranks it, and the name takes a quote and a letter of
        // code page 437.
        {"a game at a person's pace", kFixtures / "checked_game.script", "", 0, "null",
         "{\"score\":0,\"rows\":0,\"pieces\":17,\"ticks\":73,\"seed\":3,"
         "\"name\":\"Zo\xc3\xab \\\"Q\\\"\",\"ended\":true}"},
        // The game of the golden picture of the table: ONE and TWO with 100 points each, the
        // four pieces of the row and 17 drops to the top; every key is typed at tick 0.
        {"two games from the table of a folder", golden::scripts_dir() / "hs_two_games.script",
         "TOP:5000;\r\r\n", 0,
         "\"line 12: 16 keystrokes within one tick, more than a PC keyboard's buffer of 15 "
         "takes\"",
         "{\"score\":100,\"rows\":1,\"pieces\":21,\"ticks\":8,\"seed\":3,\"name\":\"ONE\","
         "\"ended\":true},{\"score\":100,\"rows\":1,\"pieces\":21,\"ticks\":8,\"seed\":3,"
         "\"name\":\"TWO\",\"ended\":true}"},
        // The script runs out in the middle of the game: the pieces dealt so far.
        {"a game cut off", golden::scripts_dir() / "game_start.script", "", 3,
         "\"game 1 does not end inside the recording\"",
         "{\"score\":0,\"rows\":0,\"pieces\":1,\"ticks\":0,\"seed\":3,\"name\":null,"
         "\"ended\":false}"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fixtures::temp_dir("check-" + std::to_string(++n));
        fs::create_directory(dir / "home");
        std::ofstream(dir / "run.script", std::ios::binary)
            << fixtures::without_shots(read_file(c.script));
        if (!c.table.empty()) std::ofstream(dir / "DATA.BLS", std::ios::binary) << c.table;
        const std::string sha = sha256sum(dir / "run.script");
        fs::remove(dir / "run.script.sum");
        const std::set<std::string> before = files_in(dir);
        // Read-only, as a hall's verifier may leave it (which binds all but root).
        ::chmod(dir.c_str(), 0555);
        const fixtures::CheckRun run = fixtures::run_check(dir, "run.script");
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, head(sha, c.status, c.reason) + c.games + "]}\n");
        EXPECT_EQ(files_in(dir), before);
        if (!c.table.empty()) {
            EXPECT_EQ(read_file(dir / "DATA.BLS"), c.table);
        }
    }
}

TEST(CheckProgram, RefusesABadRecordingWithOneLineAndNothingElse) {
    for (const fixtures::BadRecording& bad : fixtures::bad_recordings()) {
        SCOPED_TRACE(bad.what);
        const fs::path dir = fixtures::temp_dir("check-bad");
        fs::create_directory(dir / "home");
        if (!bad.script.empty()) std::ofstream(dir / "run.script", std::ios::binary) << bad.script;
        const std::set<std::string> before = files_in(dir);
        const fixtures::CheckRun run = fixtures::run_check(dir, bad.file);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, bad.err + "\n");
        EXPECT_EQ(files_in(dir), before);
        fs::remove_all(dir);
    }
}

// A recording cut off by a full disk: its last, unfinished line is not run, and said so.
TEST(CheckProgram, RunsACutRecordingUpToItsLastWholeLine) {
    const fs::path dir = fixtures::temp_dir("check-cut");
    fs::create_directory(dir / "home");
    std::ofstream(dir / "run.script", std::ios::binary) << "key down\nkey r";
    const fixtures::CheckRun run = fixtures::run_check(dir, "run.script");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, head(sha256sum(dir / "run.script"), 3, "null") + "]}\n");
    EXPECT_EQ(run.err, "run.script:2: the last line has no line feed and is not run\n");
}

TEST(CheckProgram, GoesAlone) {
    const fs::path dir = fixtures::temp_dir("check-alone");
    fs::create_directory(dir / "home");
    std::ofstream(dir / "run.script") << "key esc\n";
    for (const char* args : {"--mute", "--user-data", "--save-table out.bls", "--wav out.wav"}) {
        const fixtures::CheckRun run = fixtures::run_check(dir, "run.script", "", args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err.substr(0, 27), "bloxen: --check goes alone\n") << args;
    }
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"home", "run.script"}));
}

}  // namespace
