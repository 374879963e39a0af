/*
 * Walks a script's lines and, for each shot line, either compares the PNG the run left with the
 * stored one pixel by pixel or, in update mode, copies it over the stored one. The shots must
 * already be written when this is called.
 */
#include "support/shots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/backends/script/script.h"
#include "platform/png_image.h"

namespace fixtures {
namespace {

// Unset, empty and "0" all mean off; any other value, even "no", turns updating on.
bool updating() {
    const char* flag = std::getenv("BLOXEN_UPDATE_EXPECTED");
    return flag && *flag && std::string(flag) != "0";
}

void expect_same(const std::filesystem::path& actual_path,
                 const std::filesystem::path& expected_path) {
    std::string error;
    const std::optional<RgbImage> actual = read_png(actual_path.string(), &error);
    ASSERT_TRUE(actual) << error;
    const std::optional<RgbImage> expected = read_png(expected_path.string(), &error);
    ASSERT_TRUE(expected) << error << " (run with BLOXEN_UPDATE_EXPECTED=1 to create it)";
    // The loops below read both images at the same x and y, so unequal sizes have to stop here.
    ASSERT_EQ(actual->width, expected->width);
    ASSERT_EQ(actual->height, expected->height);
    long differing = 0;
    int first_x = -1;
    int first_y = -1;
    for (int y = 0; y < actual->height; ++y) {
        for (int x = 0; x < actual->width; ++x) {
            if (actual->at(x, y) == expected->at(x, y)) continue;
            if (differing++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    }
    EXPECT_EQ(differing, 0) << expected_path.filename() << ": " << differing
                            << " pixels differ, first at (" << first_x << ", " << first_y
                            << "); actual kept in " << actual_path;
}

}  // namespace

void expect_shots_match(const std::filesystem::path& dir, const std::string& script_text) {
    std::string error;
    const std::optional<Script> script = parse_script(script_text, "run.script", &error);
    ASSERT_TRUE(script) << error;
    ScriptReader lines(*script);
    while (const std::optional<ScriptLine> line = lines.next()) {
        if (line->kind != ScriptLine::Shot) continue;
        const std::filesystem::path actual = dir / line->path;
        const std::filesystem::path expected =
            std::filesystem::path(BLOXEN_TEST_DIR) / "expected" / line->path;
        if (updating()) {
            // A missing shot ends the whole walk in update mode, leaving the later expected files
            // as they were.
            ASSERT_TRUE(std::filesystem::exists(actual)) << actual;
            std::filesystem::copy_file(actual, expected,
                                       std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        // A fatal failure inside expect_same returns only from that function, so the shots after
        // it are still compared.
        expect_same(actual, expected);
    }
}

}  // namespace fixtures
