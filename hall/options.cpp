/*
 * Turns the argument list into an Options, or into an exit status once something has been printed.
 * One loop takes the arguments in pairs of name and value, checks each value as it is read and
 * stops at the first bad one. What depends on the machine or on other options is settled after the
 * loop: the number of verifiers, the queue, the verifier's path.
 */
#include "hall/options.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "hall/client_address.h"

namespace hall {
namespace {

constexpr const char* kUsage =
    "usage: bloxen-hall [--listen ADDR:PORT] [--db PATH|postgresql://...] [--site DIR]\n"
    "                   [--checker BLOXEN] [--allow-origin ORIGIN] [--trusted-proxy ADDR]\n"
    "                   [--verifiers N] [--queue N]\n"
    "                   [--check-cpu S] [--check-wall S] [--check-memory MIB] [--live-slack S]\n"
    "                   [--submit-rate PER_S] [--submit-burst N] [--read-rate PER_S]\n"
    "                   [--read-burst N] [--max-connections N] [--threads N] [--timeout S]\n"
    "                   [--help] [--version]\n"
    "The hall of fame of BLOXEN X: every score is the one its recording gives when\n"
    "`bloxen --check` replays it. Defaults: --listen 127.0.0.1:8080 --db hall.db\n"
    "--site " BLOXEN_HALL_SITE " (the game's page, as `make web` builds it).\n";

// Takes the whole text or nothing: "12x", " 12", "+12", "-1" and a number too large for T all
// fail. A failed call may still have written *out ("12x" leaves 12), which is harmless because the
// caller then gives up.
template <class T>
bool number(const std::string& text, T* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size() && *out >= 0;
}

// The `bloxen` beside this program (a build tree), else the packaged one.
std::string default_checker() {
    // The link names the running program itself, so the neighbour is found whatever the current
    // folder or PATH. An unreadable link falls through to the packaged path.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = self.parent_path() / "bloxen";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return "/usr/games/bloxen";
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions p;
    Options& o = p.options;
    o.site = BLOXEN_HALL_SITE;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "bloxen-hall: %s\n%s", why.c_str(), kUsage);
        p.exit_status = 2;
        return p;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            p.exit_status = 0;
            return p;
        }
        if (a == "--version") {
            std::printf("bloxen-hall %s\n", BLOXEN_VERSION);
            p.exit_status = 0;
            return p;
        }
        // Every option from here on takes a value, and this is tested before the name is: an
        // unknown option standing last is reported as lacking a value.
        if (i + 1 >= args.size()) return fail("no value after " + a);
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--listen") {
            // The last colon splits off the port, so that an IPv6 address keeps its own:
            // "[::1]:8080" gives port 8080 and "[::1]", which loses its brackets below. ":8080" is
            // refused for its empty host. Port 0 passes and lets serve() bind any free port.
            std::size_t colon = v.rfind(':');
            ok = colon != std::string::npos && colon > 0 && number(v.substr(colon + 1), &o.port) &&
                 o.port <= 65535;
            if (ok) o.host = v.substr(0, colon);
            if (o.host.size() > 2 && o.host.front() == '[')
                o.host = o.host.substr(1, o.host.size() - 2);
        } else if (a == "--db") {
            o.db = v;
            ok = !v.empty();
        } else if (a == "--site") {
            o.site = v;
        } else if (a == "--checker") {
            o.checker = v;
        } else if (a == "--allow-origin") {
            o.allow_origin = v;
        } else if (a == "--trusted-proxy") {
            // Kept in its normal form rather than as typed.
            auto address = normal_address(v);
            ok = address.has_value();
            if (ok) o.trusted_proxy = *address;
        } else if (a == "--clock-file") {
            o.clock_file = v;
        } else if (a == "--verifiers") {
            ok = number(v, &o.verifiers);
        } else if (a == "--queue") {
            ok = number(v, &o.queue);
        } else if (a == "--check-cpu") {
            ok = number(v, &o.check_cpu_seconds) && o.check_cpu_seconds > 0;
        } else if (a == "--check-wall") {
            ok = number(v, &o.check_wall_seconds) && o.check_wall_seconds > 0;
        } else if (a == "--check-memory") {
            ok = number(v, &o.check_memory_mib);
        } else if (a == "--live-slack") {
            ok = number(v, &o.live_slack_seconds);
        } else if (a == "--submit-rate") {
            ok = number(v, &o.submit_rate);
        } else if (a == "--submit-burst") {
            // A bucket never holds more than the burst and a request costs one whole token, so a
            // burst below 1 would refuse every request.
            ok = number(v, &o.submit_burst) && o.submit_burst >= 1;
        } else if (a == "--read-rate") {
            ok = number(v, &o.read_rate);
        } else if (a == "--read-burst") {
            ok = number(v, &o.read_burst) && o.read_burst >= 1;
        } else if (a == "--max-connections") {
            ok = number(v, &o.max_connections) && o.max_connections > 0;
        } else if (a == "--threads") {
            ok = number(v, &o.threads) && o.threads > 0;
        } else if (a == "--timeout") {
            ok = number(v, &o.timeout_seconds) && o.timeout_seconds > 0;
        } else {
            return fail("unknown option " + a);
        }
        if (!ok) return fail("bad value for " + a + ": " + v);
    }
    // hardware_concurrency() may answer 0 when it cannot tell. Asking for more verifiers than
    // cores is cut down quietly: 16 on 8 cores becomes 8.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (o.verifiers == 0 || o.verifiers > int(cores)) o.verifiers = int(cores);
    // After the line above, so that it multiplies the final number: 8 verifiers give a queue of
    // 32.
    if (o.queue == 0) o.queue = 4 * o.verifiers;
    if (o.checker.empty()) o.checker = default_checker();
    // The verifier starts in a folder of its own: a relative name would not find it there.
    o.checker = std::filesystem::absolute(o.checker).string();
    return p;
}

}  // namespace hall
