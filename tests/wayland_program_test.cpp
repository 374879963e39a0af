// The real program on Wayland: weston with its X11 backend at scale 2 inside Xvfb, read
// through the client's own protocol log (WAYLAND_DEBUG), and a compositor without a seat.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "support/fixtures.h"
#include "support/weston.h"
#include "support/x_session.h"

namespace {

using fixtures::Child;
using fixtures::Weston;
using fixtures::XSession;

// The program as a Wayland client, its stderr (where the protocol log goes) read as lines.
Child start_client(const Weston& weston, const std::filesystem::path& dir, bool debug) {
    std::vector<std::string> env = weston.env();
    env.insert(env.end(), {"SDL_VIDEODRIVER=wayland", "SDL_AUDIODRIVER=dummy",
                           "XDG_CONFIG_HOME=" + (dir / "config").string()});
    if (debug) env.push_back("WAYLAND_DEBUG=client");
    return Child({"sh", "-c", "exec \"$0\" 2>&1", BLOXEN_EXE}, env, {"DISPLAY"}, dir, true);
}

// A 1280x960 output at scale 2, as a 2560x1920 screen shows it, with weston's panel: the
// window takes 1x (640x480, its buffer 1280x960 pixels) rather than an output's height, and
// sends its minimum size and the desktop entry's app id.
TEST(Wayland, TheWindowLeavesRoomOnAScaledOutputAndTellsItsLimitAndAppId) {
    XSession x(2600, 1960);
    if (!x.ok()) GTEST_SKIP() << "no X display for weston: " << x.why_not();
    const Weston weston(&x, 1280, 960, 2);
    if (!fixtures::have_program("weston")) GTEST_SKIP() << weston.why_not();
    ASSERT_TRUE(weston.ok()) << weston.why_not();
    const std::filesystem::path dir = fixtures::temp_dir("wayland");
    Child game = start_client(weston, dir, true);

    const std::regex buffer(R"(create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),)");
    const std::regex min_size(R"(xdg_toplevel@\d+\.set_min_size\((\d+), (\d+)\))");
    const std::regex app_id(R"re(xdg_toplevel@\d+\.set_app_id\("([^"]*)"\))re");
    std::string size, limit, id, seen;
    while (size.empty()) {
        const std::optional<std::string> line = game.line(10000);
        if (!line) break;
        seen += *line + "\n";
        std::smatch m;
        if (std::regex_search(*line, m, buffer)) size = m.str(1) + "x" + m.str(2);
        if (std::regex_search(*line, m, min_size)) limit = m.str(1) + "x" + m.str(2);
        if (std::regex_search(*line, m, app_id)) id = m.str(1);
    }
    EXPECT_EQ(size, "1280x960") << seen.substr(seen.size() > 3000 ? seen.size() - 3000 : 0);
    EXPECT_EQ(limit, "320x240");
    EXPECT_EQ(id, "org.bloxenx.Bloxen");
}

// Where SDL's video start crashes (a compositor with no seat), the player still reads which
// driver failed, and the status is that of no window (1), not the crash's.
TEST(Wayland, ADriverThatCrashesWhileStartingIsNamed) {
    const Weston weston(nullptr, 0, 0, 1);
    if (!fixtures::have_program("weston")) GTEST_SKIP() << weston.why_not();
    ASSERT_TRUE(weston.ok()) << weston.why_not();
    const std::filesystem::path dir = fixtures::temp_dir("wayland-no-seat");
    Child game = start_client(weston, dir, false);
    std::string said;
    while (const std::optional<std::string> line = game.line(10000)) said += *line + "\n";
    const std::optional<int> status = game.wait(10000);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    // One line, and it names the driver, whether SDL crashes or fails.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(said.rfind("bloxen: cannot open a window: ", 0), 0u) << said;
    EXPECT_NE(said.find("wayland"), std::string::npos) << said;
}

}  // namespace
