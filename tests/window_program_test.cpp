// The real program in a real window, on a private X display with a window manager: keys sent
// with xdotool, the window grabbed with xwd, and the program's own F12 screenshots.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/backends/desktop/desktop_present.h"
#include "platform/palette.h"
#include "platform/png_image.h"
#include "support/fixtures.h"
#include "support/x_session.h"

namespace {

using fixtures::Child;
using fixtures::XSession;
namespace fs = std::filesystem;

RgbImage expected(const char* name) {
    std::string error;
    std::optional<RgbImage> image =
        read_png(std::string(BLOXEN_TEST_DIR) + "/expected/" + name, &error);
    EXPECT_TRUE(image) << error;
    return image ? *image : RgbImage{};
}

// Window pixels that do not show `picture` as the window's rules place it: scaled to the
// largest fit, nearest neighbour, black around it.
long wrong_pixels(const RgbImage& window, const RgbImage& picture) {
    if (picture.pixels.empty()) return -1;
    const desktop::OutRect place = desktop::picture_place(window.width, window.height);
    long wrong = 0;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const bool in =
                x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
            const std::uint32_t want = in ? picture.at((x - place.x) * kScreenWidth / place.w,
                                                       (y - place.y) * kScreenHeight / place.h)
                                          : 0;
            wrong += window.at(x, y) != want;
        }
    }
    return wrong;
}

// The cells of the well that hold a colour, as (column, row), row 0 at the bottom.
std::set<std::pair<int, int>> filled_cells(const RgbImage& frame) {
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < 30; ++row) {
        for (int col = 0; col < 9; ++col) {
            if (frame.at(63 + 15 * col, 456 - 15 * row) != kPaletteRgb[BLACK])
                cells.insert({col, row});
        }
    }
    return cells;
}

class Window : public ::testing::Test {
  protected:
    virtual std::vector<std::string> command() const { return {BLOXEN_EXE}; }
    // The settings file the run starts with; none when empty.
    virtual std::string remembered() const { return ""; }
    // The DATA.BLS the run starts with; none when empty.
    virtual std::string table() const { return ""; }

    void SetUp() override {
        if (!x_.ok()) GTEST_SKIP() << "no X display for the window test: " << x_.why_not();
        dir_ = fixtures::temp_dir("window");
        // The window's remembered settings are this test's own.
        if (!table().empty()) std::ofstream(dir_ / "DATA.BLS", std::ios::binary) << table();
        const fs::path config = dir_ / "config";
        if (!table().empty()) std::ofstream(dir_ / "DATA.BLS", std::ios::binary) << table();
        if (!remembered().empty()) {
            fs::create_directories(config / "bloxen");
            std::ofstream(config / "bloxen" / "settings") << remembered();
        }
        game_ = x_.start(command(), dir_,
                         {"SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + config.string(),
                          "XDG_DATA_HOME=" + (dir_ / "data").string()});
        const std::optional<std::string> found =
            x_.run("timeout 20 xdotool search --sync --onlyvisible --name '^BLOXEN X( |$)'");
        ASSERT_TRUE(found && !found->empty()) << "the window did not appear";
        id_ = found->substr(0, found->find('\n'));
    }

