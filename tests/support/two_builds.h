// Another build of the game (the node program, the Windows program under Wine) against the
// native program, on one script or one command line.
#pragma once

#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace fixtures {

struct TwoRuns {
    std::filesystem::path native_dir;
    std::filesystem::path other_dir;
    RunResult native;
    RunResult other;
};

// Runs the script through the native program and through `other` (its command, as run_bloxen
// takes it), both with --wav out.wav, each in a directory of its own (named from `tag` and
// `name`) that starts with `table` as DATA.BLS (none when empty).
TwoRuns run_both(const std::string& tag, const std::string& name, const std::string& text,
                 const std::string& table, const std::string& other);

// The same bytes and permissions in both files, or both missing.
void expect_same_bytes(const std::filesystem::path& native, const std::filesystem::path& other);
// The same file in both directories, or missing from both.
void expect_same_file(const TwoRuns& runs, const std::string& file);

// What the other build left is the native program's: the same standard error (`other_err`, the
// other build's with its line ends as the native program's), the shots the script names as
// expected, and out.wav and DATA.BLS byte for byte.
void expect_same_results(const TwoRuns& runs, const std::string& script,
                         const std::string& other_err);

// The other build's standard error with its line ends as the native program's; none where
// they are already.
using SameLines = std::string (*)(std::string);

// Golden case `name` through both builds: the other ends with the status its script states
// and leaves what the native program leaves.
void expect_golden_case(const std::string& tag, const std::string& name, const std::string& other,
                        SameLines same_lines = nullptr);

// The game of tests/fixtures/hs_game.script on a table whose lines end three ways (all read
// alike): both builds end with 0 and leave the same results. The runs, for what a build checks
// besides.
TwoRuns expect_table_game(const std::string& tag, const std::string& other,
                          SameLines same_lines = nullptr);

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr
};
// `program ARGS` run in `dir`.
CommandResult run_command_line(const std::string& program, const std::filesystem::path& dir,
                               const std::string& args);

// The native program's command-line contract, one table for every build: each case's exit
// status and output (stdout and stderr) are the other build's too. Its help may name the data
// directory of its own system: then `own_help` is a part of it, which it must hold.
void expect_native_command_line(const std::string& tag, const std::string& other,
                                SameLines same_lines = nullptr, const char* own_help = nullptr);

// `--check` prints what the native program prints, byte for byte on standard output: on every
// golden case with its shots taken out, on a game at a person's pace, and on the recordings
// both refuse (with the same standard error).
void expect_check_like_native(const std::string& tag, const std::string& other);

}  // namespace fixtures
