// A backend that records the speaker, and what the screen showed when the first tone came on,
// for the tests of the cues and of the screens that sound them. Nothing it runs may wait for
// a key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/frame.h"
#include "support/fixtures.h"

namespace fixtures {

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

// A fresh log as the backend; a test of a SpeakerLogTest ends with the usual headless one
// back, so later tests do not find the log.
inline SpeakerLog* use_speaker_log() {
    return use_backend(std::make_unique<SpeakerLog>());
}
class SpeakerLogTest : public ::testing::Test {
  protected:
    void TearDown() override { use_script(""); }
};

}  // namespace fixtures
