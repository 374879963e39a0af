// The three speaker cues: their tones, lengths and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/cues.h"
#include "support/speaker_log.h"

namespace {

// Plays each cue into a speaker log and compares the whole log with the expected tones and delays,
// so an extra, missing or swapped call fails.
class Cues : public fixtures::SpeakerLogTest {};

TEST_F(Cues, TonesLengthsAndOrder) {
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
        // Taken anew for each cue: entries left from the one before would break the exact
        // comparison.
        fixtures::SpeakerLog* log = fixtures::use_speaker_log();
        k.play();
        EXPECT_EQ(log->log, k.expected) << k.name;
    }
}

}  // namespace
