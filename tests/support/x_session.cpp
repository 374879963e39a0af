/*
 * Runs programs as child processes and builds a private X display out of them. XSession starts
 * Xvfb as a Child, reads the display number it writes to a pipe, and only then starts the window
 * manager; an empty display_ marks a session that did not come up. After that, run() sends a shell
 * command to the display and waits for its output, while start() hands back a Child that keeps
 * running. grab() passes the dump from run() to parse_xwd(), and Child::stop() ends and reaps a
 * process before its members go.
 */
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fixtures {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative: poll() takes a negative timeout as waiting for ever, so a deadline already past
// becomes 0, an immediate check.
int ms_left(Clock::time_point end) {
    return int(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

std::uint32_t big_endian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The xwd dump format: a header of big-endian words, a colour map, then the pixels.
std::optional<RgbImage> parse_xwd(const std::string& data) {
    // The 25 header words of 4 bytes each must be there before any is read.
    if (data.size() < 100) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = big_endian(bytes + 4 * i);
    const std::uint32_t header_size = h[0], width = h[4], height = h[5], byte_order = h[7];
    const std::uint32_t bits = h[11], line = h[12], colours = h[19];
    const std::uint32_t masks[3] = {h[14], h[15], h[16]};
    // The colour map has 12 bytes an entry: a header of 120 bytes and 256 colours put the first
    // pixel at 120 + 3072 = 3192.
    const std::size_t start = header_size + std::size_t(colours) * 12;
    const std::uint32_t step = bits / 8;
    if ((step != 3 && step != 4) || data.size() < start + std::size_t(line) * height)
        return std::nullopt;
    RgbImage image;
    image.width = int(width);
    image.height = int(height);
    image.pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are `line` bytes apart, which may be more than width * step when they are
            // padded.
            const unsigned char* p = bytes + start + std::size_t(y) * line + x * step;
            std::uint32_t v = 0;
            for (std::uint32_t b = 0; b < step; ++b) {
                // Byte order 0 has the lowest byte first: 33 22 11 (hex) gives 0x112233. Otherwise
                // the first byte read ends up highest.
                v = byte_order == 0 ? v | std::uint32_t(p[b]) << (8 * b) : v << 8 | p[b];
            }
            std::uint32_t rgb = 0;
            // Red, green, blue in turn, each moved down by its mask's trailing zeros: mask 0xFF00
            // on 0x112233 gives 0x22. With masks of 8 bits the result is 0xRRGGBB.
            for (const std::uint32_t mask : masks) {
                const int shift = __builtin_ctz(mask);
                rgb = rgb << 8 | ((v & mask) >> shift);
            }
            image.pixels[std::size_t(y) * width + x] = rgb;
        }
    }
    return image;
}

}  // namespace

// When the pipe cannot be made, pid_ stays -1 and running() is false. A program that cannot be
// started shows only later, as exit status 126 (directory) or 127 (program).
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::vector<std::string>& unset, const std::filesystem::path& dir,
             bool capture) {
    int out[2] = {-1, -1};
    if (capture && ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        if (capture) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (!capture) ::dup2(null, 1);
        ::dup2(null, 0);
        // _exit, not exit: the forked copy must not flush the parent's stdio buffers or run its
        // exit handlers.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        for (const std::string& name : unset) ::unsetenv(name.c_str());
        // putenv keeps the pointer it is given, hence the copy. Removal comes first, so a name in
        // both lists ends up set.
        for (const std::string& setting : env) ::putenv(::strdup(setting.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // While the parent held the write end, a read would never see the end of the output.
    if (capture) {
        ::close(out[1]);
        out_ = out[0];
    }
}

Child::~Child() {
    stop();
}

Child::Child(Child&& other) noexcept
    : pid_(other.pid_), out_(other.out_), buffered_(std::move(other.buffered_)) {
    // The emptied object must neither signal the process nor close the pipe when it is destroyed.
    other.pid_ = -1;
    other.out_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        out_ = other.out_;
        buffered_ = std::move(other.buffered_);
        other.pid_ = -1;
        other.out_ = -1;
    }
    return *this;
}

// One deadline covers the whole call, however many reads it takes. Text beyond the newline stays
// in buffered_ for the next call; a timeout, the end of the output and an error all give none.
std::optional<std::string> Child::line(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const std::size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string first = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return first;
        }
        if (out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms_left(end)) <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, std::size_t(n));
    }
}

