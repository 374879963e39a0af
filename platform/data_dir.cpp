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

std::optional<std::string> user_directory(std::string* error) {
    std::filesystem::path base;
#ifdef _WIN32
    // The roaming application data of the user, as every Windows program keeps its files.
    const char* appdata = std::getenv("APPDATA");
    if (!appdata || appdata[0] == '\0') {
        *error = "no data directory: APPDATA is not set";
        return std::nullopt;
    }
    base = appdata;
#else
    // A relative XDG_DATA_HOME is invalid and is ignored, as the convention asks.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        *error = "no data directory: neither XDG_DATA_HOME nor HOME is set";
        return std::nullopt;
    }
#endif
    const std::filesystem::path dir = base / "bloxen";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        *error = "cannot create the data directory " + dir.string() + ": " +
                 (ec ? ec.message() : std::string("not a directory"));
        return std::nullopt;
    }
    return dir.string();
}

}  // namespace data_dir
