// What the command line and the remembered settings ask of the desktop window.
#pragma once

#include <string>

namespace desktop {

struct Options {
    bool mute = false;
    bool fullscreen = false;
    // The picture's whole multiple for the window at the start; 0 for the largest that fits.
    int scale = 0;
    // Where what the player changes (F11, F8, the window's size) is remembered at the end;
    // empty for nowhere.
    std::string settings_path{};
    // Why there is no such place, when there is none.
    std::string settings_error{};
    // BLOXEN_LATENCY_LOG: where to write, for each key press, the microseconds until the
    // window showed what it changed; empty for none.
    std::string latency_log;
};

}  // namespace desktop
