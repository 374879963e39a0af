/*
 * Puts the platform into a known state for tests that run in-process, runs the whole program
 * through the shell for others, and reads back the files and pictures it leaves. empty_well builds
 * on use_script and that on use_backend, each adding to the start state.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "platform/backends/backends.h"
#include "platform/generator.h"
#include "platform/graphics.h"
#include "platform/hardware.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/png_image.h"

namespace fixtures {

void use_backend(std::unique_ptr<Backend> backend) {
    install_backend(std::move(backend));
    // Drops keystrokes an earlier test left in the queue, which this one would otherwise read.
    keyboard::reset();
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
}

void use_script(std::string_view script_text) {
    std::string error;
    std::optional<Script> script = parse_script(script_text, "test.script", &error);
    if (!script) {
        // A script that does not parse is a mistake in the test itself, so the whole test program
        // stops here with the parser's message.
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    use_backend(make_script_backend(std::move(*script), ""));
    generator::srand(0);
}

RunResult run_bloxen(const std::filesystem::path& dir, std::string_view script_text,
                     std::string_view extra_args, std::string_view program) {
    { std::ofstream(dir / "run.script", std::ios::binary) << script_text; }
    // The built-in path is quoted against spaces; a given program goes in as it is, since it may
    // be several words with quotes of their own.
    const std::string start = program.empty() ? "'" BLOXEN_EXE "'" : std::string(program);
    const std::string command = "cd '" + dir.string() + "' && " + start + " --script run.script " +
                                std::string(extra_args) + " 2> stderr.txt";
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.err = read_file(dir / "stderr.txt");
    return result;
}

std::string dropped_game_script(const std::string& name) {
    std::string text = "key space\n";
    for (int i = 0; i < 60; ++i) text += "key down\n";
    return text + "type " + name + "\nkey enter\nkey x\nkey down 3\nkey space\n";
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Shot::Shot(const std::filesystem::path& png) : name_(png.filename().string()) {
    std::string error;
    image_ = read_png(png.string(), &error);
    // A failed read fails the test but does not stop it; at() then returns -1 for every pixel.
    EXPECT_TRUE(image_) << error;
}

int Shot::at(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= image_->width || y >= image_->height) return -1;
    // The first match wins, so if two entries shared a colour the lower index would be reported.
    for (int i = 0; i < kColourCount; ++i) {
        if (kPaletteRgb[std::size_t(i)] == image_->at(x, y)) return i;
    }
    return -1;
}

void empty_well() {
    use_script("");
    std::memset(area, 0, sizeof area);
    std::memset(oldarea, 0, sizeof oldarea);
    MESSAGE = MSG_NONE;
}

bool on_dotted(const look::Segment& s, int x, int y) {
    if (s.y1 == s.y2) {
        if (y != s.y1 || x < std::min(s.x1, s.x2) || x > std::max(s.x1, s.x2)) return false;
        // The distance from x1 decides, in either direction: from x1 = 10, pixels 10 and 11 are
        // set, 12 and 13 are not, and 14 is again.
        return std::abs(x - s.x1) % 4 < 2;
    }
    if (x != s.x1 || y < std::min(s.y1, s.y2) || y > std::max(s.y1, s.y2)) return false;
    return std::abs(y - s.y1) % 4 < 2;
}

}  // namespace fixtures
