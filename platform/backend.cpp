/*
 * Holds the program's one backend: installing takes ownership and shuts down the one before it,
 * and asking with none installed aborts.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::unique_ptr<Backend> current;
}

Backend& backend() {
    if (!current) {
        std::fputs("bloxen: no backend installed\n", stderr);
        std::abort();
    }
    return *current;
}

bool backend_installed() {
    return current != nullptr;
}

void install_backend(std::unique_ptr<Backend> backend) {
    if (current) current->shutdown();
    current = std::move(backend);
}
