// What the window remembers between runs: the file read and written, the backend writing what
// the player changed and nothing else, and a broken file ignored and left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

TEST(DesktopSettings, AFileIsReadAsWrittenAndABrokenOneSaysWhereAndWhy) {
    const fs::path dir = fixtures::temp_dir("settings-read");
    const std::string path = (dir / "settings").string();
    std::string error;
    EXPECT_EQ(desktop::load_settings(path, &error), Settings{}) << "no file: the defaults";

    const Settings mine{true, false, 3};
    ASSERT_TRUE(desktop::save_settings((dir / "new" / "settings").string(), mine, &error)) << error;
    EXPECT_EQ(desktop::load_settings((dir / "new" / "settings").string(), &error), mine);

    write(path, "# mine\n\n  fullscreen=yes \r\nscale = 0\n");
    EXPECT_EQ(desktop::load_settings(path, &error), (Settings{true, true, 0}));

    const struct {
        const char* text;
        const char* error;
    } broken[] = {
        {"sound = off\n", "line 1: sound is yes or no, not 'off'"},
        {"# ok\nscale = 2x\n", "line 2: scale is 0 to 16, not '2x'"},
        {"scale = 99\n", "line 1: scale is 0 to 16, not '99'"},
        {"scale =\n", "line 1: scale is 0 to 16, not ''"},
        {"volume = 3\n", "line 1: no setting 'volume'"},
        {"fullscreen\n", "line 1: not name = value"},
        {"\x89PNG\r\n\x1a\n", "line 1: not name = value"},
        // What the line holds is quoted in part, and printable.
        {"sound = \x1b[2J\xff\n", "line 1: sound is yes or no, not '?[2J?'"},
    };
    for (const auto& c : broken) {
        write(path, c.text);
        error.clear();
        EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt) << c.text;
        EXPECT_EQ(error, c.error);
    }
    write(path, std::string(4000, 'x') + " = 1\n");
    EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt);
    EXPECT_EQ(error, "line 1: no setting '" + std::string(40, 'x') + "...' (4000 bytes)");
    write(path, std::string(5000, '#'));
    EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt);
    EXPECT_EQ(error, "longer than a settings file");
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(desktop::load_settings(path, &error), std::nullopt);
    EXPECT_EQ(error, "cannot read it");
}

// Faults that hold for root too: a file where the folder should be, a folder where the file
// should be. The save says why and leaves no temporary file behind.
TEST(DesktopSettings, AFailedSaveSaysWhyAndLeavesWhatWasThere) {
    const fs::path dir = fixtures::temp_dir("settings-blocked");
    write(dir / "blocked", "a file");
    fs::create_directories(dir / "settings" / "inside");
    const struct {
        fs::path path;
        const char* error;
    } cases[] = {
        {dir / "blocked" / "settings", ": Not a directory"},
        {dir / "settings", " is not a plain file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(desktop::save_settings(c.path.string(), Settings{}, &error));
        EXPECT_EQ(error, shown::name(c.path.string()) + c.error);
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
// over what the file held; nothing when nothing changed, and never over a broken file.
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

    write(path, "sound = loud\n");
    session([](fixtures::FakeDesktop& d) { d.press(usb::kF8); });
    EXPECT_EQ(fixtures::read_file(path), "sound = loud\n");
    fixtures::use_script("");
}

}  // namespace
