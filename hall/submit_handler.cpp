/*
 * Takes one posted recording from raw bytes to stored games and an HTTP answer. Size, text and
 * name are checked first, then the store is asked for the recording, and only an unknown one waits
 * for a verifier slot. Scores and seeds come from the verifier's report, while tickets are read
 * from the recording's text and matched to games by seed. Each return from answer counts one
 * submission outcome in the metrics.
 */
#include "hall/submit_handler.h"

#include "hall/answers.h"
#include "hall/check_report.h"
#include "hall/digest.h"
#include "hall/submission.h"
#include "hall/verifier.h"

namespace hall {
namespace {

constexpr const char* kDefaultName = "Anonymous";

}  // namespace

// The arguments are kept by reference and must outlive the handler. Pool size and limits are
// copied here, so a later change to the options does not reach them.
SubmitHandler::SubmitHandler(const Options& o, Store& store, Clock& clock, Metrics& metrics,
                             TopCache& top)
    : options_(o),
      store_(store),
      clock_(clock),
      metrics_(metrics),
      top_(top),
      verifiers_(o.verifiers, o.queue) {
    limits_.cpu_seconds = o.check_cpu_seconds;
    limits_.wall_seconds = o.check_wall_seconds;
    // 512 MiB becomes 536870912 bytes; 0 stays 0, which run_check takes as no memory limit.
    limits_.memory_bytes = long(o.check_memory_mib) << 20;
}

void SubmitHandler::answer(const httplib::Request& req, httplib::Response& res,
                           const std::string& client) {
    const std::string& body = req.body;
    if (body.size() > kMaxRecording) {
        metrics_.submission(Outcome::kTooLarge);
        return error(res, 413, "the recording is larger than 256 KiB");
    }
    auto refuse = [&](Outcome outcome, int status, const std::string& why) {
        metrics_.submission(outcome);
        error(res, status, why);
    };
    if (auto problem = recording_problem(body)) return refuse(Outcome::kMalformed, 400, *problem);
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
        // The slot is held for this block only, so parsing and saving do not keep the next
        // submission waiting.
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
    // A report on other bytes counts as none, so it ends in the unverified answer below.
    if (report && report->sha256 != sha256) {
        log_line("the verifier's digest is not the recording's: " + report->sha256);
        report.reset();
    }
    if (!report) {
        log_line("submission from " + client + " could not be verified: " +
                 (run.outcome == CheckRun::kReported ? "unreadable report" : run.detail));
        return refuse(Outcome::kUnverified, 422, "the recording could not be verified");
    }
    if (!report->plausible)
        return refuse(Outcome::kRefused, 422, "the recording is not plausible: " + report->reason);

    std::vector<Ticket> tickets = tickets_of(body);
    std::vector<NewGame> games;
    for (const CheckedGame& g : report->games) {
        if (!g.ended) continue;
        NewGame n;
        // A name in the recording wins over the one sent with the request.
        n.name = g.name ? *g.name : given_name.value_or(kDefaultName);
        n.score = g.score;
        n.rows = g.rows;
        n.pieces = g.pieces;
        n.ticks = g.ticks;
        n.seed = g.seed;
        for (Ticket& t : tickets) {
            // Each ticket serves one game: with two tickets and two games all of seed 7, the first
            // game takes the first ticket and empties it, and the second game takes the other.
            if (t.id.empty() || t.seed != g.seed) continue;
            n.ticket = std::move(t.id);
            // A moved-from string may still hold text, so the used mark is set explicitly.
            t.id.clear();
            break;
        }
        games.push_back(std::move(n));
    }
    if (games.empty()) return refuse(Outcome::kRefused, 422, "no finished game in the recording");

    Saved saved;
    try {
        saved = store_.save(sha256, played, body, clock_.now_ms(), games);
    } catch (const StoreUnavailable& e) {
        log_line(std::string("store unavailable: ") + e.what());
        res.set_header("Retry-After", "5");
        return refuse(Outcome::kUnavailable, 503,
                      "the hall's store is unavailable; try again soon");
    }
    // Comes after the save: bumped earlier, a reader could cache the old table under the new
    // generation.
    if (saved.fresh) top_.changed();
    metrics_.submission(saved.fresh ? Outcome::kAccepted : Outcome::kDuplicate);
    reply(res, saved.fresh ? 201 : 200, {{"entries", entries_json(saved.entries)}});
}

}  // namespace hall
