// What `--check` makes of any recording: one refused gets one "f.script:LINE: " line; one
// taken runs through the check's own player and log to one line of well-formed JSON (one
// object, valid UTF-8, a line feed at its end only), with a game for each game begun, no tick
// count below 0, no more than a day waited, and plausible exactly when no reason is given. The
// game's part is played by the script itself: a `seed` line begins a game, and the text of a
// `type` line is what the game shows (at the score's place, or its end: "GAME OVER") and the
// table it saves.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/backends/check/check_games.h"
#include "platform/backends/check/check_recording.h"
#include "platform/backends/check/check_report.h"
#include "platform/backends/check/check_sha256.h"
#include "platform/backends/script/script_player.h"
#include "platform/cp437.h"
#include "platform/game_values.h"
#include "platform/keyboard.h"

namespace {

// JSON as its grammar has it, read here from first principles, not with the writer's code.
struct Json {
    std::string_view text;
    std::size_t at = 0;

    bool eat(char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        if (text.substr(at, w.size()) != w) return false;
        at += w.size();
        return true;
    }
    bool string() {
        if (!eat('"')) return false;
        while (at < text.size() && text[at] != '"') {
            const auto c = std::uint8_t(text[at]);
            if (c < 0x20) return false;
            if (c == '\\') {
                ++at;
                if (eat('u')) {
                    for (int i = 0; i < 4; ++i, ++at) {
                        if (at >= text.size() || !std::isxdigit(std::uint8_t(text[at]))) {
                            return false;
                        }
                    }
                } else if (at >= text.size() ||
                           std::string_view("\"\\/bfnrt").find(text[at++]) == npos) {
                    return false;
                }
                continue;
            }
            char32_t cp = 0;
            const std::size_t len = cp437::decode_one(text, at, &cp);
            if (len == 0) return false;
            at += len;
        }
        return eat('"');
    }
    bool number() {
        eat('-');
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > start;
    }
    bool value() {
        if (at >= text.size()) return false;
        if (text[at] == '{') return members('}', true);
        if (text[at] == '[') return members(']', false);
        if (text[at] == '"') return string();
        return word("true") || word("false") || word("null") || number();
    }
    bool members(char close, bool named) {
        ++at;
        if (eat(close)) return true;
        do {
            if (named && (!string() || !eat(':'))) return false;
            if (!value()) return false;
        } while (eat(','));
        return eat(close);
    }
    static constexpr std::size_t npos = std::string_view::npos;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<Script> script = parse_script(text, "f.script", &error);
    if (!script) return 0;
    if (!check::acceptable(*script, &error)) {
        CHECK(error.starts_with("f.script:") && error.find('\n') == std::string::npos);
        return 0;
    }

    check::GameLog log;
    std::size_t begun = 0;
    std::uint64_t waited = 0;
    std::uint64_t draws = 0;
    ScriptPlayer player(
        std::move(*script), [](std::int64_t) {}, ScriptPlayer::Shots::PassOver);
    player.watch_lines([&](const ScriptLine& line) {
        log.at(player.tick());
        std::uint32_t keys = 0;
        std::string typed;
        for_each_key(line, [&](std::uint16_t word) {
            ++keys;
            typed += char(word & 0xFF);
        });
        switch (line.kind) {
            case ScriptLine::Seed:
                log.game_start(line.value);
                ++begun;
                break;
            case ScriptLine::Clock:
                log.clock_set(line.line_no, std::int32_t(line.value));
                break;
            case ScriptLine::Wait:
                waited += line.value;
                break;
            case ScriptLine::Keys:
                log.keys(line.line_no, keys);
                if (!line.typed.empty()) {
                    draws += keys;
                    log.text(game_values::kX, game_values::kScoreY, typed, draws);
                    log.text(80, 180, typed, draws);
                    log.name_entry();
                    log.saved(typed);
                }
                break;
            case ScriptLine::Shot:
                CHECK(false);
        }
    });
    while (player.step() != ScriptPlayer::Step::Ended) {
        log.at(player.tick());
        keyboard::reset();
    }
    keyboard::reset();
    log.finish(draws);

    CHECK(waited <= check::kMostTicks);
    CHECK(log.games().size() == begun);
    bool all_ended = true;
    for (const check::Game& game : log.games()) {
        CHECK(game.ticks >= 0 && game.rows >= 0);
        all_ended = all_ended && game.ended;
    }
    CHECK(all_ended || !log.doubt().empty());

    const std::string line =
        check::report_json({check::sha256_hex(text), 3, log.doubt(), &log.games()});
    CHECK(line.find('\n') == line.size() - 1);
    Json json{std::string_view(line).substr(0, line.size() - 1)};
    CHECK(json.text[0] == '{' && json.value() && json.at == json.text.size());
    CHECK((line.find("\"plausible\":true,\"reason\":null,") != std::string::npos) ==
          log.doubt().empty());
    return 0;
}
