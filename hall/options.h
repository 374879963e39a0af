// The hall's command line.
#pragma once

#include <string>
#include <vector>

namespace hall {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "hall.db";
    std::string site;          // the game's page, served at /
    std::string checker;       // the `bloxen` that verifies
    std::string allow_origin;  // another origin whose pages may post to the hall
    std::string trusted_proxy;  // the hall's own proxy, whose X-Forwarded-For names the client
    std::string clock_file;    // tests: the wall time in ms is read from this file
    int verifiers = 0;         // at most this many checks at once (0: one per core)
    int queue = 0;             // submissions waiting for a verifier (0: four per verifier)
    int check_cpu_seconds = 10;
    int check_wall_seconds = 20;
    int check_memory_mib = 512;  // 0: no address-space limit (a sanitized verifier needs one)
    int live_slack_seconds = 90;
    double submit_rate = 0.5;  // submissions a second per client, refilled
    double submit_burst = 10;
    double read_rate = 50;  // other requests a second per client
    double read_burst = 200;
    int max_connections = 256;
    int threads = 32;
    int timeout_seconds = 10;  // read and write, each
};

// The options, or the exit status for --help, --version or a bad argument (the message
// already printed).
struct ParsedOptions {
    Options options;
    int exit_status = -1;
};
ParsedOptions parse_options(const std::vector<std::string>& args);

}  // namespace hall
