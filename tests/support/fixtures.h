// Shared helpers of the tests.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/png_image.h"
#include "screen/look.h"

namespace fixtures {

// Installs `backend` with graphics open and the keyboard empty; for a test's own backend,
// which a later test must not find: end such a test with use_script("").
void use_backend(std::unique_ptr<Backend> backend);
template <class B>
B* use_backend(std::unique_ptr<B> backend) {
    B* raw = backend.get();
    use_backend(std::unique_ptr<Backend>(std::move(backend)));
    return raw;
}

// Installs a headless backend fed by `script_text` and puts the platform in its start
// state: graphics open, keyboard empty, generator seeded 0.
void use_script(std::string_view script_text);

// A fresh, empty directory for one test, inside the test's own folder, which goes when the
// test ends, pass or fail.
std::filesystem::path temp_dir(std::string_view name);

struct RunResult {
    int status = -1;
    std::string err;
};
// Runs the bloxen program in `dir` on `script_text` (written to dir/run.script);
// `extra_args` are appended (for instance "--wav out.wav"). `program` is the command that
// starts it: the native program unless given (the node build is "node '.../bloxen.js'").
RunResult run_bloxen(const std::filesystem::path& dir, std::string_view script_text,
                     std::string_view extra_args = "", std::string_view program = "");

// A script of one game dropped straight to its end (0 points), `name` entered, then Exit.
// Drops left over after the end leave the game-over screen and are passed over by the name
// entry.
std::string dropped_game_script(const std::string& name);

// The whole file, byte for byte; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A PNG written by a "shot" line, read once; its pixels as colour indices (colour 0 shown
// black), -1 for a colour off the palette or a picture that could not be read.
class Shot {
  public:
    explicit Shot(const std::filesystem::path& png);
    bool ok() const { return image_.has_value(); }
    int at(int x, int y) const;
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::optional<RgbImage> image_;
};

// use_script("") with an empty well, both grids 0, and no message pending.
void empty_well();

// Whether a dotted horizontal or vertical line sets pixel (x, y): two on, two off, from
// its first end point.
bool on_dotted(const look::Segment& s, int x, int y);

}  // namespace fixtures
