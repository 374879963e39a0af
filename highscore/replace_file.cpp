#include "highscore/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

bool replace(const char* path, const char* temp_template, const char* bytes, std::size_t size) {
    struct stat old {};
    const bool had_old = ::stat(path, &old) == 0;
    if (had_old && ::access(path, W_OK) != 0) return false;

    // A name of its own for every save: two copies of the game saving at once, a file or
    // link that happens to carry the name, or one left by a run stopped mid-write are never
    // written through or taken for ours.
    char temp_path[256];
    if (std::snprintf(temp_path, sizeof temp_path, "%s", temp_template) >= int(sizeof temp_path)) {
        return false;
    }
    const int fd = ::mkstemp(temp_path);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes, size) && ::fsync(fd) == 0;
    // The new file gets the old one's permissions, or those a plain create would give.
    if (ok) ::fchmod(fd, had_old ? (old.st_mode & 0777) : (0666 & ~current_umask()));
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
