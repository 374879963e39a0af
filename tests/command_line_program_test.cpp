// The program's command line: help and version, their write errors, a display that is not
// there, and where --user-data keeps the files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program in `dir` through the shell: `env` before it, `args` after it, stdout to
// `out` (a file in dir unless given).
Outcome run(const fs::path& dir, const std::string& env, const std::string& args,
            const std::string& out = "out.txt", const std::string& program = BLOXEN_EXE) {
    const std::string command = "cd '" + dir.string() + "' && env -u SDL_VIDEODRIVER " + env +
                                " '" + program + "' " + args + " > " + out + " 2> err.txt";
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = fixtures::read_file(dir / "out.txt");
    r.err = fixtures::read_file(dir / "err.txt");
    return r;
}

TEST(CommandLine, HelpListsTheOptionsAndEveryKey) {
    const fs::path dir = fixtures::temp_dir("help");
    const Outcome help = run(dir, "", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* item :
         {"--fullscreen",   "--mute",    "--user-data", "--script FILE", "--wav OUT.wav",
          "--help",         "--version", "Up, Down",    "Left, Right",   "Space",
          "Escape",         "Backspace", "Enter",       "faster",        "slower",
          "Alt+Enter, F11", "F12",       "F8",          "Pause",         "Gamepad"}) {
        EXPECT_NE(help.out.find(item), std::string::npos) << item;
    }
    EXPECT_EQ(run(dir, "", "--version").out, "bloxen 1.0.0\n");
}

// Every option named by a line of `text` that `line` matches (the option in group 1).
std::set<std::string> options_in(const std::string& text, const std::regex& line) {
    std::set<std::string> found;
    std::istringstream lines(text);
    const std::regex option("--[a-z-]+");
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        const std::string part = m[1];
        for (std::sregex_iterator it(part.begin(), part.end(), option), end; it != end; ++it)
            found.insert(it->str());
    }
    return found;
}

TEST(CommandLine, HelpReadmeAndManualPageListTheSameOptions) {
    const fs::path dir = fixtures::temp_dir("help-lists");
    const std::string root = std::string(BLOXEN_TEST_DIR) + "/..";
    const std::set<std::string> help =
        options_in(run(dir, "", "--help").out, std::regex("^  (--[a-z-]+)"));
    // The README's table of options: its first column.
    const std::set<std::string> readme =
        options_in(fixtures::read_file(root + "/README.md"), std::regex("^\\| (`--[^|]*)\\|"));
    // The manual page's OPTIONS: each tagged paragraph's tag, with roff's escaped dashes.
    std::string manual = fixtures::read_file(root + "/data/bloxen.6");
    manual = std::regex_replace(manual, std::regex("\\\\-"), "-");
    const std::size_t from = manual.find(".SH OPTIONS");
    ASSERT_NE(from, std::string::npos);
    const std::string section = manual.substr(from, manual.find(".SH", from + 1) - from);
    const std::set<std::string> man =
        options_in(std::regex_replace(section, std::regex("\\.TP\n"), ".TP "),
                   std::regex("^\\.TP \\.BI? (--[a-z-]+)"));
    EXPECT_GE(help.size(), 9u);
    EXPECT_EQ(readme, help);
    EXPECT_EQ(man, help);
    EXPECT_NE(manual.find(".SH EXIT STATUS"), std::string::npos);
}

TEST(CommandLine, ErrorsSayWhatWentWrong) {
    const fs::path dir = fixtures::temp_dir("cli-errors");
    struct Case {
        const char* env;
        const char* args;
        const char* out;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"", "--help", "/dev/full", 1, "cannot write to standard output"},
        {"", "--version", "/dev/full", 1, "cannot write to standard output"},
        {"", "--mute --fruit", "out.txt", 2, "unknown argument '--fruit'"},
        {"", "--script", "out.txt", 2, "--script needs a file name"},
        {"-u WAYLAND_DISPLAY DISPLAY=:4321", "", "out.txt", 1,
         "no display server answers at DISPLAY=:4321"},
        {"-u DISPLAY -u WAYLAND_DISPLAY", "--fullscreen", "out.txt", 1,
         "neither DISPLAY nor WAYLAND_DISPLAY"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(dir, c.env, c.args, c.out);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        // The first line says it; a usage error adds a hint on a second.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.err), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << r.err;
    }
}

// A settings line that cannot be used costs one line, and the program goes on as without it:
// here to the window, which cannot open without a display.
TEST(CommandLine, ABrokenSettingsLineIsIgnoredWithOneLineAndLeftAsItIs) {
    const fs::path dir = fixtures::temp_dir("cli-settings");
    fs::create_directories(dir / "config" / "bloxen");
    { std::ofstream(dir / "config" / "bloxen" / "settings") << "scale = huge\n"; }
    const Outcome r =
        run(dir, "-u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + (dir / "config").string(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "bloxen: the settings in " + (dir / "config/bloxen/settings").string() +
                  ", line 1: scale is 0 to 16, not 'huge': the line is ignored\n");
    EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
    EXPECT_EQ(fixtures::read_file(dir / "config" / "bloxen" / "settings"), "scale = huge\n");
}

