// Test scripts: keystrokes, clock settings and screenshots that drive a headless run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptLine {
    enum Kind { Seed, Clock, Keys, Wait, Shot };
    Kind kind = Seed;
    int line_no = 0;
    std::uint32_t value = 0;          // seed, clock tick or wait ticks
    std::vector<std::uint16_t> keys;  // keystroke words for Keys
    std::string path;                 // file of a Shot
};

struct Script {
    std::string file;
    std::vector<ScriptLine> lines;
};

// Parses a script; on a bad line returns nothing and sets `error` to "FILE:LINE: message".
std::optional<Script> parse_script(std::string_view text, const std::string& file,
                                   std::string* error);
// Reads and parses a script file; unreadable files give "FILE:0: cannot read: reason".
std::optional<Script> load_script(const std::string& file, std::string* error);