    // Grabs the window until `good` holds for it, for up to five seconds; the last grab.
    RgbImage grab_until(const std::function<bool(const RgbImage&)>& good) {
        RgbImage last;
        for (int i = 0; i < 100; ++i) {
            if (std::optional<RgbImage> g = x_.grab(id_)) {
                last = std::move(*g);
                if (good(last)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return last;
    }

    RgbImage grab_showing(const RgbImage& picture) {
        return grab_until([&](const RgbImage& g) { return wrong_pixels(g, picture) == 0; });
    }

    void keys(const std::string& names) {
        ASSERT_TRUE(x_.run("xdotool key --delay 30 " + names)) << names;
    }

    // F12: the path the program says it wrote, and the picture in it.
    RgbImage screenshot() {
        keys("F12");
        std::optional<std::string> said = game_.line(5000);
        // The Windows program's lines end in CR LF.
        if (said && !said->empty() && said->back() == '\r') said->pop_back();
        const std::string prefix = "bloxen: screenshot saved as ";
        EXPECT_TRUE(said && said->rfind(prefix, 0) == 0) << (said ? *said : "nothing said");
        if (!said || said->rfind(prefix, 0) != 0) return {};
        const fs::path file = dir_ / said->substr(prefix.size());
        EXPECT_EQ(file.parent_path().filename(), dir_.filename()) << "beside DATA.BLS";
        std::string error;
        std::optional<RgbImage> shot = read_png(file.string(), &error);
        EXPECT_TRUE(shot) << error;
        return shot ? *shot : RgbImage{};
    }

    void resize(int width, int height) {
        ASSERT_TRUE(x_.run("xdotool windowsize " + id_ + " " + std::to_string(width) + " " +
                           std::to_string(height)));
    }

    // The menu at 2x, each 2x2 block one colour, as the scripted mode draws it, and F12's
    // picture of it; then Down. Returns the picture with the selection moved.
    RgbImage menu_then_down() {
        const RgbImage menu = expected("menu_start.png");
        const RgbImage g = grab_showing(menu);
        EXPECT_EQ(g.width, 1280);
        EXPECT_EQ(g.height, 960);
        EXPECT_EQ(wrong_pixels(g, menu), 0);
        EXPECT_EQ(screenshot().pixels, menu.pixels) << "F12 writes the screen, nothing over it";
        keys("Down");
        RgbImage moved = expected("menu_markers_highscore.png");
        EXPECT_EQ(wrong_pixels(grab_showing(moved), moved), 0) << "the selection moved";
        return moved;
    }

    // Alt+Enter: the whole screen, the picture at 2x in the middle; again: a window.
    void fullscreen_and_back(const RgbImage& showing) {
        keys("alt+Return");
        RgbImage g = grab_until([](const RgbImage& i) { return i.width == 1600; });
        EXPECT_EQ(g.height, 1200);
        EXPECT_EQ(wrong_pixels(grab_showing(showing), showing), 0);
        keys("alt+Return");
        g = grab_until([](const RgbImage& i) { return i.width < 1600; });
        EXPECT_LT(g.height, 1200);
        EXPECT_EQ(wrong_pixels(grab_showing(showing), showing), 0);
    }

    // Space on the menu's first entry starts a game; Left moves the piece one column left (it
    // may have fallen a row meanwhile).
    void start_and_move_left() {
        keys("space");
        const RgbImage start = screenshot();
        keys("Left");
        const RgbImage left = screenshot();
        ASSERT_FALSE(start.pixels.empty() || left.pixels.empty());
        std::set<std::pair<int, int>> shifted, fallen;
        for (const auto& [col, row] : filled_cells(start)) {
            shifted.insert({col - 1, row});
            fallen.insert({col - 1, row - 1});
        }
        const std::set<std::pair<int, int>> now = filled_cells(left);
        EXPECT_FALSE(now.empty());
        EXPECT_TRUE(now == shifted || now == fallen) << "the piece went one column left";
    }

    // A game dropped to its end at once; then the name entry, its title at the top.
    void to_the_name_entry() {
        grab_showing(expected("menu_start.png"));
        keys("space");
        for (int i = 0; i < 60; ++i) keys("Down");
        const RgbImage name = expected("hs_game_name.png");
        const RgbImage g = grab_until([&](const RgbImage& i) {
            const desktop::OutRect place = desktop::picture_place(i.width, i.height);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < kScreenWidth; x += 7)
                    if (i.at(place.x + x * place.w / kScreenWidth,
                             place.y + y * place.h / kScreenHeight) != name.at(x, y))
                        return false;
            return true;
        });
        ASSERT_FALSE(g.pixels.empty());
    }

    // The name the table's first entry holds, as its bytes.
    std::string first_name() const {
        const std::string saved = fixtures::read_file(dir_ / "DATA.BLS");
        return saved.substr(0, saved.find(':'));
    }

    XSession x_{1600, 1200};
    fs::path dir_;
    Child game_;
    std::string id_;
};

TEST_F(Window, ShowsTheGameCrispResizesKeeps4To3AndTogglesFullscreen) {
    const RgbImage moved = menu_then_down();
    RgbImage g;

    // The window's class is the one the desktop entry names, so a shell finds its launcher.
    const std::string entry =
        fixtures::read_file(std::string(BLOXEN_TEST_DIR) + "/../data/org.bloxenx.Bloxen.desktop");
    const std::size_t at = entry.find("StartupWMClass=");
    ASSERT_NE(at, std::string::npos);
    const std::string wm_class = entry.substr(at + 15, entry.find('\n', at) - at - 15);
    EXPECT_EQ(x_.run("xprop -id " + id_ + " WM_CLASS"),
              "WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\"\n");
    // The title names F1 once, for a player who does not know it; the picture never does.
    EXPECT_EQ(x_.run("xdotool getwindowname " + id_), "BLOXEN X - F1: keys\n");

    // Resized, the picture keeps 4:3 with black borders: at 1x where that fits, else the
    // largest nearest-neighbour fit. The window cannot shrink below 320x240.
    for (const auto& [width, height] : {std::pair{1000, 900}, std::pair{500, 500}}) {
        resize(width, height);
        g = grab_until([&](const RgbImage& i) { return i.width == width && i.height == height; });
        EXPECT_EQ(wrong_pixels(grab_showing(moved), moved), 0) << width << "x" << height;
    }
    resize(100, 80);
    g = grab_until([](const RgbImage& i) { return i.width < 500; });
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.height, 240);
    resize(1280, 960);
    fullscreen_and_back(moved);
}

TEST_F(Window, PlaysAGameWithThePieceMovedAndTheSpeedKeyOnASwedishLayout) {
    grab_showing(expected("menu_start.png"));
    start_and_move_left();

    // On the Swedish layout the faster key is a dead key: it counts at once.
    ASSERT_TRUE(x_.run("setxkbmap -layout se"));
    keys("35");  // the X key code of the second key right of P
    const RgbImage faster = screenshot();

    const fs::path scripted = fixtures::temp_dir("window-scripted");
    ASSERT_EQ(fixtures::run_bloxen(scripted, "key space\nkey ]\nshot faster.png\n").status, 3);
    std::string error;
    const std::optional<RgbImage> want = read_png((scripted / "faster.png").string(), &error);
    ASSERT_TRUE(want) << error;
    ASSERT_FALSE(faster.pixels.empty());
    // The interval it shows at the top-left corner: 9, where 10 was.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(faster.at(x, y), want->at(x, y)) << x << "," << y;
    }
}

