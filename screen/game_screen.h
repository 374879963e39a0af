// Set-up of the playing screen and of a new game.
#pragma once

void init();
