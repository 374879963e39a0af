/*
 * Turns the command line into a running backend. platform_start first collects the options, then
 * checks how they combine, loads the script if one was named, and passes the result to
 * select_backend. The chosen backend is installed before its shutdown is registered with atexit.
 * Each failure prints to stderr and ends the process, so a return means a backend is in place.
 */
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/backends/select.h"

namespace {

constexpr const char* kUsage =
    "usage: bloxen [--script FILE [--wav OUT.wav]]\n"
    "\n"
    "Plays BLOXEN X in a window.\n"
    "\n"
    "  --script FILE   run headless: keys from FILE, a virtual clock, no window or sound\n"
    "  --wav OUT.wav   with --script: record the speaker as 16-bit mono 44100 Hz PCM\n"
    "  --help          show this help\n"
    "  --version       show the version\n";

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "bloxen: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// atexit takes a plain function without arguments, hence this wrapper.
void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

void platform_start(int argc, char** argv) {
    // Given but empty is a file name too (one that cannot be read), not "none".
    std::optional<std::string> script_path;
    std::optional<std::string> wav_path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Acts as soon as it is reached: `--help --bad` prints the help and exits 0, while `--bad
        // --help` exits 2.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("bloxen %s\n", BLOXEN_VERSION);
            std::exit(0);
        } else if (arg == "--script" || arg == "--wav") {
            if (i + 1 == argc) usage_error(arg + " needs a file name");
            if (arg == "--script") {
                // The next argument is taken as the file name even if it starts with dashes, and a
                // repeated option overrides the earlier one.
                script_path = argv[++i];
            } else {
                wav_path = argv[++i];
            }
        } else {
            usage_error("unknown argument '" + arg + "'");
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (wav_path && !script_path) usage_error("--wav needs --script");
    if (wav_path && wav_path->empty()) usage_error("--wav needs a file name");

    BackendChoice choice;
    choice.wav_path = wav_path.value_or("");
    if (script_path) {
        std::string error;
        choice.script = load_script(*script_path, &error);
        if (!choice.script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
    }
    std::string error;
    std::unique_ptr<Backend> chosen = select_backend(std::move(choice), &error);
    if (!chosen) {
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
        std::exit(1);
    }
    install_backend(std::move(chosen));
    // Registered only now, so the exits above never reach for a backend that was not installed.
    std::atexit(shutdown_backend);
}
