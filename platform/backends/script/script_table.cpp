/*
 * Turns the bytes of a high-score table into comment lines of a script and back. block() cuts the
 * bytes to what the game would read and escapes what plain text cannot carry; add_line() undoes
 * that for one line and appends the result to the table. The two share no state but must agree on
 * the escapes, and lines have to be added in file order.
 */
#include "platform/backends/script/script_table.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/data_file.h"

namespace script_table {

namespace {

constexpr char kLf = 10;
// The reader takes ten lines, and a long line only splits into more reads.
constexpr int kLinesRead = 10;

// Gives -1 for a character that is no hex digit, which add_line() uses to refuse an escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void add_byte(std::uint8_t b, std::string* out) {
    if (b == '\\') {
        *out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
        *out += char(b);
    } else if (b < 0x80) {
        *out += "\\x";
        *out += kHexDigits[b >> 4];
        *out += kHexDigits[b & 0xF];
    } else {
        const char c = char(b);
        *out += cp437::to_utf8(std::string_view(&c, 1));
    }
}

}  // namespace

std::string block(std::string_view file_bytes) {
    // What the game's DOS text reader sees: no CR, nothing behind a Ctrl-Z.
    std::string text;
    int lines = 0;
    for (const char c : file_bytes) {
        const data_file::TextByte kind = data_file::text_byte(c);
        if (kind == data_file::TextByte::End || lines == kLinesRead) break;
        if (kind == data_file::TextByte::Dropped) continue;
        text += c;
        if (c == kLf) ++lines;
    }
    std::string out(kStart);
    out += '\n';
    std::size_t start = 0;
    // Text that ends in a line feed adds no empty line after it, and empty text leaves just the
    // heading.
    while (start < text.size()) {
        std::size_t stop = start;
        while (stop < text.size() && text[stop] != kLf) ++stop;
        out += kLine;
        out += ' ';
        // Blanks at the end as escapes, which no editor trims away.
        std::size_t kept = stop;
        while (kept > start && text[kept - 1] == ' ') --kept;
        for (std::size_t i = start; i < kept; ++i) add_byte(std::uint8_t(text[i]), &out);
        for (std::size_t i = kept; i < stop; ++i) out += "\\x20";
        // Reaching the end of the text means that the line feed is missing: the bytes AB alone
        // become "#| AB\".
        if (stop == text.size()) out += '\\';
        out += '\n';
        start = stop + 1;
    }
    return out;
}

// On failure the table may already hold the start of the line.
bool add_line(std::string_view text, std::string* table, std::string* error) {
    // One blank is the separator that block() writes; further ones belong to the line.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool line_feed = true;
    std::string plain;
    // Plain bytes are gathered before decoding because a UTF-8 character may span several of them.
    // Flushing ahead of each escape keeps the output in order.
    auto flush_plain = [&]() {
        for (const char32_t cp : cp437::decode_utf8(plain)) {
            // Code 0 counts as no character, so a zero byte has to be written as \x00.
            const std::uint8_t code = cp437::from_unicode(cp);
            if (cp == 0xFFFD || code == 0) {
                *error = "DATA.BLS line: code page 437 has no such character (write \\xHH)";
                return false;
            }
            *table += char(code);
        }
        plain.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (!flush_plain()) return false;
        if (i + 1 == text.size()) {
            line_feed = false;
        } else if (text[i + 1] == '\\') {
            *table += '\\';
            ++i;
        } else if (text[i + 1] == 'x' && i + 3 < text.size() && hex_digit(text[i + 2]) >= 0 &&
                   hex_digit(text[i + 3]) >= 0) {
            *table += char(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            // Stops on the second digit, and the loop steps past it: \x41 gives 4 * 16 + 1 = 65.
            i += 3;
        } else {
            *error = "DATA.BLS line: a backslash starts \\\\ or \\xHH, or ends the line";
            return false;
        }
    }
    if (!flush_plain()) return false;
    if (line_feed) *table += kLf;
    return true;
}

}  // namespace script_table
