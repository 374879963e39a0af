// The speaker cues; each blocks until its last tone is off.
#pragma once

void sound_line();
void sound_level();
void sound_game_over();