// The status is given once: reaping sets pid_ to -1, and later calls return none at once.
std::optional<int> Child::wait(int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Death by a signal is told as a shell tells it: SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (ms_left(end) == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

void Child::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Three seconds to end by itself; after SIGKILL the blocking waitpid reaps it, so no
        // zombie is left.
        if (!wait(3000)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

bool have_program(const std::string& name) {
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

XSession::XSession(int width, int height) {
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xwd", "setxkbmap"}) {
        if (!have_program(program)) {
            why_not_ = std::string(program) + " is not installed (tools/install-deps.sh)";
            return;
        }
    }
    // Xvfb picks a free display number itself and writes it to this pipe.
    int fd[2];
    if (::pipe(fd) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The child inherits the pipe's write end under the same number, so that number can go on its
    // command line.
    server_ = Child({"Xvfb", "-displayfd", std::to_string(fd[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    {}, {}, "/", false);
    ::close(fd[1]);
    std::string number;
    pollfd p{fd[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, ms_left(end)) > 0) {
        char c[16];
        const ssize_t n = ::read(fd[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, std::size_t(n));
    }
    ::close(fd[0]);
    if (number.find('\n') == std::string::npos) {
        why_not_ = "Xvfb did not start";
        return;
    }
    // "7\n" becomes ":7". This must precede start() and run(), which put display_ into the
    // environment.
    display_ = ":" + number.substr(0, number.find('\n'));
    window_manager_ = start({"openbox"}, "/");
    // The window manager is up once it has taken the root window's redirection.
    for (int i = 0; i < 100; ++i) {
        const std::optional<std::string> props = run("xprop -root _NET_SUPPORTING_WM_CHECK");
        if (props && props->find("window id") != std::string::npos) break;
        // About 5 seconds of sleeping at most; the session counts as ok even if the property never
        // appeared.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<std::string> XSession::run(const std::string& command) const {
    const std::string line = "DISPLAY='" + display_ + "' " + command + " 2>/dev/null";
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char chunk[65536];
    // Read to the end before pclose, or a large dump would block on a full pipe. Appending by
    // length keeps zero bytes.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int status = ::pclose(pipe);
    if (status != 0) return std::nullopt;
    return out;
}

Child XSession::start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::vector<std::string>& env) const {
    std::vector<std::string> all = env;
    // Added last, so it wins over a DISPLAY in `env`.
    all.push_back("DISPLAY=" + display_);
    // The tests run with SDL's dummy drivers set; a real window must not inherit them.
    return Child(argv, all, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, dir, true);
}

std::optional<RgbImage> XSession::grab(const std::string& id) const {
    const std::optional<std::string> dump = run("xwd -silent -id " + id);
    if (!dump) return std::nullopt;
    return parse_xwd(*dump);
}

bool XSession::window_manager_caught_up() const {
    // A request it answers in its turn: one desktop more, seen, then as many as before.
    const auto desktops = [this] {
        const std::optional<std::string> said = run("xdotool get_num_desktops");
        // No answer is -1, which never equals a wanted count, as those are at least 1.
        return said ? std::atoi(said->c_str()) : -1;
    };
    const int was = desktops();
    if (was < 1) return false;
    // From 1 desktop: 2, then 1 again, each awaited for up to 200 sleeps of 25 ms before the next
    // request.
    for (const int want : {was + 1, was}) {
        if (!run("xdotool set_num_desktops " + std::to_string(want))) return false;
        for (int i = 0; desktops() != want; ++i) {
            if (i == 200) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    return true;
}

}  // namespace fixtures
