/*
 * Builds the report by joining strings by hand, which fixes the order of the keys. Names and the
 * doubt pass through the string writer, which quotes and escapes them; the digest is put in as it
 * stands, so it must hold nothing that needs escaping.
 */
#include "platform/backends/check/check_report.h"

#include <cstdio>

#include "platform/cp437.h"

namespace check {

namespace {

// Writes at most three bytes, so the code point must lie below 0x10000. U+00E9 takes the middle
// branch and becomes C3 A9.
void add_utf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        *out += char(cp);
    } else if (cp < 0x800) {
        *out += char(0xC0 | (cp >> 6));
        *out += char(0x80 | (cp & 0x3F));
    } else {
        *out += char(0xE0 | (cp >> 12));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    }
}

std::string number(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string json_string_cp437(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto code = std::uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code == 0) {
            // JSON allows no raw control character inside a string.
            out += "\\u0000";
        } else {
            // A control code is its picture, as the screen shows it.
            add_utf8(cp437::to_unicode(code), &out);
        }
    }
    return out + "\"";
}

std::string report_json(const Report& report) {
    std::string out =
        "{\"version\":\"" BLOXEN_VERSION "\",\"sha256\":\"" + report.sha256 +
        "\",\"status\":" + number(report.status) +
        ",\"plausible\":" + (report.doubt.empty() ? "true" : "false") +
        ",\"reason\":" + (report.doubt.empty() ? "null" : json_string_cp437(report.doubt)) +
        ",\"games\":[";
    // Empty before the first game, so no comma leads or trails, and a run without games gives an
    // empty list.
    const char* comma = "";
    // The list is only borrowed: the pointer must be set and its owner still alive.
    for (const Game& g : *report.games) {
        out += comma;
        comma = ",";
        out += "{\"score\":" + number(g.score) + ",\"rows\":" + number(g.rows) +
               ",\"pieces\":" + number(g.pieces) + ",\"ticks\":" + number(g.ticks) +
               ",\"seed\":" + number(g.seed) +
               ",\"name\":" + (g.name ? json_string_cp437(*g.name) : "null") +
               ",\"ended\":" + (g.ended ? "true" : "false") + "}";
    }
    return out + "]}\n";
}

}  // namespace check
