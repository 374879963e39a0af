#include "platform/backends/web/web_storage.h"

#include <emscripten.h>

namespace {

// clang-format off
// The store hands back the stored bytes (null: nothing stored) and says itself on the page
// what went wrong; the game goes on with what it has in memory either way.
EM_ASYNC_JS(void, open_js, (), {
    FS.mkdir("/scores");
    FS.chdir("/scores");
    const bytes = await Module["store"]["read"]();
    if (bytes) FS.writeFile("/scores/DATA.BLS", bytes);
});

EM_ASYNC_JS(void, refresh_js, (), {
    const bytes = await Module["store"]["refresh"]();
    if (bytes) FS.writeFile("/scores/DATA.BLS", bytes);
});

EM_ASYNC_JS(void, keep_js, (), {
    let bytes = null;
    try {
        bytes = FS.readFile("/scores/DATA.BLS");
    } catch (e) {
        // A save that could not write leaves nothing new to store.
    }
    await Module["store"]["keep"](bytes);
});
// clang-format on

}  // namespace

namespace web_storage {

void open() {
    open_js();
}

void refresh() {
    refresh_js();
}

void keep() {
    keep_js();
}

}  // namespace web_storage
