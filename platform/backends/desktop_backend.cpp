// The desktop backend: an SDL window showing the frame at a crisp integer scale, the keyboard
// as PC keystrokes, the local wall clock as the BIOS clock, the speaker as a square wave.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/desktop_keys.h"
#include "platform/backends/desktop_speaker.h"
#include "platform/backends/desktop_support.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/palette.h"

namespace {

using desktop::QuietStderr;
using desktop::Speaker;
using desktop::steady_ms;

// Local wall-clock time of day, as the BIOS clock counted it.
std::int64_t ms_since_midnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * std::int64_t(1000) +
           ms % 1000;
}

// Set when the X server went away: the window is gone with it, and asking the server to
// close it would wait for an answer for ever.
bool display_lost = false;

int on_x_connection_lost(void* /*display*/) {
    display_lost = true;
    std::fputs("bloxen: lost the connection to the display\n", stderr);
    std::exit(1);
}

// Xlib ends the program when the connection breaks; it must then not tidy up over the dead
// connection. SDL loads Xlib itself, so the handler is set through the same library.
void watch_x_connection() {
    using Handler = int (*)(void*);
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return;
    const auto set_handler =
        reinterpret_cast<Handler (*)(Handler)>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"));
    if (set_handler) set_handler(&on_x_connection_lost);
}

// The largest picture that fits an area: a whole multiple of 640x480 keeps the pixels crisp;
// an area smaller than that still gets all of it, in 4:3.
SDL_Point picture_size(int width, int height) {
    const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
    if (scale >= 1) return {kScreenWidth * scale, kScreenHeight * scale};
    const int w = std::min(width, height * 4 / 3);
    return {w, w * 3 / 4};
}

// The window's first size: the picture that fits the desktop, at least half the screen size.
SDL_Point window_size(int width, int height) {
    const SDL_Point size = picture_size(width, height);
    if (size.x >= kScreenWidth / 2) return size;
    return {kScreenWidth / 2, kScreenHeight / 2};
}

// Where the picture goes in an output of that size, centred.
SDL_Rect letterbox(int width, int height) {
    const SDL_Point size = picture_size(width, height);
    return {(width - size.x) / 2, (height - size.y) / 2, size.x, size.y};
}

desktop_keys::Modifiers modifiers_of(Uint16 mod) {
    desktop_keys::Modifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_LALT) != 0;
    m.altgr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.num_lock = (mod & KMOD_NUM) != 0;
    return m;
}

class DesktopBackend final : public Backend {
  public:
    ~DesktopBackend() override { shutdown(); }

