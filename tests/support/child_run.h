// The program as a child process of the test: started in a directory of its own, with
// limits applied first, and its exit status, peak memory and standard error collected.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

struct ChildRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    long peak_kib = -1;
    std::string err;
};

// Writes `script_text` to dir/run.script and starts the program on it in `dir`, with `args`
// after the script and stderr in dir/stderr.txt; `limit` runs in the child first.
pid_t start_bloxen(const std::filesystem::path& dir, const std::string& script_text,
                   std::vector<std::string> args = {}, void (*limit)() = nullptr);

// Waits for a child that start_bloxen started in `dir`.
ChildRun finish_bloxen(pid_t child, const std::filesystem::path& dir);

inline ChildRun run_child(const std::filesystem::path& dir, const std::string& script_text,
                          std::vector<std::string> args = {}, void (*limit)() = nullptr) {
    return finish_bloxen(start_bloxen(dir, script_text, std::move(args), limit), dir);
}

}  // namespace fixtures
