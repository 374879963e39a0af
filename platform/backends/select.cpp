// The native program's composition root: the one place that decides which backend runs. A
// script runs headless, a recording to check too; otherwise the desktop window, recorded or
// replaying when asked.
#include "platform/backends/select.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/desktop/desktop_settings.h"
#include "platform/backends/hall/hall_backend.h"
#include "platform/backends/hall/hall_send.h"
#include "platform/backends/record/paced_replay.h"
#include "platform/backends/record/recorder.h"
#include "platform/data_dir.h"

namespace {

struct Remembered {
    std::string path, path_error;
    std::optional<desktop::Settings> settings;  // none when there is no file to keep them in
};

// The settings file, read once a run: what cannot be taken from it is said once.
const Remembered& remembered() {
    static const Remembered found = [] {
        Remembered r;
        r.path = desktop::settings_path(&r.path_error);
        if (r.path.empty()) return r;
        std::string error;
        std::vector<std::string> ignored;
        r.settings = desktop::load_settings(r.path, &error, &ignored);
        if (!r.settings) {
            std::fprintf(stderr, "bloxen: ignoring the settings in %s (%s)\n", r.path.c_str(),
                         error.c_str());
        }
        for (const std::string& why : ignored) {
            std::fprintf(stderr, "bloxen: the settings in %s, %s: the line is ignored\n",
                         r.path.c_str(), why.c_str());
        }
        return r;
    }();
    return found;
}

// The window's settings as the player left them; the command line's options hold for this
// run only. A file that cannot be read is ignored, and never written over; a line that is
// not understood is ignored, once said, and kept.
void take_remembered(desktop::Options& options) {
    const Remembered& r = remembered();
    options.settings_error = r.path_error;
    if (!r.settings) return;
    options.fullscreen = options.fullscreen || r.settings->fullscreen;
    options.mute = options.mute || !r.settings->sound;
    options.scale = r.settings->scale;
    options.settings_path = r.path;
}

// Where the games not answered yet wait: the per-user data folder's "unsent".
std::string unsent_folder() {
    std::string error;
    const std::optional<std::string> dir = data_dir::user_directory(&error);
    if (!dir) {
        std::fprintf(stderr, "bloxen: %s; games the hall does not get now are lost\n",
                     error.c_str());
        return "";
    }
    return *dir + "/unsent";
}

}  // namespace

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.check) return make_check_backend(std::move(*choice.script));
    if (choice.script && !choice.replay) {
        return make_script_backend(std::move(*choice.script), choice.wav_path);
    }
    take_remembered(choice.desktop);
    std::unique_ptr<Backend> desktop = make_desktop_backend(choice.desktop, error);
    if (!desktop) return nullptr;
    if (choice.replay) {
        return make_paced_replay(std::move(desktop), std::move(*choice.script),
                                 [] { return desktop::system_clocks().steady_ms(); }, {});
    }
    // The hall of the settings counts when the command line names none.
    const Remembered& r = remembered();
    if (choice.hall.empty() && r.settings) choice.hall = r.settings->hall;
    if (choice.record_path.empty() && !choice.hall.empty()) {
        if (!hall_address(choice.hall)) {
            std::fprintf(
                stderr, "bloxen: ignoring the hall '%s' of the settings: not http:// or https://\n",
                choice.hall.c_str());
            return desktop;
        }
        return make_hall_sender(std::move(desktop), choice.hall, unsent_folder());
    }
    if (choice.record_path.empty()) return desktop;
    return make_recorder(std::move(desktop), choice.record_path, error);
}

bool hall_address(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void send_recording(const std::string& file, const std::string& hall, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bloxen: cannot read %s\n", file.c_str());
        std::exit(1);
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const hall_client::Answer a = hall_client::send(hall, text, name);
    if (a.kind == hall_client::Answer::Kind::Accepted) {
        std::printf("Sent: %s\n", a.words.c_str());
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    std::fprintf(stderr, "bloxen: %s was not %s: %s\n", file.c_str(),
                 a.kind == hall_client::Answer::Kind::Refused ? "taken by the hall" : "sent",
                 a.words.c_str());
    std::exit(1);
}

std::optional<bool> remembered_user_data() {
    const Remembered& r = remembered();
    return r.settings ? r.settings->user_data : std::nullopt;
}
