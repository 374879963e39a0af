// Stroke glyphs as the converter works on them: Hershey units, y growing downwards.
#pragma once

#include <vector>

namespace fontgen {

struct Point {
    double x, y;
};
using Stroke = std::vector<Point>;

struct Glyph {
    double left = 0, right = 0;  // the margins: the pen moves right - left
    std::vector<Stroke> strokes;
    bool empty() const { return strokes.empty(); }
};

// Ink bounding box of some strokes; an empty set gives a box with min > max.
struct Box {
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
    void add(const Point& p);
    void add(const Stroke& s);
    void add(const std::vector<Stroke>& strokes);
    double centre_x() const { return (min_x + max_x) / 2; }
};

Glyph translated(const Glyph& g, double dx, double dy);

}  // namespace fontgen
