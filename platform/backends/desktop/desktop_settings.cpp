#include "platform/backends/desktop/desktop_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/data_dir.h"
#include "platform/replace_file.h"
#include "platform/shown.h"

namespace desktop {
namespace {

// Far more than the file ever holds: anything longer is not this file.
constexpr std::size_t kMaxBytes = 4096;
constexpr int kMaxScale = 16;

std::string trimmed(const std::string& s) {
    const std::size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

std::optional<bool> yes_no(const std::string& value) {
    if (value == "yes") return true;
    if (value == "no") return false;
    return std::nullopt;
}

}  // namespace

std::string settings_path() {
    std::string error;
    const std::optional<std::string> dir =
        data_dir::xdg_directory("XDG_CONFIG_HOME", ".config", &error);
    return dir ? *dir + "/settings" : "";
}

std::optional<Settings> load_settings(const std::string& path, std::string* error) {
    Settings settings;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return settings;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        *error = "cannot read it";
        return std::nullopt;
    }
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (text.size() > kMaxBytes) {
        *error = "longer than a settings file";
        return std::nullopt;
    }
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        const std::string name = trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(line.substr(eq + 1));
        const auto broken = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (eq == std::string::npos) return broken("not name = value");
        if (name == "fullscreen" || name == "sound") {
            const std::optional<bool> on = yes_no(value);
            if (!on) return broken(name + " is yes or no, not " + shown::quoted(value));
            (name == "fullscreen" ? settings.fullscreen : settings.sound) = *on;
        } else if (name == "scale") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > kMaxScale)
                return broken("scale is 0 to " + std::to_string(kMaxScale) + ", not " +
                              shown::quoted(value));
            settings.scale = int(n);
        } else {
            return broken("no setting " + shown::quoted(name));
        }
    }
    return settings;
}

bool save_settings(const std::string& path, const Settings& settings, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ostringstream out;
    out << "# What BLOXEN X remembers between runs (F11, F8, the window's size).\n"
        << "fullscreen = " << (settings.fullscreen ? "yes" : "no") << "\n"
        << "sound = " << (settings.sound ? "yes" : "no") << "\n"
        << "# The picture's whole multiple in a window; 0: the largest that fits.\n"
        << "scale = " << settings.scale << "\n";
    // The table's save: a reader sees the old file or the new one, never half of one, and a
    // link to the file stays a link.
    const std::string text = out.str();
    if (!replace_file::replace(path.c_str(), text.data(), text.size(), error)) return false;
    replace_file::remove_leftovers(path.c_str(), kMaxBytes);
    return true;
}

}  // namespace desktop
