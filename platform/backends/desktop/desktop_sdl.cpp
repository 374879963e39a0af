// The desktop window through SDL: the one place that knows SDL's events (translated into
// desktop::Event in translate()), its window surface, its game controllers and its audio.
// Pictures go through the window surface, with SDL's framebuffer acceleration off where the
// video driver has a framebuffer of its own (X11), so no OpenGL context is made; elsewhere
// SDL backs the surface with its renderer.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/desktop/desktop_backend.h"
#include "platform/backends/desktop/desktop_sdl_crash_note.h"
#include "platform/backends/desktop/desktop_sdl_pad_watch.h"
#include "platform/backends/desktop/desktop_sdl_speaker.h"
#include "platform/backends/desktop/desktop_support.h"
#include "platform/icon.h"

namespace desktop {
namespace {

// The name of the desktop entry (data/BLOXEN_APP_ID.desktop) and of the icons.
constexpr const char* kAppId = BLOXEN_APP_ID;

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

// Drivers that put a window surface on the screen themselves, without a renderer.
bool has_own_framebuffer(const std::string& driver) {
    return driver == "x11" || driver == "windows" || driver == "cocoa" || driver == "haiku" ||
           driver == "dummy" || driver == "offscreen";
}

key_rules::Modifiers modifiers_of(Uint16 mod) {
    key_rules::Modifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_LALT) != 0;
    m.altgr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.num_lock = (mod & KMOD_NUM) != 0;
    return m;
}

PadButton button_of(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Other;
    }
}

class SdlHost final : public Host {
  public:
    ~SdlHost() override {
        pad_watch_.reset();
        speaker_.close();
        if (display_lost) return;  // nothing left to tidy up there, and no one to answer
        if (shadow_) SDL_FreeSurface(shadow_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }

    bool open(const Options& options, std::string* error) {
        // The window's class (X11) and app id (Wayland) are the desktop entry's name, so that
        // shells find the entry and its icon for the window; the player's own choice stays.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Keeps the joystick code from opening every HID device; evdev covers controllers.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        // Controllers are looked at in next_event(), not by a wake-up every few seconds.
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
        started_ = true;
        if (!start_video(error)) return false;
        const OutRect usable = usable_area();
        const OutRect size = window_size(usable.w, usable.h, options.scale);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.w, size.h, flags);
        if (!window_) return fail(error);
        set_icon();
        if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
        SDL_ShowWindow(window_);
        // Once shown: on Wayland the window's toplevel, which carries the limit, is made by
        // showing it, and a limit set before is never sent.
        SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
        if (!options.fullscreen) fit_with_borders(usable, size);
        SDL_StartTextInput();
        // Controllers come and go at any time; none changes nothing.
        pad_watch_ = std::make_unique<SdlPadWatch>([] {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
        start_pads();
        return true;
    }

    // The controllers are read once a batch of events begins, not once an event: what that
    // read queues is taken by the same batch.
    bool next_event(Event& event, int timeout_ms) override {
        if (!in_batch_) update_pads(timeout_ms);
        in_batch_ = next_sdl_event(event, timeout_ms);
        return in_batch_;
    }

    void update_pads(int& timeout_ms) {
        if (!pads_started_ && pad_watch_ && pad_watch_->take_change()) start_pads();
        if (pads_started_) {
            SDL_GameControllerUpdate();
            // A connected controller is read by polling.
            if (pads_open_ > 0 && (timeout_ms < 0 || timeout_ms > kPadPollMs))
                timeout_ms = kPadPollMs;
        }
    }

    bool next_sdl_event(Event& event, int timeout_ms) {
        SDL_Event e;
        const int got = timeout_ms < 0   ? SDL_WaitEvent(&e)
                        : timeout_ms > 0 ? SDL_WaitEventTimeout(&e, timeout_ms)
                                         : SDL_PollEvent(&e);
        if (!got) return false;
        while (!translate(e, event)) {
            if (!SDL_PollEvent(&e)) return false;
        }
        return true;
    }

    void start_pads() {
        if (SdlPadWatch::readable_device(SdlPadWatch::kInputDir))
            pads_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }

    Canvas canvas() override {
        SDL_Surface* surface = nullptr;
        {
            [[maybe_unused]] const SystemAllocations system_libraries;
            surface = SDL_GetWindowSurface(window_);
        }
        if (!surface) return {};
        const int bytes = surface->format->BytesPerPixel;
        if (bytes != 3 && bytes != 4) {
            // A screen of another depth: draw at 32 bits and let SDL convert what is sent.
            if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
                if (shadow_) SDL_FreeSurface(shadow_);
                shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                         SDL_PIXELFORMAT_XRGB8888);
            }
            surface_ = surface;
            surface = shadow_;
            if (!surface) return {};
        } else {
            surface_ = nullptr;
        }
        // Surfaces of 3 and 4 bytes have 8 bits a channel; alpha, where there is one, opaque.
        const SDL_PixelFormat& f = *surface->format;
        const PixelFormat format{f.Rshift, f.Gshift, f.Bshift, f.Amask};
        int points = 0;
        SDL_GetWindowSize(window_, &points, nullptr);
        return {static_cast<std::uint8_t*>(surface->pixels),
                surface->pitch,
                f.BytesPerPixel,
                surface->w,
                surface->h,
                format,
                points > 0 ? std::max(1, surface->w / points) : 1};
    }

