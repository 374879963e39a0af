#include "highscore/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace replace_file {

namespace {

void (*before_rename)() = nullptr;

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// Makes the rename itself durable; a file system that cannot sync a directory still has
// the new file whole, so a failure here changes nothing.
void sync_directory() {
    const int fd = ::open(".", O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

bool replace(const char* path, const char* temp_path, const char* bytes, std::size_t size) {
    struct stat old {};
    const bool had_old = ::stat(path, &old) == 0;
    if (had_old && ::access(path, W_OK) != 0) return false;

    // A temporary file left by a run that was stopped mid-write is removed first; the new one
    // is created afresh and never through a link planted under its name.
    ::unlink(temp_path);
    const int fd = ::open(temp_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes, size) && ::fsync(fd) == 0;
    // Best effort: a file system without permissions still gets the table.
    if (ok && had_old) ::fchmod(fd, old.st_mode & 0777);
    ok = ::close(fd) == 0 && ok;
    if (ok && before_rename) before_rename();
    if (!ok || std::rename(temp_path, path) != 0) {
        ::unlink(temp_path);
        return false;
    }
    sync_directory();
    return true;
}

}  // namespace replace_file
