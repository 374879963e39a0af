// Placing a finished game's score in the table, and typing the name for it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/rows.h"
#include "highscore/ranking.h"
#include "highscore/table.h"
#include "platform/backend.h"
#include "platform/backends/script/script.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

using Screen = std::vector<std::uint8_t>;

Screen grab() {
    return Screen(screen_frame.pixels(), screen_frame.pixels() + kScreenWidth * kScreenHeight);
}

// Hands the program one keystroke of a script each time it looks for a key, and keeps the
// screen as it was at every look.
class KeyFeed final : public Backend {
  public:
    explicit KeyFeed(const std::string& script_text) {
        std::string error;
        const std::optional<Script> script = parse_script(script_text, "keys", &error);
        EXPECT_TRUE(script) << error;
        if (!script) return;
        ScriptReader lines(*script);
        while (const std::optional<ScriptLine> line = lines.next()) {
            for_each_key(*line, [&](std::uint16_t word) { keys_.push_back(word); });
        }
    }

    std::vector<Screen> looks;  // the screen at each key read that found the buffer empty
    bool all_read() const { return next_ == keys_.size(); }

    void present(Frame& frame) override { frame.clear_damage(); }
    void wait_for_keys(bool) override {
        looks.push_back(grab());
        if (next_ < keys_.size()) {
            keyboard::push(keys_[next_++]);
            return;
        }
        ADD_FAILURE() << "a key was read after the last one given";
        keyboard::push(keyboard::word(28, 13));  // Enter ends any name entry
    }
    void delay(unsigned) override {}
    std::int32_t bios_ticks() override { return 0; }
    void tone(unsigned) override {}
    std::uint32_t time_seed() override { return 0; }

  private:
    std::vector<std::uint16_t> keys_;
    std::size_t next_ = 0;
};

KeyFeed* feed(const std::string& script_text) {
    return fixtures::use_backend(std::make_unique<KeyFeed>(script_text));
}

int count_colour(const Screen& s, int colour, int left = 0, int top = 0, int right = 639,
                 int bottom = 479) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) n += s[std::size_t(y * kScreenWidth + x)] == colour;
    }
    return n;
}

bool blank(const Screen& s) {
    return count_colour(s, 0) == kScreenWidth * kScreenHeight;
}

struct Entry {
    std::string name;
    std::int32_t points;
    bool operator==(const Entry&) const = default;
};

void set_table(const std::vector<Entry>& entries) {
    for (int i = 0; i < 10; ++i) {
        std::memset(scores[i].name, 0, sizeof scores[i].name);
        std::strcpy(scores[i].name, entries[std::size_t(i)].name.c_str());
        scores[i].points = entries[std::size_t(i)].points;
    }
}

std::vector<Entry> table() {
    std::vector<Entry> t;
    for (const score& s : scores) t.push_back({s.name, s.points});
    return t;
}

std::vector<Entry> ten_players() {
    std::vector<Entry> t;
    // Built with append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
    for (int i = 0; i < 10; ++i)
        t.push_back({std::string("P").append(std::to_string(i)), 1000 - 100 * i});
    return t;
}

struct PlaceCase {
    const char* what;
    std::vector<Entry> before;
    std::int32_t punkte;
    int place;  // -1: the score does not enter
};

TEST(Ranking, EachScoreTakesItsPlace) {
    const std::vector<Entry> empty(10, Entry{"", 0});
    const PlaceCase cases[] = {
        {"0 into an empty table", empty, 0, -1},
        {"100 into an empty table", empty, 100, 0},
        {"equal to the tenth", ten_players(), 100, -1},
        {"below the tenth", ten_players(), 50, -1},
        {"above the tenth only", ten_players(), 101, 9},
        {"equal to the ninth", ten_players(), 200, 9},
        {"equal to the fifth", ten_players(), 600, 5},
        {"between the fourth and fifth", ten_players(), 650, 4},
        {"equal to the first", ten_players(), 1000, 1},
        {"above all", ten_players(), 5000, 0},
        {"negative score", ten_players(), -100, -1},
        {"0 above an edited negative table", std::vector<Entry>(10, Entry{"N", -5}), 0, 0},
    };
    for (const PlaceCase& c : cases) {
        KeyFeed* keys = feed("type NEW\nkey enter\n");
        set_table(c.before);
        punkte = c.punkte;
        refreshhighscores();

        std::vector<Entry> expected = c.before;
        if (c.place >= 0) {
            expected.insert(expected.begin() + c.place, Entry{"NEW", c.punkte});
            expected.pop_back();
        }
        EXPECT_EQ(table(), expected) << c.what;
        EXPECT_EQ(keys->all_read(), c.place >= 0) << c.what << ": name asked for";
        EXPECT_EQ(punkte, c.punkte) << c.what;
    }
}

