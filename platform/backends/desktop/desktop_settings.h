// What the window remembers between runs, in a small file of `name = value` lines under
// $XDG_CONFIG_HOME/bloxen (else ~/.config/bloxen): fullscreen, sound, the window's scale, and
// where the files and the games go (set by hand only). A
// file that cannot be read (or is not a plain file) is ignored with one line on stderr and
// left as it is; a line that is not understood is ignored with one line, and kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Settings {
    bool fullscreen = false;
    bool sound = true;
    int scale = 0;  // the picture's whole multiple in a window; 0 for the largest that fits
    // `user-data`: the files in the per-user data directory (yes) or the working one (no);
    // none where the file does not say.
    std::optional<bool> user_data = std::nullopt;
    std::string hall{};  // `hall`: where each game that ended is sent; "" for nowhere
    bool operator==(const Settings&) const = default;
};

// $XDG_CONFIG_HOME/bloxen/settings, else ~/.config/bloxen/settings; "" when neither is set,
// with `error` (where given) saying so.
std::string settings_path(std::string* error = nullptr);

// The settings in `path`: the defaults when there is no such file; none, with `error` set,
// when it cannot be read or is no plain file. A line not understood is passed over, and
// `ignored` (where given) gets why, one entry a line.
std::optional<Settings> load_settings(const std::string& path, std::string* error,
                                      std::vector<std::string>* ignored = nullptr);

// The file's text once `settings` are written over `old_text`: the lines of what changed
// anew (added where missing), every other line as it was; a whole new file for "".
std::string settings_text(const std::string& old_text, const Settings& settings);

// Replaces the file (through its links, and makes its directory) at once, or leaves it as it
// was and says why.
bool save_settings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace desktop
