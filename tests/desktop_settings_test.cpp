// What the window remembers between runs: the file read and written, the backend writing what
// the player changed and nothing else, and a broken file ignored and left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/backends/desktop/desktop_settings.h"
#include "platform/frame.h"
#include "platform/shown.h"
#include "support/desktop_fake.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using desktop::Settings;

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DesktopSettings, AFileIsReadAsWrittenAndALineNotUnderstoodIsPassedOver) {
    const fs::path dir = fixtures::temp_dir("settings-read");
    const std::string path = (dir / "settings").string();
    std::string error;
    EXPECT_EQ(desktop::load_settings(path, &error), Settings{}) << "no file: the defaults";

    const Settings mine{true, false, 3, std::nullopt, "https://hall.example.org/"};
    ASSERT_TRUE(desktop::save_settings((dir / "new" / "settings").string(), mine, &error)) << error;
    EXPECT_EQ(desktop::load_settings((dir / "new" / "settings").string(), &error), mine);

    // One line not understood (a mistake, a setting of a later version) costs that line only.
    const struct {
        std::string text;
        Settings settings;
        std::vector<std::string> ignored;
    } cases[] = {
        {"# mine\n\n  fullscreen=yes \r\nscale = 0\n", {true, true, 0}, {}},
        {"volume = 5\nsound = no\n", {false, false, 0}, {"line 1: no setting 'volume'"}},
        {"sound = off\nscale = 2\n", {false, true, 2}, {"line 1: sound is yes or no, not 'off'"}},
        {"# ok\nscale = 2x\nfullscreen = yes",
         {true, true, 0},
         {"line 2: scale is 0 to 16, not '2x'"}},
        {"scale = 99\nscale =\n",
         {},
         {"line 1: scale is 0 to 16, not '99'", "line 2: scale is 0 to 16, not ''"}},
        {"fullscreen\n", {}, {"line 1: not name = value"}},
        {" hall = http://127.0.0.1:8080/ \n",
         {false, true, 0, std::nullopt, "http://127.0.0.1:8080/"},
         {}},
        {"\x89PNG\r\n\x1a\n", {}, {"line 1: not name = value", "line 2: not name = value"}},
        // What the line holds is quoted in part, and printable: a NUL never cuts it.
        {std::string("sound = y\0es\n", 13), {}, {"line 1: sound is yes or no, not 'y?es'"}},
        {"sound = \x1b[2J\xff\n", {}, {"line 1: sound is yes or no, not '?[2J?'"}},
        {std::string(4000, 'x') + " = 1\n",
         {},
         {"line 1: no setting '" + std::string(40, 'x') + "...' (4000 bytes)"}},
    };
    for (const auto& c : cases) {
        write(path, c.text);
        std::vector<std::string> ignored;
        EXPECT_EQ(desktop::load_settings(path, &error, &ignored), c.settings) << c.text;
        EXPECT_EQ(ignored, c.ignored) << c.text;
    }
}

