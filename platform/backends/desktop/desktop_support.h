// Small helpers of the desktop backend: a monotonic clock for the speaker and a muffle for
// library chatter.
#pragma once

#include <chrono>
#include <cstdint>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define BLOXEN_LSAN 1
#endif

namespace desktop {

// What the system's display, input and sound libraries keep for the life of the process is
// theirs: a Debug build's leak checker looks only at what the game allocates.
#ifdef BLOXEN_LSAN
using SystemAllocations = __lsan::ScopedDisabler;
#else
struct SystemAllocations {};
#endif

using Clock = std::chrono::steady_clock;

inline std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Keeps what the display and sound libraries print while they look for devices off the
// terminal: a machine without sound runs silent and says nothing about it, and one without a
// display gets the one-line error of the caller.
class QuietStderr {
  public:
#if defined(__unix__) || defined(__APPLE__)
    QuietStderr() {
        saved_ = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
#endif
};

}  // namespace desktop
