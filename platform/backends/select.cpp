// The one place that decides which backend runs.
#include "platform/backends/select.h"

#include "platform/backends/backends.h"
#include "platform/backends/recorder.h"

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.script) return make_script_backend(std::move(*choice.script), choice.wav_path);
    std::unique_ptr<Backend> desktop = make_desktop_backend(choice.desktop, error);
    if (!desktop || choice.record_path.empty()) return desktop;
    return make_recorder(std::move(desktop), choice.record_path, error);
}
