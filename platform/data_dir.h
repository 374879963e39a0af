// Where the game keeps its files: the working directory, as it always had it, or the
// per-user data directory (--user-data, and by default for an installed program).
#pragma once

#include <optional>
#include <string>

namespace data_dir {

// The directory the files go to; "" for the working directory.
void set(const std::string& directory);
// There is no directory for the files: nothing is read or saved.
void set_unavailable();
bool available();
// `name` in that directory.
std::string path(const std::string& name);

// $XDG_DATA_HOME/bloxen, else ~/.local/share/bloxen (on Windows %APPDATA%\bloxen), created
// with its parents when missing.
// None, with `error` set, when it cannot be had.
std::optional<std::string> user_directory(std::string* error);

// The program's folder under a base directory of the XDG conventions: $`variable`/bloxen,
// else ~/`under_home`/bloxen (a relative value is invalid and ignored); on Windows
// %APPDATA%\bloxen for all. Not created. None, with `error` set, when neither variable nor
// HOME (APPDATA) is set.
std::optional<std::string> xdg_directory(const char* variable, const char* under_home,
                                         std::string* error);

// Whether this is an installed program (a package's, `cmake --install`'s), which keeps its
// files in the per-user data directory unless told otherwise; false for the program in its
// build tree, the portable Windows program and the node program.
bool installed();

}  // namespace data_dir