class FullscreenWindow : public Window {
  protected:
    std::vector<std::string> command() const override { return {BLOXEN_EXE, "--fullscreen"}; }
};

TEST_F(FullscreenWindow, StartsFullscreenWhenAsked) {
    const RgbImage menu = expected("menu_start.png");
    const RgbImage g = grab_showing(menu);
    EXPECT_EQ(g.width, 1600);
    EXPECT_EQ(g.height, 1200);
    EXPECT_EQ(wrong_pixels(g, menu), 0);
    keys("F11");
    EXPECT_LT(grab_until([](const RgbImage& i) { return i.width < 1600; }).width, 1600);
}

// The window opens at the scale it was left at, and remembers the one it is left at when the
// session ends (SIGTERM, as at a logout, comes to the program as closing the window).
class RememberedWindow : public Window {
  protected:
    std::string remembered() const override { return "# by hand\nscale = 1\nsound = no\n"; }
};

TEST_F(RememberedWindow, OpensAtTheRememberedScaleAndRemembersTheNewOne) {
    const RgbImage menu = expected("menu_start.png");
    RgbImage g = grab_showing(menu);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    resize(1280, 960);
    grab_until([](const RgbImage& i) { return i.width == 1280; });
    EXPECT_EQ(wrong_pixels(grab_showing(menu), menu), 0);
    ::kill(game_.pid(), SIGTERM);
    EXPECT_EQ(game_.wait(5000), 0);
    // Only the line of what changed is written anew; the player's own stay.
    EXPECT_EQ(fixtures::read_file(dir_ / "config" / "bloxen" / "settings"),
              "# by hand\nscale = 2\nsound = no\n");
}

