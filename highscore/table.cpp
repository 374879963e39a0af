// Placeholder until this part lands.
#include "highscore/table.h"
score scores[10];
void loadhighscores() {}
void savehighscores() {}
