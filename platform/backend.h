// What the platform needs from the machine it runs on. The game never sees this; the
// platform operations call it.
//
// A backend implements the six operations below (present, wait_for_keys, delay, bios_ticks,
// tone, time_seed; shutdown if it must flush). It lives in a folder of its own under
// platform/backends/ (the only place for SDL, emscripten or Win32 headers), is one CMake
// library, and has its factory declared in platform/backends/backends.h; each program's
// composition root (platform/backends/select.cpp for the native program) is the one place
// that picks the backend at start. It hands keys in with keyboard::push, using the codes of
// platform/keyboard.h. The scripted backend (platform/backends/script/script_backend.cpp) is
// the smallest complete example. HACKING.md has the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Frame;

class Backend {
  public:
    virtual ~Backend() = default;

    // Shows the frame's damaged rectangles (or all of it) and clears its damage.
    virtual void present(Frame& frame) = 0;

    // The game looks for a key and the buffer is empty: present what changed, then bring in
    // what the outside offers (events, script lines). With `block`, return only once a
    // keystroke is buffered; without, return after the next event or the next clock tick.
    virtual void wait_for_keys(bool block) = 0;

    // Lets `ms` milliseconds pass, keeping keys buffered meanwhile.
    virtual void delay(unsigned ms) = 0;

    // BIOS ticks since midnight, 0 to kTicksPerDay - 1.
    virtual std::int32_t bios_ticks() = 0;

    // Speaker: a square wave at `hz`, or silence for 0.
    virtual void tone(unsigned hz) = 0;

    // Seed for randomize().
    virtual std::uint32_t time_seed() = 0;

    // The game reads a typed name from now on (true) or no longer (false): a machine without
    // a keyboard of its own brings up its text input meanwhile.
    virtual void text_entry(bool /*on*/) {}

    // Shows the player a few seconds of text over the picture (lines apart by '\n'), as the
    // word of a save that failed; a machine without a picture of its own has said it on
    // stderr already.
    virtual void say(const std::string& /*text*/) {}

    // The game closed its graphics: it stands where a start of the program leaves it (a
    // recording may begin anew there).
    virtual void graphics_closed() {}

    // What the game holds of the typed text so far (code page 437), after every change: a
    // text input of the machine's own shows exactly that.
    virtual void text_typed(const char* /*cp437*/) {}

    // Flushes output (audio capture, window) before the process ends.
    virtual void shutdown() {}
};

Backend& backend();
// Whether there is one yet (a tool of the platform's may run without).
bool backend_installed();
void install_backend(std::unique_ptr<Backend> backend);
