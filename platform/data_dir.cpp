/*
 * Joins the game's file names to one process-wide directory, and works out which per-user
 * directory that could be. set() and set_unavailable() write the shared state that path() and
 * available() read. The lookups further down only return what they find, so a caller has to pass
 * that directory to set() before path() uses it.
 */
#include "platform/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"

namespace data_dir {
namespace {

std::string& current() {
    static std::string directory;
    return directory;
}
bool unavailable = false;

}  // namespace

// Also lifts an earlier set_unavailable(): the later of the two calls decides.
void set(const std::string& directory) {
    current() = directory;
    unavailable = false;
}

// path() does not look at this flag, so callers ask available() first, as table_path() does.
void set_unavailable() {
    unavailable = true;
}

bool available() {
    return !unavailable;
}

std::string path(const std::string& name) {
    const std::string& dir = current();
    if (dir.empty()) return name;
#ifdef _WIN32
    constexpr char kSeparator = '\\';
    if (dir.back() == '/') return dir + name;
#else
    constexpr char kSeparator = '/';
#endif
    // A trailing separator is not doubled: off Windows, "/srv/b" and "/srv/b/" both give
    // "/srv/b/DATA.BLS".
    return dir.back() == kSeparator ? dir + name : dir + kSeparator + name;
}

std::optional<std::string> xdg_directory(const char* variable, const char* under_home,
                                         std::string* error) {
#ifdef _WIN32
    // The user's roaming application data, where every Windows program keeps its files.
    (void)variable;
    (void)under_home;
    if (const std::optional<std::string> appdata = utf8_path::environment("APPDATA"))
        return utf8_path::of(utf8_path::to_path(*appdata) / "bloxen");
    *error = "APPDATA is not set";
#else
    const std::optional<std::string> xdg = utf8_path::environment(variable);
    if (xdg && (*xdg)[0] == '/') return utf8_path::of(utf8_path::to_path(*xdg) / "bloxen");
    if (const std::optional<std::string> home = utf8_path::environment("HOME"))
        return utf8_path::of(utf8_path::to_path(*home) / under_home / "bloxen");
    *error = std::string("neither ") + variable + " nor HOME is set";
#endif
    return std::nullopt;
}

std::optional<std::string> user_directory(std::string* error) {
    const std::optional<std::string> found = xdg_directory("XDG_DATA_HOME", ".local/share", error);
    if (!found) {
        *error = "no data directory: " + *error;
        return std::nullopt;
    }
    const std::filesystem::path dir = utf8_path::to_path(*found);
    std::error_code ec;
    // A directory that already exists is no error. When creation fails, the || below skips
    // is_directory, which would overwrite ec and lose the cause for the message.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        *error = "cannot create the data directory " + *found + ": " +
                 (ec ? ec.message() : std::string("not a directory"));
        return std::nullopt;
    }
    return *found;
}

bool installed() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A build tree holds its cache beside the program; an installed program stands alone.
    std::error_code ec;
    // The link names the running executable; where it cannot be read, the program counts as not
    // installed.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    return !std::filesystem::exists(program.parent_path() / "CMakeCache.txt", ec);
#else
    // The Windows program is one file the player puts in a folder of its own.
    return false;
#endif
}

}  // namespace data_dir
