/*
 * Copies the game's globals into a GameState and back by value, so one saved state can be restored
 * more than once. Globals not listed in both functions keep whatever the tried move left in them.
 */
#include "support/game_state.h"

#include <cstring>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/rows.h"

namespace fixtures {

GameState save_game() {
    GameState s;
    // The sizes come from the globals, so the GameState arrays must keep the same dimensions or
    // the copy runs past them.
    std::memcpy(s.area, area, sizeof area);
    std::memcpy(s.oldarea, oldarea, sizeof oldarea);
    std::memcpy(s.box, box, sizeof box);
    std::memcpy(s.Vbox, Vbox, sizeof Vbox);
    const int c[4] = {curX, curY, curW, curH};
    const int n[4] = {newX, newY, newW, newH};
    const int a[4] = {actX, actY, actW, actH};
    std::memcpy(s.cur, c, sizeof c);
    std::memcpy(s.fresh, n, sizeof n);
    std::memcpy(s.act, a, sizeof a);
    s.active = active;
    s.message = MESSAGE;
    s.level = level;
    s.punkte = punkte;
    return s;
}

void restore_game(const GameState& s) {
    std::memcpy(area, s.area, sizeof area);
    std::memcpy(oldarea, s.oldarea, sizeof oldarea);
    std::memcpy(box, s.box, sizeof box);
    std::memcpy(Vbox, s.Vbox, sizeof Vbox);
    // Same index order as the arrays in save_game: X, Y, W, H.
    curX = s.cur[0], curY = s.cur[1], curW = s.cur[2], curH = s.cur[3];
    newX = s.fresh[0], newY = s.fresh[1], newW = s.fresh[2], newH = s.fresh[3];
    actX = s.act[0], actY = s.act[1], actW = s.act[2], actH = s.act[3];
    active = s.active;
    MESSAGE = s.message;
    level = s.level;
    punkte = s.punkte;
}

}  // namespace fixtures
