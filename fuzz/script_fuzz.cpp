// Script reader: a script parses to exactly one line per line that is not blank or a
// comment, each carrying its line number; or the error names a real line: a bad line of a
// carried table, or the first bad command, with everything before it parsing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/backends/script/script.h"
#include "platform/bios_clock.h"

namespace {

// Told apart here from first principles, not with the reader's own code.
bool does_nothing(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
    const std::size_t first = line.find_first_not_of(" \t");
    return line[first] == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::size_t> starts;  // where each line begins
    std::vector<std::size_t> active;  // the numbers of the lines that do something
    for (std::size_t at = 0;;) {
        starts.push_back(at);
        const std::size_t end = text.find('\n', at);
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? end : end - at);
        if (!does_nothing(line)) active.push_back(starts.size());
        if (end == std::string_view::npos) break;
        at = end + 1;
    }

    std::string error;
    const std::optional<Script> script = parse_script(text, "f.script", &error);
    if (!script) {
        CHECK(error.rfind("f.script:", 0) == 0);
        const std::size_t colon = error.find(':', 9);
        CHECK(colon != std::string::npos && colon > 9);
        const std::size_t bad = std::stoul(error.substr(9, colon - 9));
        CHECK(bad >= 1 && bad <= starts.size());
        // A bad command names its own line; a bad line of a carried DATA.BLS block is a
        // comment line ("#|", or a second "# DATA.BLS").
        const std::string_view named =
            text.substr(starts[bad - 1]).substr(0, text.substr(starts[bad - 1]).find('\n'));
        if (does_nothing(named)) {
            CHECK(named.substr(named.find_first_not_of(" \t")).starts_with("#"));
            return 0;
        }
        std::string before_error;
        CHECK(parse_script(text.substr(0, starts[bad - 1]), "f.script", &before_error));
        return 0;
    }
    ScriptReader reader(*script);
    std::size_t n = 0;
    while (const std::optional<ScriptLine> line = reader.next()) {
        CHECK(n < active.size());
        CHECK(line->line_no == active[n]);
        ++n;
        std::size_t keys = 0;
        for_each_key(*line, [&](std::uint16_t) { ++keys; });
        CHECK(keys <= 1000 + line->typed.size());
        if (line->kind == ScriptLine::Clock) CHECK(line->value < std::uint32_t(kTicksPerDay));
        if (line->kind == ScriptLine::Wait) CHECK(line->value <= std::uint32_t(kTicksPerDay));
        if (line->kind == ScriptLine::Shot) CHECK(!line->path.empty());
    }
    CHECK(n == active.size());
    return 0;
}
