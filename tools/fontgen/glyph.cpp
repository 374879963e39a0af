/*
 * Grows a box around points, strokes or lists of strokes, each passed down to the single point,
 * and makes shifted copies of glyphs.
 */
#include "glyph.h"

#include <algorithm>

namespace fontgen {

void Box::add(const Point& p) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
}

void Box::add(const Stroke& s) {
    for (const Point& p : s) add(p);
}

void Box::add(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes) add(s);
}

// Only the ink moves; the margins, and so the advance, stay.
Glyph translated(const Glyph& g, double dx, double dy) {
    Glyph out = g;
    for (Stroke& s : out.strokes) {
        for (Point& p : s) p = {p.x + dx, p.y + dy};
    }
    return out;
}

}  // namespace fontgen