TEST(Ranking, TheScreenIsClearedAfterANewBestOrATypedName) {
    struct Case {
        const char* keys;
        std::int32_t punkte;
        bool cleared;
    };
    const Case cases[] = {
        {"type A\nkey enter\n", 5000, true},
        {"type A\nkey enter\n", 650, true},
        {"key enter\n", 5000, true},
        // Enter alone leaves the name-entry picture; only a new best clears it here.
        {"key enter\n", 650, false},
    };
    for (const Case& c : cases) {
        feed(c.keys);
        set_table(ten_players());
        punkte = c.punkte;
        refreshhighscores();
        EXPECT_EQ(blank(grab()), c.cleared) << c.keys << " for " << c.punkte;
        EXPECT_EQ(getbkcolor(), BLUE);
    }
}

struct NameCase {
    const char* keys;
    const char* name;
};

TEST(NameEntry, KeysEditTheName) {
    const NameCase cases[] = {
        {"type ABCDEFGHIJKL\nkey enter\n", "ABCDEFGHIL"},  // once ten stand, keys replace the tenth
        {"key enter\n", "NONAME"},
        {"type AB\nkey backspace 2\nkey enter\n", "NONAME"},
        {"key backspace\ntype A\nkey enter\n", "A"},
        {"type ABCDEFGHIJ\nkey backspace\nkey enter\n", "ABCDEFGHI"},
        {"type ABCDEFGHIJ\nkey backspace 2\nkey enter\n", "ABCDEFGH"},
        {"type ABCDEFGHIJ\nkey backspace\ntype XY\nkey enter\n", "ABCDEFGHIY"},
        {"type ABCDEFGHI\nkey backspace\nkey enter\n", "ABCDEFGH"},
        // Extended keys are passed over whole: neither their 0 nor their scan code is typed.
        {"key up\ntype AB\nkey left\ntype C\nkey enter\n", "ABC"},
        {"key up\nkey enter\n", "NONAME"},
        {"type ABCDEFGHIJ\nkey down\nkey enter\n", "ABCDEFGHIJ"},
        {"raw 0 0\ntype Q\nkey enter\n", "Q"},
        // So are the codes the file cannot hold.
        {"raw 36 10\nraw 44 26\ntype :A:B\nkey enter\n", "AB"},
        {"raw 36 10\nkey enter\n", "NONAME"},
        // Every other code is a character.
        {"key esc\nkey tab\nraw 0 255\nraw 0 224\ntype ;\nkey enter\n", "\x1b\t\xff\xe0;"},
        {"raw 0 1\nraw 0 127\ntype  \nkey enter\n", "\x01\x7f "},
        {"type M\xc3\xbcller\nkey enter\n", "M\x81ller"},
    };
    for (const NameCase& c : cases) {
        KeyFeed* keys = feed(c.keys);
        char entry[11] = "OLDNAME123";  // the field is not cleared first
        getname(entry);
        EXPECT_STREQ(entry, c.name) << c.keys;
        EXPECT_TRUE(keys->all_read()) << c.keys;
    }
}

TEST(NameEntry, TheBoxShowsTheNameAsTyped) {
    // A reference drawing of each text in the box's settings on a blank screen.
    auto drawn_alone = [](const char* text) {
        cleardevice();
        setcolor(YELLOW);
        settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
        outtextxy(250, 200, text);
        return grab();
    };
    KeyFeed* keys = feed("type AB\nkey backspace\ntype CDEFGHIJKL\nkey backspace\nkey enter\n");
    char entry[11] = "";
    getname(entry);
    EXPECT_STREQ(entry, "ACDEFGHIJ");
    EXPECT_TRUE(blank(grab()));
    // Before the first key the prompt; then, after each key, the field up to its first 0.
    const char* const shown[] = {"-eingeben-", "A",          "AB",       "A",
                                 "AC",         "ACD",        "ACDE",     "ACDEF",
                                 "ACDEFG",     "ACDEFGH",    "ACDEFGHI", "ACDEFGHIJ",
                                 "ACDEFGHIJK", "ACDEFGHIJL", "ACDEFGHIJ"};
    ASSERT_EQ(keys->looks.size(), std::size(shown));
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        const Screen reference = drawn_alone(shown[i]);
        for (int y = 200; y <= 230; ++y) {
            for (int x = 222; x <= 388; ++x) {
                const std::size_t at = std::size_t(y * kScreenWidth + x);
                // The box is erased with colour 1 at each redraw; before one it is colour 0.
                const int want = reference[at] == YELLOW ? YELLOW : i == 0 ? 0 : BLUE;
                ASSERT_EQ(keys->looks[i][at], want)
                    << "look " << i << " (" << shown[i] << ") at " << x << "," << y;
            }
        }
    }
}

TEST(NameEntry, BackspaceOnAnEmptyFieldDrawsNothing) {
    feed("key enter\n");
    char entry[11] = "";
    getname(entry);
    const Screen untouched = grab();
    EXPECT_GT(count_colour(untouched, YELLOW, 222, 200, 388, 230), 0);  // the prompt

    feed("key backspace 3\nkey enter\n");
    getname(entry);
    EXPECT_EQ(grab(), untouched);
    EXPECT_STREQ(entry, "NONAME");
}

}  // namespace
