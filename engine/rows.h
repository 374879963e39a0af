// Full rows, score and level.
#pragma once

#include <cstdint>

extern std::int32_t punkte;  // the score
extern int level;

void lineFull();
