// The page's start, in place of the command line's (platform/startup.cpp): a page has no
// arguments, so the game always runs on the page's backend, and nothing of the scripted
// mode is linked into it.
#include <cstdlib>

#include "platform/backends/select.h"
#include "platform/startup.h"

namespace {

void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

void platform_start(int /*argc*/, char** /*argv*/) {
    std::string error;
    install_backend(select_backend({}, &error));
    std::atexit(shutdown_backend);
}
