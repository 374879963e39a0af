// Accent marks drawn over (or under) a base letter, in Hershey units.
#pragma once

#include <vector>

#include "glyph.h"

namespace fontgen {

enum class Mark { grave, acute, circumflex, tilde, diaeresis, ring, cedilla };

// The strokes of `mark` centred on x = 0; marks above the letter have their foot at y = 0 and
// rise `height` units, the cedilla hangs `height` units below y = 0. `weight` (1 to 3) is the
// number of parallel strokes, to match the font's stems; `dot` is the font's own full stop,
// used for the diaeresis.
std::vector<Stroke> mark_strokes(Mark mark, double height, int weight, const Glyph& dot);

}  // namespace fontgen
