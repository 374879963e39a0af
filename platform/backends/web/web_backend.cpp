// The browser backend: the frame drawn into the page's canvas, the keyboard from DOM key
// events, the local wall clock as the BIOS clock, the speaker through the page's WebAudio, and
// DATA.BLS kept in the browser's storage. The game blocks as it always did; every wait hands
// the browser its turn (ASYNCIFY) and goes on at the next key, clock tick or the end of a delay.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/web/web_keys.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/palette.h"

namespace {

constexpr const char* kCanvas = "#screen";

// clang-format off
// Copies one rectangle of the RGBA picture into the canvas. The picture lives in the wasm
// memory, which never grows, so one ImageData over it serves every call. What the page hands
// in is named in brackets: the minifier renames only our own properties.
EM_JS(void, blit, (const void* rgba, int x, int y, int w, int h), {
    if (!Module.picture) {
        Module.picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4),
                                       640, 480);
        Module.context = Module["canvas"].getContext("2d", {alpha: false});
    }
    Module.context.putImageData(Module.picture, 0, 0, x, y, w, h);
    if (Module["onPresent"]) Module["onPresent"]();
});

// Waits for a wake-up (a key, the tab shown again) or `ms` milliseconds (-1: no limit; 0: just
// a turn of the event loop, through a message rather than a 4 ms timer). A hidden tab waits
// without a timer: the game stands still and costs nothing until it is shown again.
EM_JS(void, wait_js, (double ms), {
    Asyncify.handleSleep((wakeUp) => {
        let timer = 0;
        const done = () => {
            if (Module.wake !== done) return;
            Module.wake = null;
            clearTimeout(timer);
            // Resumed from a task of its own: a key callback that wakes it runs inside the
            // wasm. The program may end in what follows ("Exit"); that is no error of the page.
            Promise.resolve().then(() => {
                try {
                    wakeUp();
                } catch (e) {
                    if (!(e instanceof ExitStatus)) throw e;
                }
            });
        };
        Module.wake = done;
        if (document.hidden) return;
        if (ms === 0) {
            const channel = new MessageChannel();
            channel.port1.onmessage = done;
            channel.port2.postMessage(0);
        } else if (ms > 0) {
            timer = setTimeout(done, ms);
        }
    });
});

EM_JS(void, wake_js, (), {
    if (Module.wake) Module.wake();
});

EM_JS(int, tab_hidden, (), {
    return document.hidden ? 1 : 0;
});

EM_JS(double, ms_of_day, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

EM_JS(void, tone_js, (int hz), {
    if (Module["speaker"]) Module["speaker"]["tone"](hz);
});

EM_JS(void, speaker_hidden, (int hidden), {
    if (Module["speaker"]) Module["speaker"]["setHidden"](hidden !== 0);
});

// DATA.BLS lies in /scores, the working directory, mirrored into IndexedDB: read from it before
// the game starts. A save writes itself back: it syncs its file and the directory (fsync),
// and each sync of this file system waits until the browser has stored it. Without storage
// (none offered, or it fails) the files stay in memory and the page says once that scores are
// not kept. A table the page brings (Module.table) replaces the stored one, as a file copied
// there before a start would.
EM_ASYNC_JS(void, open_storage, (), {
    const report = Module["onStorageError"] || ((error) => {});
    let working = typeof indexedDB == "object" && indexedDB !== null;
    if (!working) report("no IndexedDB");
    const sync = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, done) => {
        if (!working) return done(null);
        sync(mount, populate, (error) => {
            if (error) {
                working = false;
                report(error);
            }
            done(null);
        });
    };
    FS.mkdir("/scores");
    FS.mount(working ? IDBFS : MEMFS, {}, "/scores");
    FS.chdir("/scores");
    await new Promise((resolve) => FS.syncfs(true, resolve));
    if (Module["table"]) {
        FS.writeFile("/scores/DATA.BLS", Module["table"]);
        await new Promise((resolve) => FS.syncfs(false, resolve));
    }
});
// clang-format on

// Set by the page to end the program, as "Exit" does (to start it anew on another table).
bool quit_asked = false;

std::int64_t steady_ms() {
    return std::int64_t(emscripten_get_now());
}

class WebBackend final : public Backend {
  public:
    WebBackend() {
        emscripten_set_keydown_callback(kCanvas, this, true, &WebBackend::on_key_down);
        emscripten_set_keyup_callback(kCanvas, this, true, &WebBackend::on_key_up);
        emscripten_set_blur_callback(kCanvas, this, true, &WebBackend::on_blur);
        emscripten_set_visibilitychange_callback(this, true, &WebBackend::on_visibility);
    }

