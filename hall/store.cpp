/*
 * Stores recordings with their entries, tickets and daily seeds, and works out ranks by counting
 * at each request. Each public method passes its work to one helper, which lends a connection,
 * rolls back on an exception and puts the connection back unless the store failed. The mutex
 * guards only the idle list, so calls run side by side on connections of their own. Saving is the
 * one operation here that begins a transaction itself: recording, used tickets and entries stand
 * or fall together.
 */
#include "hall/store.h"

#include <algorithm>

#include "hall/check_report.h"
#include "hall/clock.h"
#include "hall/compress.h"
#include "hall/migrations.h"

namespace hall {
namespace {

// No game lasts a day: a game is live within at most a day and the slack of its ticket, and
// older tickets can be forgotten.
constexpr std::int64_t kLongestGameMs = 24 * 3600 * 1000;

// entry_of reads these by position, so a change of order or number here needs the same change
// there.
constexpr const char* kColumns =
    "id, name, score, rows_cleared, pieces, ticks, seed, live, challenge, time_ms";

// NULL reads as 0. Text that does not start with a number makes stoll throw.
std::int64_t number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

Entry entry_of(const Row& r) {
    Entry e;
    e.id = number(r.at(0));
    e.name = r.at(1).value_or("");
    e.score = number(r.at(2));
    e.rows = number(r.at(3));
    e.pieces = number(r.at(4));
    e.ticks = number(r.at(5));
    e.seed = number(r.at(6));
    e.live = number(r.at(7)) != 0;
    e.challenge = number(r.at(8)) != 0;
    e.time_ms = number(r.at(9));
    return e;
}

}  // namespace

Store::Store(std::unique_ptr<Database> db, std::int64_t live_slack_ms)
    : db_(std::move(db)), live_slack_ms_(live_slack_ms) {
    // The lambdas with nothing to give return 0, because with() keeps the result in a variable and
    // that cannot be void.
    with([](Connection& c) {
        migrate(c);
        return 0;
    });
}

// Members go in reverse order of declaration: the idle connections close before db_, whose mutex
// the SQLite ones refer to.
Store::~Store() = default;

// A connection for the call: an idle one or a new one. A connection that failed is dropped,
// so the next call connects again (PostgreSQL restarted, say).
template <class Fn>
auto Store::with(Fn fn) -> decltype(fn(std::declval<Connection&>())) {
    std::unique_ptr<Connection> c;
    {
        // Held only to take a connection out. Connecting and the queries run unlocked, so a slow
        // one does not hold up other callers.
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            c = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // A failure to connect goes straight to the caller: there is nothing to roll back or put back.
    if (!c) c = db_->connect();
    try {
        auto result = fn(*c);
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        return result;
    } catch (const StoreUnavailable&) {
        c->rollback();
        throw;
    } catch (...) {
        // The connection itself still works, after a constraint error for instance. It is rolled
        // back before it goes back, or the next caller would start inside this transaction.
        c->rollback();
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        throw;
    }
}

// The rank is one more than the entries above: those with a higher score, or the same score and a
// lower id. With 900 (id 3), 700 (id 5) and 700 (id 8), id 8 is third. An entry older than the day
// or week still gets a rank there, the place its score would take.
Ranks Store::ranks(Connection& c, const Entry& e, std::int64_t now_ms) {
    auto above = [&](std::int64_t since) {
        auto rows = c.query(
            "SELECT COUNT(*) FROM entries WHERE (score > $1 OR (score = $1 AND id < $2)) "
            "AND time_ms >= $3",
            {e.score, e.id, since});
        return number(rows.at(0).at(0)) + 1;
    };
    return {above(0), above(day_start_ms(now_ms)), above(week_start_ms(now_ms))};
}

std::vector<RankedEntry> Store::entries_of(Connection& c, std::int64_t recording_id,
                                           std::int64_t now_ms) {
    std::vector<RankedEntry> out;
    auto rows = c.query(
        std::string("SELECT ") + kColumns + " FROM entries WHERE recording_id = $1 ORDER BY game",
        {recording_id});
    for (const Row& r : rows) {
        Entry e = entry_of(r);
        out.push_back({e, ranks(c, e, now_ms)});
    }
    return out;
}

std::vector<RankedEntry> Store::existing(const std::string& sha256,
                                         const std::string& played_sha256, std::int64_t now_ms) {
    return with([&](Connection& c) { return existing_in(c, sha256, played_sha256, now_ms); });
}

// Works on the caller's connection, so save can use it without borrowing a second one.
std::vector<RankedEntry> Store::existing_in(Connection& c, const std::string& sha256,
                                            const std::string& played_sha256, std::int64_t now_ms) {
    auto rows = c.query("SELECT id FROM recordings WHERE sha256 = $1 OR played_sha256 = $2",
                        {sha256, played_sha256});
    if (rows.empty()) return {};
    return entries_of(c, number(rows[0].at(0)), now_ms);
}

Saved Store::save(const std::string& sha256, const std::string& played_sha256,
                  const std::string& recording, std::int64_t now_ms,
                  const std::vector<NewGame>& games) {
    // Compressed before a connection is borrowed, so other writers do not wait for it.
    std::string packed = deflate_text(recording);
    return with([&](Connection& c) {
        Saved saved;
        c.begin();
        // The insert is itself the test for a known recording: on a conflict it returns no row. A
        // separate look beforehand would leave a gap in which another hall could store the same
        // one.
        auto inserted = c.query(
            "INSERT INTO recordings (sha256, played_sha256, size, body, submitted_ms) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING RETURNING id",
            {sha256, played_sha256, std::int64_t(recording.size()), Blob{packed}, now_ms});
        if (inserted.empty()) {
            // Nothing was written. Ending the transaction before reading the old entries lets the
            // next writer in sooner.
            c.rollback();
            saved.entries = existing_in(c, sha256, played_sha256, now_ms);
            return saved;
        }
        std::int64_t recording_id = number(inserted[0].at(0));
        // Only looked up, not drawn: on a day without a seed, no game counts as a challenge.
        auto challenge = c.query("SELECT seed FROM challenges WHERE day = $1", {utc_day(now_ms)});
        std::optional<std::int64_t> challenge_seed;
        if (!challenge.empty()) challenge_seed = number(challenge[0].at(0));
        std::vector<Entry> added;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const NewGame& g = games[i];
            bool live = false;
            if (!g.ticket.empty()) {
                // Used once, whatever it proves: a second recording cannot reuse it.
                auto issued = c.query(
                    "UPDATE tickets SET used = 1 WHERE id = $1 AND used = 0 RETURNING issued_ms",
                    {g.ticket});
                // No row means the ticket is unknown or already used. The game is still stored,
                // only not as live.
                if (!issued.empty()) {
                    std::int64_t took = now_ms - number(issued[0].at(0));
                    // The ticks come from the submitted game, so the time they allow is capped at
                    // a day.
                    std::int64_t played = std::min(ticks_ms(g.ticks), kLongestGameMs);
                    // With 180000 ms played and a slack of 60000, a ticket issued up to 240000 ms
                    // ago makes the game live. A ticket issued later than now_ms does not.
                    live = took >= 0 && took <= played + live_slack_ms_;
                }
            }
            Entry e{0,      g.name,   g.score,
                    g.rows, g.pieces, g.ticks,
                    g.seed, live,     challenge_seed && *challenge_seed == g.seed,
                    now_ms};
            auto id = c.query(
                "INSERT INTO entries (recording_id, game, name, score, rows_cleared, pieces, "
                "ticks, "
                "seed, live, challenge, time_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
                "$11) RETURNING id",
                {recording_id, std::int64_t(i), e.name, e.score, e.rows, e.pieces, e.ticks, e.seed,
                 std::int64_t(e.live), std::int64_t(e.challenge), now_ms});
            e.id = number(id.at(0).at(0));
            added.push_back(e);
        }
        // Ranked once all are inserted, so games of one recording count against each other: of 500
        // and 800, the 500 has the 800 above it.
        for (const Entry& e : added) saved.entries.push_back({e, ranks(c, e, now_ms)});
        c.commit();
        saved.fresh = true;
        return saved;
    });
}

// Equal scores are listed by lower id first, the same order that ranks counts by.
std::vector<Entry> Store::top(Period period, int limit, int live, std::int64_t now_ms) {
    // The challenge falls through to the day's start, like kDay.
    std::int64_t since = period == Period::kAll    ? 0
                         : period == Period::kWeek ? week_start_ms(now_ms)
                                                   : day_start_ms(now_ms);
    return with([&](Connection& c) {
        // The filters are numeric bounds, so one statement serves each case. live -1 gives 0 to 1,
        // live 1 gives 1 to 1, and live 0 gives 0 to 0. The challenge bound is 1 for kChallenge
        // and otherwise 0, which lets both kinds through.
        auto rows =
            c.query(std::string("SELECT ") + kColumns +
                        " FROM entries WHERE time_ms >= $1 AND challenge >= $2 AND "
                        "live >= $3 AND live <= $4 ORDER BY score DESC, id LIMIT $5",
                    {since, std::int64_t(period == Period::kChallenge), std::int64_t(live == 1),
                     std::int64_t(live != 0), std::int64_t(limit)});
        std::vector<Entry> out;
        for (const Row& r : rows) out.push_back(entry_of(r));
        return out;
    });
}

std::optional<Entry> Store::entry(std::int64_t id) {
    return with([&](Connection& c) -> std::optional<Entry> {
        auto rows =
            c.query(std::string("SELECT ") + kColumns + " FROM entries WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        return entry_of(rows[0]);
    });
}

// The id is an entry's, not a recording's: the games of one recording all lead to the same text.
std::optional<std::string> Store::recording(std::int64_t id) {
    return with([&](Connection& c) -> std::optional<std::string> {
        auto rows = c.query(
            "SELECT r.body, r.size FROM recordings r JOIN entries e ON e.recording_id = r.id "
            "WHERE e.id = $1",
            {id});
        if (rows.empty() || !rows[0].at(0)) return std::nullopt;
        // The size column holds the length before compression, as save stored it.
        return inflate_text(*rows[0][0], std::size_t(number(rows[0].at(1))));
    });
}

// The cutoff is the longest wait that save accepts for a live game. If one limit changes, the
// other must follow, or usable tickets would be deleted.
void Store::add_ticket(const std::string& id, std::int64_t now_ms) {
    with([&](Connection& c) {
        // What no game can use any more goes as the next one comes, used or not.
        c.query("DELETE FROM tickets WHERE issued_ms < $1",
                {now_ms - kLongestGameMs - live_slack_ms_});
        c.query("INSERT INTO tickets (id, issued_ms) VALUES ($1, $2)", {id, now_ms});
        return 0;
    });
}

std::int64_t Store::challenge_seed(const std::string& day, std::int64_t candidate) {
    return with([&](Connection& c) {
        // The first insert of the day wins and the read after it gives each caller the same seed:
        // when two halls offer 11 and then 22, both return 11.
        c.query("INSERT INTO challenges (day, seed) VALUES ($1, $2) ON CONFLICT (day) DO NOTHING",
                {day, candidate});
        auto rows = c.query("SELECT seed FROM challenges WHERE day = $1", {day});
        return number(rows.at(0).at(0));
    });
}

std::optional<std::int64_t> Store::challenge_of(const std::string& day) {
    return with([&](Connection& c) -> std::optional<std::int64_t> {
        auto rows = c.query("SELECT seed FROM challenges WHERE day = $1", {day});
        if (rows.empty()) return std::nullopt;
        return number(rows[0].at(0));
    });
}

// An idle connection that has gone bad makes this throw and is dropped.
void Store::ping() {
    with([](Connection& c) {
        c.query("SELECT 1");
        return 0;
    });
}

}  // namespace hall
