/*
 * Builds the strokes of an accent around x = 0 and leaves placing them on a letter to the caller.
 * mark_strokes takes a fixed outline, a circle or copies of the font's own dot, sizes it by the
 * height and repeats lines to suit the weight. As y grows downwards, points above the foot have
 * negative y.
 */
#include "marks.h"

#include <cmath>
#include <numbers>

namespace fontgen {
namespace {

// Shapes on a nominal 4-unit-high box, foot at y = 0, scaled to the height wanted.
Stroke scaled(std::initializer_list<Point> points, double height) {
    Stroke s;
    // One factor serves both axes, so a lower mark is also narrower: height 3 gives 0.75, and a
    // point at (-3, 0) moves to (-2.25, 0).
    const double k = height / 4.0;
    for (const Point& p : points) s.push_back({p.x * k, p.y * k});
    return s;
}

// Parallel copies half a unit apart thicken a stroke the way the multi-stroke fonts do.
void add_weighted(std::vector<Stroke>& out, const Stroke& s, int weight) {
    for (int i = 0; i < weight; ++i) {
        // The copies spread evenly about the original, keeping the mark centred: weight 2 gives
        // -0.25 and 0.25, weight 3 gives -0.5, 0 and 0.5.
        const double dx = 0.5 * i - 0.25 * (weight - 1);
        Stroke copy = s;
        for (Point& p : copy) p.x += dx;
        out.push_back(std::move(copy));
    }
}

Stroke ring(double radius, double cy) {
    Stroke s;
    constexpr int kSteps = 12;
    // The last step repeats the first point, up to rounding, which closes the circle.
    for (int i = 0; i <= kSteps; ++i) {
        const double a = 2 * std::numbers::pi * i / kSteps;
        s.push_back({radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return s;
}

void add_dot(std::vector<Stroke>& out, const Glyph& dot, double cx, double cy, double size) {
    Box b;
    b.add(dot.strokes);
    // A dot without height cannot be scaled by it and keeps its own size.
    const double k = b.max_y > b.min_y ? size / (b.max_y - b.min_y) : 1.0;
    // Subtracting the dot's own centre puts it at (cx, cy) wherever the full stop sits in its
    // glyph.
    const double mx = b.centre_x(), my = (b.min_y + b.max_y) / 2;
    for (const Stroke& s : dot.strokes) {
        Stroke t;
        for (const Point& p : s) t.push_back({cx + (p.x - mx) * k, cy + (p.y - my) * k});
        out.push_back(std::move(t));
    }
}

}  // namespace

std::vector<Stroke> mark_strokes(Mark mark, double height, int weight, const Glyph& dot) {
    std::vector<Stroke> out;
    const double k = height / 4.0;
    switch (mark) {
        case Mark::grave:
            add_weighted(out, scaled({{-1.5, -4}, {1.5, 0}}, height), weight);
            break;
        case Mark::acute:
            add_weighted(out, scaled({{1.5, -4}, {-1.5, 0}}, height), weight);
            break;
        case Mark::circumflex:
            add_weighted(out, scaled({{-3, 0}, {0, -3.5}, {3, 0}}, height), weight);
            break;
        case Mark::tilde:
            add_weighted(out,
                         scaled({{-3.5, -0.5},
                                 {-2.5, -2.5},
                                 {-1.5, -3},
                                 {-0.5, -2.5},
                                 {0.5, -1.5},
                                 {1.5, -1},
                                 {2.5, -1.5},
                                 {3.5, -3.5}},
                                height),
                         weight > 1 ? 2 : 1);
            break;
        case Mark::diaeresis: {
            // Height 4 gives 2.5, the upper limit; height 3 gives 2.25.
            const double size = std::min(2.5, 0.75 * height);
            add_dot(out, dot, -3, -height / 2, size);
            add_dot(out, dot, 3, -height / 2, size);
            break;
        }
        case Mark::ring:
            out.push_back(ring(1.75 * k, -2 * k));
            // The second line is a smaller circle inside, since copies shifted sideways would
            // cross.
            if (weight > 1) out.push_back(ring(1.25 * k, -2 * k));
            break;
        case Mark::cedilla:
            add_weighted(
                out,
                scaled({{0, 0}, {0, 1.5}, {1.5, 2.5}, {1.5, 3.5}, {0.5, 4.25}, {-1.5, 4.25}},
                       height),
                weight > 1 ? 2 : 1);
            break;
    }
    return out;
}

}  // namespace fontgen
