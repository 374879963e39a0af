#include "platform/save_turns.h"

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

void say_no_turn(const std::string& why) {
    std::fprintf(stderr, "bloxen: saving without taking turns with other copies of the game: %s\n",
                 why.c_str());
}

// Mended: two saves at once take turns everywhere, and wait a few seconds at most. A save
// waited for the lock without limit (another copy stopped, or any program holding it), and the
// window stopped answering meanwhile, Alt+F4 included.
Attempt wait_for(const std::function<Attempt(std::string* why)>& attempt) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    std::string why;
    for (;;) {
        const Attempt got = attempt(&why);
        if (got == Attempt::Failed) {
            say_no_turn(why);
            return got;
        }
        if (got == Attempt::Got) return got;
        if (std::chrono::steady_clock::now() >= give_up || (answer_hook && !answer_hook())) break;
        nap();
    }
    std::fprintf(stderr,
                 "bloxen: another copy of the game is saving the table; saving without waiting "
                 "for it\n");
    return Attempt::Busy;
}

}  // namespace save_turns
