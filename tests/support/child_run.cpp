/*
 * Starts the program in a forked child and later collects how it ended. Because these are two
 * calls, a test can act on the running child in between. Both must be given the same directory,
 * since the second reads back the stderr.txt that the first set up.
 */
#include "support/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/fixtures.h"

namespace fixtures {

pid_t start_bloxen(const std::filesystem::path& dir, const std::string& script_text,
                   std::vector<std::string> args, void (*limit)()) {
    { std::ofstream(dir / "run.script", std::ios::binary) << script_text; }
    args.insert(args.begin(), {BLOXEN_EXE, "--script", "run.script"});
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Opened before chdir, so a relative dir still resolves against the parent's directory.
        const int err = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(dir.c_str()) == 0 && err >= 0 && ::dup2(err, 2) == 2) {
            if (limit) limit();
            ::execv(BLOXEN_EXE, argv.data());
        }
        ::_exit(127);
    }
    return child;
}

ChildRun finish_bloxen(pid_t child, const std::filesystem::path& dir) {
    ChildRun run;
    int status = -1;
    rusage usage{};
    // A failed fork or wait leaves status and peak_kib at -1.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_kib = usage.ru_maxrss;
    run.err = read_file(dir / "stderr.txt");
    return run;
}

}  // namespace fixtures
