// Reading DATA.BLS: the sample lines, DOS text rules, and lines that break the format.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "highscore/table.h"
#include "support/fixtures.h"

namespace {

using namespace std::string_literals;

// Runs each test in a fresh working directory, since the table's file name is relative.
class LoadTable : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::current_path(fixtures::temp_dir(std::string("load-") + info->name()));
        // Junk that loading must clear away.
        for (score& s : scores) {
            std::strcpy(s.name, "JUNK");
            s.points = 777;
        }
    }
    void TearDown() override { std::filesystem::current_path(old_cwd_); }

    static void write_file(const std::string& bytes) {
        std::ofstream("DATA.BLS", std::ios::binary) << bytes;
    }
    static void expect_empty_from(int first) {
        for (int i = first; i < 10; ++i) {
            EXPECT_STREQ(scores[i].name, "") << "entry " << i;
            EXPECT_EQ(scores[i].points, 0) << "entry " << i;
        }
    }

  private:
    std::filesystem::path old_cwd_;
};

struct LineCase {
    std::string line;  // without its line end
    const char* name;
    std::int32_t points;
};

TEST_F(LoadTable, EachLineGivesANameAndPoints) {
    const LineCase cases[] = {
        // The documented sample lines.
        {"ABC:500;", "ABC", 500},
        {":0;", "", 0},
        {":700;", "", 700},
        {"X;Y:700;", "X;Y", 700},
        {"X:Y:700;", "X", 0},
        {"X:1:700;", "X", 1},
        {"X: 700 ;", "X", 700},
        {"X:-5;", "X", -5},
        {"X:700;any text", "X", 700},
        {"X:+12;", "X", 12},
        {"X:--5;", "X", 0},
        {"X:\t\v 42;", "X", 42},
        {"ABCDEFGHIJ:1;", "ABCDEFGHIJ", 1},
        {"X:2147483647;", "X", INT32_MAX},
        {"X:-2147483648;", "X", INT32_MIN},
        // Lines that break the format.
        {"NOCOLON;500;", "NOCOLON;50", 0},            // no ':': the line is the name
        {"AB", "AB", 0},                              // no ':' and no ';'
        {"", "", 0},                                  // an empty line
        {"X:700", "X", 700},                          // no ';': the number runs to the line end
        {"ABCDEFGHIJKLM:5;", "ABCDEFGHIJ", 5},        // the name is cut to ten characters
        {"X:99999999999999999999;", "X", INT32_MAX},  // beyond 32 bits: clamped
        {"X:-2147483649;", "X", INT32_MIN},
        {"X:4294967296;", "X", INT32_MAX},
        {"A\0B:5;"s, "A", 5},                      // a 0 byte ends the name
        {"X:1\0002;"s, "X", 1},                    // ... or the number
        {"\xff\x01\x7f:12;", "\xff\x01\x7f", 12},  // any other byte is a name character
    };
    for (const LineCase& c : cases) {
        write_file(c.line + "\r\r\n" + "NEXT:9;\r\r\n");
        loadhighscores();
        EXPECT_STREQ(scores[0].name, c.name) << c.line;
        EXPECT_EQ(scores[0].points, c.points) << c.line;
        EXPECT_STREQ(scores[1].name, "NEXT") << c.line;
        EXPECT_EQ(scores[1].points, 9) << c.line;
        expect_empty_from(2);
    }
}

TEST_F(LoadTable, MissingEmptyOrUnreadableFileGivesAnEmptyTable) {
    loadhighscores();
    expect_empty_from(0);

    write_file("");
    loadhighscores();
    expect_empty_from(0);

    std::filesystem::remove("DATA.BLS");
    std::filesystem::create_directory("DATA.BLS");
    loadhighscores();
    expect_empty_from(0);

    // A pipe with no writer would block a plain open for ever.
    std::filesystem::remove("DATA.BLS");
    ASSERT_EQ(::mkfifo("DATA.BLS", 0600), 0);
    loadhighscores();
    expect_empty_from(0);
}

