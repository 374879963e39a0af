#include "hall/server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "hall/check_report.h"
#include "hall/client_address.h"
#include "hall/clock.h"
#include "hall/connection_pool.h"
#include "hall/deadline_server.h"
#include "hall/digest.h"
#include "hall/html.h"
#include "hall/metrics.h"
#include "hall/rate_limit.h"
#include "hall/site_files.h"
#include "hall/store.h"
#include "hall/submission.h"
#include "hall/verifier.h"
#include "hall/verifier_pool.h"

namespace hall {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kDefaultName = "Anonymous";
// The game's page runs WebAssembly and keeps its style in the page; the hall's own pages run
// no script at all.
constexpr const char* kSitePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
    "'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
constexpr const char* kHallPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

void log_line(const std::string& line) {
    std::fprintf(stderr, "bloxen-hall: %s\n", line.c_str());
}

void error(httplib::Response& res, int status, const std::string& reason) {
    res.status = status;
    res.set_content(json{{"error", reason}}.dump() + "\n", kJson);
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", kJson);
}

json entry_json(const Entry& e) {
    return {{"id", e.id},     {"name", e.name},          {"score", e.score},
            {"rows", e.rows}, {"pieces", e.pieces},      {"date", iso_time(e.time_ms)},
            {"live", e.live}, {"challenge", e.challenge}};
}

json ranked_json(const RankedEntry& r) {
    const Entry& e = r.entry;
    return {{"id", e.id},
            {"score", e.score},
            {"rows", e.rows},
            {"pieces", e.pieces},
            {"name", e.name},
            {"live", e.live},
            {"challenge", e.challenge},
            {"rank", {{"all", r.rank.all}, {"day", r.rank.day}, {"week", r.rank.week}}}};
}

json entries_json(const std::vector<RankedEntry>& entries) {
    json out = json::array();
    for (const RankedEntry& r : entries) out.push_back(ranked_json(r));
    return out;
}

std::optional<Period> period_of(const std::string& text) {
    if (text.empty() || text == "all") return Period::kAll;
    if (text == "day") return Period::kDay;
    if (text == "week") return Period::kWeek;
    if (text == "challenge") return Period::kChallenge;
    return std::nullopt;
}

const char* period_name(Period p) {
    switch (p) {
        case Period::kDay:
            return "day";
        case Period::kWeek:
            return "week";
        case Period::kChallenge:
            return "challenge";
        default:
            return "all";
    }
}

std::optional<std::int64_t> id_of(const std::string& text) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

std::string random_hex(std::size_t bytes) {
    static thread_local std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    while (out.size() < bytes * 2) {
        unsigned v = device();
        for (int i = 0; i < 4 && out.size() < bytes * 2; ++i, v >>= 8) {
            out += kHex[(v >> 4) & 15];
            out += kHex[v & 15];
        }
    }
    return out;
}

// An ETag from the body: FNV-1a, enough to tell two tables apart.
std::string etag_of(const std::string& body) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
    return text;
}

class Hall {
  public:
    explicit Hall(const Options& o)
        : options_(o),
          clock_(o.clock_file),
          store_(open_database(o.db), std::int64_t(o.live_slack_seconds) * 1000),
          verifiers_(o.verifiers, o.queue),
          submits_(o.submit_rate, o.submit_burst),
          reads_(o.read_rate, o.read_burst) {
        limits_.cpu_seconds = o.check_cpu_seconds;
        limits_.wall_seconds = o.check_wall_seconds;
        limits_.memory_bytes = long(o.check_memory_mib) << 20;
    }

