// A stand-in for `bloxen --check` in the hall's tests: it answers what each recording asks
// of it, so the tests can make a verifier that crashes, loops, eats memory or lies, and
// many distinct games quickly. Lines it reads:
//   game SCORE ROWS PIECES TICKS [NAME]   a finished game, from the last `seed` line's seed
//   open SCORE                             a game that did not end
//   # fake crash|loop|memory|garbage|refuse|implausible|write|detach|
//          digest|truncate PATH|sleep MS
#include <fcntl.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--check") return 64;
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);

    std::string games, seed = "0";
    bool plausible = true;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "seed") {
            words >> seed;
        } else if (word == "game" || word == "open") {
            long score = 0, rows = 0, pieces = 0, ticks = 0;
            std::string name;
            words >> score >> rows >> pieces >> ticks >> name;
            if (!games.empty()) games += ",";
            games += "{\"score\":" + std::to_string(score) + ",\"rows\":" + std::to_string(rows) +
                     ",\"pieces\":" + std::to_string(pieces) +
                     ",\"ticks\":" + std::to_string(ticks) + ",\"seed\":" + seed +
                     ",\"name\":" + (name.empty() ? "null" : "\"" + name + "\"") +
                     ",\"ended\":" + (word == "game" ? "true" : "false") + "}";
        } else if (word == "#") {
            std::string fake, what;
            words >> fake >> what;
            if (fake != "fake") continue;
            if (what == "crash") std::abort();
            if (what == "loop") {
                volatile long spins = 0;  // read and written each turn: never optimised away
                for (;;) spins = spins + 1;
            }
            if (what == "memory") {
                for (;;) {
                    void* p = std::malloc(16 << 20);
                    if (!p) return 1;
                    std::memset(p, 1, 16 << 20);
                }
            }
            if (what == "garbage") {
                std::puts("this is not a report");
                return 0;
            }
            if (what == "refuse") {
                std::fprintf(stderr, "%s:3: unknown line 'jump'\n", argv[2]);
                return 2;
            }
            if (what == "implausible") plausible = false;
            if (what == "digest") hex[0] = hex[0] == '0' ? '1' : '0';  // another recording's
            if (what == "write") {
                // Whatever it tries, the file-size limit keeps it from writing.
                FILE* f = std::fopen("DATA.BLS", "w");
                if (f && (std::fputs("x", f) < 0 || std::fflush(f) != 0)) return 1;
                if (!f) return 1;
            }
            if (what == "truncate") {
                // A file outside its folder, emptied if the hall lets it.
                std::string path;
                words >> path;
                int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
                if (fd >= 0) close(fd);
            }
            if (what == "detach") {
                // Its outputs closed, it lingers: the hall must not wait for it for ever.
                close(1);
                close(2);
                sleep(600);
            }
            if (what == "sleep") {
                long ms = 0;
                words >> ms;
                usleep(useconds_t(ms * 1000));
            }
        }
    }
    std::printf(
        "{\"version\":\"fake\",\"sha256\":\"%s\",\"status\":0,\"plausible\":%s,"
        "\"reason\":%s,\"games\":[%s]}\n",
        hex, plausible ? "true" : "false", plausible ? "null" : "\"too many keys\"", games.c_str());
    return 0;
}
