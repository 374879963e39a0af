// The Windows program (`make windows`) under Wine against the native program: every golden
// case gives the exit status its script states and the expected shots, and the speaker's WAV
// and DATA.BLS come out byte for byte as the native program writes them. The suites' names
// begin with Wine: they share the prefix the wine_prefix fixture makes (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#if defined(BLOXEN_WINDOWS_EXE)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/icon.h"
#include "platform/png_image.h"
#include "support/check_run.h"
#include "support/fixtures.h"
#include "support/golden.h"
#include "support/two_builds.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

// In the shared prefix; Wine's own notes off.
const std::string kWine =
    "WINEPREFIX='" BLOXEN_WINE_PREFIX "' WINEDEBUG=-all wine '" BLOXEN_WINDOWS_EXE "'";

// Text the Windows program printed, with its line ends as the Linux program's.
std::string unix_lines(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

using Runs = fixtures::TwoRuns;
using fixtures::expect_same_bytes;
using fixtures::expect_same_file;

Runs run_both(const std::string& name, const std::string& text, const std::string& table) {
    return fixtures::run_both("wine", name, text, table, kWine);
}

// Every picture the native run wrote, with the same pixels in the Windows run's.
void expect_same_shots(const Runs& runs) {
    int shots = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(runs.native_dir)) {
        if (e.path().extension() != ".png") continue;
        ++shots;
        std::string error;
        const std::optional<RgbImage> native = read_png(e.path().string(), &error);
        const std::optional<RgbImage> wine =
            read_png((runs.other_dir / e.path().filename()).string(), &error);
        ASSERT_TRUE(native && wine) << error;
        EXPECT_EQ(wine->width, native->width);
        EXPECT_TRUE(wine->pixels == native->pixels) << e.path().filename() << " differs";
    }
    EXPECT_GT(shots, 0);
}

class WineBuild : public ::testing::TestWithParam<std::string> {};

TEST_P(WineBuild, RunsTheGoldenCaseAsTheNativeProgram) {
    fixtures::expect_golden_case("wine", GetParam(), kWine, unix_lines);
}

INSTANTIATE_TEST_SUITE_P(WineGolden, WineBuild, ::testing::ValuesIn(golden::case_names()),
                         golden::test_name);

// A table read, ranked into and saved through the Windows calls: the file is the native
// program's, byte for byte, and no temporary file is left beside it. Its lines end three
// ways; all read alike.
TEST(WineBuildTable, SavesTheTableAsTheNativeProgram) {
    const Runs runs = fixtures::expect_table_game("wine", kWine, unix_lines);
    std::set<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(runs.other_dir))
        left.insert(e.path().filename().string());
    const std::set<std::string> shots_and_run = {"run.script", "stderr.txt", "out.wav", "DATA.BLS"};
    for (const std::string& name : left) {
        EXPECT_TRUE(shots_and_run.count(name) || name.ends_with(".png")) << name << " left";
    }
}

// A script that carries its table: the Windows program reads it from a temporary file (its C
// library has no stream over memory), and the save goes to DATA.BLS as on Linux.
TEST(WineBuildTable, ReadsTheTableAScriptCarries) {
    const std::string text = "# DATA.BLS\n#| A:500;\n#| B:100;\n" +
                             read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    const Runs runs = run_both("hs-carried", text, "");
    EXPECT_EQ(runs.other.status, runs.native.status) << runs.other.err;
    EXPECT_EQ(unix_lines(runs.other.err), runs.native.err);
    expect_same_shots(runs);
    expect_same_file(runs, "DATA.BLS");
}

// --user-data keeps DATA.BLS in %APPDATA%\bloxen: Wine's is in the prefix, under the user's
// profile.
TEST(WineBuildTable, KeepsTheTableInAppDataWhenAsked) {
    const fs::path prefix = BLOXEN_WINE_PREFIX;
    const std::string text = read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    const fs::path native_home = fixtures::temp_dir("native-user-data-home");
    Runs runs{
        fixtures::temp_dir("wine-native-user-data"), fixtures::temp_dir("wine-user-data"), {}, {}};
    runs.native =
        fixtures::run_bloxen(runs.native_dir, text, "--user-data",
                             "XDG_DATA_HOME='" + native_home.string() + "' '" BLOXEN_EXE "'");
    runs.other = fixtures::run_bloxen(runs.other_dir, text, "--user-data", kWine);
    ASSERT_EQ(runs.native.status, 0) << runs.native.err;
    EXPECT_EQ(runs.other.status, 0) << runs.other.err;
    EXPECT_FALSE(fs::exists(runs.other_dir / "DATA.BLS")) << "not in the working folder";
    fs::path saved;
    for (const fs::directory_entry& user : fs::directory_iterator(prefix / "drive_c" / "users")) {
        const fs::path file = user.path() / "AppData" / "Roaming" / "bloxen" / "DATA.BLS";
        if (fs::exists(file)) saved = file;
    }
    ASSERT_FALSE(saved.empty()) << "no DATA.BLS under %APPDATA%\\bloxen";
    expect_same_bytes(native_home / "bloxen" / "DATA.BLS", saved);
    fs::remove_all(saved.parent_path());
}