    void update(std::span<const OutRect> rects) override {
        static_assert(sizeof(OutRect) == sizeof(SDL_Rect));
        const auto* sdl_rects = reinterpret_cast<const SDL_Rect*>(rects.data());
        if (surface_ && shadow_) {
            for (const SDL_Rect& r : std::span(sdl_rects, rects.size())) {
                SDL_Rect to = r;
                SDL_BlitSurface(shadow_, &r, surface_, &to);
            }
        }
        SDL_UpdateWindowSurfaceRects(window_, sdl_rects, int(rects.size()));
    }

    void set_fullscreen(bool on) override {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    }

    void tone(unsigned hz) override {
        [[maybe_unused]] const SystemAllocations system_libraries;  // the sound server's
        speaker_.set(hz);
    }
    void close_audio() override { speaker_.close_device(); }

  private:
    // The part of the desktop windows may take.
    static OutRect usable_area() {
        SDL_Rect whole{0, 0, kScreenWidth, kScreenHeight};
        SDL_GetDisplayBounds(0, &whole);
        SDL_Rect usable = whole;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = whole;
        return room_for_windows({whole.x, whole.y, whole.w, whole.h},
                                {usable.x, usable.y, usable.w, usable.h});
    }

    // The video drivers to try, in SDL's order: those asked for by name (SDL_VIDEODRIVER,
    // as tests and benchmarks do), else every one but those that show nothing, which SDL
    // would fall back to without a display.
    static std::vector<std::string> video_drivers() {
        std::vector<std::string> names;
        if (const char* asked = SDL_getenv("SDL_VIDEODRIVER"); asked && *asked) {
            for (std::string_view rest = asked; !rest.empty();) {
                const std::size_t comma = std::min(rest.find(','), rest.size());
                if (comma > 0) names.emplace_back(rest.substr(0, comma));
                rest.remove_prefix(std::min(comma + 1, rest.size()));
            }
            return names;
        }
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name != "offscreen" && name != "dummy" && name != "evdev") names.push_back(name);
        }
        return names;
    }

    // One driver at a time, so that a driver that crashes is named: the display libraries'
    // chatter is muted while they start, but not the line a crash leaves.
    bool start_video(std::string* error) {
        SdlCrashNote note;
        std::string driver;
        for (const std::string& name : video_drivers()) {
            note.say("bloxen: cannot open a window: the " + name +
                     " video driver crashed while starting");
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
            int status = 0;
            {
                const QuietStderr quiet;
                status = SDL_InitSubSystem(SDL_INIT_VIDEO);
            }
            if (status == 0) {
                driver = name;
                break;
            }
        }
        if (driver.empty()) {
            const char* asked = SDL_getenv("SDL_VIDEODRIVER");
            const char* display = SDL_getenv("DISPLAY");
            if (asked && *asked) {
                // SDL's own words for the driver asked for.
            } else if (display && *display) {
                SDL_SetError("no display server answers at DISPLAY=%s", display);
            } else {
                SDL_SetError("no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
            }
            return fail(error);
        }
        if (driver == "x11") watch_x_connection();
        // Read when the window surface is first made.
        if (has_own_framebuffer(driver)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return true;
    }

    bool fail(std::string* error) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }

    void set_icon() {
        const RgbImage icon = draw_icon(64);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32,
            icon.width * 4, SDL_PIXELFORMAT_XRGB8888);
        if (!surface) return;
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    // The window frame is known only once the window is on the screen; if frame and picture
    // together do not fit, take the next smaller size.
    void fit_with_borders(const OutRect& usable, OutRect size) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
        const OutRect fits = window_size(usable.w - left - right, usable.h - top - bottom);
        if (fits.w >= size.w) return;
        SDL_SetWindowSize(window_, fits.w, fits.h);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    // The one translation of SDL's events; false for those the game has no use for.
    bool translate(const SDL_Event& e, Event& out) {
        out = Event{};
        switch (e.type) {
            case SDL_QUIT:
                out.kind = Event::Quit;
                return true;
            case SDL_WINDOWEVENT:
                return translate_window(e.window, out);
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keysym& k = e.key.keysym;
                out.kind = e.type == SDL_KEYDOWN ? Event::KeyDown : Event::KeyUp;
                out.usage = int(k.scancode);
                out.layout_char = (k.sym & SDLK_SCANCODE_MASK) ? 0 : char32_t(k.sym);
                out.mods = modifiers_of(k.mod);
                out.repeat = e.key.repeat != 0;
                return true;
            }
            case SDL_TEXTINPUT:
                out.kind = Event::Text;
                static_assert(sizeof out.text == sizeof e.text.text);
                std::memcpy(out.text, e.text.text, sizeof out.text);
                out.text[sizeof out.text - 1] = '\0';
                return true;
            case SDL_CONTROLLERDEVICEADDED: {
                [[maybe_unused]] const SystemAllocations system_libraries;
                if (SDL_GameControllerOpen(e.cdevice.which)) ++pads_open_;
                return false;
            }
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
                    SDL_GameControllerClose(pad);
                    --pads_open_;
                }
                out.kind = Event::PadRemoved;
                out.pad = e.cdevice.which;
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? Event::PadDown : Event::PadUp;
                out.pad = e.cbutton.which;
                out.button = button_of(e.cbutton.button);
                return true;
            case SDL_CONTROLLERAXISMOTION:
                out.kind = Event::PadMotion;
                out.pad = e.caxis.which;
                out.axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? PadAxis::LeftX
                           : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? PadAxis::LeftY
                                                                       : PadAxis::Other;
                out.value = e.caxis.value;
                return true;
            default:
                return false;
        }
    }

    static bool translate_window(const SDL_WindowEvent& w, Event& out) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.kind = Event::Quit;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.kind = Event::FocusLost;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.kind = Event::FocusGained;
                return true;
            case SDL_WINDOWEVENT_MINIMIZED:
                out.kind = Event::Minimised;
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out.kind = Event::Resized;
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                out.kind = Event::Exposed;
                return true;
            default:
                return false;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's, while the shadow stands in for it
    SDL_Surface* shadow_ = nullptr;
    bool started_ = false;
    SdlSpeaker speaker_;
    // How often a connected controller is read.
    static constexpr int kPadPollMs = 10;
    std::unique_ptr<SdlPadWatch> pad_watch_;
    bool pads_started_ = false;
    int pads_open_ = 0;
    bool in_batch_ = false;  // the last event taken was one of a batch not yet drained
};

}  // namespace
}  // namespace desktop

std::unique_ptr<Backend> make_desktop_backend(const desktop::Options& options, std::string* error) {
    auto host = std::make_unique<desktop::SdlHost>();
    {
        [[maybe_unused]] const desktop::SystemAllocations system_libraries;
        if (!host->open(options, error)) return nullptr;
    }
    return std::make_unique<desktop::DesktopBackend>(std::move(host), desktop::system_clocks(),
                                                     options);
}
