// How copies of the game saving one table at once take turns, and how long a save waits for
// its turn.
#pragma once

#include <functional>
#include <string>

namespace save_turns {

// A save waits this long at most for another copy's turn to end; then it goes ahead (with the
// table read again and its entries ranked in, as always) and says so. The window keeps
// answering meanwhile.
inline constexpr int kWaitMs = 3000;
// Between two tries.
inline constexpr unsigned kNapMs = 10;

enum class Attempt { Got, Busy, Failed };

// Set by a backend with a window: called between tries while a save waits, so the window
// keeps answering; false once the player has closed it, and the save goes ahead at once.
void set_answer(bool (*answer)());

// Set by a system whose file locks do nothing (the node program's): a turn is a lock file
// beside the table, made by `take` (Got, Busy while another living copy holds it, Failed with
// `why` set) and removed by `give`; `nap` waits between tries.
struct LockFiles {
    Attempt (*take)(const char* lock_path, std::string* why);
    void (*give)(const char* lock_path);
    void (*nap)(unsigned ms);
};
void set_lock_files(const LockFiles* files);
const LockFiles* lock_files();

// Tries `attempt` until it gets the turn, for kWaitMs at most. Got; or Busy, after one line
// saying so, when the wait ran out or the window was closed; or Failed, with `why` as
// `attempt` set it. Either way but Got the save goes ahead without its turn.
Attempt wait_for(const std::function<Attempt(std::string* why)>& attempt, std::string* why);

// The one line of a save that goes ahead without its turn, and why; none where the save
// cannot write in `folder` anyway (it fails then, and says so itself) or has no descriptor
// left.
void say_no_turn(const std::string& folder, const std::string& why, int error);

}  // namespace save_turns
