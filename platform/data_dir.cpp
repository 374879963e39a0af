#include "platform/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace data_dir {
namespace {

std::string& current() {
    static std::string directory;
    return directory;
}
bool unavailable = false;

}  // namespace

void set(const std::string& directory) {
    current() = directory;
    unavailable = false;
}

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
    return dir.back() == kSeparator ? dir + name : dir + kSeparator + name;
}

std::optional<std::string> xdg_directory(const char* variable, const char* under_home,
                                         std::string* error) {
#ifdef _WIN32
    // The user's roaming application data, where every Windows program keeps its files.
    (void)variable;
    (void)under_home;
    const char* appdata = std::getenv("APPDATA");
    if (appdata && appdata[0] != '\0') return (std::filesystem::path(appdata) / "bloxen").string();
    *error = "APPDATA is not set";
#else
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "bloxen").string();
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return (std::filesystem::path(home) / under_home / "bloxen").string();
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
    const std::filesystem::path dir = *found;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        *error = "cannot create the data directory " + dir.string() + ": " +
                 (ec ? ec.message() : std::string("not a directory"));
        return std::nullopt;
    }
    return dir.string();
}

bool installed() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A build tree holds its cache beside the program; an installed program stands alone.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    return !std::filesystem::exists(program.parent_path() / "CMakeCache.txt", ec);
#else
    // The Windows program is one file the player puts in a folder of its own.
    return false;
#endif
}

}  // namespace data_dir
