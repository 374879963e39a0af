// The hall's entries, recordings, tickets and daily challenges, in either store. The store is
// the only state halls share: any number of them can serve one PostgreSQL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hall/sql.h"

namespace hall {

struct Entry {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0, rows = 0, pieces = 0, ticks = 0, seed = 0;
    bool live = false, challenge = false;
    std::int64_t time_ms = 0;
};

struct Ranks {
    std::int64_t all = 0, day = 0, week = 0;
};

struct RankedEntry {
    Entry entry;
    Ranks rank;
};

// A finished game of a verified recording, as it is to be stored.
struct NewGame {
    std::string name;
    std::int64_t score = 0, rows = 0, pieces = 0, ticks = 0, seed = 0;
    std::string ticket;  // empty: none
};

struct Saved {
    bool fresh = false;  // false: the recording was there already; these are its entries
    std::vector<RankedEntry> entries;
};

enum class Period { kAll, kDay, kWeek, kChallenge };

class Store {
  public:
    // Opens the store and brings its schema up to date.
    Store(std::unique_ptr<Database> db, std::int64_t live_slack_ms);
    ~Store();

    // The recording and its games in one transaction: never an entry without its recording.
    // A recording of the same bytes or the same played lines gives the entries already there.
    Saved save(const std::string& sha256, const std::string& played_sha256,
               const std::string& recording, std::int64_t now_ms,
               const std::vector<NewGame>& games);
    // The entries of a recording already there, found by either digest; none when it is new.
    std::vector<RankedEntry> existing(const std::string& sha256, const std::string& played_sha256,
                                      std::int64_t now_ms);
    // live: -1 every entry, 1 live ones only, 0 replay-verified ones only.
    std::vector<Entry> top(Period period, int limit, int live, std::int64_t now_ms);
    std::optional<Entry> entry(std::int64_t id);
    std::optional<std::string> recording(std::int64_t id);
    void add_ticket(const std::string& id, std::int64_t now_ms);
    // The day's seed: `candidate` when this is the day's first ask, else the one kept.
    std::int64_t challenge_seed(const std::string& day, std::int64_t candidate);
    // The day's seed if one was drawn, without drawing one.
    std::optional<std::int64_t> challenge_of(const std::string& day);
    void ping();

  private:
    template <class Fn>
    auto with(Fn fn) -> decltype(fn(std::declval<Connection&>()));
    Ranks ranks(Connection& c, const Entry& e, std::int64_t now_ms);
    std::vector<RankedEntry> entries_of(Connection& c, std::int64_t recording_id,
                                        std::int64_t now_ms);
    std::vector<RankedEntry> existing_in(Connection& c, const std::string& sha256,
                                         const std::string& played_sha256, std::int64_t now_ms);

    std::unique_ptr<Database> db_;
    std::int64_t live_slack_ms_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace hall
