/*
 * Finds the golden case scripts, sorts their bare names and reads the exit status a script states.
 * A name has lost its folder and extension, so opening a case means joining it to scripts_dir()
 * with ".script" added.
 */
#include "support/golden.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace golden {

namespace fs = std::filesystem;

fs::path scripts_dir() {
    return fs::path(BLOXEN_TEST_DIR) / "scripts";
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scripts_dir())) {
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<int> stated_status(std::string_view text) {
    std::optional<int> status;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.starts_with(kStatusLine)) continue;
        line.remove_prefix(kStatusLine.size());
        int value = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must fill the rest of the line, so "3x" gives nothing, and neither does a
        // second status line, even one that repeats the first.
        if (ec != std::errc() || ptr != line.data() + line.size() || status) return std::nullopt;
        status = value;
    }
    return status;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        // The cast keeps a negative char out of isalnum, where it would be undefined.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

}  // namespace golden
