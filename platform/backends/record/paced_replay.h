// Watching a recording: keys come from the script at the pace it was played, the game reads
// the script's own clock, the keyboard does nothing but Escape (which stops the replay; and,
// where asked, Space and Right, which double the speed up to 8 times and back), and the
// machine's own keys still work. The window's --replay and the page's watching.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "platform/backends/script/script.h"

struct ReplayWatch {
    bool speed_keys = false;
    // Hears, at each look, how far the recording has played (ms) and at what speed.
    void (*on_time)(std::int64_t played_ms, int speed) = nullptr;
    // The recording has ended; its last picture stays until a key.
    void (*on_end)() = nullptr;
};

// Wraps `window`, paced by the steady clock `steady_ms`.
std::unique_ptr<Backend> make_paced_replay(std::unique_ptr<Backend> window, Script script,
                                           std::int64_t (*steady_ms)(), ReplayWatch watch);
