/*
 * Turns a WAV capture back into tones: samples become runs of one sign, each run's length is
 * matched to a frequency, and neighbouring runs merge into tones until a zero sample ends the
 * stretch. Tests can then hold the result against an expected list with expect_cues.
 */
#include "support/wav_cues.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace fixtures {

std::vector<std::vector<Tone>> cues_in_wav(const std::filesystem::path& wav) {
    const std::string bytes = read_file(wav);
    std::vector<std::vector<Tone>> out;
    // Only the plain layout is read, with the data chunk's name at byte 36 and samples from byte
    // 44; other layouts give an empty list.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return out;
    }
    std::vector<int> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        samples.push_back(std::int16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));
    }
    const int kinds[] = {75, 150, 400, 450, 500};
    struct Run {
        int sign, length;
    };
    std::vector<Run> runs;
    for (int s : samples) {
        const int sign = s > 0 ? 1 : s < 0 ? -1 : 0;
        if (!runs.empty() && runs.back().sign == sign) {
            ++runs.back().length;
        } else {
            runs.push_back({sign, 1});
        }
    }
    std::vector<std::pair<int, int>> current;  // frequency (0 unknown), samples
    auto flush = [&] {
        if (current.empty()) return;
        std::vector<Tone> tones;
        int pending = 0;  // samples of boundary runs not yet given to a tone
        for (auto [hz, n] : current) {
            // A run of unknown frequency joins the tone before it, or waits for the first known
            // one. A stretch with no known run still yields an empty list of tones.
            if (hz == 0) {
                if (tones.empty()) {
                    pending += n;
                } else {
                    tones.back().ms += n;
                }
                continue;
            }
            if (!tones.empty() && tones.back().hz == hz) {
                tones.back().ms += n;
            } else {
                tones.push_back({hz, n + pending});
                pending = 0;
            }
        }
        // Until here ms holds a sample count. Adding 22050 rounds to the nearest: 470 samples are
        // 10.66 ms and become 11.
        for (Tone& t : tones) t.ms = (t.ms * 1000 + 22050) / 44100;
        out.push_back(tones);
        current.clear();
    };
    for (const Run& r : runs) {
        if (r.sign == 0) {
            flush();
            continue;
        }
        int hz = 0;
        for (int k : kinds) {
            // In whole samples, 500 Hz matches runs of 43 to 46, 450 Hz 47 to 51 and 400 Hz 54 to
            // 57. A tolerance of 3 would make the first two overlap.
            const double half = 44100.0 / (2.0 * k);
            if (r.length >= half - 2 && r.length <= half + 2) hz = k;
        }
        current.push_back({hz, r.length});
    }
    flush();
    return out;
}

void expect_cues(const std::vector<std::vector<Tone>>& seen,
                 const std::vector<std::vector<Tone>>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t g = 0; g < seen.size(); ++g) {
        ASSERT_EQ(seen[g].size(), expected[g].size()) << "stretch " << g;
        for (std::size_t t = 0; t < seen[g].size(); ++t) {
            EXPECT_EQ(seen[g][t].hz, expected[g][t].hz) << "stretch " << g << " tone " << t;
            // A half-period at 75 Hz lasts 6.7 ms, so 8 lets one fall to either neighbour.
            EXPECT_NEAR(seen[g][t].ms, expected[g][t].ms, 8) << "stretch " << g << " tone " << t;
        }
    }
}

}  // namespace fixtures
