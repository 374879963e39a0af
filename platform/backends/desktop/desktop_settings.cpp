#include "platform/backends/desktop/desktop_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/data_dir.h"
#include "platform/file_links.h"
#include "platform/replace_file.h"
#include "platform/shown.h"
#include "platform/utf8_path.h"

namespace desktop {
namespace {

// Far more than the file ever holds: anything longer is not this file.
constexpr std::size_t kMaxBytes = 4096;
constexpr int kMaxScale = 16;

// The settings by their place in the file's lines and in Settings.
enum Field { kFullscreen, kSound, kScale, kUserData, kHall, kFields };
constexpr const char* kNames[kFields] = {"fullscreen", "sound", "scale", "user-data", "hall"};

// Carriage returns count as blanks, so files with Windows line ends load too. Once a non-blank is
// found, the search from the end must succeed as well.
std::string trimmed(const std::string& s) {
    const std::size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

// Exact lower case only: "Yes", "1" or nothing at all gives no value, which the caller reports.
std::optional<bool> yes_no(const std::string& value) {
    if (value == "yes") return true;
    if (value == "no") return false;
    return std::nullopt;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The field a line sets, whatever its value; none for a comment or another line.
std::optional<Field> field_of(const std::string& line) {
    const std::string text = trimmed(line);
    const std::size_t eq = text.find('=');
    if (text.empty() || text[0] == '#' || eq == std::string::npos) return std::nullopt;
    const std::string name = trimmed(text.substr(0, eq));
    for (int f = 0; f < kFields; ++f) {
        if (name == kNames[f]) return Field(f);
    }
    return std::nullopt;
}

// Takes one line into `settings`; why it cannot, where it cannot.
std::optional<std::string> take_line(const std::string& line, Settings& settings) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') return std::nullopt;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return "not name = value";
    const std::optional<Field> field = field_of(text);
    const std::string value = trimmed(text.substr(eq + 1));
    if (!field) return "no setting " + shown::quoted(trimmed(text.substr(0, eq)));
    if (*field == kHall) {
        settings.hall = value;
        return std::nullopt;
    }
    if (*field == kScale) {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || end != value.c_str() + value.size() || n < 0 || n > kMaxScale)
            return "scale is 0 to " + std::to_string(kMaxScale) + ", not " + shown::quoted(value);
        settings.scale = int(n);
        return std::nullopt;
    }
    const std::optional<bool> on = yes_no(value);
    if (!on) return std::string(kNames[*field]) + " is yes or no, not " + shown::quoted(value);
    if (*field == kUserData) settings.user_data = *on;
    if (*field != kUserData) (*field == kFullscreen ? settings.fullscreen : settings.sound) = *on;
    return std::nullopt;
}

bool flag(Field field, const Settings& s) {
    return field == kFullscreen ? s.fullscreen
           : field == kSound    ? s.sound
                                : s.user_data.value_or(false);
}

std::string line_of(Field field, const Settings& s) {
    if (field == kHall) return std::string(kNames[field]) + " = " + s.hall;
    const std::string value = field == kScale  ? std::to_string(s.scale)
                              : flag(field, s) ? "yes"
                                               : "no";
    return std::string(kNames[field]) + " = " + value;
}

bool differs(Field field, const Settings& a, const Settings& b) {
    if (field == kScale) return a.scale != b.scale;
    if (field == kHall) return a.hall != b.hall;
    if (field == kUserData) return a.user_data != b.user_data;
    return flag(field, a) != flag(field, b);
}

// The file's text; "" when there is none. Only a plain file is read: a pipe there would hold
// up the start for ever.
std::optional<std::string> read_text(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::file_status status =
        std::filesystem::status(utf8_path::to_path(path), ec);
    if (!std::filesystem::exists(status)) return std::string();
    if (!std::filesystem::is_regular_file(status)) {
        *error = "not a plain file";
        return std::nullopt;
    }
    std::ifstream in(utf8_path::to_path(path), std::ios::binary);
    if (!in) {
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
    return text;
}

// Makes the folder `file` goes in, with its parents, or says which could not be made.
bool make_folder(const std::string& file, std::string* error) {
    const std::filesystem::path folder = utf8_path::to_path(file).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return true;
    *error = "cannot make the folder " + utf8_path::of(folder) + ": " + ec.message();
    return false;
}

}  // namespace

std::string settings_path(std::string* error) {
    std::string why;
    const std::optional<std::string> dir =
        data_dir::xdg_directory("XDG_CONFIG_HOME", ".config", &why);
    if (error) *error = why;
    return dir ? *dir + "/settings" : "";
}

std::optional<Settings> load_settings(const std::string& path, std::string* error,
                                      std::vector<std::string>* ignored) {
    const std::optional<std::string> text = read_text(path, error);
    if (!text) return std::nullopt;
    Settings settings;
    int number = 0;
    for (const std::string& line : lines_of(*text)) {
        ++number;
        const std::optional<std::string> why = take_line(line, settings);
        if (why && ignored) ignored->push_back("line " + std::to_string(number) + ": " + *why);
    }
    return settings;
}

std::string settings_text(const std::string& old_text, const Settings& settings) {
    if (old_text.empty()) {
        return "# What BLOXEN X remembers between runs (F11, F8, the window's size).\n" +
               line_of(kFullscreen, settings) + "\n" + line_of(kSound, settings) +
               "\n# The picture's whole multiple in a window; 0: the largest that fits.\n" +
               line_of(kScale, settings) + "\n" +
               (settings.user_data ? line_of(kUserData, settings) + "\n" : "") +
               (settings.hall.empty() ? "" : line_of(kHall, settings) + "\n");
    }
    // Only the lines of what changed are written anew: the player's own lines, and those of
    // a later version, stay as they are.
    Settings was;
    const std::vector<std::string> lines = lines_of(old_text);
    for (const std::string& line : lines) take_line(line, was);
    std::string text;
    bool has[kFields] = {};
    for (const std::string& line : lines) {
        const std::optional<Field> field = field_of(line);
        if (field) has[*field] = true;
        text += (field && differs(*field, was, settings) ? line_of(*field, settings) : line) + "\n";
    }
    for (int f = 0; f < kFields; ++f) {
        // A setting the file no longer holds is left out (where the files go is set by hand).
        if ((f == kUserData && !settings.user_data) || (f == kHall && settings.hall.empty())) {
            continue;
        }
        if (!has[f] && differs(Field(f), was, settings)) text += line_of(Field(f), settings) + "\n";
    }
    return text;
}

bool save_settings(const std::string& path, const Settings& settings, std::string* error) {
    if (!make_folder(path, error)) return false;
    // Through links, as the table is saved: what the file they lead to holds is kept.
    const std::optional<std::string> target = file_links::target(path, error);
    if (!target) return false;
    // The reason names the file, as the table's save names it.
    std::string why;
    const std::optional<std::string> old_text = read_text(*target, &why);
    if (!old_text) {
        *error = *target + (why == "not a plain file" ? " is not a plain file" : ": " + why);
        return false;
    }
    if (!make_folder(*target, error)) return false;
    // The table's save: a reader sees the old file or the new one, never half of one, and a
    // link to the file stays a link.
    const std::string text = settings_text(*old_text, settings);
    if (!replace_file::replace(path.c_str(), text.data(), text.size(), error)) return false;
    replace_file::remove_leftovers(path.c_str(), kMaxBytes);
    return true;
}

}  // namespace desktop
