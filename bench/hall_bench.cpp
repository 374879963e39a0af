// make bench's figures for the hall of fame: how fast `bloxen --check` replays a 20-minute
// session, and bloxen-hall's submissions a second, their latency at 1, 8 and 64 clients and
// the latency of /api/top under that load, on SQLite and on PostgreSQL, with the server's
// memory and the bytes each entry takes. Prints a Markdown table.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "hall/check_report.h"
#include "hall/verifier.h"
#include "hall_fixture.h"
#include "postgres_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
// The PC timer's 1193182 Hz divided by 65536 gives about 18.2 ticks a second; it turns the
// checker's tick counts into seconds of play.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr double kPhaseSeconds = 6;

// Games of four and a half minutes each, a key every 50 ticks, to 20 minutes of play.
std::string long_session() {
    // Each game waits 38 x 50 + 3000 + 20 = 4920 ticks, about 270 seconds. The long wait lets the
    // pieces pile up with no more turns, and the keys after it come once that wait is over.
    std::string s;
    for (int g = 0; g < 5; ++g) {
        s += "seed 5\nkey space\n";
        for (int i = 0; i < 38; ++i) s += "wait 50\nkey up\n";
        s += "wait 3000\nkey space\nwait 10\nkey space\nwait 10\n";
    }
    return s;
}

// Takes the values by copy, so sorting leaves the caller's order alone. The index is p times the
// count, rounded down and held to the last element: of 5 values, 0.5 picks index 2, the median; of
// 100, 0.99 picks index 99, the largest. No values give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Finds the line of /proc/PID/status that starts with the field, colon included, and reads the
// number after it; stol stops before the unit. A process that has gone, or a missing field, gives
// -1.
long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

struct Load {
    double per_second = 0, p50_ms = 0, p99_ms = 0, top_p99_ms = 0;
    int refused = 0;
};

// Shared by all client threads and never reset between phases, so no two submissions of a run
// carry the same last seed line.
std::atomic<long> g_salt{0};

