/*
 * Owns the hall's parts (clock, store, counters, caches, limits) and wires them to the HTTP
 * library. A request first meets guard(), which may answer it on the spot; otherwise a route or
 * the mounted site folder does. Errors without a body get one, exceptions become 503 or 500, and
 * headers() marks the answer last. The handlers capture the Impl, so Routes must outlive the
 * server's use of them.
 */
#include "hall/routes.h"

#include <filesystem>
#include <random>

#include "hall/answers.h"
#include "hall/client_address.h"
#include "hall/clock.h"
#include "hall/html.h"
#include "hall/metrics.h"
#include "hall/rate_limit.h"
#include "hall/site_files.h"
#include "hall/store.h"
#include "hall/submission.h"
#include "hall/submit_handler.h"
#include "hall/top_cache.h"

namespace hall {
namespace {

using nlohmann::json;

// The game's page runs WebAssembly and keeps its style in the page; the hall's own pages run
// no script at all.
constexpr const char* kSitePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
    "'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
// Everything is denied but the stylesheet and images of the hall itself, so markup that slipped
// into a page still could not run a script or post a form.
constexpr const char* kHallPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// Two digits for each byte, high half first: byte 0xa7 gives "a7". One draw of the device supplies
// up to four bytes, so 16 bytes take four draws and give 32 digits. The device is per thread, so
// concurrent requests share no state here.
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

}  // namespace

class Routes::Impl {
  public:
    // Members are built in the order they are declared, not the order of this list: the store,
    // clock and counters must stay declared above top_ and submissions_, which are handed
    // references to them. Opening the database may throw, and then no Impl exists.
    explicit Impl(const Options& o)
        : options_(o),
          clock_(o.clock_file),
          store_(open_database(o.db), std::int64_t(o.live_slack_seconds) * 1000),
          top_(store_, clock_),
          submissions_(o, store_, clock_, metrics_, top_),
          submits_(o.submit_rate, o.submit_burst),
          reads_(o.read_rate, o.read_burst) {}

