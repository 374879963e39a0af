// Text from outside (a file's name, a word of a script, a line of a settings file) as a message
// shows it: never more than a line's worth, never raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shown {

// A message quotes at most this many characters of such a text.
inline constexpr std::size_t kMostCharacters = 40;

// A name (of a file, a folder) with what cannot be printed (control bytes, bytes that are not
// UTF-8) as '?'; a long one as its last kMostCharacters, with its length in bytes after it:
// "...xyz.png (1000000 bytes)".
std::string name(std::string_view text);

// A word or line in single quotes, printable as a name is; a long one as its first
// kMostCharacters: "'abc...' (1000000 bytes)".
std::string quoted(std::string_view text);

}  // namespace shown