// A table any game enters: ten entries below no points at all.
std::string low_table() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "LOW:-5;\r\r\n";
    return text;
}

class NameEntryWindow : public Window {
  protected:
    std::string table() const override { return low_table(); }
};

// Letters that come as text without a key of their own (typed by a tool, an input method, an
// on-screen keyboard: xdotool types those the layout has not got so) are typed, each as its
// code page 437 letter or its nearest; and closing the window during the entry keeps it.
TEST_F(NameEntryWindow, TextWithoutItsOwnKeyIsTypedAndClosingTheWindowSavesTheEntry) {
    to_the_name_entry();
    ASSERT_TRUE(
        x_.run("xdotool type --delay 80 'A\xc3\xb8\xc3\xa3 \xc5\x81\xe2\x82\xac\xc3\xa9Z'"));
    // Closed as a window manager closes a window (Alt+F4 in openbox), once it has its keys
    // again after the typing.
    ASSERT_TRUE(x_.window_manager_caught_up()) << "the window manager did not answer";
    keys("alt+F4");
    EXPECT_EQ(game_.wait(10000), 0);
    EXPECT_EQ(first_name(),
              "A\x94"
              "a LE\x82Z");
}

#ifdef BLOXEN_DEB_DIR
// The program as the Debian package installs it, unpacked where the test likes.
class PackagedWindow : public Window {
  protected:
    std::vector<std::string> command() const override {
        const fs::path root = fixtures::temp_dir("deb-root");
        std::string deb;
        for (const auto& entry : fs::directory_iterator(BLOXEN_DEB_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("bloxen_") && name.ends_with(".deb")) deb = entry.path().string();
        }
        EXPECT_FALSE(deb.empty()) << "no package in " BLOXEN_DEB_DIR " (make deb)";
        EXPECT_EQ(std::system(("dpkg-deb -x '" + deb + "' '" + root.string() + "'").c_str()), 0);
        return {(root / "usr/games/bloxen").string()};
    }
};

TEST_F(PackagedWindow, StartsToTheMenu) {
    const RgbImage menu = expected("menu_start.png");
    EXPECT_EQ(wrong_pixels(grab_showing(menu), menu), 0);
}
#endif

