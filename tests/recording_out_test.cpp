// A recording kept in memory, written as the recorder writes it: lines written again in place
// (the growing `wait`), a line put in before earlier ones (a game's note).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/backends/record/recording_out.h"

namespace {

void put(MemoryOut& out, const char* text) {
    out.put(text, std::strlen(text));
}

TEST(MemoryOut, WritesOverInPlaceAndPutsInBeforeWhatStands) {
    std::string text = "what the last recording left";
    MemoryOut out(text);
    EXPECT_EQ(text, "");

    put(out, "clock 5\nwait 9\n");
    ASSERT_TRUE(out.seek(8));
    put(out, "wait 10\n");  // longer than the line it writes over
    EXPECT_EQ(text, "clock 5\nwait 10\n");
    ASSERT_TRUE(out.seek(8));
    put(out, "seed 1\n");  // shorter: the rest of the old line stands behind it
    EXPECT_EQ(text, "clock 5\nseed 1\n\n");
    EXPECT_EQ(out.tell(), 15);

    // Put in before the current place, which moves along; behind it, which stays.
    out.insert(8, "# ticket\n", 9);
    EXPECT_EQ(text, "clock 5\n# ticket\nseed 1\n\n");
    EXPECT_EQ(out.tell(), 24);
    out.insert(long(text.size()), "end\n", 4);
    EXPECT_EQ(text, "clock 5\n# ticket\nseed 1\n\nend\n");
    EXPECT_EQ(out.tell(), 24);

    // A place outside the text is refused and changes nothing.
    EXPECT_FALSE(out.seek(long(text.size()) + 1));
    EXPECT_FALSE(out.seek(-1));
    out.insert(-1, "x", 1);
    out.insert(long(text.size()) + 1, "x", 1);
    EXPECT_EQ(text, "clock 5\n# ticket\nseed 1\n\nend\n");
    EXPECT_EQ(out.tell(), 24);

    out.clear();
    put(out, "anew\n");
    EXPECT_EQ(text, "anew\n");
}

}  // namespace
