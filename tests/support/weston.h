// A private Wayland compositor for window tests: weston with its X11 backend inside an
// XSession (an output of a given size and scale), or headless (no output, no seat). Its
// socket and runtime directory are its own; it is stopped by its id when this goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/x_session.h"

namespace fixtures {

class Weston {
  public:
    // Headless when `x` is null, else an output of width x height at `scale` in x's display.
    Weston(const XSession* x, int width, int height, int scale);
    ~Weston();
    bool ok() const { return why_not_.empty(); }
    const std::string& why_not() const { return why_not_; }
    // What a client needs to reach it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::string> env() const;
    // Its log, for a failure's message.
    std::string log() const;

  private:
    std::filesystem::path runtime_;
    std::string socket_;
    Child server_;
    std::string why_not_;
};

}  // namespace fixtures
