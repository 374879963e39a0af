// A private X display for tests that need a real window: Xvfb on a display number of its own
// (it picks a free one), a window manager, programs started in it, window grabs with xwd. Every
// process is stopped by its id when the session ends.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/png_image.h"

namespace fixtures {

// A child process, stopped (SIGTERM, then SIGKILL) when this goes.
class Child {
  public:
    Child() = default;
    // Runs `argv` in `dir` with `env` added to the environment (NAME=value) and `unset` names
    // removed; its stdout is kept for lines() when `capture`.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::vector<std::string>& unset, const std::filesystem::path& dir, bool capture);
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line of its stdout, waiting up to `timeout_ms`.
    std::optional<std::string> line(int timeout_ms);
    // Its exit status, waiting up to `timeout_ms`; none if it still runs.
    std::optional<int> wait(int timeout_ms);
    void stop();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
};

class XSession {
  public:
    // Starts Xvfb with one screen of that size and depth, and openbox; ok() tells whether
    // that worked, why_not() why not.
    XSession(int width, int height);
    bool ok() const { return !display_.empty(); }
    const std::string& why_not() const { return why_not_; }
    const std::string& display() const { return display_; }

    // Runs a command line with DISPLAY set; its stdout, or none when it failed.
    std::optional<std::string> run(const std::string& command) const;
    // Starts a program in this display.
    Child start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                const std::vector<std::string>& env = {}) const;
    // The contents of window `id` as it shows now.
    std::optional<RgbImage> grab(const std::string& id) const;
    // Returns once the window manager has handled all that came to it before; false if it
    // does not answer. It binds its keys (Alt+F4) anew after each change of the keyboard's
    // mapping, and xdotool changes it to type each letter the layout has not got: a key that
    // comes before the window manager has caught up goes to the window instead.
    bool window_manager_caught_up() const;

  private:
    Child server_;
    Child window_manager_;
    std::string display_;
    std::string why_not_;
};

// Whether a program can be found on PATH.
bool have_program(const std::string& name);

}  // namespace fixtures
