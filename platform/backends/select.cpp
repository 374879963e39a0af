// The one place that decides which backend runs.
#include "platform/backends/select.h"

#include "platform/backends/backends.h"

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.script) return make_script_backend(std::move(*choice.script), choice.wav_path);
    return make_desktop_backend(choice.desktop, error);
}