    void routes(httplib::Server& svr) {
        svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return guard(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                   : httplib::Server::HandlerResponse::Handled;
        });
        svr.set_post_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) { headers(req, res); });
        svr.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 413) {
                // Refused by the library from its Content-Length, before any handler.
                metrics_.submission(Outcome::kTooLarge);
                return error(res, 413, "the recording is larger than 256 KiB");
            }
            std::string what = res.status == 404   ? "not found"
                               : res.status == 400 ? "bad request"
                               : res.status == 405 ? "method not allowed"
                                                   : "error " + std::to_string(res.status);
            if (req.path.rfind("/api/", 0) == 0) return error(res, res.status, what);
            res.set_content(std::to_string(res.status) + " " + what + "\n",
                            "text/plain; charset=utf-8");
        });
        svr.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
                try {
                    std::rethrow_exception(ep);
                } catch (const StoreUnavailable& e) {
                    log_line(std::string("store unavailable: ") + e.what());
                    res.set_header("Retry-After", "5");
                    error(res, 503, "the hall's store is unavailable; try again soon");
                } catch (const std::exception& e) {
                    log_line(std::string("error: ") + e.what());
                    error(res, 500, "internal error");
                }
            });

        svr.Get("/api/", [](const httplib::Request&, httplib::Response& res) {
            reply(res, 200, {{"hall", "bloxen-hall"}, {"version", BLOXEN_VERSION}});
        });
        svr.Post("/api/games",
                 [this](const httplib::Request& req, httplib::Response& res) { submit(req, res); });
        svr.Get("/api/top",
                [this](const httplib::Request& req, httplib::Response& res) { top(req, res); });
        svr.Get(R"(/api/games/([^/]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                    auto id = id_of(req.matches[1]);
                    auto e = id ? store_.entry(*id) : std::nullopt;
                    if (!e) return error(res, 404, "no such entry");
                    reply(res, 200, entry_json(*e));
                });
        svr.Get(R"(/api/games/([^/]+)/recording)",
                [this](const httplib::Request& req, httplib::Response& res) {
                    auto id = id_of(req.matches[1]);
                    auto text = id ? store_.recording(*id) : std::nullopt;
                    if (!text) return error(res, 404, "no such entry");
                    res.set_content(*text, "text/plain; charset=utf-8");
                });
        svr.Post("/api/tickets", [this](const httplib::Request&, httplib::Response& res) {
            std::string id = random_hex(16);
            std::int64_t now = clock_.now_ms();
            store_.add_ticket(id, now);
            reply(res, 201, {{"ticket", id}, {"time", now}});
        });
        svr.Get("/api/challenge", [this](const httplib::Request&, httplib::Response& res) {
            std::string day = utc_day(clock_.now_ms());
            std::int64_t seed = store_.challenge_seed(day, std::int64_t(std::random_device()()));
            reply(res, 200, {{"date", day}, {"seed", seed}});
        });
        svr.Get("/hall", [this](const httplib::Request& req, httplib::Response& res) {
            hall_view(req, res);
        });
        svr.Get("/hall.css", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "max-age=3600");
            res.set_content(kHallCss, "text/css; charset=utf-8");
        });
        svr.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
            store_.ping();
            res.set_content("ok\n", "text/plain; charset=utf-8");
        });
        svr.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(metrics_.text(verifiers_.waiting(), verifiers_.active()),
                            "text/plain; version=0.0.4; charset=utf-8");
        });
        svr.Options(R"(/api/.*)",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        if (!options_.site.empty() && std::filesystem::is_directory(options_.site)) {
            site_real_ = std::filesystem::canonical(options_.site);
            svr.set_mount_point("/", site_real_.string());
            svr.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
        } else {
            log_line("no game page at " + options_.site + ": / answers 404");
        }
    }

  private:
    // The guards every request passes: the connection cap, the rate limits, the origin.
    bool guard(const httplib::Request& req, httplib::Response& res) {
        metrics_.request();
        if (!site_real_.empty() && (req.method == "GET" || req.method == "HEAD") &&
            !inside_site(site_real_, req.path)) {
            error(res, 404, "not found");
            return false;
        }
        bool writes = req.method == "POST";
        if (writes && !same_origin(req)) {
            error(res, 403, "posts come from this hall's own pages only");
            return false;
        }
        if (!(writes ? submits_ : reads_).take(client(req))) {
            if (req.path == "/api/games") metrics_.submission(Outcome::kRateLimited);
            res.set_header("Retry-After", writes ? "10" : "1");
            error(res, 429, "too many requests; slow down");
            return false;
        }
        return true;
    }

    std::string client(const httplib::Request& req) const {
        std::size_t hops = req.get_header_value_count("X-Forwarded-For");
        std::string last = hops ? req.get_header_value("X-Forwarded-For", hops - 1) : "";
        return client_of(req.remote_addr, last, options_.trusted_proxy);
    }

    bool same_origin(const httplib::Request& req) const {
        if (!req.has_header("Origin")) return true;  // not a browser's cross-site post
        std::string origin = req.get_header_value("Origin");
        if (!options_.allow_origin.empty() && origin == options_.allow_origin) return true;
        std::string host = req.get_header_value("Host");
        return origin == "http://" + host || origin == "https://" + host;
    }

    void headers(const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "same-origin");
        bool ours = req.path.rfind("/api/", 0) == 0 || req.path == "/hall" ||
                    req.path == "/hall.css" || req.path == "/metrics" || req.path == "/healthz";
        res.set_header("Content-Security-Policy", ours ? kHallPolicy : kSitePolicy);
        if (!options_.allow_origin.empty() &&
            req.get_header_value("Origin") == options_.allow_origin) {
            res.set_header("Access-Control-Allow-Origin", options_.allow_origin);
            res.set_header("Access-Control-Allow-Methods", "GET, POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Vary", "Origin");
        }
    }

    void submit(const httplib::Request& req, httplib::Response& res) {
        const std::string& body = req.body;
        if (body.size() > kMaxRecording) {
            metrics_.submission(Outcome::kTooLarge);
            return error(res, 413, "the recording is larger than 256 KiB");
        }
        auto refuse = [&](Outcome outcome, int status, const std::string& why) {
            metrics_.submission(outcome);
            error(res, status, why);
        };
        if (auto problem = recording_problem(body))
            return refuse(Outcome::kMalformed, 400, *problem);
        std::optional<std::string> given_name;
        if (req.has_param("name")) {
            given_name = valid_name(req.get_param_value("name"));
            if (!given_name)
                return refuse(Outcome::kMalformed, 400,
                              "the name must be 1 to 10 characters of code page 437, without ':'");
        }

        // A recording already here is answered from the store, with no verifier's time.
        std::string sha256 = sha256_hex(body), played = sha256_hex(played_lines(body));
        std::vector<RankedEntry> known = store_.existing(sha256, played, clock_.now_ms());
        if (!known.empty()) {
            metrics_.submission(Outcome::kDuplicate);
            return reply(res, 200, {{"entries", entries_json(known)}});
        }

        CheckRun run;
        {
            VerifierPool::Slot slot(verifiers_);
            if (!slot.held()) {
                res.set_header("Retry-After", "2");
                return refuse(Outcome::kBusy, 503, "the hall is busy verifying; try again soon");
            }
            run = run_check(options_.checker, body, limits_);
        }
        metrics_.verification(run.seconds);
        if (run.outcome == CheckRun::kRefused) {
            // FILE:LINE: message, FILE being the verifier's copy: the line and the message.
            std::string line = run.detail;
            std::size_t at = line.find(".script:");
            if (at != std::string::npos) line = "line " + line.substr(at + 8);
            return refuse(Outcome::kMalformed, 400, "the recording is not valid: " + line);
        }
        std::optional<CheckReport> report;
        if (run.outcome == CheckRun::kReported) report = parse_check_report(run.out);
        if (report && report->sha256 != sha256) {
            log_line("the verifier's digest is not the recording's: " + report->sha256);
            report.reset();
        }
        if (!report) {
            log_line("submission from " + client(req) + " could not be verified: " +
                     (run.outcome == CheckRun::kReported ? "unreadable report" : run.detail));
            return refuse(Outcome::kUnverified, 422, "the recording could not be verified");
        }
        if (!report->plausible)
            return refuse(Outcome::kRefused, 422,
                          "the recording is not plausible: " + report->reason);

        std::vector<Ticket> tickets = tickets_of(body);
        std::vector<NewGame> games;
        for (const CheckedGame& g : report->games) {
            if (!g.ended) continue;
            NewGame n;
            n.name = g.name ? *g.name : given_name.value_or(kDefaultName);
            n.score = g.score;
            n.rows = g.rows;
            n.pieces = g.pieces;
            n.ticks = g.ticks;
            n.seed = g.seed;
            for (Ticket& t : tickets) {
                if (t.id.empty() || t.seed != g.seed) continue;
                n.ticket = std::move(t.id);
                t.id.clear();
                break;
            }
            games.push_back(std::move(n));
        }
        if (games.empty())
            return refuse(Outcome::kRefused, 422, "no finished game in the recording");

        Saved saved;
        try {
            saved = store_.save(sha256, played, body, clock_.now_ms(), games);
        } catch (const StoreUnavailable& e) {
            log_line(std::string("store unavailable: ") + e.what());
            res.set_header("Retry-After", "5");
            return refuse(Outcome::kUnavailable, 503,
                          "the hall's store is unavailable; try again soon");
        }
        if (saved.fresh) ++generation_;
        metrics_.submission(saved.fresh ? Outcome::kAccepted : Outcome::kDuplicate);
        reply(res, saved.fresh ? 201 : 200, {{"entries", entries_json(saved.entries)}});
    }

    void top(const httplib::Request& req, httplib::Response& res) {
        auto period = period_of(req.get_param_value("period"));
        int limit = 100;
        if (req.has_param("limit")) {
            auto n = id_of(req.get_param_value("limit"));
            if (!n || *n > 100) return error(res, 400, "limit must be 1 to 100");
            limit = int(*n);
        }
        if (!period) return error(res, 400, "period must be all, day, week or challenge");
        auto [body, etag] = cached_top(*period, limit);
        res.set_header("ETag", etag);
        res.set_header("Cache-Control", "max-age=5");
        if (req.get_header_value("If-None-Match") == etag) {
            res.status = 304;
            return;
        }
        res.set_content(body, kJson);
    }

    // The tables are read far more often than they change: each is made again only after a
    // submission to this hall, or a second on (for what other halls of the store took).
    std::pair<std::string, std::string> cached_top(Period period, int limit) {
        // The day is part of the key: a table of the day ends with it.
        std::int64_t now_ms = clock_.now_ms();
        std::string key =
            std::string(period_name(period)) + "/" + std::to_string(limit) + "/" + utc_day(now_ms);
        auto now = std::chrono::steady_clock::now();
        long generation = generation_.load();
        {
            std::lock_guard lock(top_mutex_);
            auto it = top_cache_.find(key);
            if (it != top_cache_.end() && it->second.generation == generation &&
                now - it->second.made < std::chrono::seconds(1))
                return {it->second.body, it->second.etag};
        }
        json entries = json::array();
        for (const Entry& e : store_.top(period, limit, -1, now_ms))
            entries.push_back(entry_json(e));
        std::string body =
            json{{"period", period_name(period)}, {"entries", entries}}.dump() + "\n";
        std::string etag = etag_of(body);
        std::lock_guard lock(top_mutex_);
        top_cache_[key] = {body, etag, now, generation};
        return {body, etag};
    }

    void hall_view(const httplib::Request& req, httplib::Response& res) {
        HallView view;
        view.period = period_of(req.get_param_value("period")).value_or(Period::kAll);
        std::string live = req.get_param_value("live");
        view.live = live == "1" ? 1 : live == "0" ? 0 : -1;
        std::int64_t now = clock_.now_ms();
        view.day = utc_day(now);
        if (view.period == Period::kChallenge) {
            view.challenge_seed = store_.challenge_of(view.day).value_or(-1);
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(hall_page(view, store_.top(view.period, 100, view.live, now)),
                        "text/html; charset=utf-8");
    }

    const Options& options_;
    std::filesystem::path site_real_;  // empty: no site
    Clock clock_;
    Store store_;
    VerifierPool verifiers_;
    RateLimit submits_, reads_;
    Metrics metrics_;
    CheckLimits limits_;
    struct CachedTop {
        std::string body, etag;
        std::chrono::steady_clock::time_point made;
        long generation;
    };
    std::mutex top_mutex_;
    std::map<std::string, CachedTop> top_cache_;
    std::atomic<long> generation_{0};
};

