/*
 * Reads a verifier's JSON output into a CheckReport, or returns nothing if a field is missing or
 * has the wrong type. Failures inside the field reads travel as exceptions and end as an empty
 * result, so no half-filled report gets out.
 */
#include "hall/check_report.h"

#include <nlohmann/json.hpp>

namespace hall {
namespace {

using nlohmann::json;

// A missing key throws a json exception from at; a fraction or negative number throws
// invalid_argument, which is why the caller catches both.
std::int64_t count(const json& game, const char* key) {
    const json& v = game.at(key);
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0) throw std::invalid_argument(key);
    return v.get<std::int64_t>();
}

}  // namespace

std::int64_t ticks_ms(std::int64_t ticks) {
    // Multiplying before dividing keeps the precision: 18 ticks give 1179648000 / 1193182 = 988
    // ms, rounded down.
    return ticks * 65536000 / 1193182;
}

std::optional<CheckReport> parse_check_report(std::string_view out) {
    // Output cut short before its line feed is refused.
    if (out.empty() || out.back() != '\n') return std::nullopt;
    json doc = json::parse(out, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    try {
        CheckReport r;
        r.version = doc.at("version").get<std::string>();
        r.sha256 = doc.at("sha256").get<std::string>();
        if (r.sha256.size() != 64) return std::nullopt;
        r.status = doc.at("status").get<int>();
        r.plausible = doc.at("plausible").get<bool>();
        // The key must exist, but a value such as null leaves the reason empty.
        if (doc.at("reason").is_string()) r.reason = doc.at("reason").get<std::string>();
        for (const json& g : doc.at("games")) {
            CheckedGame game;
            game.score = count(g, "score");
            game.rows = count(g, "rows");
            game.pieces = count(g, "pieces");
            game.ticks = count(g, "ticks");
            game.seed = count(g, "seed");
            if (g.at("name").is_string()) game.name = g.at("name").get<std::string>();
            game.ended = g.at("ended").get<bool>();
            r.games.push_back(std::move(game));
        }
        return r;
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace hall