TEST_F(LoadTable, LineEndsOfEveryKindReadAlike) {
    for (const char* end : {"\r\r\n", "\r\n", "\n", "\n\r"}) {
        write_file("A:1;"s + end + "B:2;" + end + "C:3;" + end);
        loadhighscores();
        EXPECT_STREQ(scores[0].name, "A") << "end " << testing::PrintToString(end);
        EXPECT_STREQ(scores[2].name, "C") << "end " << testing::PrintToString(end);
        EXPECT_EQ(scores[2].points, 3);
        expect_empty_from(3);
    }
    // A CR anywhere is dropped, as a DOS text stream did.
    write_file("A\rB:1\r2;\r\r\n");
    loadhighscores();
    EXPECT_STREQ(scores[0].name, "AB");
    EXPECT_EQ(scores[0].points, 12);
}

TEST_F(LoadTable, CtrlZEndsTheData) {
    write_file(
        "A:1;\r\r\n\x1a"
        "B:2;\r\r\n");
    loadhighscores();
    EXPECT_STREQ(scores[0].name, "A");
    expect_empty_from(1);

    write_file(
        "A:12\x1a"
        "3;\r\r\nB:2;\r\r\n");
    loadhighscores();
    EXPECT_STREQ(scores[0].name, "A");
    EXPECT_EQ(scores[0].points, 12);
    expect_empty_from(1);
}

TEST_F(LoadTable, FewerLinesLeaveTheRestEmptyAndLinesAfterTheTenthAreNotRead) {
    write_file("A:3;\r\r\nB:2;\r\r\nC:1;\r\r\n");
    loadhighscores();
    EXPECT_STREQ(scores[2].name, "C");
    expect_empty_from(3);

    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append("N")
            .append(std::to_string(i))
            .append(":")
            .append(std::to_string(i))
            .append(";\n");
    write_file(twelve);
    loadhighscores();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(scores[i].name, std::string("N").append(std::to_string(i)));
        EXPECT_EQ(scores[i].points, i);  // out of order of points: taken as they stand
    }

    // A last line without its line end still counts.
    write_file("A:1;\nB:2;");
    loadhighscores();
    EXPECT_STREQ(scores[1].name, "B");
    EXPECT_EQ(scores[1].points, 2);
}

TEST_F(LoadTable, ALineOverTwentyNineCharactersGoesOnAsTheNextLine) {
    // 26 letters, ':' and "50" fill the first read; "0;" is the next line.
    write_file("ABCDEFGHIJKLMNOPQRSTUVWXYZ:500;\r\r\nB:2;\r\r\n");
    loadhighscores();
    EXPECT_STREQ(scores[0].name, "ABCDEFGHIJ");
    EXPECT_EQ(scores[0].points, 50);
    EXPECT_STREQ(scores[1].name, "0;");
    EXPECT_EQ(scores[1].points, 0);
    EXPECT_STREQ(scores[2].name, "B");
    expect_empty_from(3);
}

TEST_F(LoadTable, HugeFilesAreReadOnlyAsFarAsTheTableNeeds) {
    // Ten reads of 29 characters take the first 290 bytes of one endless line.
    write_file(std::string(4 << 20, 'A'));
    loadhighscores();
    for (const score& s : scores) {
        EXPECT_STREQ(s.name, "AAAAAAAAAA");
        EXPECT_EQ(s.points, 0);
    }
    // Random bytes of every value: whatever they give, every name stays within its field.
    std::string junk;
    std::uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1103515245u + 12345u;
        junk += char(x >> 24);
    }
    write_file(junk);
    loadhighscores();
    for (const score& s : scores) EXPECT_LE(std::strlen(s.name), 10u);
    // A file that never gets past its CRs is not read to its end.
    write_file(std::string(1 << 20, '\r') + "A:1;\n");
    loadhighscores();
    expect_empty_from(0);
}

}  // namespace
