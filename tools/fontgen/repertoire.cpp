#include "repertoire.h"

#include <algorithm>
#include <stdexcept>

#include "marks.h"
#include "platform/cp437.h"
#include "sharp_s.h"

namespace fontgen {
namespace {

const Glyph& ascii(const JhfFont& font, char c) {
    return font[std::size_t(static_cast<unsigned char>(c) - kJhfFirstCode)];
}

// Units a capital gives up at its top for an accent and the gap under it.
constexpr double kCapAccentRoom = 4.5;

struct Decomposition {
    char32_t code_point;
    char base;
    Mark mark;
};

// The accented letters of code page 437 as base letter and accent.
constexpr Decomposition kComposed[] = {
    {U'Ç', 'C', Mark::cedilla},    {U'ü', 'u', Mark::diaeresis}, {U'é', 'e', Mark::acute},
    {U'â', 'a', Mark::circumflex}, {U'ä', 'a', Mark::diaeresis}, {U'à', 'a', Mark::grave},
    {U'å', 'a', Mark::ring},       {U'ç', 'c', Mark::cedilla},   {U'ê', 'e', Mark::circumflex},
    {U'ë', 'e', Mark::diaeresis},  {U'è', 'e', Mark::grave},     {U'ï', 'i', Mark::diaeresis},
    {U'î', 'i', Mark::circumflex}, {U'ì', 'i', Mark::grave},     {U'Ä', 'A', Mark::diaeresis},
    {U'Å', 'A', Mark::ring},       {U'É', 'E', Mark::acute},     {U'ô', 'o', Mark::circumflex},
    {U'ö', 'o', Mark::diaeresis},  {U'ò', 'o', Mark::grave},     {U'û', 'u', Mark::circumflex},
    {U'ù', 'u', Mark::grave},      {U'ÿ', 'y', Mark::diaeresis}, {U'Ö', 'O', Mark::diaeresis},
    {U'Ü', 'U', Mark::diaeresis},  {U'á', 'a', Mark::acute},     {U'í', 'i', Mark::acute},
    {U'ó', 'o', Mark::acute},      {U'ú', 'u', Mark::acute},     {U'ñ', 'n', Mark::tilde},
    {U'Ñ', 'N', Mark::tilde},
};

// The stems of the multi-stroke fonts are drawn as parallel strokes: count them in 'l'.
int stem_weight(const JhfFont& font, const Metrics& m) {
    const double mid = (m.top + m.baseline) / 2;
    int crossings = 0;
    for (const Stroke& s : ascii(font, 'l').strokes) {
        for (std::size_t i = 1; i < s.size(); ++i) {
            if ((s[i - 1].y - mid) * (s[i].y - mid) <= 0 && s[i - 1].y != s[i].y) {
                ++crossings;
                break;
            }
        }
    }
    return std::clamp(crossings, 1, 3);
}

// The tittle of i and j goes when an accent takes its place: it is whatever lies wholly above
// the top of the letter's tallest stroke.
Glyph dotless(const Glyph& g) {
    double stem_top = 1e9, tallest = -1;
    for (const Stroke& s : g.strokes) {
        Box b;
        b.add(s);
        if (b.max_y - b.min_y > tallest) {
            tallest = b.max_y - b.min_y;
            stem_top = b.min_y;
        }
    }
    Glyph out = g;
    std::erase_if(out.strokes, [&](const Stroke& s) {
        Box b;
        b.add(s);
        return b.max_y < stem_top;
    });
    return out;
}

// Centre of the ink within `band` units of the letter's top (or bottom), where the accent sits;
// on a slanted letter this follows the slant.
double anchor_x(const Glyph& g, bool at_top, double band) {
    Box all;
    all.add(g.strokes);
    Box near;
    for (const Stroke& s : g.strokes) {
        for (const Point& p : s) {
            if (at_top ? p.y <= all.min_y + band : p.y >= all.max_y - band) near.add(p);
        }
    }
    return near.centre_x();
}

Glyph compose(const JhfFont& font, const Metrics& m, const Decomposition& d, int weight) {
    const bool dotted = d.base == 'i' || d.base == 'j';
    Glyph g = dotted ? dotless(ascii(font, d.base)) : ascii(font, d.base);
    const bool capital = d.base >= 'A' && d.base <= 'Z';
    if (capital && d.mark != Mark::cedilla) {
        // The capital shrinks towards its foot to make room: the accent stays below the top
        // line, so every glyph keeps within the text box.
        const double k = (m.baseline - m.top - kCapAccentRoom) / (m.baseline - m.top);
        for (Stroke& s : g.strokes) {
            for (Point& p : s) p.y = m.baseline - (m.baseline - p.y) * k;
        }
    }
    Box b;
    b.add(g.strokes);
    const Glyph& dot = ascii(font, '.');
    std::vector<Stroke> mark;
    double x, y;
    if (d.mark == Mark::cedilla) {
        mark = mark_strokes(d.mark, 4, weight, dot);
        x = anchor_x(g, false, 1.5);
        y = b.max_y;
    } else {
        const double height = capital ? kCapAccentRoom - 1 : 4;
        mark = mark_strokes(d.mark, height, weight, dot);
        x = anchor_x(g, true, 2);
        y = capital ? m.top + height : b.min_y - 1.5;
    }
    for (Stroke& s : mark) {
        for (Point& p : s) p = {p.x + x, p.y + y};
        g.strokes.push_back(std::move(s));
    }
    return g;
}

// Two letters run together: the second's ink starts `overlap` units before the first's ends.
Glyph ligature(const Glyph& a, const Glyph& b, double overlap) {
    Box ink_a, ink_b;
    ink_a.add(a.strokes);
    ink_b.add(b.strokes);
    const double shift = ink_a.max_x - overlap - ink_b.min_x;
    Glyph out = a;
    for (const Stroke& s : translated(b, shift, 0).strokes) out.strokes.push_back(s);
    out.right = b.right + shift;
    return out;
}

// Some records give a glyph no width (the roman triplex 'J'): it gets the side bearings of
// `like` around its ink.
Glyph with_width(const Glyph& g, const Glyph& like) {
    if (g.right > g.left || g.empty()) return g;
    Box ink, like_ink;
    ink.add(g.strokes);
    like_ink.add(like.strokes);
    Glyph out = g;
    out.left = ink.min_x - (like_ink.min_x - like.left);
    out.right = ink.max_x + (like.right - like_ink.max_x);
    return out;
}

Glyph rotated_half_turn(const Glyph& g, double cy, double drop) {
    Box b;
    b.add(g.strokes);
    const double cx = b.centre_x();
    Glyph out = g;
    for (Stroke& s : out.strokes) {
        for (Point& p : s) p = {2 * cx - p.x, 2 * cy - p.y + drop};
    }
    return out;
}

Glyph moved_dot(const Glyph& dot, double cy) {
    Box b;
    b.add(dot.strokes);
    return translated(dot, 0, cy - (b.min_y + b.max_y) / 2);
}

Glyph degree_sign(const Glyph& like, const Metrics& m, int weight) {
    Glyph g;
    g.left = like.left;
    g.right = like.right;
    const double cx = (like.left + like.right) / 2;
    std::vector<Stroke> ring = mark_strokes(Mark::ring, 5, weight, like);
    for (Stroke& s : ring) {
        for (Point& p : s) p = {p.x + cx, p.y + m.top + 5};
        g.strokes.push_back(std::move(s));
    }
    return g;
}

}  // namespace

Metrics metrics_of(const JhfFont& font) {
    Box caps;
    for (char c = 'A'; c <= 'Z'; ++c) caps.add(ascii(font, c).strokes);
    for (char c : {'b', 'd', 'h', 'k', 'l'}) caps.add(ascii(font, c).strokes);
    Box foot;
    for (char c : {'E', 'H', 'I'}) foot.add(ascii(font, c).strokes);
    const Metrics m{caps.min_y, foot.max_y};
    if (!(m.baseline - m.top > 8 && m.baseline - m.top < 40)) {
        throw std::runtime_error("implausible cap height: not a Latin Hershey font");
    }
    return m;
}

std::array<Glyph, 256> build_repertoire(const JhfFont& font, Style style) {
    std::array<Glyph, 256> out{};
    const Metrics m = metrics_of(font);
    const int weight = stem_weight(font, m);
    for (int c = 0x20; c < 0x7F; ++c) {
        out[std::size_t(c)] = with_width(font[std::size_t(c - kJhfFirstCode)], ascii(font, 'I'));
    }

    for (int c = 0x80; c < 0x100; ++c) {
        const char32_t u = cp437::to_unicode(std::uint8_t(c));
        for (const Decomposition& d : kComposed) {
            if (d.code_point == u) out[std::size_t(c)] = compose(font, m, d, weight);
        }
    }
    const auto at = [&](char32_t u) -> Glyph& {
        const std::uint8_t code = cp437::from_unicode(u);
        if (code == 0) throw std::logic_error("no such character in code page 437");
        return out[code];
    };
    const double x_top = [&] {
        Box b;
        b.add(ascii(font, 'x').strokes);
        return b.min_y;
    }();
    at(U'ß') = sharp_s(font, style, m, weight);
    at(U'æ') = ligature(ascii(font, 'a'), ascii(font, 'e'), 2);
    at(U'Æ') = ligature(ascii(font, 'A'), ascii(font, 'E'), 5);
    at(U'¡') = rotated_half_turn(ascii(font, '!'), (m.top + m.baseline) / 2, x_top - m.top);
    at(U'¿') = rotated_half_turn(ascii(font, '?'), (m.top + m.baseline) / 2, x_top - m.top);
    at(U'·') = moved_dot(ascii(font, '.'), (x_top + m.baseline) / 2);
    at(U'∙') = at(U'·');
    at(U'°') = degree_sign(ascii(font, 'o'), m, weight);
    at(U'\u00A0') = ascii(font, ' ');

    // Whatever the font cannot show is drawn as a question mark; the code 0 ends a text and
    // never draws.
    for (int c = 1; c < 256; ++c) {
        Glyph& g = out[std::size_t(c)];
        if (g.empty() && g.right == g.left) g = ascii(font, '?');
    }
    return out;
}

}  // namespace fontgen
