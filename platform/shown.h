// Text from outside (a file's name, a word of a script, a line of a settings file) as a message
// shows it: never more than a line's worth, never raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shown {

// A message quotes at most this many characters of such a text.
inline constexpr std::size_t kMostCharacters = 40;

// `text` with what cannot be printed (control bytes, bytes that are not UTF-8) as '?', cut to
// kMostCharacters, with its length in bytes after it when cut: "abc... (1000000 bytes)".
std::string name(std::string_view text);

// The same in single quotes: "'abc...' (1000000 bytes)".
std::string quoted(std::string_view text);

}  // namespace shown
