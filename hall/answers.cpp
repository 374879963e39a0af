/*
 * Turns hall data into JSON responses and reads route parameters back out of text. Bodies go
 * through error or reply, which set the status and end the JSON with a line feed. Ranked entries
 * are built one at a time and gathered into an array, while the text parsers return nothing for
 * input they don't know.
 */
#include "hall/answers.h"

#include <charconv>
#include <cstdio>

#include "hall/clock.h"

namespace hall {

using nlohmann::json;

void log_line(const std::string& line) {
    std::fprintf(stderr, "bloxen-hall: %s\n", line.c_str());
}

void error(httplib::Response& res, int status, const std::string& reason) {
    res.status = status;
    res.set_content(json{{"error", reason}}.dump() + "\n", kJson);
}

// dump throws on a string that is not valid UTF-8, so text in the body has to be valid before it
// gets here.
void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", kJson);
}

json entry_json(const Entry& e) {
    return {{"id", e.id},     {"name", e.name},          {"score", e.score},
            {"rows", e.rows}, {"pieces", e.pieces},      {"date", iso_time(e.time_ms)},
            {"live", e.live}, {"challenge", e.challenge}};
}

namespace {

// Unlike entry_json this carries ranks and leaves out the date.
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

}  // namespace

json entries_json(const std::vector<RankedEntry>& entries) {
    json out = json::array();
    for (const RankedEntry& r : entries) out.push_back(ranked_json(r));
    return out;
}

std::optional<Period> period_of(const std::string& text) {
    // A missing parameter read as empty text means the whole history, not an error.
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
    // from_chars stops at the first character it can't use, so "12x" parses as 12 but fails the
    // end test. Overflow sets ec, and "-5" parses but is not positive.
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

}  // namespace hall
