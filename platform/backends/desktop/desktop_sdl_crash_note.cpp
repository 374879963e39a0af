#include "platform/backends/desktop/desktop_sdl_crash_note.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace desktop {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kCount = int(sizeof kSignals / sizeof kSignals[0]);

// Read by the handler: nothing there may allocate or lock.
int note_fd = -1;
char note[512];
std::size_t note_length = 0;
struct sigaction before[kCount];

void on_crash(int /*signal*/) {
    if (note_fd >= 0 && note_length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(note_fd, note, note_length);
    }
    // A window that could not be opened ends the program with status 1, whichever way the
    // library failed; the line above says which driver it was.
    ::_exit(1);
}

}  // namespace

SdlCrashNote::SdlCrashNote() {
    note_fd = ::dup(2);
    note_length = 0;
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &action, &before[i]);
}

SdlCrashNote::~SdlCrashNote() {
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &before[i], nullptr);
    if (note_fd >= 0) ::close(note_fd);
    note_fd = -1;
}

void SdlCrashNote::say(std::string_view line) {
    // Written whole before the handler can see its new length.
    note_length = 0;
    const std::size_t n = std::min(line.size(), sizeof note - 1);
    std::memcpy(note, line.data(), n);
    note[n] = '\n';
    note_length = n + 1;
}

}  // namespace desktop