    bool open(std::string* error) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        started_ = true;
        if (!start_video(error)) return false;
        SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        const SDL_Point size = window_size(usable.w, usable.h);
        window_ = SDL_CreateWindow("BLOXEN X", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.x, size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) return fail(error);
        SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_ || !make_texture()) return fail(error);
        SDL_ShowWindow(window_);
        fit_with_borders(usable, size);
        render();
        SDL_StartTextInput();
        speaker_.open();
        return true;
    }

    void present(Frame& frame) override {
        if (!frame.dirty() && !redraw_ && !upload_all_) return;
        for (int i = 0; i < kColourCount; ++i) {
            lut_[std::size_t(i)] = 0xFF000000u | shown_rgb(std::uint8_t(i), frame.background());
        }
        if (upload_all_) {
            upload(frame, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
        } else {
            for (const Rect& r : frame.damaged()) upload(frame, r);
        }
        frame.clear_damage();
        upload_all_ = false;
        redraw_ = false;
        render();
    }

    void wait_for_keys(bool block) override {
        if (!block) {
            present(screen_frame);
            const std::int64_t now = ms_since_midnight();
            const std::int64_t tick =
                bios_clock::first_ms_of_tick(bios_clock::ticks_elapsed(now) + 1);
            pump(sooner(int(tick - now)));
            keys_.repeat(steady_ms());
            return;
        }
        while (!keyboard::waiting()) {
            present(screen_frame);
            pump(sooner(-1));
            keys_.repeat(steady_ms());
        }
    }

    void delay(unsigned ms) override {
        present(screen_frame);
        const std::int64_t end = steady_ms() + ms;
        for (std::int64_t now = steady_ms(); now < end; now = steady_ms()) {
            pump(sooner(int(end - now)));
            keys_.repeat(steady_ms());
            present(screen_frame);
        }
        if (ms == 0) pump(0);
    }

    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(ms_since_midnight()); }

    void tone(unsigned hz) override { speaker_.set(hz); }

    // The seconds clock, as the C library's randomize used it.
    std::uint32_t time_seed() override { return std::uint32_t(std::time(nullptr)); }

    void shutdown() override {
        speaker_.close();
        if (display_lost) return;  // nothing left to tidy up there, and no one to answer
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (started_) {
            SDL_Quit();
            started_ = false;
        }
    }

  private:
    // Without a display SDL falls back to drivers that show nothing; they count only when
    // asked for by name (SDL_VIDEODRIVER), as tests and benchmarks do.
    bool start_video(std::string* error) {
        int status = 0;
        {
            const QuietStderr quiet;  // the display libraries' own complaints
            status = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (status != 0) return fail(error);
        const std::string driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
            !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0)) {
            SDL_SetError("no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
            return fail(error);
        }
        if (driver == "x11") watch_x_connection();
        return true;
    }

    bool fail(std::string* error) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        shutdown();
        return false;
    }

    bool make_texture() {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
        upload_all_ = true;
        return texture_ != nullptr;
    }

    // The window frame is known only once the window is on the screen; if frame and picture
    // together do not fit, take the next smaller size.
    void fit_with_borders(const SDL_Rect& usable, SDL_Point size) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
        const SDL_Point fits = window_size(usable.w - left - right, usable.h - top - bottom);
        if (fits.x >= size.x) return;
        SDL_SetWindowSize(window_, fits.x, fits.y);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    void upload(const Frame& frame, Rect r) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, kScreenWidth - 1);
        r.bottom = std::min(r.bottom, kScreenHeight - 1);
        if (r.left > r.right || r.top > r.bottom) return;
        for (int y = r.top; y <= r.bottom; ++y) {
            const std::uint8_t* from = frame.pixels() + y * kScreenWidth;
            std::uint32_t* to = staging_.data() + y * kScreenWidth;
            for (int x = r.left; x <= r.right; ++x) to[x] = lut_[from[x] & 15];
        }
        const SDL_Rect rect{r.left, r.top, r.width(), r.height()};
        SDL_UpdateTexture(texture_, &rect, staging_.data() + r.top * kScreenWidth + r.left,
                          kScreenWidth * int(sizeof(std::uint32_t)));
    }

    void render() {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        const SDL_Rect place = letterbox(width, height);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &place);
        SDL_RenderPresent(renderer_);
    }

    // A wait of `ms` (-1: no limit), cut short by the next typematic repeat.
    int sooner(int ms) const {
        const std::optional<std::int64_t> repeat = keys_.next_repeat();
        if (!repeat) return ms;
        const int until = int(std::max<std::int64_t>(0, *repeat - steady_ms()));
        return ms < 0 ? until : std::min(ms, until);
    }

    // Sleeps until an event comes or `timeout_ms` passes, then handles every event waiting.
    void pump(int timeout_ms) {
        SDL_Event event;
        const int got =
            timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
        if (!got) return;
        do {
            handle(event);
        } while (SDL_PollEvent(&event));
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                std::exit(0);
            case SDL_WINDOWEVENT:
                on_window(event.window);
                break;
            case SDL_RENDER_DEVICE_RESET:
                if (texture_) SDL_DestroyTexture(texture_);
                make_texture();
                redraw_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                redraw_ = true;
                break;
            case SDL_KEYDOWN:
                on_key_down(event.key);
                break;
            case SDL_KEYUP:
                keys_.key_up(int(event.key.keysym.scancode));
                break;
            case SDL_TEXTINPUT:
                keys_.text(event.text.text, steady_ms());
                break;
            default:
                break;
        }
    }

    void on_window(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                std::exit(0);
            case SDL_WINDOWEVENT_FOCUS_LOST:
                keys_.focus_lost();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                redraw_ = true;
                break;
            default:
                break;
        }
    }

    void on_key_down(const SDL_KeyboardEvent& key) {
        // The system's own repeat is ignored: the typematic repeats as the PC did.
        if (key.repeat) return;
        const SDL_Keycode sym = key.keysym.sym;
        const char32_t layout_char = (sym & SDLK_SCANCODE_MASK) ? 0 : char32_t(sym);
        keys_.key_down(int(key.keysym.scancode), layout_char, modifiers_of(key.keysym.mod),
                       steady_ms());
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool started_ = false;
    bool upload_all_ = true;
    bool redraw_ = true;
    std::array<std::uint32_t, kColourCount> lut_{};
    std::vector<std::uint32_t> staging_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
    // A full buffer drops the keystroke, as the BIOS did.
    desktop_keys::Input keys_{[](std::uint16_t word) { keyboard::push(word); }};
    Speaker speaker_;
};

}  // namespace

std::unique_ptr<Backend> make_desktop_backend(std::string* error) {
    auto desktop = std::make_unique<DesktopBackend>();
    [[maybe_unused]] const desktop::SystemAllocations system_libraries;
    if (!desktop->open(error)) return nullptr;
    return desktop;
}
