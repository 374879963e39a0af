/*
 * Runs the program's check mode through /bin/sh in a forked child and collects its exit status,
 * stdout and stderr apart. The child's outputs go into two pipes, which the parent drains together
 * until both end, and only then does it wait for the child. The rest supplies scripts for such
 * runs: one function makes a script acceptable by dropping its shot lines, the other lists scripts
 * with the exact complaint each should bring.
 */
#include "support/check_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace fixtures {

CheckRun run_check(const std::filesystem::path& dir, const std::string& file,
                   const std::string& program, const std::string& args, bool file_limit) {
    const std::string home = (dir / "home").string();
    // Put into the command unquoted, so that a program of several words still works; the folder
    // and file are quoted and must hold no single quote.
    const std::string start = program.empty() ? "'" BLOXEN_EXE "'" : program;
    const std::string command = "cd '" + dir.string() + "' && export HOME='" + home +
                                "' XDG_CONFIG_HOME='" + home + "' XDG_DATA_HOME='" + home +
                                "' && " + (file_limit ? "ulimit -f 0 && " : "") + start +
                                " --check '" + file + "' " + args;
    int out[2], err[2];
    CheckRun run;
    // The status is still -1 here, and a failed fork leaves it so too.
    if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes are watched at once: reading one to its end first could hang, with the child
    // blocked on the other once that is full.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[i]->append(chunk, std::size_t(n));
            } else {
                ::close(fds[i].fd);
                // poll skips an entry with a negative descriptor, so the finished pipe is left
                // alone while the other is read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        // Shells commonly report a killed command as 128 plus the signal too, so signal 9 gives
        // 137 whether it ended the shell or the program under it.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

std::string without_shots(const std::string& script) {
    std::istringstream in(script);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        // Matches at position 0 only, so an indented line is kept. A last line without a line feed
        // gains one.
        if (line.rfind("shot ", 0) != 0) kept += line + "\n";
    }
    return kept;
}

std::vector<BadRecording> bad_recordings() {
    // One comment line of 1048579 bytes, 3 over the limit, so nothing but its size can be refused.
    const std::string big = "# " + std::string(1 << 20, 'x') + "\n";
    return {
        {"missing", "", "gone.script",
         "gone.script:0: cannot read script: No such file or directory"},
        {"a folder", "", "home", "home:0: cannot read script: Is a directory"},
        {"a bad line", "key space\nkey nokey\n", "run.script",
         "run.script:2: unknown key name 'nokey'"},
        {"a shot", "key esc\nshot DATA.BLS\n", "run.script",
         "run.script:2: a recording to check has no shot lines: a check writes no files"},
        {"too big", big, "run.script", "run.script:0: larger than 1048576 bytes"},
        {"too long", "wait 1573040\nkey space\nwait 1\n", "run.script",
         "run.script:3: the recording waits longer than a day in all"},
        {"a broken table", "# DATA.BLS\n#| A:\\q;\n", "run.script",
         "run.script:2: DATA.BLS line: a backslash starts \\\\ or \\xHH, or ends the line"},
        {"not UTF-8 typed", "type \xff\n", "run.script",
         "run.script:1: type: not valid UTF-8 at column 6"},
    };
}

}  // namespace fixtures
