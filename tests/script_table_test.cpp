// What a recording writes besides the timing: the table it started with, carried in the script
// so that a replay loads the very same entries, and each keystroke as a line that types it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "highscore/table.h"
#include "platform/backends/record/recorder.h"
#include "platform/backends/script/script.h"
#include "platform/backends/script/script_table.h"
#include "platform/data_file.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

using namespace std::string_literals;

struct Loaded {
    std::string names[10];
    std::int32_t points[10];
    bool operator==(const Loaded&) const = default;
};

Loaded load() {
    loadhighscores();
    Loaded got{};
    for (int i = 0; i < 10; ++i) {
        got.names[i] = std::string(scores[i].name);
        got.points[i] = scores[i].points;
    }
    return got;
}

// The table the game loads from `bytes` in DATA.BLS, and the one it loads from the block a
// recording writes for them.
std::pair<Loaded, Loaded> load_both_ways(const std::string& bytes) {
    { std::ofstream("DATA.BLS", std::ios::binary) << bytes; }
    data_file::use_copy(std::nullopt, false);
    const Loaded direct = load();
    const std::string block = script_table::block(data_file::copy());
    std::string error;
    const auto script = parse_script(block, "t.script", &error);
    EXPECT_TRUE(script && script->table) << error << "\n" << block;
    data_file::use_copy(script ? script->table : std::nullopt, false);
    const Loaded carried = load();
    data_file::use_copy(std::nullopt, false);
    return {direct, carried};
}

class CarriedTable : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::current_path(fixtures::temp_dir(std::string("carried-") + info->name()));
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        data_file::use_copy(std::nullopt, false);
    }

  private:
    std::filesystem::path old_cwd_;
};

TEST_F(CarriedTable, LoadsTheSameEntriesAsTheFile) {
    const std::string cases[] = {
        "Ann:900;\r\r\nBob:-5;\r\r\n",
        "",                                          // no table at all
        "K\x84hn:10;\n\\back\\:20;\nnul\0x:30;\n"s,  // CP437, backslashes, a 0 byte
        "tab\there:1;\n\x01\x1F\x7F"
        ":2;\nends bare:3;",      // control codes; no final LF
        "X: 700 ;  \nY:1;   \n",  // blanks, trailing ones too
        "A:1;\nB:2;\x1A"
        "C:3;\n",  // Ctrl-Z ends the data
        "1:1;\n2:2;\n3:3;\n4:4;\n5:5;\n6:6;\n7:7;\n8:8;\n9:9;\n10:10;\n11:11;\n12:12;\n",
        "a line much longer than the twenty-nine characters read at once:5;\nnext:6;\n",
    };
    for (const std::string& bytes : cases) {
        const auto [direct, carried] = load_both_ways(bytes);
        EXPECT_TRUE(direct == carried) << bytes;
    }
    // Any bytes at all.
    std::mt19937 random(12);
    for (int n = 0; n < 200; ++n) {
        std::string bytes(random() % 200, '\0');
        for (char& c : bytes) c = char(random() % 4 == 0 ? "\n\r:;"[random() % 4] : random());
        const auto [direct, carried] = load_both_ways(bytes);
        EXPECT_TRUE(direct == carried) << n;
    }
}

// The block's own text, as recordings made before carry it: a replay of an old one reads it.
TEST(TableBlock, WritesEachByteAsRecordingsAlwaysHad) {
    EXPECT_EQ(script_table::block("K\x84hn\\:1;\r\n\x01\x1F\x7F b  \nlast"),
              "# DATA.BLS\n"
              "#| K\xC3\xA4hn\\\\:1;\n"           // code page 437 as UTF-8, the backslash doubled
              "#| \\x01\\x1F\\x7F b\\x20\\x20\n"  // control codes, the blanks at the end
              "#| last\\\n");                     // no line feed at the end
}

TEST_F(CarriedTable, AReplayNeverWritesTheFile) {
    { std::ofstream("DATA.BLS", std::ios::binary) << "Own:5;\r\r\n"; }
    data_file::use_copy("Rec:7;\n", true);
    EXPECT_EQ(load().names[0], "Rec");
    std::strcpy(scores[1].name, "New");
    scores[1].points = 6;
    savehighscores();
    EXPECT_EQ(fixtures::read_file("DATA.BLS"), "Own:5;\r\r\n");
    EXPECT_EQ(load().names[1], "New");  // the save went to the copy
}

TEST(CarriedTableLines, BadLinesAreErrorsWithTheirLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"# DATA.BLS\n#| a:1;\n# DATA.BLS\n", "t.script:3: a second DATA.BLS block"},
        {"# DATA.BLS\n#| a\\q:1;\n", "t.script:2: DATA.BLS line: a backslash"},
        {"# DATA.BLS\n#| a\\x4:1;\n", "t.script:2: DATA.BLS line: a backslash"},
        {"# DATA.BLS\n#| \xE2\x82\xAC:1;\n", "t.script:2: DATA.BLS line: code page 437"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(parse_script(text, "t.script", &error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
    }
    // "#|" lines elsewhere are plain comments, and the block ends at the first other line.
    std::string error;
    const auto script = parse_script("#| x\n# DATA.BLS\n#| a:1;\n# note\n#| b:2;\n", "t", &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->table, "a:1;\n");
}

TEST(RecordedKeys, EveryKeystrokeWordIsTypedBackExactly) {
    const std::pair<std::uint16_t, const char*> spelled[] = {
        {keyboard::word(72, 0), "key up"},
        {keyboard::word(57, 32), "key space"},
        {keyboard::word(25, 'P'), "key P"},
        {keyboard::word(27, ']'), "key ]"},
        {keyboard::word(21, 'z'), "raw 21 122"},  // z where a German keyboard has it
        {keyboard::word(0, 0x84), "type \xC3\xA4"},
        {keyboard::word(26, 0), "raw 26 0"},  // a dead key
    };
    for (const auto& [word, line] : spelled) EXPECT_EQ(script_line_for_key(word), line);

    for (int word = 0; word <= 0xFFFF; ++word) {
        const std::string line = script_line_for_key(std::uint16_t(word));
        std::string error;
        const auto script = parse_script(line + "\n", "k", &error);
        ASSERT_TRUE(script) << line << ": " << error;
        ScriptReader reader(*script);
        std::vector<std::uint16_t> typed;
        for (auto l = reader.next(); l; l = reader.next()) {
            for_each_key(*l, [&](std::uint16_t w) { typed.push_back(w); });
        }
        ASSERT_EQ(typed, std::vector<std::uint16_t>{std::uint16_t(word)}) << line;
    }
}

}  // namespace
