// The one place that decides which backend runs. A script always runs headless; otherwise the
// build's own interactive backend: the desktop window (recorded when asked), or the browser
// page, which has no command line and so never a script.
#include "platform/backends/select.h"

#include "platform/backends/backends.h"
#if defined(BLOXEN_BACKEND_DESKTOP)
#include "platform/backends/recorder.h"
#include "platform/backends/replay.h"
#endif

std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
#if defined(BLOXEN_BACKEND_WEB)
    (void)choice;
    (void)error;
    return make_web_backend();
#else
    if (choice.script && !choice.replay) {
        return make_script_backend(std::move(*choice.script), choice.wav_path);
    }
#if defined(BLOXEN_BACKEND_DESKTOP)
    std::unique_ptr<Backend> desktop = make_desktop_backend(choice.desktop, error);
    if (!desktop) return nullptr;
    if (choice.replay) {
        return make_replay(std::move(desktop), std::move(*choice.script), desktop::system_clocks());
    }
    if (choice.record_path.empty()) return desktop;
    return make_recorder(std::move(desktop), choice.record_path, error);
#else
    *error = "this build has no window; it runs scripts only (--script FILE)";
    return nullptr;
#endif
#endif
}
