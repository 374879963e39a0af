// A headless platform for benchmarks: the scripted backend with an empty script.
#pragma once

#include "platform/backends/backends.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

inline void bench_platform() {
    static bool ready = false;
    if (ready) return;
    std::string error;
    install_backend(make_script_backend(*parse_script("", "bench", &error), ""));
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ready = true;
}