// The window and a real hall (bloxen-hall on a loopback port, a fresh store, this program as
// its verifier): with --hall a game played by keys is on the hall once it has ended; without,
// the hall hears nothing and libcurl is never loaded.
class HallWindow : public Window {
  protected:
    virtual bool sends() const { return true; }
    // Every entry below 0 points, so that a game dropped straight to its end ranks.
    std::string table() const override {
        std::string t;
        for (int i = 1; i <= 10; ++i)
            t += "T" + std::to_string(i) + ":-" + std::to_string(i) + ";\n";
        return t;
    }
    std::vector<std::string> command() const override {
        if (!sends()) return {BLOXEN_EXE};
        return {BLOXEN_EXE, "--hall", url_};
    }
    void SetUp() override {
        hall_dir_ = fixtures::temp_dir("window-hall");
        hall_ = Child(
            {BLOXEN_HALL_EXE, "--listen", "127.0.0.1:0", "--db", (hall_dir_ / "hall.db").string(),
             "--site", hall_dir_.string(), "--checker", BLOXEN_EXE, "--check-memory", "0"},
            {}, {}, hall_dir_, true);
        const std::optional<std::string> first = hall_.line(10000);
        ASSERT_TRUE(first && first->find("http://127.0.0.1:") != std::string::npos)
            << (first ? *first : "the hall said nothing");
        url_ = first->substr(first->find("http://"));
        url_ = url_.substr(0, url_.find(' '));
        if (!url_.empty() && url_.back() == '/') url_.pop_back();
        Window::SetUp();
    }
    // What the hall answers at `path`.
    std::string get(const std::string& path) {
        return x_.run("curl -s " + url_ + path).value_or("");
    }
    bool curl_loaded() {
        return fixtures::read_file("/proc/" + std::to_string(game_.pid()) + "/maps")
                   .find("libcurl") != std::string::npos;
    }
    // From the menu: pieces dropped until the name entry is up, the name, the table, the menu.
    void play_a_game(const std::string& name) {
        keys("space");
        const RgbImage entry = expected("hs_game_name.png");
        const auto entry_up = [&](const RgbImage& g) {
            if (g.pixels.size() != entry.pixels.size()) return false;
            for (int y = 0; y < 150; ++y) {
                for (int x = 0; x < 640; ++x) {
                    if (g.at(x, y) != entry.at(x, y)) return false;
                }
            }
            return true;
        };
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            keys("Down");
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            up = entry_up(screenshot());  // a drop too many leaves the game-over screen
        }
        ASSERT_TRUE(up) << "no name entry after the game";
        std::string typed;
        for (const char c : name) typed += std::string(1, c) + " ";
        keys(typed + "Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keys("space");  // the table, back to the menu
    }
    fs::path hall_dir_;
    Child hall_;
    std::string url_;
};

TEST_F(HallWindow, SendsTheGameThatEndedAndTheHallRanksIt) {
    grab_showing(expected("menu_start.png"));
    EXPECT_FALSE(curl_loaded()) << "libcurl loaded before anything was sent";
    play_a_game("Xvfb");
    std::string top;
    for (int i = 0; i < 100 && top.find("Xvfb") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        top = get("/api/top?period=all");
    }
    EXPECT_NE(top.find("\"name\":\"Xvfb\""), std::string::npos) << top;
    EXPECT_NE(get("/hall").find("Xvfb"), std::string::npos);
    EXPECT_TRUE(curl_loaded());
    // The answer over the picture, for the record of this run.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (std::optional<RgbImage> g = x_.grab(id_)) {
        std::string error;
        write_png((fs::temp_directory_path() / "bloxen-hall-window.png").string(), *g, &error);
    }
}

class QuietWindow : public HallWindow {
  protected:
    bool sends() const override { return false; }
};

TEST_F(QuietWindow, WithoutAHallSendsNothingAndLoadsNoLibcurl) {
    grab_showing(expected("menu_start.png"));
    play_a_game("Quiet");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(curl_loaded());
    const std::string metrics = get("/metrics");
    EXPECT_NE(metrics.find("bloxen_hall_submissions_total"), std::string::npos) << metrics;
    EXPECT_EQ(get("/api/top?period=all").find("Quiet"), std::string::npos);
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("bloxen_hall_submissions_total{", 0) != 0) continue;
        EXPECT_EQ(line.substr(line.rfind(' ')), " 0") << line;
    }
}

#if defined(BLOXEN_WINDOWS_EXE)
// The Windows program through Wine in the same kind of session: the Win32 window under the
// same rules. The window tests' prefix gets a server of its own for each, so that Wine's
// desktop starts on this display.
class WineWindow : public Window {
  protected:
    std::vector<std::string> command() const override {
        std::vector<std::string> c = {"env", "WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all",
                                      "wine"};
        for (const std::string& a : program()) c.push_back(a);
        for (const std::string& a : arguments()) c.push_back(a);
        return c;
    }
    virtual std::vector<std::string> program() const { return {BLOXEN_WINDOWS_EXE}; }
    virtual std::vector<std::string> arguments() const { return {}; }
    // The keyboard layout of the session, which Wine reads as the program starts.
    virtual const char* layout() const { return "us"; }