    void install(httplib::Server& svr) {
        // Handled means guard() has already written the refusal, and the library then skips routes
        // and site files.
        svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return guard(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                   : httplib::Server::HandlerResponse::Handled;
        });
        svr.set_post_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) { headers(req, res); });
        svr.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
            // A handler that wrote its own error text keeps it; this fills in only the library's
            // bare statuses.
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
            // API clients get the same form of error as from the handlers; other paths get a line
            // of plain text.
            if (req.path.rfind("/api/", 0) == 0) return error(res, res.status, what);
            res.set_content(std::to_string(res.status) + " " + what + "\n",
                            "text/plain; charset=utf-8");
        });
        svr.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
                // The details go to the log only. The client gets a fixed text, and a 503 with a
                // time to retry when the store is the cause.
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
        svr.Post("/api/games", [this](const httplib::Request& req, httplib::Response& res) {
            submissions_.answer(req, res, client(req));
        });
        svr.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) {
            top_.answer(req, res);
        });
        svr.Get(R"(/api/games/([^/]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                    // An id that does not parse and one that is not stored give the same 404, and
                    // the first never reaches the store.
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
            // Stored before it is handed out: if this throws, the client gets an error instead of
            // a ticket the store does not know.
            store_.add_ticket(id, now);
            reply(res, 201, {{"ticket", id}, {"time", now}});
        });
        svr.Get("/api/challenge", [this](const httplib::Request&, httplib::Response& res) {
            std::string day = utc_day(clock_.now_ms());
            // A fresh random number goes along with each call, but the answer is the seed the
            // store returns. The draw is an unsigned number widened to 64 bits, so it cannot be
            // the -1 that HallView uses for "not drawn".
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
            // If the ping throws, the exception handler answers and "ok" is never sent.
            store_.ping();
            res.set_content("ok\n", "text/plain; charset=utf-8");
        });
        svr.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(metrics_.text(submissions_.verifiers().waiting(),
                                          submissions_.verifiers().active()),
                            "text/plain; version=0.0.4; charset=utf-8");
        });
        // The preflight a browser sends before a cross-origin post. The headers it looks for are
        // added by headers(), as for other answers. It passes guard() like the rest and spends a
        // token of the read limit.
        svr.Options(R"(/api/.*)",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        if (!options_.site.empty() && std::filesystem::is_directory(options_.site)) {
            // Resolved once, links included, so that guard() compares against the real folder.
            // Setting it also switches that check on, so install() must run before the server
            // listens.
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
        // Counted before any refusal, so the total includes those turned away. The order below
        // matters: a request refused for its path or origin costs its client no token.
        metrics_.request();
        if (!site_real_.empty() && (req.method == "GET" || req.method == "HEAD") &&
            !inside_site(site_real_, req.path)) {
            error(res, 404, "not found");
            return false;
        }
        // Only a POST draws on the submission limit. Tickets are posted too, so a game sent with a
        // fresh ticket spends two tokens.
        bool writes = req.method == "POST";
        if (writes && !same_origin(req)) {
            error(res, 403, "posts come from this hall's own pages only");
            return false;
        }
        if (!(writes ? submits_ : reads_).take(client(req))) {
            if (req.path == "/api/games") metrics_.submission(Outcome::kRateLimited);
            // With the default rates, 10 s bring back 5 submission tokens and 1 s brings back 50
            // read tokens.
            res.set_header("Retry-After", writes ? "10" : "1");
            error(res, 429, "too many requests; slow down");
            return false;
        }
        return true;
    }

    // The key of the rate limits. With several X-Forwarded-For headers the last is passed on,
    // being the one added nearest to the hall; client_of() weighs it against the peer's address
    // and the configured proxy. Without the header the text is empty, which also keeps hops - 1
    // from wrapping around.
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
        // The game's page learns from this mark on its own address that a hall serves it: a
        // question any host answers, where one for a path of the hall's alone fails on a
        // static host.
        res.set_header("Bloxen-Hall", BLOXEN_VERSION);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "same-origin");
        // rfind with position 0 tests for a prefix. A new page of the hall outside /api/ must be
        // added here, or it gets the looser policy of the game.
        bool ours = req.path.rfind("/api/", 0) == 0 || req.path == "/hall" ||
                    req.path == "/hall.css" || req.path == "/metrics" || req.path == "/healthz";
        res.set_header("Content-Security-Policy", ours ? kHallPolicy : kSitePolicy);
        // The one configured origin is named, never "*". Vary tells caches that the answer depends
        // on who asked.
        if (!options_.allow_origin.empty() &&
            req.get_header_value("Origin") == options_.allow_origin) {
            res.set_header("Access-Control-Allow-Origin", options_.allow_origin);
            res.set_header("Access-Control-Allow-Methods", "GET, POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Vary", "Origin");
        }
    }

    void hall_view(const httplib::Request& req, httplib::Response& res) {
        HallView view;
        // A missing or unknown period shows all time instead of an error; likewise a "live" other
        // than 0 or 1 counts as not given.
        view.period = period_of(req.get_param_value("period")).value_or(Period::kAll);
        std::string live = req.get_param_value("live");
        view.live = live == "1" ? 1 : live == "0" ? 0 : -1;
        // Read once, so that the day shown and the entries listed agree even when midnight falls
        // between the two.
        std::int64_t now = clock_.now_ms();
        view.day = utc_day(now);
        if (view.period == Period::kChallenge) {
            // Only looks the seed up: opening the page offers the store no number to draw, unlike
            // /api/challenge.
            view.challenge_seed = store_.challenge_of(view.day).value_or(-1);
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(hall_page(view, store_.top(view.period, 100, view.live, now)),
                        "text/html; charset=utf-8");
    }

    // A reference, not a copy: the Options given to Routes must outlive it.
    const Options& options_;
    std::filesystem::path site_real_;  // empty: no site
    Clock clock_;
    Store store_;
    Metrics metrics_;
    TopCache top_;
    SubmitHandler submissions_;
    RateLimit submits_, reads_;
};

Routes::Routes(const Options& options) : impl_(std::make_unique<Impl>(options)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
Routes::~Routes() = default;

void Routes::install(httplib::Server& svr) {
    impl_->install(svr);
}

}  // namespace hall
