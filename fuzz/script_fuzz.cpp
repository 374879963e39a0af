// Script reader: a script parses to exactly one line per whole line (ended by its line feed)
// that is not blank or a comment, each carrying its line number; or the error names a real
// line: a bad line of a carried table, or the first bad command, with everything before it
// parsing. A script cut anywhere (a recording stopped by a full disk) still parses, to the
// lines before the cut and nothing else: never another key, never a refusal.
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

bool same_line(const ScriptLine& a, const ScriptLine& b) {
    return a.kind == b.kind && a.line_no == b.line_no && a.value == b.value && a.key == b.key &&
           a.typed == b.typed && a.path == b.path;
}

// The whole script cut at `cut`: it parses, carries a first part of the same table, and runs
// exactly the whole script's lines that end before the cut (`line_ends`: where each line that
// does something has its line feed), then ends.
void check_cut(std::string_view text, const Script& whole,
               const std::vector<std::size_t>& line_ends, std::size_t cut) {
    std::string error;
    const std::optional<Script> part = parse_script(text.substr(0, cut), "f.script", &error);
    CHECK(part);
    CHECK(part->table.has_value() <= whole.table.has_value());
    if (part->table) CHECK(whole.table->starts_with(*part->table));
    ScriptReader all(whole);
    ScriptReader some(*part);
    for (const std::size_t end : line_ends) {
        if (end >= cut) break;
        const std::optional<ScriptLine> line = some.next();
        const std::optional<ScriptLine> expected = all.next();
        CHECK(line && expected && same_line(*line, *expected));
    }
    CHECK(!some.next());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::size_t> starts;  // where each line begins
    std::vector<std::size_t> active;  // the numbers of the lines that do something
    std::vector<std::size_t> ends;    // where their line feeds are
    for (std::size_t at = 0;;) {
        starts.push_back(at);
        const std::size_t end = text.find('\n', at);
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? end : end - at);
        // A last line without its line feed is no line.
        if (end == std::string_view::npos) break;
        if (!does_nothing(line)) {
            active.push_back(starts.size());
            ends.push_back(end);
        }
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
    if (size > 0) {
        for (const std::size_t cut : {size / 3, size / 2, size - 1, std::size_t(data[0]) % size}) {
            check_cut(text, *script, ends, cut);
        }
    }
    return 0;
}
