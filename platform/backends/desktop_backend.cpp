// The desktop backend: an SDL window showing the frame at a crisp integer scale, the keyboard
// as PC keystrokes, the local wall clock as the BIOS clock, the speaker as a square wave.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/backends/backends.h"
#include "platform/backends/desktop_keys.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/palette.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::int64_t steady_ms() {
    return steady_ns() / 1000000;
}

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

// Keeps the messages a sound library prints while it looks for a device it cannot find off
// the terminal: a machine without sound runs silent, and says nothing about it.
class QuietStderr {
  public:
#if defined(__unix__) || defined(__APPLE__)
    QuietStderr() {
        saved_ = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
#endif
};

// The window's first size: the largest whole multiple of 640x480 that fits the desktop, or
// on a desktop smaller than that, the largest 4:3 size that fits.
SDL_Point window_size(int width, int height) {
    const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
    if (scale >= 1) return {kScreenWidth * scale, kScreenHeight * scale};
    const int w = std::max(kScreenWidth / 2, std::min(width, height * 4 / 3));
    return {w, w * 3 / 4};
}

// Where the picture goes in an output of that size: a whole multiple keeps the pixels crisp;
// an output smaller than 640x480 still shows all of it, in 4:3.
SDL_Rect letterbox(int width, int height) {
    const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
    int w = kScreenWidth * scale;
    int h = kScreenHeight * scale;
    if (scale == 0) {
        w = std::min(width, height * 4 / 3);
        h = w * 3 / 4;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// The PC speaker: a square wave from the audio callback. Switching on and off ramps the
// loudness over a few milliseconds, so there are no clicks; a new pitch is taken at the next
// edge of the wave, as the timer chip took a new count. Changes carry the time they were made
// and are laid out over the next buffer by that time, so tone lengths do not snap to buffers.
class Speaker {
  public:
    void open() {
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound: the game runs silent
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Speaker::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        rate_ = have.freq;
        ramp_step_ = 1.0 / (kRampSeconds * rate_);
        SDL_PauseAudioDevice(device_, 0);
    }

    void close() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void set(unsigned hz) {
        if (device_ == 0) return;
        SDL_LockAudioDevice(device_);
        // A full queue keeps its latest entry up to date, so the tone ends as it should.
        if (changes_ == kMaxChanges) --changes_;
        change_[std::size_t(changes_++)] = {hz, steady_ns()};
        SDL_UnlockAudioDevice(device_);
    }

  private:
    static constexpr int kMaxChanges = 64;
    static constexpr double kRampSeconds = 0.004;
    static constexpr double kVolume = 0.15 * 32767;

    struct Change {
        unsigned hz;
        std::int64_t at_ns;
    };

    static void SDLCALL callback(void* self, Uint8* stream, int len) {
        static_cast<Speaker*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                          len / int(sizeof(std::int16_t)));
    }

    // Correction that rounds off a jump of the wave at phase 0 (PolyBLEP).
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double step_of(unsigned hz) const { return std::min(double(hz) / rate_, 0.45); }

    void fill(std::int16_t* out, int n) {
        // The changes made since the last buffer are spread over this one by their times.
        const std::int64_t now = steady_ns();
        const std::int64_t since = last_fill_ns_ ? last_fill_ns_ : now;
        last_fill_ns_ = now;
        int next = 0;
        for (int i = 0; i < n; ++i) {
            while (next < changes_) {
                const Change& c = change_[std::size_t(next)];
                const std::int64_t at =
                    now > since ? (c.at_ns - since) * n / (now - since) : std::int64_t(0);
                if (at > i) break;
                target_hz_ = c.hz;
                ++next;
            }
            out[i] = std::int16_t(std::lround(kVolume * next_sample()));
        }
        changes_ = 0;
    }

    double next_sample() {
        amplitude_ = std::clamp(amplitude_ + (target_hz_ ? ramp_step_ : -ramp_step_), 0.0, 1.0);
        if (amplitude_ == 0.0 && target_hz_ == 0) {
            step_ = 0.0;
            phase_ = 0.0;
            return 0.0;
        }
        if (step_ == 0.0) step_ = step_of(target_hz_);
        const double before = phase_;
        phase_ += step_;
        const bool edge = (before < 0.5 && phase_ >= 0.5) || phase_ >= 1.0;
        if (phase_ >= 1.0) phase_ -= 1.0;
        if (edge && target_hz_ != 0) step_ = step_of(target_hz_);
        double v = phase_ < 0.5 ? 1.0 : -1.0;
        v += blep(phase_, step_);
        v -= blep(std::fmod(phase_ + 0.5, 1.0), step_);
        return v * amplitude_;
    }

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    double ramp_step_ = 0.0;
    // Shared with the callback, under the device lock.
    std::array<Change, kMaxChanges> change_{};
    int changes_ = 0;
    // The callback's own.
    std::int64_t last_fill_ns_ = 0;
    unsigned target_hz_ = 0;
    double amplitude_ = 0.0;
    double phase_ = 0.0;
    double step_ = 0.0;
};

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
    if (!desktop->open(error)) return nullptr;
    return desktop;
}
