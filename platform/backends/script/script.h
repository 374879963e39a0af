// Scripts: keystrokes, clock settings and screenshots that drive a headless run (--script),
// and a recorded session (--record writes one, --replay plays it in the window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One line of a script that does something; blank lines and comments have none. Its views
// point into the script's text.
struct ScriptLine {
    enum Kind { Seed, Clock, Keys, Wait, Shot };
    Kind kind = Seed;
    std::size_t line_no = 0;
    std::uint32_t value = 0;  // seed, clock tick, wait ticks, or how often `key` repeats
    std::uint16_t key = 0;    // the keystroke word of a `key` or `raw` line
    std::string_view typed;   // a `type` line's text: well-formed UTF-8, every character typeable
    std::string_view path;    // file of a Shot
};

// A script is kept as its text, once; lines are parsed again as they run, so a `key NAME
// COUNT` costs its line and no more.
struct Script {
    std::string file;
    std::string text;
    // The bytes of DATA.BLS the script starts from, when it carries a table (script_table.h).
    std::optional<std::string> table = std::nullopt;
    // The number of a last line that has no line feed, and so is not run (a recording cut
    // off there); 0 when there is none.
    std::size_t cut_line = 0;
};

// Parses a script; on a bad line returns nothing and sets `error` to "FILE:LINE: message".
std::optional<Script> parse_script(std::string_view text, const std::string& file,
                                   std::string* error);
// A script longer than this is refused: far beyond any recording, which takes some bytes a
// line.
inline constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;

// Reads and parses a script file; unreadable files give "FILE:0: cannot read script: reason",
// and one of more than `most_bytes` bytes "FILE:0: larger than N bytes" (read no further).
std::optional<Script> load_script(const std::string& file, std::string* error,
                                  std::size_t most_bytes = kMaxScriptBytes);

// The lines of a parsed script in order. The script must outlive the reader and its lines.
class ScriptReader {
  public:
    explicit ScriptReader(const Script& script) : script_(&script) {}
    // The next line that does something, or nothing at the end.
    std::optional<ScriptLine> next();

  private:
    const Script* script_;
    std::size_t at_ = 0;
    std::size_t line_no_ = 0;
};

// The keystroke word of the character at `*at` of a `type` line's text; moves `*at` past it.
std::uint16_t typed_key(std::string_view typed, std::size_t* at);

// Calls push(word) for every keystroke of a Keys line, in order, without allocating.
template <typename Push>
void for_each_key(const ScriptLine& line, Push&& push) {
    if (line.kind != ScriptLine::Keys) return;
    for (std::uint32_t i = 0; i < line.value; ++i) push(line.key);
    for (std::size_t at = 0; at < line.typed.size();) push(typed_key(line.typed, &at));
}
