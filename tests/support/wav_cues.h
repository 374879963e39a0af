// Reading the speaker capture back as cues.
#pragma once

#include <filesystem>
#include <vector>

namespace fixtures {

struct Tone {
    int hz;
    int ms;
};

// The sounding stretches of a WAV capture, split at silence; within one, the tones by
// their half-period (75, 150, 400, 450 or 500 Hz). Tones of one frequency that follow each
// other merge into one. Lengths in whole milliseconds.
std::vector<std::vector<Tone>> cues_in_wav(const std::filesystem::path& wav);

// Equal within the few milliseconds that a half-period at a tone's edge can shift.
void expect_cues(const std::vector<std::vector<Tone>>& seen,
                 const std::vector<std::vector<Tone>>& expected);

}  // namespace fixtures