// Runs one phase: the clients submit back to back until the deadline while one more thread reads
// the top list. The threads hold references to the locals here, so all of them must be joined
// before the return.
Load load(const hall_test::HallServer& hall, const std::string& game, int clients) {
    std::mutex mutex;
    std::vector<double> latencies, top;
    std::atomic<bool> done{false};
    std::atomic<int> refused{0};
    auto end = Clock::now() + std::chrono::duration<double>(kPhaseSeconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&] {
            auto c = hall.client();
            // Each client gathers its own times and takes the lock once at the end, so the clients
            // don't wait for each other while being timed.
            std::vector<double> mine;
            while (Clock::now() < end) {
                // A seed after the last game changes no game, and makes a recording of its own.
                std::string body = game + "seed " + std::to_string(++g_salt) + "\n";
                // The clock starts after the body is built, so only the request and its answer are
                // timed.
                auto start = Clock::now();
                auto r = hall_test::submit(*c, body);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (r && r->status == 201)
                    mine.push_back(ms);
                else
                    ++refused;
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    // Only this thread writes to top, so it needs no lock; it is read after the join.
    std::thread reader([&] {
        auto c = hall.client();
        while (!done) {
            auto start = Clock::now();
            auto r = c->Get("/api/top?period=all");
            if (r && r->status == 200)
                top.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (auto& t : threads) t.join();
    // Set only once every client has finished, so the reads go on for as long as there is load.
    done = true;
    reader.join();
    return {double(latencies.size()) / kPhaseSeconds, percentile(latencies, 0.5),
            percentile(latencies, 0.99), percentile(top, 0.99), refused.load()};
}

void row(const char* what, const std::string& figure) {
    std::printf("| %s | %s |\n", what, figure.c_str());
}

// The format must use floating-point conversions only, since every argument is a double; those it
// doesn't name are ignored. Text beyond 127 characters is cut.
std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, f, a, b, c);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BLOXEN BLOXEN_HALL RANKED_GAME.script\n", argv[0]);
        return 2;
    }
    const std::string bloxen = std::filesystem::absolute(argv[1]).string();
    std::string game = hall_test::read_text(argv[3]);
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1; 16
    // cores give 4.
    int verifiers = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));

    std::printf("| measured | figure |\n|---|---|\n");
    std::string session = long_session();
    std::vector<double> runs;
    long ticks = 0;
    for (int i = 0; i < 5; ++i) {
        hall::CheckRun run = hall::run_check(bloxen, session, {});
        auto report = hall::parse_check_report(run.out);
        if (run.outcome != hall::CheckRun::kReported || !report) {
            std::fprintf(stderr, "the long session did not check: %s\n", run.detail.c_str());
            return 2;
        }
        ticks = 0;  // the games' own time: the session is at least that long
        for (const auto& g : report->games) ticks += g.ticks;
        runs.push_back(run.seconds);
    }
    double check_s = percentile(runs, 0.5);
    // Play time over checking time is the speed-up: 1200 s of play checked in 0.6 s is 2000x.
    double session_s = double(ticks) / kTicksPerSecond;
    row("verifying a 20-minute session (child process, limits, median of 5)",
        fmt("%.1f ms for %.1f min of play: %.0fx real time (goal 1000x)", check_s * 1000,
            session_s / 60, session_s / check_s));

    for (const char* store : {"sqlite", "postgresql"}) {
        hall_test::TempFolder folder;
        // Declared after the folder and before the server, so on leaving the loop body the server
        // is destroyed first, then the database, then the folder.
        std::unique_ptr<hall_test::Postgres> pg;
        std::string db = (folder.path / "hall.db").string();
        if (std::string(store) == "postgresql") {
            if (!hall_test::Postgres::unavailable().empty()) continue;
            pg = std::make_unique<hall_test::Postgres>(true);
            db = pg->uri();
        }
        hall_test::HallServer hall(
            folder.path, {"--db", db, "--checker", bloxen, "--verifiers", std::to_string(verifiers),
                          "--queue", "10000", "--threads", "96"});
        // Gives the server time to settle, so that the idle figure is taken before any load.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long idle = status_kib(hall.pid(), "VmRSS:");
        long entries = 0;
        for (int clients : {1, 8, 64}) {
            Load l = load(hall, game, clients);
            // Turns the rate back into a count of accepted submissions: 100 a second over 6 s is
            // 600 entries. The sum covers all three phases, as they fill the same database.
            entries += long(l.per_second * kPhaseSeconds);
            std::string what = std::string(store) + ", " + std::to_string(clients) +
                               (clients == 1 ? " client" : " clients");
            // A client has one submission under way at a time, so one client can occupy only one
            // verifier: with 4 verifiers, 1 client divides by 1, and 8 or 64 divide by 4.
            row((what + ": submissions/s (per core)").c_str(),
                fmt("%.0f (%.0f per verifier core)", l.per_second,
                    l.per_second / std::min(clients, verifiers)));
            row((what + ": submission p50 / p99").c_str(),
                fmt("%.1f / %.1f ms", l.p50_ms, l.p99_ms));
            row((what + ": GET /api/top p99 (goal 5 ms)").c_str(), fmt("%.2f ms", l.top_p99_ms));
        }
        // VmHWM is the highest resident size so far, so it covers all three phases. It must be
        // read while the server still runs, before the stop below.
        row((std::string(store) + ": server memory idle / peak").c_str(),
            fmt("%.1f / %.1f MiB", double(idle) / 1024,
                double(status_kib(hall.pid(), "VmHWM:")) / 1024));
        if (pg == nullptr) {
            // Stopped before the file is measured, so the server no longer writes to it.
            hall.stop();
            struct stat st {};
            stat(db.c_str(), &st);
            row("sqlite: bytes per stored entry (file / entries)",
                fmt("%.0f bytes (%.0f entries; a recording of %.0f bytes)",
                    double(st.st_size) / double(std::max(1L, entries)), double(entries),
                    double(game.size() + 8)));
        }
    }
    std::printf(
        "\n%d verifiers, %u cores; each phase %.0f s; every submission a distinct "
        "recording of a real 100-point game; PostgreSQL with fsync on.\n",
        verifiers, std::thread::hardware_concurrency(), kPhaseSeconds);
    return 0;
}
