#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#endif

#include "platform/data_dir.h"
#include "platform/shown.h"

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
std::ptrdiff_t system_read(int fd, void* into, std::size_t size) {
    return ::read(fd, into, static_cast<unsigned>(size));
}
ReadCall read_call = system_read;

#ifdef _WIN32
// Windows has no pipes or devices that a name in the working directory could lead to.
constexpr int kReadFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;
#endif

// Mended: a DATA.BLS that is not a plain file reads as missing: a pipe or device under that
// name would hold up the start for ever.
// The node program's file layer drops O_NONBLOCK and would wait on a pipe's open, so what
// the name leads to is looked at first as well.
int open_plain(const std::string& path) {
    if (path.empty()) return -1;
    struct stat first {};
    if (::stat(path.c_str(), &first) == 0 && !S_ISREG(first.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(path.c_str(), kReadFlags);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The file's first kMaxBytes; none, with `error` set to errno's code (EINVAL for a node that
// is not a plain file), when it cannot be read.
std::optional<std::string> read_file(const std::string& path, int* error = nullptr) {
    int ignored = 0;
    if (!error) error = &ignored;
    const int fd = open_plain(path);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    std::string bytes(kMaxBytes, '\0');
    std::size_t size = 0;
    while (size < kMaxBytes) {
        const std::ptrdiff_t n = read_call(fd, bytes.data() + size, kMaxBytes - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        size += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::string table_path() {
    // Kept: DATA.BLS keeps its old form and place: a relative name, in the working directory.
    return data_dir::available() ? data_dir::path("DATA.BLS") : "";
}

std::string read_bytes(const std::string& path) {
    if (!state.in_use) {
        seen = read_file(path).value_or("");
        return *seen;
    }
    if (!state.loaded) {
        state.loaded = true;
        state.from_file = true;
        state.bytes = read_file(path).value_or("");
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
    int error = 0;
    std::optional<std::string> bytes = read_file(path, &error);
    if (!bytes && error != ENOENT) {
        *why = shown::name(path) + (error == EINVAL ? " is not a plain file"
                                                    : ": " + std::string(std::strerror(error)));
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

void set_read_call(ReadCall read) {
    read_call = read ? read : system_read;
}

void set_after_save(void (*after_save)()) {
    after_save_hook = after_save;
}

SaveScope::~SaveScope() {
    if (after_save_hook) after_save_hook();
}

}  // namespace data_file