// What is not a settings file is ignored whole, with why: a pipe there is never opened (it
// would hold up the start for ever), nor anything but a plain file.
TEST(DesktopSettings, OnlyAPlainFileOfASettingsFilesSizeIsRead) {
    const fs::path dir = fixtures::temp_dir("settings-not-plain");
    const std::string path = (dir / "settings").string();
    std::string error;
    write(path, std::string(5000, '#'));
    EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt);
    EXPECT_EQ(error, "longer than a settings file");
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt);
    EXPECT_EQ(error, "not a plain file");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& at : {fifo, (dir / "to-fifo").string()}) {
        if (at != fifo) fs::create_symlink(fifo, at);
        error.clear();
        EXPECT_EQ(desktop::load_settings(at, &error), std::nullopt) << at;
        EXPECT_EQ(error, "not a plain file");
        EXPECT_FALSE(desktop::save_settings(at, Settings{}, &error));
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

// Written again, the file changes only in the lines of what changed; a line the program does
// not understand stays as the player (or a later version) wrote it.
TEST(DesktopSettings, ARewriteKeepsEveryLineButThoseOfWhatChanged) {
    const struct {
        const char* old_text;
        Settings now;
        const char* text;
    } cases[] = {
        {"# mine\nvolume = 5\nsound = no\n", {false, true, 0}, "# mine\nvolume = 5\nsound = yes\n"},
        {"  sound=no \nscale = 2\n",
         {true, false, 2},
         "  sound=no \nscale = 2\nfullscreen = yes\n"},
        {"sound = off\nfuture = 1", {false, false, 0}, "sound = no\nfuture = 1\n"},
        {"",
         {true, false, 3},
         "# What BLOXEN X remembers between runs (F11, F8, the window's size).\n"
         "fullscreen = yes\nsound = no\n"
         "# The picture's whole multiple in a window; 0: the largest that fits.\nscale = 3\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::settings_text(c.old_text, c.now), c.text);
}

// A settings file that is a link is saved through it: the file it leads to takes the new
// settings, and the link stays.
TEST(DesktopSettings, ASaveGoesThroughLinks) {
    const fs::path dir = fixtures::temp_dir("settings-link");
    fs::create_directories(dir / "dotfiles");
    write(dir / "dotfiles" / "bloxen", "# kept in git\nvolume = 5\n");
    fs::create_symlink(dir / "dotfiles" / "bloxen", dir / "settings");
    std::string error;
    ASSERT_TRUE(desktop::save_settings((dir / "settings").string(), {true, true, 0}, &error))
        << error;
    EXPECT_TRUE(fs::is_symlink(dir / "settings"));
    EXPECT_EQ(fixtures::read_file(dir / "dotfiles" / "bloxen"),
              "# kept in git\nvolume = 5\nfullscreen = yes\n");
}

// Faults that hold for root too: a file where the folder should be, a folder where the file
// should be. The save says why (naming the folder it could not make) and leaves no temporary file
// behind.
TEST(DesktopSettings, AFailedSaveSaysWhyAndLeavesWhatWasThere) {
    const fs::path dir = fixtures::temp_dir("settings-blocked");
    write(dir / "blocked", "a file");
    fs::create_directories(dir / "settings" / "inside");
    const struct {
        fs::path path;
        std::string error;
    } cases[] = {
        {dir / "blocked" / "settings",
         "cannot make the folder " + (dir / "blocked").string() + ": Not a directory"},
        {dir / "blocked" / "bloxen" / "settings",
         "cannot make the folder " + (dir / "blocked" / "bloxen").string() + ": Not a directory"},
        {dir / "settings", (dir / "settings").string() + " is not a plain file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(desktop::save_settings(c.path.string(), Settings{}, &error));
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(fixtures::read_file(dir / "blocked"), "a file");
    EXPECT_TRUE(fs::is_directory(dir / "settings" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A settings file the player made read-only (mode 444) keeps its mode: root's save replaces it
// as such, anyone else's is refused with the reason.
TEST(DesktopSettings, AReadOnlyFileKeepsItsMode) {
    const fs::path dir = fixtures::temp_dir("settings-read-only");
    const fs::path path = dir / "settings";
    write(path, "sound = yes\n");
    const fs::perms read_only =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, read_only);
    std::string error;
    Settings muted;
    muted.sound = false;
    const bool saved = desktop::save_settings(path.string(), muted, &error);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, read_only);
    if (saved) {
        std::string why;
        EXPECT_EQ(desktop::load_settings(path.string(), &why)->sound, false) << why;
    } else {
        EXPECT_EQ(error, shown::name(path.string()) + ": Permission denied");
        EXPECT_EQ(fixtures::read_file(path), "sound = yes\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The backend at its end writes what the player changed with the window's keys and its size,
// over what the file held; nothing when nothing changed, never over what is no settings file,
// and says so where there is no place for it.
TEST(DesktopSettings, TheWindowRemembersWhatThePlayerChanged) {
    fixtures::use_script("");
    const fs::path dir = fixtures::temp_dir("settings-backend");
    const std::string path = (dir / "settings").string();
    desktop::Options options;
    options.settings_path = path;
    options.mute = true;  // as the file below has it
    const auto session = [&](const std::function<void(fixtures::FakeDesktop&)>& play) {
        fixtures::FakeDesktop d(1280, 960, options);
        d.backend->present(screen_frame);
        play(d);
        d.backend->shutdown();
    };
    const std::string by_hand = "# by hand\nsound = no\n";
    write(path, by_hand);
    session([](fixtures::FakeDesktop& d) {
        d.press(usb::kF11);  // there and back
        d.press(usb::kF11);
    });
    EXPECT_EQ(fixtures::read_file(path), by_hand) << "nothing changed: the file as it was";

    session([](fixtures::FakeDesktop& d) {
        d.press(usb::kF8);  // the sound on, where the file had it off
        d.host->resize(700, 500);
        d.backend->handle(desktop::Event{.kind = desktop::Event::Resized});
        d.backend->present(screen_frame);
    });
    std::string error;
    EXPECT_EQ(desktop::load_settings(path, &error), (Settings{false, true, 1})) << error;

    // At two pixels a size unit (a Wayland output at scale 2), the picture at 2x in pixels is
    // a window of 1x, and so it opens next time.
    std::filesystem::remove(path);
    session([](fixtures::FakeDesktop& d) {
        d.host->pixels_per_point = 2;
        d.host->resize(2560, 1920);
        d.backend->handle(desktop::Event{.kind = desktop::Event::Resized});
        d.backend->present(screen_frame);
        d.host->resize(1280, 960);
        d.backend->handle(desktop::Event{.kind = desktop::Event::Resized});
        d.backend->present(screen_frame);
    });
    EXPECT_EQ(desktop::load_settings(path, &error), (Settings{false, true, 1})) << error;

    const std::string not_settings(5000, '#');
    write(path, not_settings);
    session([](fixtures::FakeDesktop& d) { d.press(usb::kF8); });
    EXPECT_EQ(fixtures::read_file(path), not_settings);

    // With no place for the file (neither XDG_CONFIG_HOME nor HOME set) a change is not kept,
    // and the player is told why.
    options.settings_path.clear();
    options.settings_error = "neither XDG_CONFIG_HOME nor HOME is set";
    testing::internal::CaptureStderr();
    session([](fixtures::FakeDesktop& d) { d.press(usb::kF8); });
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "bloxen: the settings were not remembered: neither XDG_CONFIG_HOME nor HOME is set\n");
    fixtures::use_script("");
}

}  // namespace
