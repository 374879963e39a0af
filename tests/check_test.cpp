// The parts of `--check` that work without the game: the digest that names a recording, the
// log that gathers each game's facts and doubts from what the game shows, and the JSON line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/check/check_games.h"
#include "platform/backends/check/check_report.h"
#include "platform/backends/check/check_sha256.h"

namespace {

using check::GameLog;

// SHA-256 ends a message with one marker byte and an 8-byte length and fills up to a multiple of
// 64 bytes. So 55 bytes make 55 + 1 + 8 = 64, one block, while 56 bytes need a second. The inputs
// sit on both sides of that edge.
TEST(CheckSha256, GivesTheStandardDigests) {
    struct Case {
        std::string bytes;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // The length still fits the last block; it no longer does; a whole block; two.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // The message gives the length rather than the input, which may be a million characters
        // long.
        EXPECT_EQ(check::sha256_hex(c.bytes), c.digest) << c.bytes.size() << " bytes";
    }
}

// A key at `tick` on line `line`.
void key_at(GameLog& log, std::int32_t tick, std::size_t line = 1, std::uint32_t count = 1) {
    // The tick goes in first because keys() takes none: its keystrokes count for the tick the log
    // was last told.
    log.at(tick);
    log.keys(line, count);
}

TEST(CheckGames, TakesEachGamesFactsFromWhatItShows) {
    GameLog log;
    // game_start() takes no tick either, so this key also sets where the first game's time begins:
    // at 100.
    key_at(log, 100);  // the key that starts it
    log.game_start(7);
    log.text(300, 180, "Score:", 2);  // a label, not the score
    key_at(log, 104);
    log.text(380, 180, "100", 10);
    log.text(380, 150, "1", 10);  // the level
    log.text(380, 180, "200", 12);
    log.text(80, 180, "GAME OVER", 24);
    log.text(85, 185, "GAME OVER", 26);  // its shadow: counted once
    log.text(380, 180, "900", 26);       // nothing counts once it is over
    key_at(log, 120);                    // the key that leaves the game-over screen
    log.name_entry();
    key_at(log, 130);
    log.saved("A:300;\r\r\nB:200;\r\r\nC:200;\r\r\nD:100;\r\r\n");
    key_at(log, 140);  // the table's key: the menu's, no longer the game's

    // A second game, started at once, that does not rank.
    log.game_start(8);
    // The second game began at tick 140, the last one told before its game_start().
    key_at(log, 150);
    log.text(80, 180, "GAME OVER", 4);
    key_at(log, 151);
    log.saved("A:300;\r\r\n");
    log.finish(4);

    ASSERT_EQ(log.games().size(), 2u);
    const check::Game& first = log.games()[0];
    EXPECT_EQ(first.seed, 7u);
    EXPECT_EQ(first.score, 200);
    EXPECT_EQ(first.rows, 2);
    // Both games fit n / 2 - 1, with n the last argument of the first GAME OVER: 24 gives 11 here,
    // 4 gives 1 below. Taking the shadow's 26 would give 12.
    EXPECT_EQ(first.pieces, 11);
    // From tick 100 to the last key before saved(), at 130. The key at 140 would make it 40.
    EXPECT_EQ(first.ticks, 30);
    EXPECT_EQ(first.name, "C");  // below the older entry with as many points
    EXPECT_TRUE(first.ended);
    const check::Game& second = log.games()[1];
    EXPECT_EQ(second.seed, 8u);
    EXPECT_EQ(second.score, 0);
    EXPECT_EQ(second.rows, 0);
    EXPECT_EQ(second.pieces, 1);
    // 151 - 140.
    EXPECT_EQ(second.ticks, 11);
    // The table saved after this game has no entry with its 0 points.
    EXPECT_EQ(second.name, std::nullopt);
    EXPECT_EQ(log.doubt(), "");
}

TEST(CheckGames, DoubtsWhatNoPersonAtAPcCanPlay) {
    struct Case {
        const char* what;
        void (*play)(GameLog&);
        const char* doubt;
    };
    const Case cases[] = {
        {"a full buffer a tick",
         [](GameLog& log) {
             // Two script lines within one tick add up: 10 + 5 = 15 just fits, and tick 6 starts
             // again from nothing.
             key_at(log, 5, 1, 10);
             key_at(log, 5, 2, 5);
             key_at(log, 6, 3, 15);
         },
         ""},
        {"one keystroke more",
         [](GameLog& log) {
             // The 10 of tick 5 are not carried over; tick 6 has 10 + 6 = 16, and the doubt names
             // the line that went past 15.
             key_at(log, 5, 1, 10);
             key_at(log, 6, 2, 10);
             key_at(log, 6, 3, 6);
         },
         "line 3: 16 keystrokes within one tick, more than a PC keyboard's buffer of 15 takes"},
        {"the clock set back in a game",
         [](GameLog& log) {
             key_at(log, 500);
             log.game_start(1);
             log.clock_set(9, 450);
         },
         "line 9: the clock goes back from tick 500 to 450 inside game 1"},
        {"the clock set back in the menu, and on over midnight in a game",
         [](GameLog& log) {
             key_at(log, 500);
             log.clock_set(2, 1572990);
             log.game_start(1);
             // A day has 1573040 BIOS ticks, so 1572990 to 20 is 70 ticks forward over midnight,
             // although the number falls. The fall from 500 to 450 above is a step back.
             log.clock_set(3, 20);
             // Without this, finish() would doubt the game as cut off, as in the next case. No
             // saved() is needed for a game to count as ended.
             log.text(80, 180, "GAME OVER", 4);
         },
         ""},
        {"a game cut off", [](GameLog& log) { log.game_start(1); },
         "game 1 does not end inside the recording"},
        {"the first doubt is said",
         [](GameLog& log) {
             key_at(log, 10);
             log.game_start(1);
             log.clock_set(4, 9);
             // Sixteen keystrokes in a tick and a game without an end would each be a doubt too,
             // but the earlier one stays.
             key_at(log, 9, 5, 16);
         },
         "line 4: the clock goes back from tick 10 to 9 inside game 1"},
    };
    for (const Case& c : cases) {
        GameLog log;
        c.play(log);
        log.finish(4);
        EXPECT_EQ(log.doubt(), c.doubt) << c.what;
    }
}

TEST(CheckGames, ATicksCountRunsOnOverMidnight) {
    GameLog log;
    key_at(log, 1573000);
    log.game_start(1);
    key_at(log, 1573039);
    log.at(0);
    log.clock_set(3, 30);  // the desktop ran late
    key_at(log, 40);
    // 40 ticks from 1573000 to midnight at 1573040, then 40 more; the jump from 0 to 30 counts as
    // time played. The game can be read while it still runs, before finish().
    EXPECT_EQ(log.games()[0].ticks, 80);
}

TEST(CheckGames, ASavedNameIsTheLastEntryWithTheScore) {
    struct Case {
        const char* table;
        std::int64_t points;
        std::optional<std::string> name;
    };
    // A name may hold a semicolon or be empty, and an empty name is still a name, unlike nullopt.
    // The points must match as a whole number: 500 is not 50, and neither "5x" nor a line without
    // a colon is an entry.
    const Case cases[] = {
        {"OLD:50;\r\r\nNEW:50;\r\r\nLOW:10;\r\r\n", 50, "NEW"},
        {"A;B:-5;\r\r\n:7;\r\r\n", -5, "A;B"},
        {":7;\r\r\n", 7, ""},
        {"NONAME:0;\r\r\n", 0, "NONAME"},
        {"A:500;\r\r\n", 50, std::nullopt},
        {"A:5x;\r\r\nA5\r\r\n", 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check::saved_name(c.table, c.points), c.name) << c.table;
    }
}

TEST(CheckReport, WritesOneLineInTheContractsOrder) {
    std::vector<check::Game> games(2);
    // The seed is past the signed 32-bit range and must not come out negative. The name is in code
    // page 437: byte 0x89 becomes a two-byte UTF-8 letter and 0x1b the left arrow, not a control
    // character, while the quote and the backslash are escaped.
    games[0] = {12300, 123, 400, 21000, 4000000000u, std::string("Zo\x89\"\\\x1b"), true};
    games[1] = {0, 0, 1, 0, 0, std::nullopt, false};
    const std::string sha(64, 'f');
    EXPECT_EQ(check::report_json({sha, 3, "game 2 does not end inside the recording", &games}),
              "{\"version\":\"" BLOXEN_VERSION "\",\"sha256\":\"" + sha +
                  "\",\"status\":3,\"plausible\":false,"
                  "\"reason\":\"game 2 does not end inside the recording\",\"games\":["
                  "{\"score\":12300,\"rows\":123,\"pieces\":400,\"ticks\":21000,"
                  "\"seed\":4000000000,\"name\":\"Zo\xc3\xab\\\"\\\\\xe2\x86\x90\",\"ended\":true},"
                  "{\"score\":0,\"rows\":0,\"pieces\":1,\"ticks\":0,\"seed\":0,\"name\":null,"
                  "\"ended\":false}]}\n");
    const std::vector<check::Game> none;
    // An empty doubt is what makes the report plausible, with a bare null as its reason instead of
    // an empty string.
    EXPECT_EQ(check::report_json({sha, 0, "", &none}),
              "{\"version\":\"" BLOXEN_VERSION "\",\"sha256\":\"" + sha +
                  "\",\"status\":0,\"plausible\":true,\"reason\":null,\"games\":[]}\n");
}

}  // namespace
