// Where the playing screen shows the level and the score, for those who read the game from the
// texts it draws (text_watch.h) as a person watching the screen would: the game draws each
// value there anew whenever a row is cleared.
#pragma once

namespace game_values {

inline constexpr int kX = 380;
inline constexpr int kLevelY = 150;
inline constexpr int kScoreY = 180;

}  // namespace game_values
