#include "platform/save_turns.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace save_turns {

namespace {

bool (*answer_hook)() = nullptr;
const LockFiles* files = nullptr;

void nap() {
    if (files) return files->nap(kNapMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kNapMs));
}

}  // namespace

void set_answer(bool (*answer)()) {
    answer_hook = answer;
}

void set_lock_files(const LockFiles* lock_files) {
    files = lock_files;
}

const LockFiles* lock_files() {
    return files;
}

void say_no_turn(const std::string& folder, const std::string& why, int error) {
    if (error == EMFILE || error == ENFILE) return;
#ifdef _WIN32
    (void)folder;  // no such check of a folder there: the line always comes
#else
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return;
#endif
    std::fprintf(stderr, "bloxen: saving without taking turns with other copies of the game: %s\n",
                 why.c_str());
}

// Mended: two saves at once take turns everywhere, and wait a few seconds at most. A save
// waited for the lock without limit (another copy stopped, or any program holding it), and the
// window stopped answering meanwhile, Alt+F4 included.
Attempt wait_for(const std::function<Attempt(std::string* why)>& attempt, std::string* why) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        const Attempt got = attempt(why);
        if (got != Attempt::Busy) return got;
        if (std::chrono::steady_clock::now() >= give_up || (answer_hook && !answer_hook())) break;
        nap();
    }
    std::fprintf(stderr,
                 "bloxen: another copy of the game is saving the table; saving without waiting "
                 "for it\n");
    return Attempt::Busy;
}

}  // namespace save_turns
