// The browser backend: the frame drawn into the page's canvas, the keyboard from DOM key
// events, the local wall clock as the BIOS clock, the speaker through the page's WebAudio, and
// DATA.BLS kept in the browser's storage. The game blocks as it always did; every wait hands
// the browser its turn (ASYNCIFY) and goes on at the next key, clock tick or the end of a delay.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/keys/key_pad.h"
#include "platform/backends/keys/key_rules.h"
#include "platform/backends/web/web_keys.h"
#include "platform/backends/web/web_storage.h"
#include "platform/bios_clock.h"
#include "platform/cp437.h"
#include "platform/data_file.h"
#include "platform/frame.h"
#include "platform/game_values.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pause_clock.h"
#include "platform/text_watch.h"

namespace {

// The DOM `code` and `key` of the last key event, written by the listener before its call.
char dom_code[32];
char dom_text[32];

// clang-format off
// Hands one rectangle of the RGBA picture to the page, which puts it on the canvas. The
// picture lives in the wasm memory, which never grows, so one ImageData over it serves every
// call. What the page hands in is named in brackets: the minifier renames only our own
// properties.
EM_JS(void, blit, (const void* rgba, int x, int y, int w, int h), {
    if (!Module.picture) {
        Module.picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4),
                                       640, 480);
    }
    Module["draw"](Module.picture, x, y, w, h);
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
            // One channel for every such turn; a message left from a wait a key ended finds
            // that wait's `done` gone by, or ends a turn a little sooner.
            if (!Module.turn) {
                Module.turn = new MessageChannel();
                Module.turn.port1.onmessage = () => Module.turnDone();
            }
            Module.turnDone = done;
            Module.turn.port2.postMessage(0);
        } else if (ms > 0) {
            timer = setTimeout(done, ms);
        }
    });
});

EM_JS(void, wake_js, (), {
    if (Module.wake) Module.wake();
});

// The page shows its text input while the game reads a name (a phone's keyboard comes up for
// it) and hides it after.
EM_JS(void, text_entry_js, (int on), {
    if (Module["onTextEntry"]) Module["onTextEntry"](on !== 0);
});

// The name as the game holds it, for the page's text input and its text for screen readers.
EM_JS(void, text_typed_js, (const char* utf8), {
    if (Module["onTextTyped"]) Module["onTextTyped"](UTF8ToString(utf8));
});

// Each text the game draws, where and what, for the page's text for screen readers.
EM_JS(void, text_drawn_js, (int x, int y, const char* utf8), {
    if (Module["onText"]) Module["onText"](x, y, UTF8ToString(utf8));
});

// The level or the score, as the game draws it in play ("Level", "2"): told as it changes.
EM_JS(void, value_drawn_js, (const char* name, const char* utf8), {
    if (Module["onValue"]) Module["onValue"](UTF8ToString(name), UTF8ToString(utf8));
});

// The game waits on a screen for a key, nothing moving (true), or goes on: between games the
// page may offer what would break one.
EM_JS(void, resting_js, (int on), {
    if (Module["onRest"]) Module["onRest"](on !== 0);
});

EM_JS(int, tab_hidden, (), {
    return document.hidden ? 1 : 0;
});

