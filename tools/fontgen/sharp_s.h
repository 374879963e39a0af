// The German sharp s, which the Hershey data lacks: drawn by hand in each font's units.
#pragma once

#include "jhf.h"
#include "repertoire.h"

namespace fontgen {

Glyph sharp_s(const JhfFont& font, Style style, const Metrics& m, int weight);

}  // namespace fontgen