httplib::Server* g_server = nullptr;

}  // namespace

int serve(const Options& options) {
    // The signals are taken by one thread of their own; every other thread keeps them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Under a file-size limit (LimitFSIZE=, say) a write past it fails like a full disk, and
    // the submission is answered 503, instead of the hall being killed in the middle.
    signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Hall> hall;
    try {
        hall = std::make_unique<Hall>(options);
    } catch (const std::exception& e) {
        log_line(std::string("cannot open the store: ") + e.what());
        return 1;
    }
    DeadlineServer svr;
    g_server = &svr;
    std::size_t threads = std::size_t(options.threads);
    std::size_t cap = std::size_t(options.max_connections);
    svr.new_task_queue = [threads, cap] { return new ConnectionPool(threads, cap); };
    svr.set_request_deadline(options.timeout_seconds);
    svr.set_read_timeout(options.timeout_seconds, 0);
    svr.set_write_timeout(options.timeout_seconds, 0);
    svr.set_keep_alive_timeout(2);
    svr.set_keep_alive_max_count(100);
    svr.set_payload_max_length(kMaxRecording);
    hall->routes(svr);

    // The library listens with a backlog of 5, which drops the connections of a burst of
    // clients into the kernel's seconds-long retries: the socket is noted as it is made and
    // given a longer backlog once it listens.
    int listen_fd = -1;
    svr.set_socket_options([&listen_fd](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listen_fd = sock;
    });
    // Port 0: any free one (the tests' way), printed below.
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(options.host);
    else if (!svr.bind_to_port(options.host, port))
        port = -1;
    if (port <= 0) {
        log_line("cannot listen on " + options.host + ":" + std::to_string(options.port));
        return 1;
    }
    if (listen_fd >= 0) ::listen(listen_fd, 1024);
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        log_line("stopping: finishing the requests in flight");
        svr.stop();
    });
    std::printf("bloxen-hall %s listening on http://%s:%d/ (store %s)\n", BLOXEN_VERSION,
                options.host.c_str(), port,
                options.db.rfind("postgres", 0) == 0 ? "postgresql" : options.db.c_str());
    std::fflush(stdout);
    bool ok = svr.listen_after_bind();
    if (!ok && svr.is_running()) log_line("the server stopped");
    // The stopper is still waiting when listening failed by itself: wake it.
    if (stopper.joinable()) {
        kill(getpid(), SIGTERM);
        stopper.join();
    }
    return 0;
}

}  // namespace hall
