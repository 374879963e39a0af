// The random generator: a 32-bit linear congruential state.
#pragma once

#include <cstdint>

namespace generator {

void srand(std::uint32_t seed);
// state = state * 22695477 + 1; returns bits 16..30 of the new state (0..32767).
int rand();
std::uint32_t state();
// How many numbers rand() has drawn since the last srand().
std::uint64_t draws();

}  // namespace generator

// (rand() * n) / 32768 in 32-bit arithmetic: 0 to n - 1.
int random(int n);
// Seeds from the time of day (the scripted mode gives its own seed).
void randomize();
