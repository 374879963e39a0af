/*
 * Runs the checker on one recording in a child process and sorts the result into reported, refused
 * or failed. run_check writes the recording into a temporary folder, starts the child, and drains
 * its two pipes until both close or a limit is hit. It then reaps the child and judges the exit
 * status together with what was printed. The folder is removed as run_check returns.
 */
#include "hall/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace hall {
namespace {

// Applies to stdout and stderr separately.
constexpr std::size_t kMaxOutput = 1 << 20;

// The folder of one run, removed with everything the run left in it.
struct TempDir {
    // Empty when no folder could be made; run_check tests for that and the destructor then removes
    // nothing.
    std::string path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bloxen-check-XXXXXX";
        // mkdtemp writes the chosen name over the X's in pattern, so path is taken only
        // afterwards.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        // The error_code form reports a failed removal without throwing from a destructor.
        std::filesystem::remove_all(path, ec);
    }
};

// A write may take only part of the data, so the loop drops what was taken and goes on; a signal's
// interruption is retried.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Soft and hard limit are set alike, so an unprivileged child cannot raise its own again.
void limit(int resource, rlim_t value) {
    rlimit r{value, value};
    setrlimit(resource, &r);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void exec_child(const char* checker, const char* file, const char* work, int out,
                             int err, const CheckLimits& limits) {
    int null = open("/dev/null", O_RDONLY);
    // The copies made by dup2 lose close-on-exec and survive execve. Failures leave by _exit,
    // because after vfork the parent's memory is shared and exit would run its handlers.
    if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // Must follow the dup2 calls, since it also closes the pipe ends they copy from.
    close_range(3, ~0U, 0);
    // A write past the file-size limit kills the verifier, whatever the hall does with it.
    signal(SIGXFSZ, SIG_DFL);
    // A group numbered like the child's pid is what lets run_check kill with -pid.
    setpgid(0, 0);
    if (chdir(work) != 0) _exit(127);
    limit(RLIMIT_CPU, rlim_t(limits.cpu_seconds));
    if (limits.memory_bytes > 0) limit(RLIMIT_AS, rlim_t(limits.memory_bytes));
    limit(RLIMIT_NOFILE, 32);
    // This limit concerns files; the pipes on stdout and stderr can still be written.
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);
    char* const argv[] = {const_cast<char*>(checker), const_cast<char*>("--check"),
                          const_cast<char*>(file), nullptr};
    char* const envp[] = {nullptr};
    execve(checker, argv, envp);
    _exit(127);
}

std::string status_text(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Without a newline find gives npos, and substr then takes the whole text before the cut at 300
// bytes.
std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.size() > 300 ? line.substr(0, 300) : line;
}

}  // namespace

CheckRun run_check(const std::string& checker, std::string_view recording,
                   const CheckLimits& limits) {
    auto start = std::chrono::steady_clock::now();
    CheckRun run;
    // Returns a copy of run, so run.out has to be filled before the call.
    auto finish = [&](CheckRun::Outcome outcome, std::string detail) {
        run.outcome = outcome;
        run.detail = std::move(detail);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return run;
    };

    TempDir dir;
    if (dir.path.empty()) return finish(CheckRun::kFailed, "no temporary folder");
    std::string file = dir.path + "/recording.script";
    std::string work = dir.path + "/work";
    // Mode 0400 governs later opens; this descriptor can still write.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
    bool written = fd >= 0 && write_all(fd, recording);
    if (fd >= 0) close(fd);
    if (!written || mkdir(work.c_str(), 0500) != 0)
        return finish(CheckRun::kFailed, "cannot write the temporary folder");

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return finish(CheckRun::kFailed, "no pipe");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return finish(CheckRun::kFailed, "no pipe");
    }
    // vfork: the child only sets itself up and execs, and a server with a large heap is not
    // copied page table and all for each check.
    pid_t pid = vfork();
    // Named from the work folder: the verifier's refusal quotes a short name whole.
    if (pid == 0)
        exec_child(checker.c_str(), "../recording.script", work.c_str(), out[1], err[1], limits);
    // While the parent held these write ends, the pipes would never report their end and the loop
    // below would run to the deadline.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return finish(CheckRun::kFailed, "cannot start the verifier");
    }

    // Counted from the start of run_check, so writing the recording uses up part of the time.
    auto deadline = start + std::chrono::seconds(limits.wall_seconds);
    std::string outputs[2];
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    bool timed_out = false, too_long = false;
    // Both pipes are drained together, because a child blocked on a full stderr would never finish
    // its stdout. A finished stream gets fd -1, which poll skips.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        int n = poll(fds, 2, int(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with nothing left may raise POLLHUP alone; the read then returns 0 and
            // ends the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[8192];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                continue;
            }
            outputs[i].append(buffer, std::size_t(got));
            if (outputs[i].size() > kMaxOutput) too_long = true;
        }
        if (too_long) break;
    }
    // The second kill reaches the child even if it has no group of its own. Both come before
    // waitpid, which would otherwise wait for a child still running.
    if (timed_out || too_long) kill(-pid, SIGKILL), kill(pid, SIGKILL);
    for (auto& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever the verifier may have started dies with it.
    kill(-pid, SIGKILL);

    if (timed_out) return finish(CheckRun::kFailed, "timed out");
    if (too_long) return finish(CheckRun::kFailed, "too much output");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.out = std::move(outputs[0]);
        return finish(CheckRun::kReported, "");
    }
    // Only status 2 with a message on stderr and nothing on stdout is a refusal; status 2 with any
    // stdout falls through to failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2 && outputs[0].empty() && !outputs[1].empty())
        return finish(CheckRun::kRefused, first_line(outputs[1]));
    return finish(CheckRun::kFailed, status_text(status) + ": " + first_line(outputs[1]));
}

}  // namespace hall
