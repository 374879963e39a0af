// The page's printf formatting against the C library's, for the conversions it takes.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/backends/web/web_format.h"

namespace {

int ours_only(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vformat(out, size, format, args);
    va_end(args);
    return n;
}

// Both formattings of one call, into a buffer of `size` bytes: (ours, the C library's).
// The returned lengths are compared inside.
std::pair<std::string, std::string> both(std::size_t size, const char* format, ...) {
    char ours[64] = "unwritten";
    char theirs[64] = "unwritten";
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = web_format::vformat(ours, size, format, args);
    const int m = std::vsnprintf(theirs, size, format, copy);
    va_end(copy);
    va_end(args);
    EXPECT_EQ(n, m) << format;
    return {ours, theirs};
}

TEST(WebFormat, WritesWhatTheCLibraryWrites) {
    // What the game prints, then the corners of the conversions around it.
    const auto cases = {
        both(64, "%.10s:%d;\r\n", "ABCDEFGHIJKL", std::int32_t(-2147483647 - 1)),
        both(64, "%.10s:%d;\r\n", "", 0),
        both(64, "%i|%li|TIMEINT=%i ", 12, 2147483647L, 7),
        both(64, "the scores were not saved: %s\n", "no room"),
        both(64, "[%5d][%-5d][%05d][%+d][% d][%.3d][%.0d]", 42, 42, -42, 7, 7, 5, 0),
        both(64, "[%*d][%-*s][%.*s][%c][%%]", 4, 9, 3, "ab", 2, "xyz", 'q'),
        both(64, "[%lld][%zd][%ld]", -9000000000LL, std::ptrdiff_t(-12), -5L),
        both(64, "[%s][%5s][%-5s|]", "a", "b", "c"),
    };
    for (const auto& [ours, theirs] : cases) EXPECT_EQ(ours, theirs);
}

TEST(WebFormat, ACutOutputKeepsItsZeroAndCountsTheWhole) {
    for (std::size_t size : {1u, 4u, 6u}) {
        const auto [ours, theirs] = both(size, "%s:%d;", "ABC", 500);
        EXPECT_EQ(ours, theirs) << size;
    }
    char untouched[4] = "xyz";
    EXPECT_EQ(ours_only(untouched, 0, "%d", 5), 1);
    EXPECT_STREQ(untouched, "xyz");
}

}  // namespace
