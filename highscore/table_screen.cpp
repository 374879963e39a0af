// Placeholder until this part lands.
#include "highscore/table_screen.h"
void showhighscores() {}
