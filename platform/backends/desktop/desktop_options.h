// What the command line asks of the desktop window.
#pragma once

#include <string>

namespace desktop {

struct Options {
    bool mute = false;
    bool fullscreen = false;
    // BLOXEN_LATENCY_LOG: where to write, for each key press, the microseconds until the
    // window showed what it changed; empty for none.
    std::string latency_log;
};

}  // namespace desktop
