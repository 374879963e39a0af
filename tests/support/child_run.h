// The program as a child process of the test: started in a directory of its own, with
// limits applied first, and its exit status, peak memory and standard error collected.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fixtures {

struct ChildRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    long peak_kib = -1;
    std::string err;
};

// The command that starts a build of the program: the native one, or (in a build that has it)
// the node program.
using Program = std::vector<std::string>;
Program native_program();
#if defined(BLOXEN_WEB_DIR)
Program node_program();
#endif

// Each build a test of the program runs on, named: the native program, and the node program
// where the build has it.
struct Build {
    const char* name;
    Program program;
};
std::vector<Build> builds();
std::string build_name(const ::testing::TestParamInfo<Build>& info);
inline void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

// Writes `script_text` to dir/run.script and starts the program on it in `dir`, with `args`
// after the script and stderr in dir/stderr.txt; `limit` runs in the child first.
pid_t start_bloxen(const std::filesystem::path& dir, const std::string& script_text,
                   std::vector<std::string> args = {}, void (*limit)() = nullptr,
                   const Program& program = native_program());

// One of several copies started in one `dir`: its script in dir/NAME.script, its stderr in
// dir/NAME.err.
pid_t start_copy(const std::filesystem::path& dir, const std::string& name,
                 const std::string& script_text, const Program& program, void (*limit)() = nullptr);

// Waits for a child that start_bloxen started in `dir` (or start_copy, as `name`).
ChildRun finish_bloxen(pid_t child, const std::filesystem::path& dir);
ChildRun finish_copy(pid_t child, const std::filesystem::path& dir, const std::string& name);

inline ChildRun run_child(const std::filesystem::path& dir, const std::string& script_text,
                          std::vector<std::string> args = {}, void (*limit)() = nullptr) {
    return finish_bloxen(start_bloxen(dir, script_text, std::move(args), limit), dir);
}

}  // namespace fixtures
