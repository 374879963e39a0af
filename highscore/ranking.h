// Placing a finished game's score in the table, with name entry.
#pragma once

void refreshhighscores();
void getname(char* entry);
void playernamebg();
