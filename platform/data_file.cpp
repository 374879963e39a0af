#include "platform/data_file.h"

#include "platform/data_dir.h"
#include "platform/data_file_read.h"

namespace data_file {

namespace {

struct Copy {
    bool in_use = false;
    bool loaded = false;
    bool saves_in_memory = false;
    bool from_file = false;  // the copy is of the file, as the first read found it
    std::string bytes;
};

Copy state;
// The file's bytes as this run last read or saved them, once it has; a missing file reads as
// an empty one.
std::optional<std::string> seen;
std::string out_path;
void (*reread_store)() = nullptr;
void (*after_save_hook)() = nullptr;

// Whatever cannot be read reads as an empty file.
std::string read_file(const std::string& path) {
    std::string ignored;
    return read_stored(path, &ignored).value_or("");
}

}  // namespace

std::string table_path() {
    // Kept: DATA.BLS keeps its old form and place: a relative name, in the working directory.
    return data_dir::available() ? data_dir::path("DATA.BLS") : "";
}

std::string read_bytes(const std::string& path) {
    if (!state.in_use) {
        seen = read_file(path);
        return *seen;
    }
    if (!state.loaded) {
        state.loaded = true;
        state.from_file = true;
        state.bytes = read_file(path);
    }
    seen = state.bytes;
    return state.bytes;
}

bool reread_stored(const std::string& path, std::optional<std::string>* changed, std::string* why) {
    changed->reset();
    // A copy given from elsewhere (a replay's table) is what the run read, not the file.
    if (!seen || state.saves_in_memory || (state.in_use && !state.from_file)) return true;
    if (reread_store) reread_store();
    // Mended: a save that fails says so. A table that could not be read again (made
    // unreadable during the game, no descriptor left, an I/O error) was taken for an empty
    // file, and the save wrote ten blank entries over it; now the save fails instead.
    std::string cannot;
    std::optional<std::string> bytes = read_stored(path, &cannot);
    if (!bytes && !cannot.empty()) {
        *why = cannot;
        return false;
    }
    if (!bytes) bytes = "";
    if (*bytes != *seen) {
        seen = *bytes;
        *changed = std::move(bytes);
    }
    return true;
}

bool keep_save(const char* bytes, std::size_t size) {
    if (state.in_use) {
        state.bytes.assign(bytes, size);
        state.loaded = true;
    }
    return state.saves_in_memory;
}

bool saves_in_memory() {
    return state.saves_in_memory;
}

void saved(const char* bytes, std::size_t size) {
    seen = std::string(bytes, size);
}

void use_copy(std::optional<std::string> start, bool saves_in_memory) {
    state = Copy{};
    state.in_use = true;
    state.saves_in_memory = saves_in_memory;
    if (start) {
        state.bytes = std::move(*start);
        state.loaded = true;
    }
}

const std::string& copy() {
    return state.bytes;
}

std::string seen_bytes() {
    return seen.value_or("");
}

void set_save_path(const std::string& path) {
    out_path = path;
}

const std::string& save_path() {
    return out_path;
}

void set_reread(void (*reread)()) {
    reread_store = reread;
}

void set_after_save(void (*after_save)()) {
    after_save_hook = after_save;
}

SaveScope::~SaveScope() {
    if (after_save_hook) after_save_hook();
}

}  // namespace data_file
