// A high-score table carried in a script, so that a replay starts from the table its
// recording started with. The block is a comment line "# DATA.BLS" and, right after it, one
// "#| " line for each line of the file as the game reads it (carriage returns dropped, up to
// the tenth line). Printable ASCII stands as itself, other code page 437 characters in UTF-8,
// a backslash as "\\", any other byte as "\xHH"; a line that ends without a line feed ends
// in a lone "\". An empty block carries no table at all, as a missing file.
#pragma once

#include <string>
#include <string_view>

namespace script_table {

inline constexpr std::string_view kStart = "# DATA.BLS";
inline constexpr std::string_view kLine = "#|";

// The block for the bytes of a table file, "# DATA.BLS" line included.
std::string block(std::string_view file_bytes);

// Appends the bytes of one "#|" line (`text`: what follows the marker) to `table`; false
// with `error` set for a malformed escape or a character code page 437 lacks.
bool add_line(std::string_view text, std::string* table, std::string* error);

}  // namespace script_table
