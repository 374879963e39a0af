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
        // The recorder's header, a table byte and a key name, the replay's counts.
        both(64, "%04ld-%02ld-%02ld %02ld:%02ld", 2027L, 1L, 4L, 0L, 59L),
        both(64, "\\x%02X|U+%04X|%x|%X", 0x1Fu, 0x2302u, 0xBEEFu, 0u),
        both(64, "%zu:%zu line%s", std::size_t(0), std::size_t(4000000000u), "s"),
        both(64, "[%u][%lu][%llu][%llx]", 4294967295u, 7ul, 18446744073709551615ull,
             0x123456789ABCDEFull),
        // Signs belong to signed conversions only; the width, zeros and precision to all.
        both(64, "[%+u][% x][%-6X|][%06x][%.4u][%.0x][%*X]", 3u, 255u, 171u, 10u, 9u, 0u, 5, 4095u),
    };
    for (const auto& [ours, theirs] : cases) EXPECT_EQ(ours, theirs);
}

TEST(WebFormat, AConversionOfNoneOfOursStandsAsWrittenAndTakesNoArgument) {
    char out[32];
    EXPECT_EQ(ours_only(out, sizeof out, "%5.1f|%p|%d", 7), 10);
    EXPECT_STREQ(out, "%5.1f|%p|7");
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

// What one call writes to a stream, by ours or by the C library's: (bytes, returned length).
std::pair<std::string, int> printed(bool ours, const char* format, ...) {
    std::FILE* file = std::tmpfile();
    va_list args;
    va_start(args, format);
    const int n = ours ? web_format::vprint(file, format, args) : std::vfprintf(file, format, args);
    va_end(args);
    std::string bytes(std::size_t(std::ftell(file)), '\0');
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return {bytes, n};
}

TEST(WebFormat, PrintsToAStreamWhatTheCLibraryPrints) {
    // A line of the console, and one longer than the text kept on the stack.
    const std::string name(700, 'n');
    EXPECT_EQ(printed(true, "bloxen: %s\n", "cannot read x.rec"),
              printed(false, "bloxen: %s\n", "cannot read x.rec"));
    const auto [bytes, n] = printed(true, "%s:%zu: %s\n", name.c_str(), std::size_t(12), "?");
    EXPECT_EQ(bytes, name + ":12: ?\n");
    EXPECT_EQ(n, 707);
}

int print_ours(std::FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vprint(file, format, args);
    va_end(args);
    return n;
}

TEST(WebFormat, AStreamThatTakesNothingIsAFailedPrint) {
    std::FILE* read_only = std::fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(print_ours(read_only, "lost %d", 1), -1);
    std::fclose(read_only);
}

}  // namespace
