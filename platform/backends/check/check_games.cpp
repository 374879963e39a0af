/*
 * Turns clock readings, keystroke counts, drawn texts and table saves into one record per game,
 * plus a reason to doubt the recording. A game goes from Playing to Over on the game-over text,
 * and to Menu on the save after it; texts, name entries and saves that come in another phase are
 * ignored. Durations are differences of a forward-only tick count, so the clock has to be brought
 * up to date before keys are counted or a game starts.
 */
#include "platform/backends/check/check_games.h"

#include <charconv>

#include "platform/game_values.h"
#include "platform/hardware.h"

namespace check {

namespace {

// A step of the count by more than half a day goes the other way round the clock.
constexpr std::int32_t kHalfDay = kTicksPerDay / 2;

// The remainder takes the sign of the difference, so a negative one gets a day added: from the
// day's last tick to tick 0 gives 1.
std::int32_t ticks_forward(std::int32_t from, std::int32_t to) {
    const std::int32_t d = (to - from) % kTicksPerDay;
    return d < 0 ? d + kTicksPerDay : d;
}

}  // namespace

void GameLog::doubt(std::string why) {
    // The first reason stands; later ones are dropped.
    if (doubt_.empty()) doubt_ = std::move(why);
}

void GameLog::at(std::int32_t tick) {
    // The first reading only sets the base, or the time of day would count as elapsed.
    if (ticking_) elapsed_ += ticks_forward(tick_, tick);
    tick_ = tick;
    ticking_ = true;
}

void GameLog::clock_set(std::size_t line_no, std::int32_t tick) {
    const std::int32_t forward = ticks_forward(tick_, tick);
    // In the menu a step back is accepted, but adds nothing to the elapsed time.
    if (forward > kHalfDay && phase_ != Phase::Menu) {
        doubt("line " + std::to_string(line_no) + ": the clock goes back from tick " +
              std::to_string(tick_) + " to " + std::to_string(tick) + " inside game " +
              std::to_string(games_.size()));
    } else if (forward <= kHalfDay) {
        elapsed_ += forward;
    }
    tick_ = tick;
    ticking_ = true;
}

void GameLog::keys(std::size_t line_no, std::uint32_t count) {
    if (count == 0) return;
    // Keys add up over the lines of one tick: 10 and then 6 make 16, one above the limit.
    if (elapsed_ != key_tick_) {
        key_tick_ = elapsed_;
        keys_in_tick_ = 0;
    }
    keys_in_tick_ += count;
    if (keys_in_tick_ > kMostKeysPerTick) {
        doubt("line " + std::to_string(line_no) + ": " + std::to_string(keys_in_tick_) +
              " keystrokes within one tick, more than a PC keyboard's buffer of " +
              std::to_string(kMostKeysPerTick) + " takes");
    }
    // Overwritten at each line with keys, so the last one stands, name entry included.
    if (phase_ != Phase::Menu) games_.back().ticks = elapsed_ - first_key_;
}

void GameLog::game_start(std::uint32_t seed) {
    games_.push_back(Game{});
    games_.back().seed = seed;
    phase_ = Phase::Playing;
    ranked_ = false;
    // The key that started it was read at this very tick: no time passes in between.
    first_key_ = elapsed_;
}

void GameLog::text(int x, int y, std::string_view text, std::uint64_t draws) {
    if (phase_ != Phase::Playing) return;
    Game& game = games_.back();
    if (x == game_values::kX && y == game_values::kScoreY) {
        std::int64_t score = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), score);
        // The whole text must be a number; anything else drawn at this place leaves score and rows
        // alone.
        if (ec == std::errc() && end == text.data() + text.size()) {
            game.score = score;
            ++game.rows;
        }
    } else if (text == kGameOver) {
        game.ended = true;
        // Every piece is drawn as two numbers, and the game draws one more for the preview.
        game.pieces = std::int64_t(draws / 2) - 1;
        phase_ = Phase::Over;
    }
}

void GameLog::name_entry() {
    if (phase_ == Phase::Over) ranked_ = true;
}

void GameLog::saved(std::string_view table) {
    if (phase_ != Phase::Over) return;
    // The lookup goes by points alone, so an unranked game must skip it, or an older entry with
    // the same score would lend its name.
    if (ranked_) games_.back().name = saved_name(table, games_.back().score);
    phase_ = Phase::Menu;
}

void GameLog::finish(std::uint64_t draws) {
    // A game cut short never drew its end, so its pieces are counted here: 12 draws are 6 pairs,
    // less the preview 5.
    if (phase_ == Phase::Playing) games_.back().pieces = std::int64_t(draws / 2) - 1;
    for (std::size_t i = 0; i < games_.size(); ++i) {
        if (!games_[i].ended) {
            doubt("game " + std::to_string(i + 1) + " does not end inside the recording");
        }
    }
    phase_ = Phase::Menu;
}

std::optional<std::string> saved_name(std::string_view table, std::int64_t points) {
    std::optional<std::string> found;
    // Lines of "NAME:POINTS;", as the game writes them: the name ends at the first colon.
    std::size_t at = 0;
    while (at < table.size()) {
        std::size_t end = table.find('\n', at);
        if (end == std::string_view::npos) end = table.size();
        std::string line;
        for (const char c : table.substr(at, end - at)) {
            if (c != '\r') line += c;
        }
        at = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::size_t stop = line.find(';', colon);
        // Without a ';' the count is huge and substr cuts it to the rest of the line.
        const std::string number = line.substr(colon + 1, stop - colon - 1);
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec == std::errc() && ptr == number.data() + number.size() && value == points) {
            found = line.substr(0, colon);
        }
    }
    return found;
}

}  // namespace check
