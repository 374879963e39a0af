#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <share.h>

#include <cerrno>
#include <filesystem>
#endif

namespace data_file {

namespace {

#ifdef _WIN32
// Windows has no pipes or devices that a name in the working directory could lead to.
constexpr int kReadFlags = O_RDONLY | O_BINARY | O_NOINHERIT;

// The C library there has no stream over memory: the bytes go to a file of their own in the
// temporary directory, which the system deletes when the stream is closed or the program
// ends.
std::FILE* memory_stream(const std::string& bytes) {
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    if (error) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            "bloxen-table-" + std::to_string(::_getpid()) + "-" + std::to_string(attempt) + ".tmp";
        const std::string path = (dir / name).string();
        int fd = -1;
        const int flags =
            O_RDWR | O_BINARY | O_NOINHERIT | O_CREAT | O_EXCL | _O_TEMPORARY | _O_SHORT_LIVED;
        if (::_sopen_s(&fd, path.c_str(), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* file = ::_fdopen(fd, "w+b");
        if (!file) {
            ::_close(fd);
            return nullptr;
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fseek(file, 0, SEEK_SET) != 0) {
            std::fclose(file);
            return nullptr;
        }
        return file;
    }
    return nullptr;
}
#else
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;

std::FILE* memory_stream(std::string& bytes) {
    return ::fmemopen(bytes.data(), bytes.size(), "rb");
}
#endif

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
    const int fd = ::open(path.c_str(), kReadFlags);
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
    return memory_stream(state.bytes);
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

}  // namespace data_file
