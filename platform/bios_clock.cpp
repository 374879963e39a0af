/*
 * Passes the tick count and the wait straight to the backend, ignoring both biostime arguments.
 */
#include "platform/bios_clock.h"

#include "platform/backend.h"

std::int32_t biostime(int /*cmd*/, std::int32_t /*newtime*/) {
    return backend().bios_ticks();
}

void delay(unsigned ms) {
    backend().delay(ms);
}
