// Following symbolic links to the file they lead to, as a save and a recording must before
// they replace or open one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace file_links {

#ifdef _WIN32
inline constexpr std::string_view kSeparators = "/\\";
#else
inline constexpr std::string_view kSeparators = "/";
#endif

// The directory `path` names its file in ("." for a bare name).
inline std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The file's own name, without its directory.
inline std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
