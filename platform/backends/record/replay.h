// Watching a recording in the window: keys come from the script at the pace it was played,
// the game reads the script's own clock, the keyboard does nothing but Escape (which stops
// the replay), and the window's own keys still work.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/script/script.h"

// Wraps `window` (the desktop backend), paced by `clocks`.
std::unique_ptr<Backend> make_replay(std::unique_ptr<Backend> window, Script script,
                                     desktop::Clocks& clocks);
