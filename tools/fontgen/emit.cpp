/*
 * Turns stroke and bitmap fonts into the text of constant C++ tables. The strokes of all 256
 * glyphs are first gathered into one point list, measured from each glyph's left margin and the
 * font's top, and a glyph keeps just its start, count and advance. The text follows once every
 * glyph has passed the range checks. Bitmaps need no such pass and are written row by row.
 */
#include "emit.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace fontgen {
namespace {

// Rounds to the nearest half unit: 10.3 gives 21. The result lies in -127 to 127, as -128 is kept
// for the mark between strokes.
int half_units(double v, const std::string& font, int code) {
    const long h = std::lround(v * 2);
    if (h <= -128 || h > 127) {
        throw std::runtime_error(font + ": glyph " + std::to_string(code) + " too large");
    }
    return int(h);
}

}  // namespace

void emit_stroke_font(std::ostream& out, const StrokeFontSource& font) {
    std::vector<std::pair<int, int>> points;
    struct Entry {
        std::size_t first, count;
        int advance;
    };
    std::vector<Entry> entries;
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = font.glyphs[std::size_t(code)];
        const std::size_t first = points.size();
        for (const Stroke& s : g.strokes) {
            // Parts this stroke from the one before; the mark counts as a point, so strokes of 3
            // and 2 points give a count of 6.
            if (points.size() > first) points.push_back({-128, -128});
            // A stroke's first point as it lies, each next one as the step from the one
            // before: small numbers, which the page's download compresses far better.
            int x = 0;
            int y = 0;
            for (std::size_t i = 0; i < s.size(); ++i) {
                const int nx = half_units(s[i].x - g.left, font.name, code);
                const int ny = half_units(s[i].y - font.top, font.name, code);
                if (i == 0) {
                    points.push_back({nx, ny});
                } else {
                    if (nx - x <= -128 || nx - x > 127 || ny - y <= -128 || ny - y > 127) {
                        throw std::runtime_error(font.name + ": a stroke step too long");
                    }
                    // The step is taken between rounded positions, so adding the steps up gives
                    // each point exactly, with no rounding error piling up.
                    points.push_back({nx - x, ny - y});
                }
                x = nx;
                y = ny;
            }
        }
        const int advance = half_units(g.right - g.left, font.name, code);
        if (advance < 0) throw std::runtime_error(font.name + ": negative advance");
        entries.push_back({first, points.size() - first, advance});
    }
    if (points.size() > 65535) throw std::runtime_error(font.name + ": too many points");

    const std::string id = font.name;
    out << "namespace {\nconstexpr StrokePoint k_" << id << "_points[] = {";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out << (i % 8 ? " " : "\n    ") << "{" << points[i].first << ", " << points[i].second
            << "},";
    }
    // C++ allows no array without elements, so a font with no strokes gets one unused point.
    if (points.empty()) out << "{0, 0}";
    out << "\n};\nconstexpr StrokeGlyph k_" << id << "_glyphs[256] = {";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out << (i % 6 ? " " : "\n    ") << "{" << entries[i].first << ", " << entries[i].count
            << ", " << entries[i].advance << "},";
    }
    out << "\n};\n}  // namespace\n\n";
    out << "extern const StrokeFont " << id << " = {k_" << id << "_glyphs, k_" << id << "_points, "
        << half_units(font.baseline - font.top, id, 0) << "};\n\n";
}

void emit_bitmaps(std::ostream& out, const std::string& name, const BitmapSet& set, int height) {
    out << "extern const std::uint8_t " << name << "[256][" << height << "] = {\n";
    for (int c = 0; c < 256; ++c) {
        out << "    {";
        for (int r = 0; r < height; ++r) {
            // Without the cast the stream would write the byte as a character, not a number.
            out << (r ? ", " : "") << int(set[std::size_t(c)][std::size_t(r)]);
        }
        out << "},\n";
    }
    out << "};\n\n";
}

}  // namespace fontgen
