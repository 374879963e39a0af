// A recording from someone else, run or watched in the player's own game folder: it writes
// nothing the player did not ask for, and a cut or broken one ends with a clear status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

// The player's own table. Each case starts with it in DATA.BLS and expects the same bytes back,
// and it shares no entry with the carried table, so a stray save would show.
const std::string kTable = "MINE:700;\r\r\nOURS:600;\r\r\n";

// A table below any score, as a recording carries it.
const std::string kCarried = [] {
    std::string block = "# DATA.BLS\n";
    // Ten entries, from OLD:-1 down to OLD:-10, so even a game that ends with 0 points goes in at
    // the top. The look at kept.bls below counts on that.
    for (int i = 1; i <= 10; ++i) block += "#| OLD:-" + std::to_string(i) + ";\n";
    return block;
}();

std::string game() {
    return fixtures::dropped_game_script("ME");
}

struct Case {
    const char* what;
    std::string script;  // written to run.script
    std::string args;    // {dir} stands for the folder
    int status;
    std::string err;                  // a part of what stderr says
    std::set<std::string> made = {};  // files it may make beside the script
};

// The search starts again from the front after each replacement, so the loop ends only if the
// folder's path does not itself hold the placeholder. The 5 is the placeholder's length.
std::string in_dir(std::string text, const fs::path& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, dir.string());
    }
    return text;
}

TEST(SharedRecording, WritesNothingThePlayerDidNotAskFor) {
    const Case cases[] = {
        {"a replay's shots",
         kCarried + "shot DATA.BLS\nshot table-link\nshot {dir}/notes.txt\n" + "shot new.png\n" +
             game(),
         "--replay run.script", 0, "4 shot lines passed over"},
        {"a carried table run headless", kCarried + game(), "--script run.script", 0, ""},
        {"a carried table kept where asked",
         kCarried + game(),
         "--script run.script --save-table kept.bls",
         0,
         "",
         {"kept.bls"}},
        {"a check of it", kCarried + game(), "--check run.script", 0, ""},
        {"a check of one without a table", game(), "--check run.script", 0, ""},
        {"a headless shot over the table", "shot DATA.BLS\n", "--script run.script", 2,
         "that is the high-score table"},
        {"a headless shot through a link to it", "shot table-link\n", "--script run.script", 2,
         "that is the high-score table"},
        {"a recording over the table", "", "--record DATA.BLS", 2, "that is the high-score table"},
        {"a recording through a link to it", "", "--record table-link", 2,
         "that is the high-score table"},
        {"a capture over the table", "key esc\n", "--script run.script --wav DATA.BLS", 2,
         "that is the high-score table"},
        {"a recording cut inside its last line", "key down\nkey r", "--script run.script", 3,
         "run.script:2: the last line has no line feed and is not run"},
        {"a shot named in another encoding", "shot caf\xe9.png\n", "--script run.script", 2,
         "not valid UTF-8"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered rather than named after the case: the path goes between single quotes in a
        // shell command, and a name such as "a replay's shots" would end the quotes early.
        const fs::path dir = fixtures::temp_dir("shared-" + std::to_string(++n));
        std::ofstream(dir / "DATA.BLS", std::ios::binary) << kTable;
        std::ofstream(dir / "notes.txt") << "mine\n";
        // The target is relative, so the link leads to the DATA.BLS beside it, whatever folder the
        // test itself runs in.
        fs::create_symlink("DATA.BLS", dir / "table-link");
        std::ofstream(dir / "run.script", std::ios::binary) << in_dir(c.script, dir);
        // The shell changes folder first, so relative names in the arguments and the two output
        // files all land in the case's folder, and the test's own working directory stays as it
        // was.
        const std::string command = "cd '" + dir.string() + "' && '" BLOXEN_EXE "' " +
                                    in_dir(c.args, dir) + " > out.txt 2> err.txt";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        const std::string err = read_file(dir / "err.txt");
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << err;
        // An empty text is found at position 0, so cases that give none leave stderr unchecked.
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        EXPECT_EQ(read_file(dir / "DATA.BLS"), kTable);
        EXPECT_EQ(read_file(dir / "notes.txt"), "mine\n");
        // Replacing the link with a plain file would leave DATA.BLS intact, so the link needs a
        // check of its own.
        EXPECT_TRUE(fs::is_symlink(dir / "table-link"));
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            files.insert(entry.path().filename().string());
        }
        std::set<std::string> expected = {"DATA.BLS",   "notes.txt", "table-link",
                                          "run.script", "out.txt",   "err.txt"};
        expected.insert(c.made.begin(), c.made.end());
        // Comparing whole sets catches a file too many, such as new.png from the replay, as well
        // as a missing kept.bls.
        EXPECT_EQ(files, expected);
        if (c.made.count("kept.bls")) {
            // The first 16 bytes are two runs of 8: the new entry with its CR CR LF, then
            // "OLD:-1;" and one CR.
            EXPECT_EQ(read_file(dir / "kept.bls").substr(0, 16), "ME:0;\r\r\nOLD:-1;\r");
        }
    }
}

}  // namespace
