/*
 * Turns the hall's HTTP status and body into an Answer: what kind it is and the words the window
 * says. The status decides first, then the JSON supplies the scores and ranks, or the reason for a
 * refusal. The kind matters to the caller, since the outbox keeps a recording marked NotSent and
 * drops it on any other kind.
 */
#include <nlohmann/json.hpp>

#include "platform/backends/hall/hall_send.h"

namespace hall_client {

std::string with_commas(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Working from the right keeps the positions still to come valid: 1234567 gets its comma at 4,
    // then at 1, giving 1,234,567.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return (n < 0 ? "-" : "") + digits;
}

namespace {

// "rank 4 of the day", else of the week, else of all time; "" when the hall gave none.
std::string rank_words(const nlohmann::json& rank) {
    if (!rank.is_object()) return "";
    for (const auto& [period, words] :
         {std::pair{"day", "of the day"}, {"week", "of the week"}, {"all", "of all time"}}) {
        const auto found = rank.find(period);
        if (found != rank.end() && found->is_number_integer()) {
            return "rank " + std::to_string(found->get<long long>()) + " " + words;
        }
    }
    return "";
}

}  // namespace

Answer read_answer(long status, const std::string& body) {
    // With exceptions off, a malformed body gives a discarded value that is no object, so the
    // checks below handle it too.
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    Answer a;
    if (status == 200 || status == 201) {
        const auto entries = answer.is_object() ? answer.find("entries") : answer.end();
        if (entries == answer.end() || !entries->is_array()) {
            return {Answer::Kind::NotSent, "the hall's answer was not understood"};
        }
        a.kind = Answer::Kind::Accepted;
        for (const nlohmann::json& e : *entries) {
            if (!e.is_object() || !e.contains("score") || !e["score"].is_number_integer()) continue;
            std::string words = with_commas(e["score"].get<long long>()) + " points";
            // A missing rank becomes null, for which rank_words gives "", leaving only the points.
            const std::string rank = rank_words(e.value("rank", nlohmann::json()));
            if (!rank.empty()) words += ", " + rank;
            a.words += (a.words.empty() ? "" : "; ") + words;
        }
        if (a.words.empty()) a.words = "no game in it";
        return a;
    }
    std::string reason = "the hall answered " + std::to_string(status);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
        reason = answer["error"].get<std::string>();
        // One line, whatever the hall sent.
        for (char& c : reason) {
            if (c == '\n' || c == '\r') c = ' ';
        }
    }
    // Busy or rate limited: nothing wrong with the game, it goes again later.
    if (status == 429 || status == 503) return {Answer::Kind::NotSent, "the hall is busy"};
    return {Answer::Kind::Refused, reason};
}

}  // namespace hall_client
