/*
 * Decodes the text records of a stroke font into glyphs of margins and strokes. read_jhf gathers
 * one record at a time, joining its continuation lines, then walks the letter pairs: the first
 * gives the margins, the later ones are points or pen lifts. Malformed data throws, so a caller
 * never gets a half-filled font.
 */
#include "jhf.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace fontgen {
namespace {

// Coordinates are letters: 'R' is 0, one letter further is one unit.
double coordinate(char c) {
    return double(c - 'R');
}

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

int number(const std::string& text, const std::string& path, int line) {
    int value = 0;
    bool digits = false;
    for (char c : text) {
        // Blanks pad the fixed-width field, so "  9" gives 9; a field of blanks alone fails below.
        if (c == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) fail(path, line, "bad number field");
        value = value * 10 + (c - '0');
        digits = true;
    }
    if (!digits) fail(path, line, "empty number field");
    return value;
}

}  // namespace

JhfFont read_jhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    JhfFont font;
    int count = 0;
    int line_no = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // Eight header columns and the margin pair are the least a record can hold.
        if (line.size() < 10) fail(path, line_no, "record too short");
        // Columns 1-5: glyph number, 6-8: number of coordinate pairs, margins included.
        const int pairs = number(line.substr(5, 3), path, line_no);
        std::string body = line.substr(8);
        // A long record goes on over further lines.
        while (body.size() < std::size_t(2 * pairs) && std::getline(in, line)) {
            ++line_no;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            body += line;
        }
        // With at least one pair, body[0] and body[1] exist. A count of 1 is margins alone, a
        // glyph without strokes.
        if (pairs < 1 || body.size() < std::size_t(2 * pairs)) {
            fail(path, line_no, "fewer coordinates than announced");
        }
        if (count == kJhfGlyphs) fail(path, line_no, "more than 96 glyphs");
        Glyph& g = font[std::size_t(count++)];
        g.left = coordinate(body[0]);
        g.right = coordinate(body[1]);
        Stroke stroke;
        for (int i = 1; i < pairs; ++i) {
            const char a = body[std::size_t(2 * i)];
            const char b = body[std::size_t(2 * i + 1)];
            // Tested before decoding, because both characters pass the range check and would give
            // the point (-50, 0).
            if (a == ' ' && b == 'R') {  // pen up
                if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
                // A moved-from vector has unspecified contents, so it is emptied before reuse.
                stroke.clear();
                continue;
            }
            if (a < ' ' || a > '~' || b < ' ' || b > '~') fail(path, line_no, "bad coordinate");
            stroke.push_back({coordinate(a), coordinate(b)});
        }
        // No pen-up follows the last stroke.
        if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
    }
    if (count != kJhfGlyphs) {
        throw std::runtime_error(path + ": " + std::to_string(count) + " glyphs, 96 expected");
    }
    return font;
}

}  // namespace fontgen
