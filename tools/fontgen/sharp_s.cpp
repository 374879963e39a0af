#include "sharp_s.h"

#include <algorithm>

namespace fontgen {
namespace {

const Glyph& letter_l(const JhfFont& font) {
    return font[std::size_t('l' - kJhfFirstCode)];
}

// Offsets of the parallel strokes that give a line the font's weight.
void add_weighted(Glyph& g, const Stroke& s, int weight, double spacing) {
    for (int i = 0; i < weight; ++i) {
        Stroke copy = s;
        for (Point& p : copy) p.x += spacing * i;
        g.strokes.push_back(std::move(copy));
    }
}

// Arch and two bowls to the right of a stem whose left edge is x = a; y in the font's
// units with the top line at t and the base line at b (all Hershey Latin fonts: -12, 9).
Stroke bowls(double a, double t, double b, bool angular) {
    // Nominal design for t = -12, b = 9, stretched to the font's own lines.
    const auto y = [&](double v) { return t + (v + 12) * (b - t) / 21.0; };
    if (angular) {
        return {{a, y(-7)},     {a + 1.5, y(-10.5)}, {a + 4, y(-12)}, {a + 7, y(-11)},
                {a + 7, y(-8)}, {a + 4, y(-5)},      {a + 7, y(-4)},  {a + 9, y(-1.5)},
                {a + 9, y(5)},  {a + 6, y(9)},       {a + 3, y(8)}};
    }
    return {{a, y(-6)},         {a + 0.5, y(-9)},   {a + 1.5, y(-11)},  {a + 3, y(-12)},
            {a + 5.5, y(-12)},  {a + 7.5, y(-11)},  {a + 8.5, y(-9.5)}, {a + 8.5, y(-7.5)},
            {a + 7.5, y(-5.5)}, {a + 5.5, y(-4.5)}, {a + 3.5, y(-4.5)}, {a + 6.5, y(-4)},
            {a + 9, y(-2.5)},   {a + 10, y(0)},     {a + 10, y(3.5)},   {a + 9, y(6.5)},
            {a + 7, y(8.5)},    {a + 5, y(9)},      {a + 3.5, y(8.5)}};
}

// Left and right edge of the stem of 'l' half-way up.
void stem_of(const Glyph& l, const Metrics& m, double& left, double& right) {
    const double mid = (m.top + m.baseline) / 2;
    left = 1e9;
    right = -1e9;
    for (const Stroke& s : l.strokes) {
        for (std::size_t i = 1; i < s.size(); ++i) {
            const Point& p = s[i - 1];
            const Point& q = s[i];
            if ((p.y - mid) * (q.y - mid) > 0 || p.y == q.y) continue;
            const double x = p.x + (q.x - p.x) * (mid - p.y) / (q.y - p.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (left > right) left = right = (l.left + l.right) / 2;
}

void fit_advance(Glyph& g, const Glyph& l) {
    Box b;
    b.add(g.strokes);
    Box lb;
    lb.add(l.strokes);
    g.left = l.left;
    g.right = b.max_x + std::max(1.0, l.right - lb.max_x);
}

}  // namespace

Glyph sharp_s(const JhfFont& font, Style style, const Metrics& m, int weight) {
    const Glyph& l = letter_l(font);
    double stem_left, stem_right;
    stem_of(l, m, stem_left, stem_right);
    const double spacing = weight > 1 ? (stem_right - stem_left) / (weight - 1) : 0;
    Glyph g;

    switch (style) {
        case Style::roman: {
            // The stem of 'l' without its head, with its foot serif.
            for (int i = 0; i < weight; ++i) {
                g.strokes.push_back(
                    {{stem_left + spacing * i, m.baseline}, {stem_left + spacing * i, m.top + 6}});
            }
            for (const Stroke& s : l.strokes) {
                if (std::all_of(s.begin(), s.end(),
                                [&](const Point& p) { return p.y >= m.baseline - 2; })) {
                    g.strokes.push_back(s);
                }
            }
            add_weighted(g, bowls(stem_left, m.top, m.baseline, false), weight, 0.5);
            break;
        }
        case Style::gothic:
            // The whole 'l' is the stem: its broken top and its foot belong to the letter.
            g.strokes = l.strokes;
            add_weighted(g, bowls(stem_right - 1, m.top, m.baseline, true), weight, 0.5);
            break;
        case Style::script: {
            // Drawn upright, then slanted like the font's 'l'.
            Box lb;
            lb.add(l.strokes);
            const double slant = 1.0 / 3.0;
            const double a = lb.centre_x() - 3;
            Glyph upright;
            upright.strokes.push_back({{a - 1.5, m.baseline + 5}, {a, m.baseline}, {a, m.top + 6}});
            add_weighted(upright, bowls(a, m.top, m.baseline, false), weight, 0.5);
            for (Stroke& s : upright.strokes) {
                for (Point& p : s) p.x += slant * (m.baseline - p.y) - slant * 7;
            }
            g.strokes = std::move(upright.strokes);
            break;
        }
    }
    fit_advance(g, l);
    return g;
}

}  // namespace fontgen