    void SetUp() override {
        if (!x_.ok()) GTEST_SKIP() << "no X display for the window test: " << x_.why_not();
        ASSERT_TRUE(x_.run(std::string("setxkbmap -layout ") + layout()));
        // Whatever an earlier test left running in the prefix goes first.
        ASSERT_EQ(end_prefix_programs(), 0);
        Window::SetUp();
    }

    // Stops every Wine program of the prefix, this test's too, and its server.
    void TearDown() override { end_prefix_programs(); }

    static int end_prefix_programs() {
        return std::system("'" BLOXEN_WINE_PREFIX_TOOL "' end '" BLOXEN_WINE_WINDOW_PREFIX "'");
    }

    const fs::path prefix_ = BLOXEN_WINE_WINDOW_PREFIX;
};

TEST_F(WineWindow, ShowsTheMenuCrispPlaysTogglesFullscreenAndEnds) {
    const RgbImage moved = menu_then_down();
    fullscreen_and_back(moved);

    // Resized: 4:3 with black borders. (The least size holds for the frame's own dragging; Wine
    // tells the X window manager least sizes of fixed-size windows only.)
    resize(1000, 900);
    grab_until([](const RgbImage& i) { return i.width == 1000 && i.height == 900; });
    EXPECT_EQ(wrong_pixels(grab_showing(moved), moved), 0);
    resize(1280, 960);

    keys("Up");
    start_and_move_left();

    keys("Escape");
    EXPECT_EQ(game_.wait(10000), 0);
}

// A recording of a session on a German keyboard: the keys give their own scan codes, the
// characters are the layout's, and Alt+F4 closes the window as it does any. (Under Wine and
// Xvfb the keys that type letters beyond ASCII come with scan codes Wine makes up, from 0x60
// on, which name no key of the PC; a real keyboard sends its own.)
class WineWindowGerman : public WineWindow {
  protected:
    std::vector<std::string> arguments() const override { return {"--record", "session.script"}; }
    const char* layout() const override { return "de"; }
};

