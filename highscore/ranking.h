// Placing a finished game's score in the table, with name entry.
#pragma once

#include <cstdint>
#include <vector>

#include "highscore/table.h"

void refreshhighscores();
void getname(char* entry);
void playernamebg();

namespace ranking {

// The entries this run's games put in the table since it was last saved.
extern std::vector<score> unsaved;

// Where a score of `points` goes in `table`, making room there (the entries from that place
// on move down one, the tenth falls out); -1 when it does not enter.
int make_room(score (&table)[10], std::int32_t points);

}  // namespace ranking
