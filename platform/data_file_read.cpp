// The stored table read from the system's files: the native programs' and the node program's
// (whose file layer is the machine's own).
#include "platform/data_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#endif

#include "platform/data_file.h"
#include "platform/shown.h"

namespace data_file {

namespace {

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
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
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

}  // namespace

std::optional<std::string> read_stored(const std::string& path, std::string* why) {
    const auto cannot = [&](int error) {
        if (error != ENOENT) {
            *why = shown::name(path) + (error == EINVAL ? " is not a plain file"
                                                        : ": " + std::string(std::strerror(error)));
        }
        return std::nullopt;
    };
    const int fd = open_plain(path);
    if (fd < 0) return cannot(errno);
    std::string bytes(kMaxBytes, '\0');
    std::size_t size = 0;
    while (size < kMaxBytes) {
        const std::ptrdiff_t n = read_call(fd, bytes.data() + size, kMaxBytes - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return cannot(error);
        }
        if (n == 0) break;
        size += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(size);
    return bytes;
}

void set_read_call(ReadCall read) {
    read_call = read ? read : system_read;
}

}  // namespace data_file
