#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"

namespace data_file {

namespace {

struct Copy {
    bool in_use = false;
    bool loaded = false;
    bool saves_in_memory = false;
    std::string bytes;
};

Copy state;

// Mended: a DATA.BLS that is not a plain file reads as missing: a pipe or device under that
// name would hold up the start for ever.
int open_plain(const std::string& path) {
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void load(const std::string& path) {
    state.loaded = true;
    const int fd = open_plain(path);
    if (fd < 0) return;
    state.bytes.resize(kMaxBytes);
    std::size_t size = 0;
    while (size < kMaxBytes) {
        const ssize_t n = ::read(fd, state.bytes.data() + size, kMaxBytes - size);
        if (n <= 0) break;
        size += std::size_t(n);
    }
    ::close(fd);
    state.bytes.resize(size);
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) {
    if (!state.in_use) {
        const int fd = open_plain(path);
        if (fd < 0) return nullptr;
        std::FILE* file = ::fdopen(fd, "rb");
        if (!file) ::close(fd);
        return file;
    }
    if (!state.loaded) load(path);
    if (state.bytes.empty()) return nullptr;
    return ::fmemopen(state.bytes.data(), state.bytes.size(), "rb");
}

bool keep_save(const char* bytes, std::size_t size) {
    if (state.in_use) {
        state.bytes.assign(bytes, size);
        state.loaded = true;
    }
    return state.saves_in_memory;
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

SaveScope::SaveScope() {
    backend().before_save();
}

SaveScope::~SaveScope() {
    backend().after_save();
}

}  // namespace data_file
