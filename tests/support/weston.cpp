/*
 * Runs a weston process on a socket in a fresh temporary directory for as long as the object
 * lives. The constructor stops at the first requirement that fails and leaves the reason in
 * why_not_, which ok() reads; otherwise it starts weston and waits for the socket. Clients reach
 * it through env(), which repeats the same socket name and directory.
 */
#include "support/weston.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/fixtures.h"

namespace fixtures {

Weston::Weston(const XSession* x, int width, int height, int scale) {
    if (!have_program("weston")) {
        why_not_ = "weston is not installed (tools/install-deps.sh)";
        return;
    }
    if (x && !x->ok()) {
        why_not_ = "no X display for weston: " + x->why_not();
        return;
    }
    char made[] = "/tmp/bloxen-weston.XXXXXX";  // mode 0700, as a runtime directory must be
    if (!::mkdtemp(made)) {
        why_not_ = "no runtime directory";
        return;
    }
    runtime_ = made;
    socket_ = "bloxen-test-" + std::to_string(::getpid());
    std::vector<std::string> argv = {"weston", "--socket=" + socket_, "--idle-time=0",
                                     "--log=" + (runtime_ / "weston.log").string()};
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_.string()};
    if (x) {
        argv.insert(argv.end(),
                    {"--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                     "--height=" + std::to_string(height), "--scale=" + std::to_string(scale)});
        env.push_back("DISPLAY=" + x->display());
    } else {
        argv.push_back("--backend=headless-backend.so");
    }
    // The surrounding session's Wayland variables are removed, and headless its DISPLAY too, so
    // weston cannot attach to the desktop the tests run on. The wait below sleeps at most 200 x 50
    // ms, 10 seconds.
    server_ =
        Child(argv, env, {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", x ? "" : "DISPLAY"}, "/", false);
    // Ready once its socket is there.
    for (int i = 0; i < 200 && !std::filesystem::exists(runtime_ / socket_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(runtime_ / socket_)) why_not_ = "weston did not start: " + log();
}

Weston::~Weston() {
    // Stopped first, as a running weston still uses the directory removed next.
    server_.stop();
    if (!runtime_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(runtime_, ec);
    }
}

std::vector<std::string> Weston::env() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_.string()};
}

std::string Weston::log() const {
    return read_file(runtime_ / "weston.log");
}

}  // namespace fixtures
