/*
 * Turns the kernel's inotify notices about input devices into a set changed_ flag and a call to
 * wake. The constructor readies the watch and the stop pipe before it starts the thread in run;
 * the destructor writes to that pipe and joins. If the setup fails, no thread runs and
 * take_change() stays false.
 */
#include "platform/backends/desktop/desktop_sdl_pad_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>

namespace desktop {
namespace {

// IN_ATTRIB counts too: a device node may become readable only after it was created.
bool watch_input(int notify) {
    return ::inotify_add_watch(notify, SdlPadWatch::kInputDir, IN_CREATE | IN_ATTRIB | IN_DELETE) >=
           0;
}

}  // namespace

bool SdlPadWatch::readable_device(const char* dir) {
    DIR* d = ::opendir(dir);
    if (!d) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(d)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
        if (::access((std::string(dir) + "/" + entry->d_name).c_str(), R_OK) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

SdlPadWatch::SdlPadWatch(void (*wake)()) {
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) return;
    // Without input devices yet, the directory for them is watched for once it comes.
    watching_input_ = watch_input(notify_);
    if ((!watching_input_ && ::inotify_add_watch(notify_, "/dev", IN_CREATE) < 0) ||
        ::pipe(stop_) != 0) {
        ::close(notify_);
        // Keeps the destructor from closing the same descriptor again.
        notify_ = -1;
        return;
    }
    thread_ = std::thread([this, wake] { run(wake); });
}

SdlPadWatch::~SdlPadWatch() {
    if (thread_.joinable()) {
        const char quit = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_[1], &quit, 1);
        // Joined before the descriptors are closed, since run still polls them.
        thread_.join();
    }
    for (const int fd : {notify_, stop_[0], stop_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void SdlPadWatch::run(void (*wake)()) {
    // After a notice, look again a little later too: the device is set up in steps.
    static constexpr int kLookAgainMs[] = {0, 250, 1000};
    int pending = -1;  // index into kLookAgainMs of the next look, or -1
    int waited = 0;
    for (;;) {
        pollfd fds[2] = {{notify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // -1 sleeps until a notice; otherwise the rest of the wait: 250 ms after it, then 1000 -
        // 250 = 750 ms.
        const int timeout = pending < 0 ? -1 : kLookAgainMs[pending] - waited;
        const int got = ::poll(fds, 2, timeout);
        if (got < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents) {
            char buffer[4096];
            // Emptied, or poll would return at once again; the non-blocking read fails when
            // nothing is left.
            while (::read(notify_, buffer, sizeof buffer) > 0) {
            }
            if (!watching_input_) {
                watching_input_ = watch_input(notify_);
                if (!watching_input_) continue;
            }
            // Set before wake, so that the woken loop finds it.
            changed_ = true;
            wake();
            pending = 1;
            waited = 0;
            continue;
        }
        // A later look fell due.
        waited = kLookAgainMs[pending];
        changed_ = true;
        wake();
        pending = pending + 1 < int(std::size(kLookAgainMs)) ? pending + 1 : -1;
    }
}

}  // namespace desktop
