// The seam between the desktop backend and the machine. The backend (desktop_backend.h) holds
// every rule of the window: keys, gamepad, pause, what to present, sound idling. What it needs
// from outside comes through two small interfaces that name no library:
//
//   Clocks  the steady clock, the local time of day and the seconds for the seed;
//   Host    events in (already translated into desktop::Event), the window's pixels out,
//           fullscreen, the audio device.
//
// The real hosts are desktop_sdl.cpp and, in the Windows program, desktop_win32.cpp (each in a
// host library of its own): each translates its system's events into Events in one place.
// Tests, recording and replay drive the same backend in-process with a host of their own that hands
// out synthetic events and advances a fake clock when waited on (tests/support/desktop_fake.h is
// one), so nothing needs a window.
#pragma once

#include <cstdint>
#include <span>

#include "platform/backends/keys/key_pad.h"
#include "platform/backends/keys/key_rules.h"
#include "platform/palette.h"

namespace desktop {

// The window's title: the one place the window names its keys' key, for a player who does not
// know F1 (never in the game's own picture). ASCII: X11 window managers that read the older
// name property take it for Latin-1.
inline constexpr const char* kWindowTitle = "BLOXEN X - F1: keys";

class Clocks {
  public:
    virtual ~Clocks() = default;
    // Monotonic nanoseconds: waits, the typematic, the latency log.
    virtual std::int64_t steady_ns() = 0;
    // Local wall-clock milliseconds since midnight: the BIOS clock.
    virtual std::int64_t ms_since_midnight() = 0;
    // Seconds since the epoch: the seed of randomize().
    virtual std::uint32_t seconds() = 0;

    std::int64_t steady_ms() { return steady_ns() / 1000000; }
};

// The machine's own clocks.
Clocks& system_clocks();

// Gamepad controls, named as on the usual controller layout.
using PadButton = key_pad::Button;
enum class PadAxis : std::uint8_t { LeftX, LeftY, Other };

struct Event {
    enum Kind : std::uint8_t {
        None,
        Quit,         // the window's close button, or the session ends
        KeyDown,      // usage, layout_char, mods, repeat
        KeyUp,        // usage
        Text,         // text: what the layout typed, UTF-8
        FocusLost,    // keyboard focus went to another window
        FocusGained,  //
        Minimised,    // the window is out of sight
        Exposed,      // the window's pixels were lost: present all again
        Resized,      // the output size changed: present all again
        PadDown,      // pad, button
        PadUp,        // pad, button
        PadMotion,    // pad, axis, value
        PadRemoved,   // pad: its buttons and stick count as released
    };
    Kind kind = None;
    int usage = 0;  // USB HID usage ID of the key (what SDL calls a scancode)
    char32_t layout_char = 0;
    key_rules::Modifiers mods{};
    bool repeat = false;  // KeyDown: the system's own auto-repeat
    int pad = 0;          // which controller
    PadButton button = PadButton::Other;
    PadAxis axis = PadAxis::Other;
    int value = 0;  // PadMotion: -32768 to 32767
    char text[32] = {};
};

// The window's pixels, 3 or 4 bytes each, in the format that comes with them; a pixel's
// bytes are its value's, lowest first.
struct Canvas {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes per row
    int bytes_per_pixel = 4;
    int width = 0;
    int height = 0;
    PixelFormat format{};
    // Pixels to a window size unit: 2 on a Wayland output at scale 2, else 1.
    int pixels_per_point = 1;
};

// Half-open rectangle of output pixels.
struct OutRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const OutRect&) const = default;
};

class Host {
  public:
    virtual ~Host() = default;

    // Waits up to `timeout_ms` (-1: no limit, 0: only look) for the next event.
    virtual bool next_event(Event& event, int timeout_ms) = 0;

    // The output in pixels and their format, valid until the next event.
    virtual Canvas canvas() = 0;
    // Sends these parts of the canvas to the screen.
    virtual void update(std::span<const OutRect> rects) = 0;

    // Borderless desktop fullscreen, the mouse pointer hidden while it is.
    virtual void set_fullscreen(bool on) = 0;

    // A square wave at `hz`, 0 for silence; opens the audio device when it is closed.
    virtual void tone(unsigned hz) = 0;
    // Closes the audio device, so that an idle game costs the sound server nothing.
    virtual void close_audio() = 0;
};

}  // namespace desktop
