// The composition root of the page's watching (?watch=ID on a hall's page): the recording the
// page hands in (Module.script) replayed on the page's backend at the pace it was played, its
// table kept in memory, so that watching writes nothing to the player's own.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backends/backends.h"
#include "platform/backends/record/paced_replay.h"
#include "platform/data_file.h"
#include "platform/startup.h"

namespace {

// clang-format off
EM_JS(int, script_size_js, (), {
    return lengthBytesUTF8(Module["script"] || "");
});
EM_JS(void, script_copy_js, (char* to, int size), {
    stringToUTF8(Module["script"] || "", to, size + 1);
});
EM_JS(void, time_js, (double played_ms, int speed), {
    if (Module["onTime"]) Module["onTime"](played_ms, speed);
});
EM_JS(void, end_js, (), {
    if (Module["onEnd"]) Module["onEnd"]();
});
// clang-format on

void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

void platform_start(int /*argc*/, char** /*argv*/) {
    std::string text(std::size_t(script_size_js()), '\0');
    script_copy_js(text.data(), int(text.size()));
    std::string error;
    std::optional<Script> script = parse_script(text, "the recording", &error);
    if (!script) {
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
        std::exit(2);
    }
    data_file::use_copy(script->table, true);
    ReplayWatch watch;
    watch.speed_keys = true;
    watch.on_time = [](std::int64_t played_ms, int speed) { time_js(double(played_ms), speed); };
    watch.on_end = [] { end_js(); };
    install_backend(make_paced_replay(
        make_web_backend(false), std::move(*script),
        [] { return std::int64_t(emscripten_get_now()); }, watch));
    std::atexit(shutdown_backend);
}
