// What the benchmark asks the X display about the programs it starts.
//
//   xprobe first-frame TITLE TIMEOUT_MS
//     prints "ready" once connected, then "window ID MAPPED_NS FRAME_NS": when the window of
//     that name was mapped and when its first non-black picture reached the server, in
//     CLOCK_MONOTONIC nanoseconds, so the harness can subtract its own launch time. Status 1
//     and "timeout window" or "timeout painted" when that did not happen in time.
//   xprobe shot WINDOW_ID
//     prints a hash of the window's picture as the server holds it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleep_ms(long ms) {
    const timespec t{0, ms * 1000000L};
    nanosleep(&t, nullptr);
}

bool named(Display* display, Window w, const char* title) {
    char* name = nullptr;
    if (!XFetchName(display, w, &name) || !name) return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

// A mapped top-level window with that name, or 0. Without a window manager the program's
// window is a child of the root; with one, a grandchild.
Window find_window(Display* display, Window parent, const char* title, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) {
            continue;
        }
        if (named(display, children[i], title)) {
            found = children[i];
        } else if (depth > 0) {
            found = find_window(display, children[i], title, depth - 1);
        }
    }
    if (children) XFree(children);
    return found;
}

// True once the window's middle row holds anything but black.
bool painted(Display* display, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || a.width < 1 || a.height < 1) return false;
    XImage* row = XGetImage(display, w, 0, a.height / 2, unsigned(a.width), 1, AllPlanes, ZPixmap);
    if (!row) return false;
    bool any = false;
    for (int x = 0; x < a.width && !any; ++x) any = XGetPixel(row, x, 0) != 0;
    XDestroyImage(row);
    return any;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;  // a window that goes away while looked at
}

int shot(Display* display, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a)) return 1;
    XImage* image =
        XGetImage(display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixels
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211ull;
        }
    }
    XDestroyImage(image);
    std::printf("%dx%d %016llx\n", a.width, a.height, static_cast<unsigned long long>(hash));
    return 0;
}

int first_frame(Display* display, const char* title, long long timeout_ms) {
    const long long deadline = now_ns() + timeout_ms * 1000000LL;
    std::puts("ready");
    std::fflush(stdout);
    Window w = 0;
    long long mapped = 0;
    while (now_ns() < deadline) {
        if (!w) {
            w = find_window(display, DefaultRootWindow(display), title, 1);
            if (w) mapped = now_ns();
        }
        if (w && painted(display, w)) {
            std::printf("window %lu %lld %lld\n", w, mapped, now_ns());
            return 0;
        }
        sleep_ms(1);
    }
    std::printf("timeout %s\n", w ? "painted" : "window");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool frame = argc == 4 && std::strcmp(argv[1], "first-frame") == 0;
    const bool picture = argc == 3 && std::strcmp(argv[1], "shot") == 0;
    if (!frame && !picture) {
        std::fputs("usage: xprobe first-frame TITLE TIMEOUT_MS | xprobe shot WINDOW_ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("xprobe: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    if (picture) return shot(display, Window(std::strtoul(argv[2], nullptr, 0)));
    return first_frame(display, argv[2], std::atoll(argv[3]));
}
