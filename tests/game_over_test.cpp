// The game-over screen: its title over its shadow, then its cue.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/game_over.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "support/speaker_log.h"

namespace {

class GameOver : public fixtures::SpeakerLogTest {};

TEST_F(GameOver, RedTitleOverItsShadowThenTheCue) {
    fixtures::SpeakerLog* log = fixtures::use_speaker_log();
    cleardevice();
    game_over();
    EXPECT_EQ(log->log, (std::vector<std::string>{"tone 150", "delay 150", "tone 0", "tone 75",
                                                  "delay 200", "tone 0"}));
    // The cue came on with the screen complete.
    const std::vector<std::uint8_t> now(screen_frame.pixels(),
                                        screen_frame.pixels() + kScreenWidth * kScreenHeight);
    EXPECT_EQ(log->screenAtFirstTone, now);

    // Blue everywhere but the title; the black copy shows only up and left of the red one.
    int red = 0;
    int black = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const int c = getpixel(x, y);
            if (c == BLUE) continue;
            ASSERT_TRUE(c == RED || c == BLACK) << c << " at " << x << "," << y;
            if (c == RED) {
                ++red;
                const int under = getpixel(x - 5, y - 5);
                EXPECT_TRUE(under == RED || under == BLACK) << x << "," << y;
            } else {
                ++black;
                EXPECT_EQ(getpixel(x + 5, y + 5), RED) << x << "," << y;
            }
            EXPECT_TRUE(x >= 80 && y >= 180) << x << "," << y;
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, 0);
}

}  // namespace
