// What the window remembers between runs, in a small file of `name = value` lines under
// $XDG_CONFIG_HOME/bloxen (else ~/.config/bloxen): fullscreen, sound, the window's scale. A
// file that cannot be read or is broken is ignored with one line on stderr, and left as it is.
#pragma once

#include <optional>
#include <string>

namespace desktop {

struct Settings {
    bool fullscreen = false;
    bool sound = true;
    int scale = 0;  // the picture's whole multiple in a window; 0 for the largest that fits
    bool operator==(const Settings&) const = default;
};

// $XDG_CONFIG_HOME/bloxen/settings, else ~/.config/bloxen/settings; "" when neither is set.
std::string settings_path();

// The settings in `path`: the defaults when there is no such file; none, with `error` set,
// when it cannot be read or a line is broken.
std::optional<Settings> load_settings(const std::string& path, std::string* error);

// Replaces the file (and makes its directory) at once, as the table is saved
// (platform/replace_file.h), or leaves it as it was and says why, naming the file.
bool save_settings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace desktop
