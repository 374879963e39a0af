// The native program's composition root: the one place that decides which backend runs. A
// script runs headless; otherwise the desktop window, recorded or replaying when asked.
#include "platform/backends/select.h"

#include "platform/backends/backends.h"
#include "platform/backends/record/recorder.h"
#include "platform/backends/record/replay.h"

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.script && !choice.replay) {
        return make_script_backend(std::move(*choice.script), choice.wav_path);
    }
    std::unique_ptr<Backend> desktop = make_desktop_backend(choice.desktop, error);
    if (!desktop) return nullptr;
    if (choice.replay) {
        return make_replay(std::move(desktop), std::move(*choice.script), desktop::system_clocks());
    }
    if (choice.record_path.empty()) return desktop;
    return make_recorder(std::move(desktop), choice.record_path, error);
}