// The check's line is the native program's byte for byte, its line end too, on a game at a
// person's pace and on a golden case (every case runs through the node build; Wine is slow).
TEST(WineBuildCheck, PrintsWhatTheNativeProgramPrints) {
    for (const fs::path& recording :
         {fs::path(BLOXEN_TEST_DIR) / "fixtures" / "checked_game.script",
          golden::scripts_dir() / "hs_two_games.script"}) {
        SCOPED_TRACE(recording.filename());
        const fs::path dir = fixtures::temp_dir("wine-check-" + recording.stem().string());
        fs::create_directory(dir / "home");
        std::ofstream(dir / "run.script", std::ios::binary)
            << fixtures::without_shots(read_file(recording));
        const fixtures::CheckRun native = fixtures::run_check(dir, "run.script");
        // Wine's own server writes its registry files: no file size limit under it.
        const fixtures::CheckRun wine = fixtures::run_check(dir, "run.script", kWine, "", false);
        EXPECT_EQ(native.status, 0) << native.err;
        EXPECT_EQ(wine.status, 0) << wine.err;
        EXPECT_EQ(wine.out, native.out);
    }
}

// A user name and a working folder with accents: the names are the same letters all the way
// from the system to the files (the table in %APPDATA%\bloxen, or in the working folder).
TEST(WineBuildTable, KeepsAccentedFoldersAsTheyAreNamed) {
    const fs::path prefix = BLOXEN_WINE_PREFIX;
    const std::string text = read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    const fs::path profile = prefix / "drive_c" / "users" / "J\xc3\xb6s\xc3\xa9";
    fs::create_directories(profile);
    // Wine sets APPDATA itself: the shell of the Windows side sets it for the program.
    std::string exe = "Z:" BLOXEN_WINDOWS_EXE;
    for (char& ch : exe) ch = ch == '/' ? '\\' : ch;
    const std::string wine_with_appdata = "WINEPREFIX='" BLOXEN_WINE_PREFIX
                                          "' WINEDEBUG=-all wine cmd /c "
                                          "'set APPDATA=C:\\users\\J\xc3\xb6s\xc3\xa9&& " +
                                          exe + "'";
    const fs::path work = fixtures::temp_dir("wine-Gr\xc3\xbc\xc3\x9f\xc3\xa9");
    const struct {
        const char* args;
        fs::path table;
    } cases[] = {
        {"--user-data", profile / "bloxen" / "DATA.BLS"},
        {"", work / "DATA.BLS"},
    };
    for (const auto& c : cases) {
        const fixtures::RunResult r = fixtures::run_bloxen(work, text, c.args, wine_with_appdata);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(c.table)) << c.table;
        EXPECT_TRUE(fs::is_regular_file(work / "hs_game_table.png")) << "a shot in the folder";
        fs::remove(c.table);
    }
    fs::remove_all(profile);
}

TEST(WineBuildCommandLine, KeepsTheNativeContract) {
    // The help names the data directory of its own system.
    fixtures::expect_native_command_line("wine", kWine, unix_lines, "%APPDATA%\\bloxen");
}

// What a command prints on stdout; empty when it fails.
std::string output_of(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

// One file that runs where it is put: 64-bit, no library beside it but those every Windows
// has, and its icon, version and manifest (per-monitor DPI awareness) inside.
TEST(WineProgram, IsOneFileWithItsResources) {
    const std::string dump =
        output_of("x86_64-w64-mingw32-objdump -p '" BLOXEN_WINDOWS_EXE "' 2>/dev/null");
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(dump.find("file format pei-x86-64"), std::string::npos);
    const std::set<std::string> system = {"KERNEL32.dll", "USER32.dll", "GDI32.dll",
                                          "WINMM.dll",    "ole32.dll",  "msvcrt.dll"};
    std::istringstream lines(dump);
    int dlls = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("DLL Name: ");
        if (at == std::string::npos) continue;
        ++dlls;
        const std::string dll = line.substr(at + 10);
        EXPECT_TRUE(system.count(dll)) << dll << " is not one of the system's libraries";
    }
    EXPECT_GT(dlls, 0);

    const std::string resources =
        output_of("x86_64-w64-mingw32-windres -i '" BLOXEN_WINDOWS_EXE "' -O rc 2>/dev/null");
    for (const char* part : {"RT_ICON", "RT_GROUP_ICON", "VERSIONINFO", "RT_MANIFEST",
                             "PerMonitorV2", "BLOXEN X falling-block puzzle"}) {
        EXPECT_NE(resources.find(part), std::string::npos) << part;
    }
}

