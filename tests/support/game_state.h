// The game's globals kept aside and put back, so a test can try a move and take it back.
#pragma once

#include <cstdint>

namespace fixtures {

struct GameState {
    int area[31][9], oldarea[31][9], box[4][4], Vbox[4][4];
    int cur[4], fresh[4], act[4];
    int active, message, level;
    std::int32_t punkte;
};

GameState save_game();
void restore_game(const GameState& s);

}  // namespace fixtures
