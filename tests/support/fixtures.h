// Shared helpers of the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "frontend/look.h"

namespace fixtures {

// Installs a headless backend fed by `script_text` and puts the platform in its start
// state: graphics open, keyboard empty, generator seeded 0.
void use_script(std::string_view script_text);

// A fresh, empty directory for one test.
std::filesystem::path temp_dir(std::string_view name);

struct RunResult {
    int status = -1;
    std::string err;
};
// Runs the bloxen program in `dir` on `script_text` (written to dir/run.script);
// `extra_args` are appended (for instance "--wav out.wav").
RunResult run_bloxen(const std::filesystem::path& dir, std::string_view script_text,
                     std::string_view extra_args = "");

// The colour index of a pixel of a PNG written by a "shot" line, matched back to the
// palette with colour 0 shown as `background`; -1 if the colour is not in the palette.
int png_colour_index(const std::filesystem::path& png, int x, int y, int background = 0);

// use_script("") with an empty well, both grids 0, and no message pending.
void empty_well();

// Whether a dotted horizontal or vertical line sets pixel (x, y): two on, two off, from
// its first end point.
bool on_dotted(const Segment& s, int x, int y);

}  // namespace fixtures
