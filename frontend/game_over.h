// The game-over screen.
#pragma once

void game_over();