TEST(CommandLine, UserDataKeepsTheTableInTheUsersDataDirectory) {
    const fs::path dir = fixtures::temp_dir("user-data");
    const std::string script =
        fixtures::read_file(std::string(BLOXEN_TEST_DIR) + "/fixtures/hs_game.script");
    ASSERT_FALSE(script.empty());
    { std::ofstream(dir / "run.script", std::ios::binary) << script; }

    // XDG_DATA_HOME first, its directory made; else ~/.local/share.
    Outcome r =
        run(dir, "XDG_DATA_HOME=" + (dir / "xdg").string(), "--user-data --script run.script");
    EXPECT_TRUE(fs::is_regular_file(dir / "xdg/bloxen/DATA.BLS")) << r.err;
    EXPECT_FALSE(fs::exists(dir / "DATA.BLS"));
    r = run(dir, "-u XDG_DATA_HOME HOME=" + (dir / "home").string(),
            "--user-data --script run.script");
    EXPECT_TRUE(fs::is_regular_file(dir / "home/.local/share/bloxen/DATA.BLS")) << r.err;

    // A directory that cannot be made: one line, and the game runs on without saving.
    std::ofstream(dir / "blocked", std::ios::binary) << "a file";
    r = run(dir, "XDG_DATA_HOME=" + (dir / "blocked").string(), "--user-data --script run.script");
    EXPECT_NE(r.err.find("cannot create the data directory"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("scores will not be saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot create"), r.err.rfind("cannot create"));
    EXPECT_FALSE(fs::exists(dir / "DATA.BLS"));
    // Without --user-data the table stays in the working directory, as it always did.
    r = run(dir, "XDG_DATA_HOME=" + (dir / "xdg2").string(), "--script run.script");
    EXPECT_TRUE(fs::is_regular_file(dir / "DATA.BLS")) << r.err;
    EXPECT_FALSE(fs::exists(dir / "xdg2"));
}

// An installed program (one without its build tree around it) keeps its files in the per-user
// data directory, wherever it is started from, unless the player asks for the working
// directory; the program in its build tree keeps the DOS game's place.
TEST(CommandLine, AnInstalledProgramKeepsItsFilesInTheUsersDataDirectory) {
    const fs::path dir = fixtures::temp_dir("installed");
    fs::create_directories(dir / "usr" / "games");
    const std::string installed = (dir / "usr" / "games" / "bloxen").string();
    fs::copy_file(BLOXEN_EXE, installed);
    {
        std::ofstream(dir / "run.script", std::ios::binary)
            << fixtures::read_file(std::string(BLOXEN_TEST_DIR) + "/fixtures/hs_game.script");
    }
    const struct {
        std::string program, args;
        const char* settings;  // the settings file's text; none when null
        bool user_data;        // where the table goes
    } cases[] = {
        {installed, "--script run.script", nullptr, true},
        {installed, "--working-dir --script run.script", nullptr, false},
        {BLOXEN_EXE, "--script run.script", nullptr, false},
        {BLOXEN_EXE, "--user-data --script run.script", nullptr, true},
        // The window's start (no display here): the settings file may say where, too.
        {installed, "", nullptr, true},
        {installed, "", "user-data = no\n", false},
        {BLOXEN_EXE, "", "user-data = yes\n", true},
        {installed, "--user-data", "user-data = no\n", true},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "xdg");
        fs::remove_all(dir / "config");
        fs::remove(dir / "DATA.BLS");
        if (c.settings) {
            fs::create_directories(dir / "config" / "bloxen");
            std::ofstream(dir / "config" / "bloxen" / "settings") << c.settings;
        }
        const Outcome r =
            run(dir,
                "-u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + (dir / "xdg").string() +
                    " XDG_CONFIG_HOME=" + (dir / "config").string(),
                c.args, "out.txt", c.program);
        const std::string where = c.program + " " + c.args + " " + (c.settings ? c.settings : "");
        EXPECT_EQ(r.status, c.args.empty() || c.args == "--user-data" ? 1 : 0) << where << r.err;
        // The window never opened, so the table was never saved: the data directory is made
        // at the start, where it is the one in use.
        EXPECT_EQ(fs::is_directory(dir / "xdg" / "bloxen"), c.user_data) << where;
        if (c.args.find("--script") != std::string::npos) {
            EXPECT_EQ(fs::is_regular_file(dir / "xdg/bloxen/DATA.BLS"), c.user_data) << where;
            EXPECT_EQ(fs::is_regular_file(dir / "DATA.BLS"), !c.user_data) << where;
        }
    }
    EXPECT_EQ(run(dir, "", "--user-data --working-dir").status, 2);
}

}  // namespace