TEST_F(WineWindowGerman, TypesTheLayoutsLettersAndClosesWithAltF4) {
    grab_showing(expected("menu_start.png"));
    keys("38 29");  // the X key codes of A and Y on a US keyboard: a and z here
    // Taken before the window closes, not cut short by it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("alt+F4");
    EXPECT_EQ(game_.wait(10000), 0);
    std::set<std::string> lines;
    std::istringstream session(fixtures::read_file(dir_ / "session.script"));
    for (std::string line; std::getline(session, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.insert(line);
    }
    EXPECT_TRUE(lines.count("key a"));
    EXPECT_TRUE(lines.count("raw 21 122")) << "z, from the key of the US keyboard's Y";
}
// Started as Explorer starts it (no console, no standard handles), what the program would have
// printed as an error shows in a message box, and the program ends once it is closed.
class WineWindowFromExplorer : public WineWindow {
  protected:
    std::vector<std::string> program() const override {
        // The program as Windows names it, on the drive Wine gives the root of the file system.
        std::string exe = "Z:" BLOXEN_WINDOWS_EXE;
        for (char& c : exe) c = c == '/' ? '\\' : c;
        return {(fs::path(BLOXEN_WINDOWS_EXE).parent_path() / "bloxen_start_detached.exe").string(),
                exe};
    }
    std::vector<std::string> arguments() const override { return {"--bogus"}; }
};

TEST_F(WineWindowFromExplorer, ShowsTheErrorInAMessageBox) {
    const RgbImage box = grab_until([](const RgbImage& i) { return i.width > 0; });
    EXPECT_GT(box.width, 0);
    EXPECT_LT(box.width, kScreenWidth) << "a message box, not the game's window";
    EXPECT_LT(box.height, kScreenHeight / 2);
    keys("Return");
    EXPECT_EQ(game_.wait(10000), 2) << "the status of a bad argument, once the box is closed";
}

// The help has no console to go to: it shows in a box, and the program ends well.
class WineWindowFromExplorerHelp : public WineWindowFromExplorer {
  protected:
    std::vector<std::string> arguments() const override { return {"--help"}; }
};

TEST_F(WineWindowFromExplorerHelp, ShowsTheHelpInAMessageBox) {
    const RgbImage box = grab_until([](const RgbImage& i) { return i.width > 0; });
    EXPECT_GT(box.height, kScreenHeight / 2) << "the whole help, not one line of error";
    keys("Return");
    EXPECT_EQ(game_.wait(10000), 0) << "the help was shown";
}

// Played to "Exit" with no console, the program ends: nothing waits for ever on its messages'
// pipe, which a program Wine starts meanwhile (its desktop's) may have been handed.
class WineWindowFromExplorerPlayed : public WineWindow {
  protected:
    // As a file manager starts it: through the shell (which waits here for its end), with no
    // standard handles.
    std::vector<std::string> command() const override {
        return {"sh", "-c",
                "exec env WINEPREFIX=\"$0\" WINEDEBUG=-all wine start /wait /unix \"$1\" "
                "<&- >&- 2>&-",
                prefix_.string(), BLOXEN_WINDOWS_EXE};
    }
};

TEST_F(WineWindowFromExplorerPlayed, EndsAfterExit) {
    grab_showing(expected("menu_start.png"));
    keys("Down Down Down space");
    EXPECT_EQ(game_.wait(10000), 0);
}

// Under Wine on a German layout, letters the layout types with its keys, letters that come
// with a scan code no key of the PC has (xdotool types é and â so), and a letter sent as an
// on-screen keyboard sends it (SendInput, KEYEVENTF_UNICODE: VK_PACKET) all reach the name.
class WineWindowNameEntry : public WineWindow {
  protected:
    std::string table() const override { return low_table(); }
    const char* layout() const override { return "de"; }
};

TEST_F(WineWindowNameEntry, TypesLettersWithoutKeysOfTheirOwn) {
    to_the_name_entry();
    ASSERT_TRUE(x_.run("xdotool type --delay 80 'J\xc3\xa9r\xc3\xa4\xc3\x9f O\xc3\xa2\xc3\xb6'"));
    const fs::path sender = fs::path(BLOXEN_WINDOWS_EXE).parent_path() / "bloxen_send_text.exe";
    ASSERT_TRUE(x_.run("WINEPREFIX='" + prefix_.string() + "' WINEDEBUG=-all wine '" +
                       sender.string() + "' Z"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys("alt+F4");
    EXPECT_EQ(game_.wait(10000), 0);
    EXPECT_EQ(first_name(), "J\x82r\x84\xe1 O\x83\x94Z");
}

// At a logout or shutdown the program ends at once: what it would have shown in a box (here
// the line about a setting it does not know) holds the session up in no box.
class WineWindowFromExplorerAtLogout : public WineWindowFromExplorer {
  protected:
    std::vector<std::string> arguments() const override { return {}; }
    void SetUp() override {
        for (const auto& user : fs::directory_iterator(prefix_ / "drive_c" / "users")) {
            const fs::path dir = user.path() / "AppData" / "Roaming" / "bloxen";
            if (!fs::is_directory(user.path() / "AppData")) continue;
            fs::create_directories(dir);
            std::ofstream(dir / "settings") << "volume = 5\n";
            settings_.push_back(dir / "settings");
        }
        WineWindowFromExplorer::SetUp();
    }
    void TearDown() override {
        WineWindowFromExplorer::TearDown();
        for (const fs::path& file : settings_) fs::remove(file);
    }
    std::vector<fs::path> settings_;
};

TEST_F(WineWindowFromExplorerAtLogout, EndsWithoutABox) {
    ASSERT_FALSE(settings_.empty()) << "no user folder in the prefix";
    grab_showing(expected("menu_start.png"));
    ASSERT_TRUE(x_.run("WINEPREFIX='" + prefix_.string() + "' WINEDEBUG=-all wine wineboot -e"));
    EXPECT_EQ(game_.wait(10000), 0) << "ended by the session's end, no box waiting";
}
#endif  // BLOXEN_WINDOWS_EXE

}  // namespace
