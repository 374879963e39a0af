/*
 * Reads a submitted recording as text: whether it can be accepted, which of its lines were played
 * and which ticket belongs to which seed. The line readers share one splitter, so they agree on
 * where a line ends. The functions keep no state between calls, and those that extract lines or
 * tickets do not repeat the checks on the text. Player names are checked here too, character by
 * character.
 */
#include "hall/submission.h"

#include <charconv>

#include "platform/cp437.h"

namespace hall {
namespace {

// Each line without its line feed (and without a carriage return before it).
template <class Fn>
void for_each_line(std::string_view text, Fn fn) {
    // A final line feed adds no empty line: "a\nb\n" gives a and b. An empty line in the middle is
    // passed on.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

std::string_view first_word(std::string_view line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    line.remove_prefix(start);
    return line.substr(0, line.find_first_of(" \t"));
}

bool well_formed_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp;
        // A length of 0 means that no character could be decoded at this place.
        std::size_t n = cp437::decode_one(text, at, &cp);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// Bytes that a text recording never holds: controls other than tab, line feed and return.
bool binary(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return true;
    return false;
}

// The codes the name entry refuses: the table file could not keep them.
bool unstorable(std::uint8_t code) {
    return code == 0 || code == 10 || code == 26 || code == ':';
}

}  // namespace

std::optional<std::string> recording_problem(std::string_view body) {
    if (body.empty()) return "the recording is empty";
    if (body.size() > kMaxRecording) return "the recording is larger than 256 KiB";
    if (binary(body)) return "the recording is not text";
    if (!well_formed_utf8(body)) return "the recording is not UTF-8";
    std::optional<std::string> problem;
    for_each_line(body, [&](std::string_view line) {
        // The walk cannot be stopped early, so once a problem is found the other lines are passed
        // over.
        if (!problem && first_word(line) == "shot")
            problem = "the recording has shot lines, which write files";
    });
    return problem;
}

// Recordings that differ only in remarks, blank lines or line ends give the same text: a ticket
// line and "seed 5\r\n" come out as "seed 5\n".
std::string played_lines(std::string_view body) {
    std::string out;
    for_each_line(body, [&](std::string_view line) {
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) return;
        std::string_view word = line.substr(start);
        // These start with # like a remark but are kept, so a different table gives a different
        // text.
        bool table = word.substr(0, 2) == "#|" || word.substr(0, 10) == "# DATA.BLS";
        if (word.front() == '#' && !table) return;
        out.append(line);  // as written: a typed text's spaces are keys
        out += '\n';
    });
    return out;
}

bool is_ticket_id(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A ticket waits in pending for the next seed line, and other lines in between do not disturb it.
// A ticket with no seed line after it is left out.
std::vector<Ticket> tickets_of(std::string_view body) {
    std::vector<Ticket> tickets;
    std::string pending;
    for_each_line(body, [&](std::string_view line) {
        constexpr std::string_view kTicket = "# ticket ";
        if (line.substr(0, kTicket.size()) == kTicket) {
            std::string_view id = line.substr(kTicket.size());
            // A malformed id also clears an earlier ticket, which would otherwise go to the wrong
            // seed.
            pending = is_ticket_id(id) ? std::string(id) : std::string();
            return;
        }
        if (first_word(line) != "seed" || pending.empty()) return;
        std::string_view rest = line.substr(line.find("seed") + 4);
        // With no number after the word, find gives npos and min turns that into the whole length.
        // The empty rest then fails to parse.
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        std::int64_t seed = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), seed);
        // The number must reach the end of the line: "12x" or a trailing space yields no ticket.
        if (ec == std::errc() && end == rest.data() + rest.size())
            tickets.push_back({pending, seed});
        // Cleared even when the seed was unreadable, so a ticket goes to one seed line at most.
        pending.clear();
    });
    return tickets;
}

// Accepts 1 to 10 characters, counted after decoding: a two-byte letter counts once. The name is
// returned in its original bytes.
std::optional<std::string> valid_name(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t cp;
        std::size_t n = cp437::decode_one(utf8, at, &cp);
        if (n == 0) return std::nullopt;
        // A zero character is not passed to from_unicode; its code 0 is refused below.
        std::uint8_t code = cp == 0 ? 0 : cp437::from_unicode(cp);
        if (unstorable(code) || ++count > 10) return std::nullopt;
        at += n;
    }
    if (count == 0) return std::nullopt;
    return std::string(utf8);
}

}  // namespace hall
