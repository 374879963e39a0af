// The top-ten table and its file DATA.BLS.
#pragma once

#include <cstdint>

struct score {
    char name[11];
    std::int32_t points;
};

// Index 0 is the best entry.
extern score scores[10];

void loadhighscores();
void savehighscores();
