// The page's composition root, in place of the command line's (platform/backends/startup.cpp):
// a page has no arguments, so the game always runs on the page's backend, and nothing of the
// scripted mode is linked into it.
#include <cstdlib>

#include "platform/backends/backends.h"
#include "platform/startup.h"

namespace {

void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

void platform_start(int /*argc*/, char** /*argv*/) {
    install_backend(make_web_backend());
    std::atexit(shutdown_backend);
}
