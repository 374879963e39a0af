/*
 * Runs bloxen-hall as a child process and talks to it over HTTP. The constructor forks, points the
 * child's stdout at a pipe and its stderr at a numbered log, and reads the port from the first
 * line it prints; client() then connects to that port. While pid_ is positive there is a child
 * still to be reaped, and stop() and kill_hard() set it back to -1 once that is done.
 */
#include "hall_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace hall_test {

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the folder's real name.
    std::string pattern = "/tmp/bloxen-hall-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

namespace {
// Numbers the servers of this test process, so two started on one folder keep separate logs.
int g_servers = 0;
}

HallServer::HallServer(const std::filesystem::path& dir, std::vector<std::string> args,
                       long file_size)
    : dir_(dir), log_id_(++g_servers) {
    std::vector<std::string> argv = {BLOXEN_HALL_EXE,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--checker",
                                     BLOXEN_FAKE_CHECK,
                                     "--site",
                                     (dir / "no-site").string(),
                                     "--submit-burst",
                                     "100000",
                                     "--read-burst",
                                     "100000"};
    argv.insert(argv.end(), args.begin(), args.end());
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::string log = (dir / ("hall-" + std::to_string(log_id_) + ".log")).string();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(err, 2);
        close(out[0]);
        // _exit ends the child without running the exit handlers it inherited from the test
        // process.
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (file_size > 0) {
            // Set after the fork, so the test process itself stays unlimited; the limit survives
            // execv and covers the log too.
            rlimit limit{rlim_t(file_size), rlim_t(file_size)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    // While the parent held this end open, a child that died before printing a line would leave
    // the read below waiting for ever.
    close(out[1]);
    // The first line names the port it listens on.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto at = line.find("http://127.0.0.1:");
    // No destructor runs after a throwing constructor, so the child is reaped here.
    if (at == std::string::npos) {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        throw std::runtime_error("bloxen-hall did not start: " + line + read_text(log));
    }
    port_ = std::stoi(line.substr(at + 17));
}

HallServer::~HallServer() {
    if (pid_ > 0) stop();
}

std::unique_ptr<httplib::Client> HallServer::client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_connection_timeout(5);
    c->set_read_timeout(30);
    c->set_write_timeout(30);
    return c;
}

int HallServer::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // Polls 300 times, 50 ms apart, so the server has about 15 seconds to finish before it is
    // killed and the test fails.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A server ended by SIGTERM itself (15) gives 143.
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "bloxen-hall did not stop on SIGTERM";
    kill_hard();
    return -1;
}

void HallServer::kill_hard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string HallServer::log() const {
    return read_text(dir_ / ("hall-" + std::to_string(log_id_) + ".log"));
}

httplib::Result submit(httplib::Client& c, const std::string& body, const std::string& query) {
    return c.Post(("/api/games" + query).c_str(), body, "text/plain; charset=utf-8");
}

}  // namespace hall_test
