// Following symbolic links to the file they lead to, as a save and a recording must before
// they replace or open one.
#pragma once

#include <optional>
#include <string>

namespace file_links {

// As many links as the system itself follows in one path; a longer chain is taken for a loop.
inline constexpr int kMaxLinks = 40;

// The file `path` leads to: `path` itself when it is no link, else where its chain of links
// ends (a name that may not exist yet). None, with `why` set, when the chain cannot be
// followed: a loop, more than kMaxLinks links, a link that cannot be read.
std::optional<std::string> target(const std::string& path, std::string* why);

// Whether `a` and `b` are, or lead to, one file, or to one place where a file may be made.
// A chain that cannot be followed counts as the same, so that nothing is written through it.
bool same_file(const std::string& a, const std::string& b);

}  // namespace file_links
