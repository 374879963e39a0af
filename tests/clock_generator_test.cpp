// BIOS tick arithmetic and the random generator.
#include <gtest/gtest.h>

#include "platform/bios_clock.h"
#include "platform/generator.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

// Checks tick conversion against worked values, then the random generator. The clock tests go from
// pure arithmetic to delay() moving the count biostime() returns; the generator tests seed first
// and read after, since seed and position are one shared state.
TEST(BiosClock, TicksRunAt1193182Over65536PerSecondAndWrapAtMidnight) {
    using namespace bios_clock;
    EXPECT_EQ(tick_of_day(0), 0);
    EXPECT_EQ(tick_of_day(54), 0);
    EXPECT_EQ(tick_of_day(55), 1);
    EXPECT_EQ(tick_of_day(1000), 18);
    EXPECT_EQ(first_ms_of_tick(1), 55);
    // 18 ticks take about 988.66 ms, so the first whole millisecond is rounded up.
    EXPECT_EQ(first_ms_of_tick(18), 989);
    EXPECT_EQ(tick_of_day(first_ms_of_tick(kTicksPerDay - 1)), kTicksPerDay - 1);
    EXPECT_EQ(tick_of_day(first_ms_of_tick(kTicksPerDay)), 0);
    EXPECT_EQ(tick_of_day(86'400'000), 2);  // a BIOS day is a little shorter than 24 hours
}

TEST(BiosClock, DelayAdvancesTheVirtualClock) {
    fixtures::use_script("");
    EXPECT_EQ(biostime(0, 0), 0);
    delay(989);
    EXPECT_EQ(biostime(0, 0), 18);
}

TEST(Generator, FirstValuesFollowTheLinearCongruence) {
    generator::srand(0);
    const int from_zero[] = {0, 346, 130, 10982, 1090};
    for (int v : from_zero) EXPECT_EQ(generator::rand(), v);

    // From seed 0 the first step makes the state 1, so seed 1 starts at the second value above.
    generator::srand(1);
    EXPECT_EQ(random(7), 0);  // rand 346
    EXPECT_EQ(random(7), 0);  // rand 130
    // The value is scaled, not a remainder: 10982 * 7 / 32768 gives 2, where 10982 % 7 would give
    // 6.
    EXPECT_EQ(random(7), 2);  // rand 10982
    generator::srand(0xFFFFFFFFu);
    EXPECT_EQ(generator::state(), 0xFFFFFFFFu);
    generator::rand();
    EXPECT_EQ(generator::state(), 0xFFFFFFFFu * 22695477u + 1u);
}

TEST(Generator, RandomStaysInRange) {
    generator::srand(12345);
    for (int i = 0; i < 1000; ++i) {
        const int v = random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(Generator, RandomizeTakesTheScriptSeed) {
    fixtures::use_script("seed 77\nkey a\n");
    bioskey(1);  // carries out the seed line on the way to the key
    randomize();
    EXPECT_EQ(generator::state(), 77u);
}

}  // namespace
