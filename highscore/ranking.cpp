// Placeholder until this part lands.
#include "highscore/ranking.h"
void refreshhighscores() {}
