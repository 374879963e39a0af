// Text from outside as a message shows it: cut to a line's worth, printable.
#include <gtest/gtest.h>

#include <string>

#include "platform/shown.h"

namespace {

TEST(Shown, QuotesAtMostFortyPrintableCharacters) {
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"", ""},
        {"DATA.BLS", "DATA.BLS"},
        {std::string(40, 'a'), std::string(40, 'a')},
        // A long name keeps its end, where the file's own name is.
        {std::string(1000000, 'a') + ".png", "..." + std::string(36, 'a') + ".png (1000004 bytes)"},
        {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},  // UTF-8 stays
        {"bad\xff\xfe\x01\n\x7f", "bad?????"},   // nothing else's bytes do
        {"\xc3\xa9\xc3\xa9" + std::string(39, 'a'),
         "...\xc3\xa9" + std::string(39, 'a') + " (43 bytes)"},
        {"\xa9" + std::string(39, 'a'), "?" + std::string(39, 'a')},  // a cut sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown::name(c.text), c.name) << c.text.substr(0, 60);
    }
    EXPECT_EQ(shown::quoted("volume"), "'volume'");
    EXPECT_EQ(shown::quoted(std::string(41, 'v')), "'" + std::string(40, 'v') + "...' (41 bytes)");
}

}  // namespace
