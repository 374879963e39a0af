// The native program's composition root: the one place that decides which backend runs. A
// script runs headless, a recording to check too; otherwise the desktop window, recorded or
// replaying when asked.
#include "platform/backends/select.h"

#include <cstdio>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/desktop/desktop_settings.h"
#include "platform/backends/record/recorder.h"
#include "platform/backends/record/replay.h"

namespace {

// The window's settings as the player left them; the command line's options hold for this
// run only. A file that cannot be read is ignored, and never written over; a line that is
// not understood is ignored, once said, and kept.
void remembered(desktop::Options& options) {
    const std::string path = desktop::settings_path(&options.settings_error);
    if (path.empty()) return;
    std::string error;
    std::vector<std::string> ignored;
    const std::optional<desktop::Settings> found = desktop::load_settings(path, &error, &ignored);
    if (!found) {
        std::fprintf(stderr, "bloxen: ignoring the settings in %s (%s)\n", path.c_str(),
                     error.c_str());
        return;
    }
    for (const std::string& why : ignored) {
        std::fprintf(stderr, "bloxen: the settings in %s, %s: the line is ignored\n", path.c_str(),
                     why.c_str());
    }
    options.fullscreen = options.fullscreen || found->fullscreen;
    options.mute = options.mute || !found->sound;
    options.scale = found->scale;
    options.settings_path = path;
}

}  // namespace

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.check) return make_check_backend(std::move(*choice.script));
    if (choice.script && !choice.replay) {
        return make_script_backend(std::move(*choice.script), choice.wav_path);
    }
    remembered(choice.desktop);
    std::unique_ptr<Backend> desktop = make_desktop_backend(choice.desktop, error);
    if (!desktop) return nullptr;
    if (choice.replay) {
        return make_replay(std::move(desktop), std::move(*choice.script), desktop::system_clocks());
    }
    if (choice.record_path.empty()) return desktop;
    return make_recorder(std::move(desktop), choice.record_path, error);
}
