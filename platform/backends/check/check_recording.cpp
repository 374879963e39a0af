/*
 * Refuses an unsuitable recording before it runs: the file is loaded under a size limit, then its
 * lines are walked once, stopping at the first that breaks a rule.
 */
#include "platform/backends/check/check_recording.h"

namespace check {

bool acceptable(const Script& script, std::string* error) {
    ScriptReader reader(script);
    std::uint64_t ticks = 0;
    while (const std::optional<ScriptLine> line = reader.next()) {
        const std::string at = script.file + ":" + std::to_string(line->line_no) + ": ";
        if (line->kind == ScriptLine::Shot) {
            *error = at + "a recording to check has no shot lines: a check writes no files";
            return false;
        }
        if (line->kind == ScriptLine::Wait) ticks += line->value;
        // Waits of exactly kMostTicks in all still pass.
        if (ticks > kMostTicks) {
            *error = at + "the recording waits longer than a day in all";
            return false;
        }
    }
    return true;
}

std::optional<Script> load_recording(const std::string& file, std::string* error) {
    std::optional<Script> script = load_script(file, error, kMostBytes);
    // A failed load must return before the script is dereferenced.
    if (!script || !acceptable(*script, error)) return std::nullopt;
    return script;
}

}  // namespace check
