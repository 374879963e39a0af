// The high-score screen.
#pragma once

void showhighscores();
void highscorebg();
