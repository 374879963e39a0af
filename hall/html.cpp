/*
 * Builds the hall of fame page as one HTML string and holds its stylesheet. hall_page writes the
 * filter links, the heading and then a table row per entry, in the order given. Free text passes
 * through escape_html on its way in, and the Tab table supplies both the link keys and the titles.
 */
#include "hall/html.h"

#include "hall/clock.h"

namespace hall {

// Both quote marks are escaped as well, so the result fits inside an attribute value as well as
// between tags. Escaping twice would show the entities as text, so apply it once, where the text
// joins the page.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string grouped(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3 left, giving 1,234,567. The i > 0 test keeps 123456 from starting
        // with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

namespace {

// The key goes into the link's query, the title is what the reader sees.
struct Tab {
    Period period;
    const char* key;
    const char* title;
};
// The order here is the order of the tabs on the page. Each key must be a word period_of accepts,
// or its link would not select the period.
constexpr Tab kTabs[] = {{Period::kAll, "all", "All time"},
                         {Period::kDay, "day", "Today"},
                         {Period::kWeek, "week", "This week"},
                         {Period::kChallenge, "challenge", "Daily challenge"}};

const Tab& tab_of(Period p) {
    for (const Tab& t : kTabs)
        if (t.period == p) return t;
    // A period without a tab falls back to the first one, so the heading still has a title.
    return kTabs[0];
}

// A negative live means no proof filter and leaves the parameter out; zero and one are both real
// filters. The ampersand comes back already escaped for an attribute, so the result must not go
// through escape_html again.
std::string link(const char* period, int live) {
    std::string href = std::string("/hall?period=") + period;
    if (live >= 0) href += live ? "&amp;live=1" : "&amp;live=0";
    return href;
}

}  // namespace

std::string hall_page(const HallView& view, const std::vector<Entry>& entries) {
    const Tab& current = tab_of(view.period);
    std::string h;
    h += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>BLOXEN X hall of fame</title>\n<link rel=\"stylesheet\" href=\"/hall.css\">\n"
         "</head>\n<body>\n<header><h1>BLOXEN X &middot; Hall of fame</h1>\n"
         "<p>Every score here is the one its recording gives when the hall plays it back. "
         "<a href=\"/\">Play</a> &middot; <a href=\"/?challenge\">Play today's challenge</a></p>"
         "\n</header>\n<nav aria-label=\"Period\">";
    for (const Tab& t : kTabs) {
        bool on = t.period == view.period;
        // Each period link carries the present proof filter, so changing the period keeps it.
        h += std::string("<a href=\"") + link(t.key, view.live) + "\"" +
             (on ? " class=\"on\" aria-current=\"page\"" : "") + ">" + t.title + "</a>";
    }
    h += "</nav>\n<nav aria-label=\"Proof\">";
    // These numbers are compared with view.live below, so "Every entry" is marked as current just
    // when live is -1.
    constexpr std::pair<int, const char*> kProofs[] = {
        {-1, "Every entry"}, {1, "Live only"}, {0, "Replay-verified only"}};
    for (auto [live, title] : kProofs) {
        bool on = live == view.live;
        // Here the period is kept and the proof changes, the reverse of the links above.
        h += std::string("<a href=\"") + link(current.key, live) + "\"" +
             (on ? " class=\"on\" aria-current=\"page\"" : "") + ">" + title + "</a>";
    }
    h += "</nav>\n<h2>";
    h += current.title;
    if (view.period != Period::kAll) h += " <small>(" + escape_html(view.day) + " UTC)</small>";
    h += "</h2>\n";
    if (view.period == Period::kChallenge) {
        // Zero is a valid seed; a negative one stands for no challenge drawn.
        h += view.challenge_seed < 0
                 ? std::string("<p>No challenge has been drawn today yet.</p>\n")
                 : "<p>Everyone gets the same pieces today: seed " +
                       std::to_string(view.challenge_seed) + ".</p>\n";
    }
    if (entries.empty()) {
        h += "<p class=\"empty\">No entries yet.</p>\n";
    } else {
        h += "<table>\n<thead><tr><th>#</th><th>Name</th><th>Score</th><th>Rows</th>"
             "<th>Pieces</th><th>Date (UTC)</th><th>Proof</th><th></th></tr></thead>\n<tbody>\n";
        // The rank is the row's place in the list, so the caller must pass the entries sorted, and
        // equal scores still get different numbers.
        int rank = 0;
        for (const Entry& e : entries) {
            std::string when = iso_time(e.time_ms);
            // The name is the one free text in a row, hence the escape; the other values are
            // numbers, a formatted time or fixed words. From 2027-01-04T09:05:00Z the two substr
            // calls take 2027-01-04 and 09:05, dropping the seconds.
            h += "<tr><td>" + std::to_string(++rank) + "</td><td class=\"name\">" +
                 escape_html(e.name) + "</td><td>" + grouped(e.score) + "</td><td>" +
                 grouped(e.rows) + "</td><td>" + grouped(e.pieces) + "</td><td>" +
                 when.substr(0, 10) + " " + when.substr(11, 5) + "</td><td>" +
                 (e.live ? "<span class=\"live\" title=\"played on a page served by this hall, "
                           "sent as soon as it ended\">live</span>"
                         : "<span class=\"verified\" title=\"played anywhere, its recording "
                           "checked by the hall\">replay-verified</span>") +
                 (e.challenge ? " <span class=\"challenge\">challenge</span>" : "") +
                 "</td><td><a href=\"/?watch=" + std::to_string(e.id) +
                 "\">watch</a> <a class=\"file\" href=\"/api/games/" + std::to_string(e.id) +
                 "/recording\">recording</a></td></tr>\n";
        }
        h += "</tbody>\n</table>\n";
    }
    h += "<footer><p><strong>Live</strong>: played on a page this hall served, with a ticket it "
         "issued at the start, and sent no later than the game's own length allows. "
         "<strong>Replay-verified</strong>: played anywhere; the hall replayed the recording "
         "and took the score the replay gives. Neither tells a person from a program that "
         "made the recording.</p></footer>\n</body>\n</html>\n";
    return h;
}

// The nth-child rules count the columns of the table in hall_page: 2 is the name, 7 the proof and
// 8 the links. Adding or moving a column there means changing these numbers. The class names have
// to match the ones written there too.
const char* const kHallCss = R"(html { background: #0000aa; color: #fff; }
body { margin: 0 auto; max-width: 60em; padding: 1em; font: 15px/1.5 monospace; }
h1 { color: #ffff55; font-size: 160%; margin: 0.2em 0; letter-spacing: 0.05em; }
h2 { color: #55ffff; font-size: 120%; }
small { color: #aaa; font-weight: normal; }
a { color: #55ffff; }
nav { display: flex; flex-wrap: wrap; gap: 0.4em; margin: 0.5em 0; }
nav a { border: 1px solid #5555ff; padding: 0.1em 0.7em; text-decoration: none; }
nav a.on { background: #55ffff; color: #0000aa; }
table { border-collapse: collapse; width: 100%; background: #000055; }
th, td { padding: 0.25em 0.6em; text-align: right; border-bottom: 1px solid #0000aa; }
th { color: #ffff55; text-align: right; }
td.name, th:nth-child(2) { text-align: left; }
td:nth-child(7), td:nth-child(8), th:nth-child(7) { text-align: left; }
.live { color: #000; background: #55ff55; padding: 0 0.4em; }
.verified { color: #aaa; }
.challenge { color: #000; background: #ffff55; padding: 0 0.4em; }
a.file { color: #aaa; font-size: 85%; }
.empty { color: #aaa; }
footer { color: #aaa; margin-top: 2em; font-size: 90%; }
)";

}  // namespace hall
