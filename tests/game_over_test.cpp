// The game-over screen and the three speaker cues.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/cues.h"
#include "frontend/game_over.h"
#include "platform/backend.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

// Records the speaker and what the screen showed when the first tone came on.
class SpeakerLog final : public Backend {
  public:
    std::vector<std::string> log;
    std::vector<std::uint8_t> screenAtFirstTone;

    void present(Frame& frame) override { frame.clear_damage(); }
    void wait_for_keys(bool) override { std::abort(); }
    void delay(unsigned ms) override { log.push_back("delay " + std::to_string(ms)); }
    std::int32_t bios_ticks() override { return 0; }
    void tone(unsigned hz) override {
        if (hz != 0 && screenAtFirstTone.empty()) {
            screenAtFirstTone.assign(screen_frame.pixels(),
                                     screen_frame.pixels() + kScreenWidth * kScreenHeight);
        }
        log.push_back("tone " + std::to_string(hz));
    }
    std::uint32_t time_seed() override { return 0; }
};

SpeakerLog* installLog() {
    return fixtures::use_backend(std::make_unique<SpeakerLog>());
}

// Later tests find the usual headless backend, not the log.
class Speaker : public ::testing::Test {
  protected:
    void TearDown() override { fixtures::use_script(""); }
};

TEST_F(Speaker, CuesTonesLengthsAndOrder) {
    struct Case {
        const char* name;
        void (*play)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"line", sound_line, {"tone 150", "delay 100", "tone 0"}},
        {"level",
         sound_level,
         {"tone 400", "delay 150", "tone 0", "tone 500", "delay 150", "tone 0", "tone 450",
          "delay 150", "tone 0"}},
        {"game_over",
         sound_game_over,
         {"tone 150", "delay 150", "tone 0", "tone 75", "delay 200", "tone 0"}},
    };
    for (const Case& k : cases) {
        SpeakerLog* log = installLog();
        k.play();
        EXPECT_EQ(log->log, k.expected) << k.name;
    }
}

TEST_F(Speaker, GameOverRedTitleOverItsShadowThenTheCue) {
    SpeakerLog* log = installLog();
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
