// What a recording shows of the games played in it, gathered while it runs: each game's facts
// as the game itself showed them (its score drawn, its generator's seed and draws, its end on
// the screen, the name its table saved), and whether a person at a PC could have played it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_values.h"

namespace check {

struct Game {
    std::int64_t score = 0;
    std::int64_t rows = 0;    // rows cleared: each one draws the score anew
    std::int64_t pieces = 0;  // pieces dealt into the well, the one that found no room too
    std::int64_t ticks = 0;   // from the key that started it to its last one
    std::uint32_t seed = 0;
    std::optional<std::string> name;  // code page 437, as the table saved it; none unranked
    bool ended = false;               // its game over came
};

// What the game shows at its end (its score stands where game_values.h says).
inline constexpr std::string_view kGameOver = "GAME OVER";
// Most keystrokes that can reach the game within one tick: a PC keyboard's buffer holds 15.
inline constexpr std::uint32_t kMostKeysPerTick = 15;

class GameLog {
  public:
    // The tick count as it stands now. Between two readings time only runs forward, but for
    // `clock` lines, which come through clock_set.
    void at(std::int32_t tick);
    // A `clock` line (numbered `line_no`) sets the count to `tick`.
    void clock_set(std::size_t line_no, std::int32_t tick);
    // A line offers `count` keystrokes now.
    void keys(std::size_t line_no, std::uint32_t count);

    // The game asks for its seed: a new game begins.
    void game_start(std::uint32_t seed);
    // The game draws `text` at (x, y); `draws` is how many numbers its generator has drawn.
    void text(int x, int y, std::string_view text, std::uint64_t draws);
    // The name entry begins: the game ranks.
    void name_entry();
    // The table is saved with these bytes, as the game formatted them.
    void saved(std::string_view table);
    // The recording has run out, or the program ends.
    void finish(std::uint64_t draws);

    const std::vector<Game>& games() const { return games_; }
    // Why no person at a PC keyboard can have made the recording; empty when one can.
    const std::string& doubt() const { return doubt_; }

  private:
    enum class Phase { Menu, Playing, Over };

    void doubt(std::string why);

    std::vector<Game> games_;
    Phase phase_ = Phase::Menu;
    bool ranked_ = false;
    std::int32_t tick_ = 0;
    bool ticking_ = false;
    std::int64_t elapsed_ = 0;  // ticks since the first reading, forward only
    std::int64_t first_key_ = 0;
    std::int64_t key_tick_ = -1;  // the elapsed tick of the last keystrokes, and how many
    std::uint32_t keys_in_tick_ = 0;
    std::string doubt_;
};

// The name of the last entry in a saved table with `points`: a new score goes in below every
// older entry with as many. None when no entry has them.
std::optional<std::string> saved_name(std::string_view table, std::int64_t points);

}  // namespace check
