/*
 * Turns script text into ScriptLine records, and hands the caller either the complete list or
 * nothing. load_script reads the file and passes its text to parse_script, which cuts it at
 * newlines and gives each piece to parse_line. One Parser travels along with the file name, the
 * current line number and the error target, so a failing helper has already set the message when
 * it returns false, and the first failure ends the parse.
 */
#include "platform/script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/bios_clock.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/us_keys.h"

namespace {

// Most keystrokes one `key` line may queue; the buffer keeps only 15 of them anyway.
constexpr std::uint32_t kMaxCount = 1000;
// Longest single wait: a whole day of ticks.
constexpr std::uint32_t kMaxWait = kTicksPerDay;

// Holds references and pointers only: the file name and the error string must outlive it, and
// `error` may not be null.
struct Parser {
    const std::string& file;
    int line_no;
    std::string* error;

    // The result is false in every case, so callers can report and leave with one `return
    // fail(...)`.
    bool fail(const std::string& message) {
        *error = file + ":" + std::to_string(line_no) + ": " + message;
        return false;
    }

    // The digits must fill the whole text: from_chars takes no leading blank or plus sign, and
    // `12x` fails because it stops before the end. Reading into 64 bits lets 4294967296 be
    // compared with `max` and refused instead of wrapping to 0. `out` is written only on success.
    bool number(std::string_view text, std::uint32_t max, const char* what, std::uint32_t* out) {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > max) {
            return fail(std::string(what) + " must be a number from 0 to " + std::to_string(max) +
                        ", not '" + std::string(text) + "'");
        }
        *out = std::uint32_t(v);
        return true;
    }
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first blank-separated word.
std::string_view take_word(std::string_view* rest) {
    *rest = trim(*rest);
    // For the last word `end` is npos, so substr yields all that is left and `rest` becomes empty,
    // which is how parse_line sees a missing argument.
    const std::size_t end = rest->find_first_of(" \t");
    const std::string_view word = rest->substr(0, end);
    *rest = end == std::string_view::npos ? std::string_view() : trim(rest->substr(end));
    return word;
}

bool parse_type(Parser& p, std::string_view text, ScriptLine* line) {
    for (char32_t cp : cp437::decode_utf8(text)) {
        const std::uint8_t code = cp437::from_unicode(cp);
        // A result of 0 means "no such character" unless U+0000 itself was asked for. U+FFFD, the
        // Unicode replacement character, is refused outright.
        if (cp == 0xFFFD || (code == 0 && cp != 0)) {
            return p.fail("cannot type U+" + std::to_string(std::uint32_t(cp)) +
                          ": code page 437 has no such character");
        }
        // Only the ASCII half is looked up on the keyboard; higher codes get scan code 0. An `A`
        // gives scan 30 with code 65.
        const std::uint8_t scan = code < 0x80 ? us_keys::scan_code(char(code)) : 0;
        line->keys.push_back(keyboard::word(scan, code));
    }
    return true;
}

// Has three outcomes: false for an error, true with `out` filled for a command, and true with
// `out` left empty for a blank line or a `#` comment.
bool parse_line(Parser& p, std::string_view raw, std::optional<ScriptLine>* out) {
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const std::string_view bare = trim(text);
    if (bare.empty() || bare.front() == '#') return true;

    ScriptLine line;
    line.kind = ScriptLine::Seed;
    line.line_no = p.line_no;
    std::string_view rest = bare;
    const std::string_view cmd = take_word(&rest);
    if (cmd == "seed") {
        if (!p.number(rest, 0xFFFFFFFFu, "seed", &line.value)) return false;
    } else if (cmd == "clock") {
        line.kind = ScriptLine::Clock;
        if (!p.number(rest, kTicksPerDay - 1, "clock tick", &line.value)) return false;
    } else if (cmd == "wait") {
        line.kind = ScriptLine::Wait;
        if (!p.number(rest, kMaxWait, "wait ticks", &line.value)) return false;
    } else if (cmd == "key") {
        line.kind = ScriptLine::Keys;
        const std::string_view name = take_word(&rest);
        const auto word = us_keys::named(name);
        if (!word) return p.fail("unknown key name '" + std::string(name) + "'");
        std::uint32_t count = 1;
        // Without a count the key is queued once; `key up 3` stores three equal words, and a count
        // of 0 stores none.
        if (!rest.empty() && !p.number(rest, kMaxCount, "key count", &count)) return false;
        line.keys.assign(count, *word);
    } else if (cmd == "raw") {
        line.kind = ScriptLine::Keys;
        std::uint32_t scan = 0;
        std::uint32_t chr = 0;
        const std::string_view first = take_word(&rest);
        if (!p.number(first, 255, "scan code", &scan)) return false;
        // All of the remaining text must be one number, so a missing character code and a surplus
        // third word both fail here.
        if (!p.number(rest, 255, "character code", &chr)) return false;
        line.keys.push_back(keyboard::word(int(scan), int(chr)));
    } else if (cmd == "type") {
        line.kind = ScriptLine::Keys;
        // Everything after "type " is typed, blanks included.
        const std::size_t at = text.find("type");
        // Cut from `text`, not `bare`, because trimming would lose trailing blanks. One separator
        // is dropped, so `type  hi` with two blanks types a blank, h and i.
        std::string_view typed = text.substr(at + 4);
        if (!typed.empty()) typed.remove_prefix(1);
        if (!parse_type(p, typed, &line)) return false;
    } else if (cmd == "shot") {
        line.kind = ScriptLine::Shot;
        if (rest.empty()) return p.fail("shot needs a file name");
        // The rest of the line is the name, so it may contain blanks inside.
        line.path = std::string(rest);
    } else {
        return p.fail("unknown command '" + std::string(cmd) +
                      "' (expected seed, clock, key, raw, type, wait or shot)");
    }
    *out = std::move(line);
    return true;
}

}  // namespace

std::optional<Script> parse_script(std::string_view text, const std::string& file,
                                   std::string* error) {
    Script script{file, {}};
    Parser p{file, 0, error};
    std::size_t start = 0;
    // `<=` lets empty text, or the empty piece after a final newline, go through once as a blank
    // line; `end` is then npos and the loop stops.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view raw = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++p.line_no;
        std::optional<ScriptLine> line;
        if (!parse_line(p, raw, &line)) return std::nullopt;
        if (line) script.lines.push_back(std::move(*line));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return script;
}

std::optional<Script> load_script(const std::string& file, std::string* error) {
    // Binary mode leaves line ends as they are; parse_line drops the carriage return of a CRLF
    // pair.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file + ":0: cannot read script: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_script(text.str(), file, error);
}
