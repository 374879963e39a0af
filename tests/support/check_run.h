// `--check` run as a child process the way a hall runs it: in a folder of its own, with the
// file size limit at 0 (a write to any file ends it), its two outputs read apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

struct CheckRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// `program --check FILE ARGS` in `dir` (the native program unless given; the node build is
// "node '.../bloxen.js'"), HOME, XDG_CONFIG_HOME and XDG_DATA_HOME pointing into dir/home.
// Without `file_limit` the size limit is left as it is: Wine's own server writes its registry.
CheckRun run_check(const std::filesystem::path& dir, const std::string& file,
                   const std::string& program = "", const std::string& args = "",
                   bool file_limit = true);

// A script with its `shot` lines taken out, as a recording that a check takes.
std::string without_shots(const std::string& script);

// Recordings a check refuses with status 2, written to dir/run.script (unless `file` names
// another), and the one line it says on stderr.
struct BadRecording {
    const char* what;
    std::string script;
    std::string file;  // what --check is given
    std::string err;
};
std::vector<BadRecording> bad_recordings();

}  // namespace fixtures
