#include "platform/backends/web/web_storage.h"

#include <emscripten.h>

#include <string>

#include "platform/backends/web/web_files.h"
#include "platform/data_file.h"

namespace {

// clang-format off
// The store hands back the stored bytes (null: nothing stored) and says itself on the page
// what went wrong; the game goes on with what it has in memory either way. The bytes are
// copied into `into` (at most `room` of them, all a table may hold); -1 when none are stored.
EM_ASYNC_JS(int, read_js, (int fresh, char* into, int room), {
    const bytes = await (fresh ? Module["store"]["refresh"]() : Module["store"]["read"]());
    if (!bytes) return -1;
    const size = Math.min(bytes.length, room);
    HEAPU8.set(bytes.subarray(0, size), into);
    return size;
});

// A copy of the `size` bytes at `bytes` (none when size is -1: nothing new to store).
EM_ASYNC_JS(void, keep_js, (const char* bytes, int size), {
    await Module["store"]["keep"](size < 0 ? null : HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

// What is stored goes in place of the table in memory; where nothing is, the table stays as
// it is (the one this page saved with the storage failing, say).
void bring_in(bool fresh) {
    std::string bytes(data_file::kMaxBytes, '\0');
    const int size = read_js(fresh, bytes.data(), int(bytes.size()));
    if (size < 0) return;
    bytes.resize(std::size_t(size));
    web_files::set_table(std::move(bytes));
}

}  // namespace

namespace web_storage {

void open() {
    bring_in(false);
}

void refresh() {
    bring_in(true);
}

void keep() {
    const std::optional<std::string>& table = web_files::table();
    keep_js(table ? table->data() : nullptr, table ? int(table->size()) : -1);
}

}  // namespace web_storage