    void present(Frame& frame) override {
        // A hidden tab shows nothing; it gets the whole picture when it comes back.
        if (tab_hidden()) {
            upload_all_ = upload_all_ || frame.dirty();
            frame.clear_damage();
            return;
        }
        if (!frame.dirty() && !upload_all_) return;
        std::array<std::uint32_t, kColourCount> lut{};
        for (int i = 0; i < kColourCount; ++i) {
            // Canvas pixels are R, G, B, A in memory order.
            const std::uint32_t rgb = shown_rgb(std::uint8_t(i), frame.background());
            lut[std::size_t(i)] =
                0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        }
        if (upload_all_) {
            upload(frame, lut, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
        } else {
            for (const Rect& r : frame.damaged()) upload(frame, lut, r);
        }
        frame.clear_damage();
        upload_all_ = false;
    }

    void wait_for_keys(bool block) override {
        if (!block) {
            present(screen_frame);
            wait(sooner(double(bios_clock::ms_to_next_tick(std::int64_t(ms_of_day())))));
            keys_.repeat(steady_ms());
            return;
        }
        while (!keyboard::waiting()) {
            present(screen_frame);
            wait(sooner(-1));
            keys_.repeat(steady_ms());
        }
    }

    void delay(unsigned ms) override {
        present(screen_frame);
        const std::int64_t end = steady_ms() + ms;
        for (std::int64_t now = steady_ms(); now < end; now = steady_ms()) {
            wait(sooner(double(end - now)));
            keys_.repeat(steady_ms());
            present(screen_frame);
        }
        if (ms == 0) wait(0);
    }

    std::int32_t bios_ticks() override {
        return bios_clock::tick_of_day(std::int64_t(ms_of_day()));
    }

    void tone(unsigned hz) override { tone_js(int(hz)); }

    std::uint32_t time_seed() override { return std::uint32_t(std::time(nullptr)); }

    void shutdown() override {
        // The last picture stays under the page's "ended" line: the menu after "Exit", the
        // empty text screen after Escape.
        present(screen_frame);
        emscripten_html5_remove_all_event_listeners();
        tone_js(0);
    }

  private:
    void upload(const Frame& frame, const std::array<std::uint32_t, kColourCount>& lut, Rect r) {
        r = clip_to_screen(r);
        if (r.left > r.right || r.top > r.bottom) return;
        for (int y = r.top; y <= r.bottom; ++y) {
            const std::uint8_t* from = frame.pixels() + y * kScreenWidth;
            std::uint32_t* to = rgba_.data() + y * kScreenWidth;
            for (int x = r.left; x <= r.right; ++x) to[x] = lut[from[x] & 15];
        }
        blit(rgba_.data(), r.left, r.top, r.width(), r.height());
    }

    // A wait of `ms` (-1: no limit), cut short by the next typematic repeat or text deadline.
    double sooner(double ms) const {
        const std::optional<std::int64_t> repeat = keys_.next_due();
        if (!repeat) return ms;
        const double until = double(std::max<std::int64_t>(0, *repeat - steady_ms()));
        return ms < 0 ? until : std::min(ms, until);
    }

    void wait(double ms) {
        wait_js(std::max(ms, -1.0));
        if (quit_asked) std::exit(0);
    }

    static web_keys::DomKey dom_key(const EmscriptenKeyboardEvent* e) {
        return {e->code, e->key, e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0, e->repeat != 0};
    }

    static EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* e, void* self) {
        auto* backend = static_cast<WebBackend*>(self);
        backend->keys_.key_down(dom_key(e), steady_ms());
        wake_js();
        return web_keys::game_key(e->code) ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* e, void* self) {
        static_cast<WebBackend*>(self)->keys_.key_up(dom_key(e));
        return EM_FALSE;
    }

    static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<WebBackend*>(self)->keys_.focus_lost();
        return EM_FALSE;
    }

    static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto* backend = static_cast<WebBackend*>(self);
        speaker_hidden(e->hidden);
        if (!e->hidden) {
            backend->upload_all_ = true;
            wake_js();
        }
        return EM_FALSE;
    }

    bool upload_all_ = true;
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
    // A full buffer drops the keystroke, as the BIOS did.
    web_keys::Keyboard keys_{[](std::uint16_t word) { keyboard::push(word); }};
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void bloxen_quit() {
    quit_asked = true;
    wake_js();
}

std::unique_ptr<Backend> make_web_backend() {
    auto web = std::make_unique<WebBackend>();
    // Called here, not in the constructor: the build lets only our own frames wait (web/).
    open_storage();
    return web;
}