EM_JS(double, ms_of_day, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

// A game begins: the seed the page gives every game (the hall's daily challenge), else -1 for
// the clock's; the page hears of each game (hall.js asks the hall for its ticket then).
EM_JS(double, game_seed_js, (), {
    if (Module["onGame"]) Module["onGame"]();
    return Module["seed"] === undefined ? -1 : Module["seed"];
});

EM_JS(void, waiting_js, (), {
    if (Module["onWait"]) Module["onWait"]();
});

EM_JS(void, tone_js, (int hz), {
    if (Module["speaker"]) Module["speaker"]["tone"](hz);
});

// The page shows "PAUSED" over the picture, never drawn into it.
EM_JS(void, paused_js, (int paused), {
    if (Module["onPause"]) Module["onPause"](paused !== 0);
});
// The canvas's keys and focus and the page's visibility, each one call into the program.
EM_JS(void, listen_js, (char* code, char* text), {
    const on = (target, type, handler) => {
        target.addEventListener(type, handler, true);
        (Module.listeners = Module.listeners || []).push({target: target, type: type, handler: handler});
    };
    const key = (down) => (e) => {
        stringToUTF8(e.code, code, 32);
        stringToUTF8(e.key, text, 32);
        const flags = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.repeat ? 8 : 0);
        if (_bloxen_key(down, flags)) e.preventDefault();
    };
    on(Module["canvas"], "keydown", key(1));
    on(Module["canvas"], "keyup", key(0));
    // The page's own keys (a phone's text input, the on-screen keys) type into the game: the
    // focus on one of them is no keyboard lost. Nor is the panel or dialog of the page's own
    // Save or Load: held keys count as let go, and the game plays on.
    on(Module["canvas"], "blur", (e) => (Module["typesHere"] && Module["typesHere"](e.relatedTarget)) ||
                                        _bloxen_blur(Module["ownDialog"] && Module["ownDialog"]() ? 0 : 1));
    on(document, "visibilitychange", () => _bloxen_shown(document.hidden ? 0 : 1));
});

EM_JS(void, unlisten_js, (), {
    for (const listener of Module.listeners || []) {
        listener.target.removeEventListener(listener.type, listener.handler, true);
    }
    Module.listeners = [];
});
// clang-format on

// Set by the page to end the program, as "Exit" does (to start it anew on another table).
bool quit_asked = false;

std::int64_t steady_ms() {
    return std::int64_t(emscripten_get_now());
}

class WebBackend final : public Backend {
  public:
    WebBackend() { listen_js(dom_code, dom_text); }

