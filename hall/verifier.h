// One run of `bloxen --check` in a child process of its own: an empty temporary folder, no
// environment, limits on CPU, memory, open files and file size (nothing may be written), and
// a wall-clock timeout. The server's own process never replays anything.
#pragma once

#include <string>
#include <string_view>

namespace hall {

struct CheckLimits {
    int cpu_seconds = 10;
    int wall_seconds = 20;
    long memory_bytes = 512L << 20;  // 0: none
};

struct CheckRun {
    enum Outcome { kReported, kRefused, kFailed } outcome = kFailed;
    std::string out;     // stdout when kReported
    std::string detail;  // the refusal's line, or why the run failed (for the log)
    double seconds = 0;
};

CheckRun run_check(const std::string& checker, std::string_view recording,
                   const CheckLimits& limits);

}  // namespace hall
