// bloxen-hall started as a real process for one test, on a free loopback port, with its log
// kept; and the HTTP client that asks it.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hall_test {

// A fresh folder under /tmp (short enough for a PostgreSQL socket), removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
};

class HallServer {
  public:
    // `args` come after --listen 127.0.0.1:0, the fake verifier and rate limits no test reaches
    // (a later option wins).
    // file_size: a limit on the files it writes, in bytes (0: none), as a full disk.
    HallServer(const std::filesystem::path& dir, std::vector<std::string> args, long file_size = 0);
    ~HallServer();

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::unique_ptr<httplib::Client> client() const;
    // SIGTERM, then its exit status (128 + signal when a signal ended it).
    int stop();
    void kill_hard();
    std::string log() const;

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    int log_id_;
};

// POST /api/games with `body`, `query` appended to the path (for instance "?name=ANN").
httplib::Result submit(httplib::Client& c, const std::string& body, const std::string& query = "");

std::string read_text(const std::filesystem::path& file);
void write_text(const std::filesystem::path& file, const std::string& text);

}  // namespace hall_test