    void present(Frame& frame) override {
        // A hidden tab shows nothing; it gets the whole picture when it comes back.
        if (tab_hidden()) {
            upload_all_ = upload_all_ || frame.dirty();
            frame.clear_damage();
            return;
        }
        if (!frame.dirty() && !upload_all_) return;
        std::array<std::uint32_t, kColourCount> lut{};
        // Canvas pixels are R, G, B, A in memory order, opaque.
        constexpr PixelFormat kCanvas{0, 8, 16, 0xFF000000u};
        for (int i = 0; i < kColourCount; ++i)
            lut[std::size_t(i)] = kCanvas.map(shown_rgb(std::uint8_t(i), frame.background()));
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
            wait(sooner(double(bios_clock::ms_to_next_tick(game_day_ms()))));
            keys_.repeat(steady_ms());
            return;
        }
        waiting_js();
        const bool rest = !keyboard::waiting() && !keyboard::typing();
        if (rest) resting_js(1);
        while (!keyboard::waiting()) {
            present(screen_frame);
            wait(sooner(-1));
            keys_.repeat(steady_ms());
        }
        if (rest) resting_js(0);
    }

    void delay(unsigned ms) override {
        present(screen_frame);
        const std::int64_t end = game_ms() + ms;
        for (std::int64_t now = game_ms(); now < end; now = game_ms()) {
            wait(sooner(double(end - now)));
            keys_.repeat(steady_ms());
            present(screen_frame);
        }
        if (ms == 0) wait(0);
    }

    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(game_day_ms()); }

    void tone(unsigned hz) override {
        wanted_hz_ = hz;
        tone_js(clock_.paused() ? 0 : int(hz));
    }

    std::uint32_t time_seed() override {
        const double seed = game_seed_js();
        return seed >= 0 ? std::uint32_t(seed) : std::uint32_t(std::time(nullptr));
    }

    void text_entry(bool on) override { text_entry_js(on ? 1 : 0); }

    void text_typed(const char* cp437_text) override {
        text_typed_js(cp437::to_utf8(cp437_text).c_str());
    }

    // A character of the page's text input.
    void type(char32_t code_point) {
        keys_.type(code_point, steady_ms());
        wake_js();
    }

    void shutdown() override {
        // The last picture stays under the page's "ended" line: the menu after "Exit", the
        // empty text screen after Escape.
        present(screen_frame);
        unlisten_js();
        tone_js(0);
        if (clock_.paused()) paused_js(0);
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
        // Paused, the game waits here with its clocks standing still until a key goes on.
        while (clock_.paused()) {
            present(screen_frame);
            wait_js(-1);
            if (quit_asked) std::exit(0);
        }
    }

    // The game's clocks, which stand still while it is paused.
    std::int64_t game_ms() const { return clock_.steady(steady_ms()); }
    std::int64_t game_day_ms() const { return clock_.day(std::int64_t(ms_of_day())); }

    // As the desktop does when its window loses the keyboard.
    void pause() {
        if (clock_.paused()) return;
        clock_.pause(steady_ms(), std::int64_t(ms_of_day()));
        tone_js(0);
        paused_js(1);
    }

    void resume() {
        if (!clock_.paused()) return;
        clock_.resume(steady_ms());
        tone_js(int(wanted_hz_));
        paused_js(0);
        wake_js();
    }

  public:
    // A keydown (true) or keyup of the canvas; true when its browser action is withheld.
    bool on_key(bool down, int flags) {
        const web_keys::DomKey e{dom_code,         dom_text,         (flags & 1) != 0,
                                 (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
        if (!down) {
            keys_.key_up(e);
            return false;
        }
        const bool typing = keyboard::typing();
        if (web_keys::browser_only(e.code, typing)) return false;
        if (clock_.paused()) {
            // The key that goes on is not passed on; a modifier alone does not go on.
            if (e.repeat || key_rules::is_modifier_or_lock(web_keys::usage(e.code))) return false;
            resume();
            return true;
        }
        keys_.key_down(e, steady_ms());
        wake_js();
        return web_keys::game_key(e, typing);
    }

    void on_blur(bool lost) {
        keys_.focus_lost();
        if (lost) pause();
    }

    void on_shown() {
        upload_all_ = true;
        wake_js();
    }

  private:
    bool upload_all_ = true;
    PauseClock clock_;  // the game's, standing still while it is paused
    unsigned wanted_hz_ = 0;
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
    // A full buffer drops the keystroke, as the BIOS did.
    web_keys::Keyboard keys_{[](std::uint16_t word) { keyboard::push(word); }};
};

WebBackend* listening = nullptr;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int bloxen_key(int down, int flags) {
    return listening && listening->on_key(down != 0, flags) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void bloxen_blur(int lost) {
    if (listening) listening->on_blur(lost != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void bloxen_shown(int shown) {
    if (listening && shown) listening->on_shown();
}

extern "C" EMSCRIPTEN_KEEPALIVE void bloxen_quit() {
    quit_asked = true;
    wake_js();
}

// The page's gamepads (web/pad.js) read the table of keys/key_pad.h through these two.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bloxen_pad_code(int button) {
    return web_keys::pad_code(button);
}

extern "C" EMSCRIPTEN_KEEPALIVE int bloxen_pad_dead_zone() {
    return key_pad::kDeadZone;
}

extern "C" EMSCRIPTEN_KEEPALIVE void bloxen_char(int code_point) {
    if (listening && code_point > 0) listening->type(char32_t(code_point));
}

std::unique_ptr<Backend> make_web_backend(bool keeps_table) {
    auto web = std::make_unique<WebBackend>();
    listening = web.get();
    if (!keeps_table) return web;
    // Called here, not in the constructor: the build lets only our own frames wait (web/).
    web_storage::open();
    text_watch::set([](int x, int y, const char* text) {
        const std::string utf8 = cp437::to_utf8(text);
        text_drawn_js(x, y, utf8.c_str());
        if (x != game_values::kX) return;
        if (y == game_values::kScoreY) value_drawn_js("Score", utf8.c_str());
        if (y == game_values::kLevelY) value_drawn_js("Level", utf8.c_str());
    });
    data_file::set_reread(&web_storage::refresh);
    data_file::set_after_save(&web_storage::keep);
    return web;
}
