/*
 * Forks a test child and later reaps it. The two start functions differ only in the script and
 * stderr names they pass to one fork-and-exec helper, and the two finish functions share one wait.
 * Nothing but the stderr file name links a start to its finish, so a child has to be finished with
 * the directory and name it was started with.
 */
#include "support/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/fixtures.h"

namespace fixtures {

namespace {

pid_t start(const std::filesystem::path& dir, const std::string& script_name,
            const std::string& err_name, const std::string& script_text,
            std::vector<std::string> args, void (*limit)(), const Program& program) {
    { std::ofstream(dir / script_name, std::ios::binary) << script_text; }
    // The second insert lands in front of the first: program {node, x.js} with args {--mute}
    // becomes node x.js --script run.script --mute.
    args.insert(args.begin(), {"--script", script_name});
    args.insert(args.begin(), program.begin(), program.end());
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Opened before the chdir below, so that a relative `dir` still resolves from the parent's
        // directory.
        const int err = ::open((dir / err_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed step here, or an exec that returns, falls through to exit status 127.
        if (::chdir(dir.c_str()) == 0 && err >= 0 && ::dup2(err, 2) == 2) {
            if (limit) limit();
            ::execvp(argv[0], argv.data());
        }
        ::_exit(127);
    }
    return child;
}

ChildRun finish(pid_t child, const std::filesystem::path& err_file) {
    ChildRun run;
    int status = -1;
    rusage usage{};
    // A failed fork must stop here, since wait4 takes -1 to mean whichever child ends first.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    // A child killed by signal 9 is reported as 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_kib = usage.ru_maxrss;
    run.err = read_file(err_file);
    return run;
}

}  // namespace

Program native_program() {
    return {BLOXEN_EXE};
}

#if defined(BLOXEN_WEB_DIR)
Program node_program() {
    return {"node", BLOXEN_WEB_DIR "/node/bloxen.js"};
}
#endif

std::vector<Build> builds() {
    std::vector<Build> all = {{"native", native_program()}};
#if defined(BLOXEN_WEB_DIR)
    all.push_back({"node", node_program()});
#endif
    return all;
}

std::string build_name(const ::testing::TestParamInfo<Build>& info) {
    return info.param.name;
}

pid_t start_bloxen(const std::filesystem::path& dir, const std::string& script_text,
                   std::vector<std::string> args, void (*limit)(), const Program& program) {
    return start(dir, "run.script", "stderr.txt", script_text, std::move(args), limit, program);
}

pid_t start_copy(const std::filesystem::path& dir, const std::string& name,
                 const std::string& script_text, const Program& program, void (*limit)()) {
    return start(dir, name + ".script", name + ".err", script_text, {}, limit, program);
}

ChildRun finish_copy(pid_t child, const std::filesystem::path& dir, const std::string& name) {
    return finish(child, dir / (name + ".err"));
}

ChildRun finish_bloxen(pid_t child, const std::filesystem::path& dir) {
    return finish(child, dir / "stderr.txt");
}

}  // namespace fixtures