// The zip is for Windows players: the program, a README written for them (where the scores and
// settings go, where not to run it from, the keys, no gamepad) and the licences, each text
// with Windows' line ends; and the help of the Windows program names no gamepad either.
TEST(WineProgram, TheZipHoldsTheProgramAndTextsForWindowsPlayers) {
    const fs::path zip =
        fs::path(BLOXEN_WINDOWS_EXE).parent_path() / ("bloxen-" BLOXEN_VERSION "-windows-x64.zip");
    const std::string listing = output_of("unzip -Z1 '" + zip.string() + "'");
    EXPECT_EQ(listing, "bloxen.exe\nREADME.txt\nLICENSE.txt\nNOTICE.txt\n") << zip;
    for (const char* name : {"README.txt", "LICENSE.txt", "NOTICE.txt"}) {
        const std::string text = output_of("unzip -p '" + zip.string() + "' " + name);
        ASSERT_FALSE(text.empty()) << name;
        std::size_t bare = 0;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            bare += at == 0 || text[at - 1] != '\r';
        EXPECT_EQ(bare, 0u) << name << ": a line ending in LF alone";
    }
    const std::string readme = output_of("unzip -p '" + zip.string() + "' README.txt");
    for (const char* part : {"%APPDATA%\\bloxen\\settings", "--user-data", "Program Files",
                             "inside the zip", "F12", "Gamepads are not read on Windows",
                             "LICENSE.txt", "NOTICE.txt", "BLOXEN X " BLOXEN_VERSION}) {
        EXPECT_NE(readme.find(part), std::string::npos) << part;
    }
    const std::string help = unix_lines(output_of(kWine + " --help"));
    EXPECT_NE(help.find("Escape"), std::string::npos) << help;
    EXPECT_EQ(help.find("amepad"), std::string::npos) << help;
}

unsigned le(const std::string& bytes, std::size_t at, int width) {
    unsigned v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | std::uint8_t(bytes.at(at + std::size_t(i)));
    return v;
}

// Each frame of the program's icon in the colours the program draws it: the small ones as
// bitmaps (blue, green, red in that order, bottom row first), the 256-pixel one as a PNG.
TEST(WineProgram, TheIconsFramesHoldTheIconsColours) {
    const fs::path ico = fs::path(BLOXEN_WINDOWS_EXE).parent_path() / "bloxen.ico";
    const std::string bytes = read_file(ico);
    ASSERT_GT(bytes.size(), 6u) << ico;
    const unsigned count = le(bytes, 4, 2);
    std::set<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        const int side = int(le(bytes, entry, 1)) == 0 ? 256 : int(le(bytes, entry, 1));
        const std::string frame = bytes.substr(le(bytes, entry + 12, 4), le(bytes, entry + 8, 4));
        sizes.insert(side);
        const RgbImage want = draw_icon(side);
        if (side == 256) {
            ASSERT_EQ(frame.substr(1, 3), "PNG");
            const fs::path png = fixtures::temp_dir("icon-frame") / "256.png";
            std::ofstream(png, std::ios::binary) << frame;
            std::string error;
            const std::optional<RgbImage> got = read_png(png.string(), &error);
            ASSERT_TRUE(got) << error;
            EXPECT_EQ(got->pixels, want.pixels);
            continue;
        }
        ASSERT_EQ(le(frame, 0, 4), 40u) << side << ": not a bitmap";
        ASSERT_EQ(le(frame, 14, 2), 32u);
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const std::size_t at = 40 + 4 * (std::size_t(side - 1 - y) * side + x);
                if ((le(frame, at, 4) & 0xFFFFFF) != want.at(x, y)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << side << "x" << side << ": pixels not the icon's";
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

}  // namespace

#endif  // BLOXEN_WINDOWS_EXE
