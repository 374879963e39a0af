// The CP437 repertoire of one stroke font: ASCII from the Hershey data, the accented Latin
// letters composed from a base letter and accent strokes, and a few hand-made glyphs.
#pragma once

#include <array>

#include "jhf.h"

namespace fontgen {

// How the hand-made glyphs are shaped for a font.
enum class Style { roman, gothic, script };

// Metrics of a Hershey font in its own units (y grows downwards).
struct Metrics {
    double top;       // cap and ascender line: the top of the text box
    double baseline;  // foot of the capitals
};

Metrics metrics_of(const JhfFont& font);

// Index = CP437 code; an empty glyph means the font has none (the caller picks the fallback).
std::array<Glyph, 256> build_repertoire(const JhfFont& font, Style style);

}  // namespace fontgen
