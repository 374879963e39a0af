#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/file_links.h"
#include "platform/replace_file_names.h"
#include "platform/save_turns.h"
#include "platform/shown.h"

namespace replace_file {

namespace {

using file_links::directory_of;
using file_links::name_of;

void (*before_rename)() = nullptr;

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// Makes the rename itself durable; a file system that cannot sync a directory still has
// the new file whole, so a failure here changes nothing.
void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Mended: a new DATA.BLS can be written again. It was made `0666 & ~umask`, and the
// WebAssembly builds' C library starts with a umask of 0777, so the file came out with mode
// 000 and every later save was refused. A umask that leaves the owner no write to a new file
// is not followed; the usual one stands in.
mode_t create_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (mask & S_IWUSR) mask = 022;
    return 0666 & ~mask;
}

// The temporary file, made afresh under a name no other file has (never through a link
// left under one).
int create_temp(const std::string& target, std::string* temp_path) {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        const std::string name = next_temp_name(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode());
        if (fd >= 0 || errno != EEXIST) {
            *temp_path = name;
            return fd;
        }
    }
    return -1;
}

}  // namespace

void remove_leftovers(const char* path, std::size_t max_size) {
    std::string why;
    const std::optional<std::string> target = file_links::target(path, &why);
    if (!target) return;
    const std::string target_name = name_of(*target);
    DIR* listing = ::opendir(directory_of(*target).c_str());
    if (!listing) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!temp_name_of(entry->d_name, target_name)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            info.st_size > off_t(max_size) || now - info.st_mtime < kLeftoverAge) {
            continue;
        }
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

namespace {

// Mended: two saves at once take turns everywhere, and wait a few seconds at most. The lock
// was the folder itself, and in one that may be written but not listed (mode 333) it could not be
// opened: the lock was left out without a word and copies lost each other's entries. There a
// lock file beside the table stands in, made once and left.
int open_lock(const std::string& target, std::string* why) {
    const std::string folder = directory_of(target);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return fd;
    const std::string lock = target + std::string(kLockMark);
    fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                create_mode());
    const int error = fd < 0 ? errno : 0;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    *why = shown::name(lock) + (fd >= 0 ? std::string(" is not a plain file")
                                        : ": " + std::string(std::strerror(error)));
    if (fd >= 0) ::close(fd);
    errno = error;
    return -1;
}

save_turns::Attempt try_flock(int fd, std::string* why) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return save_turns::Attempt::Got;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return save_turns::Attempt::Busy;
        *why = std::strerror(errno);
        return save_turns::Attempt::Failed;
    }
}

}  // namespace

Lock::Lock(const char* path) {
    std::string why;
    const std::optional<std::string> target = file_links::target(path, &why);
    if (!target) return;  // the save fails for the same reason, and says so
    const std::string folder = directory_of(*target);
    if (const save_turns::LockFiles* files = save_turns::lock_files()) {
        const std::string lock = *target + std::string(kLockMark);
        const save_turns::Attempt got = save_turns::wait_for(
            [&](std::string* reason) { return files->take(lock.c_str(), reason); }, &why);
        if (got == save_turns::Attempt::Got) lock_file_ = lock;
        if (got == save_turns::Attempt::Failed) save_turns::say_no_turn(folder, why, 0);
        return;
    }
    const int fd = open_lock(*target, &why);
    if (fd < 0) {
        save_turns::say_no_turn(folder, why, errno);
        return;
    }
    held_ = fd;
    if (save_turns::wait_for([&](std::string* reason) { return try_flock(fd, reason); }, &why) ==
        save_turns::Attempt::Failed) {
        save_turns::say_no_turn(folder, why, 0);
    }
}

Lock::~Lock() {
    if (held_ >= 0) ::close(int(held_));
    if (!lock_file_.empty()) save_turns::lock_files()->give(lock_file_.c_str());
}

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

bool replace(const char* link_or_path, const char* bytes, std::size_t size, std::string* why) {
    const auto fail = [&](const std::string& reason) {
        *why = reason;
        return false;
    };
    // Mended: a save replaces only a plain file, found through at most 40 links. A device, a
    // pipe or the 17th link of a chain used to be replaced by a plain file, and a loop of
    // links was broken; now such a save is refused and the links and the node stay as they are.
    const std::optional<std::string> found = file_links::target(link_or_path, why);
    if (!found) return false;
    const std::string& target = *found;
    const char* path = target.c_str();
    struct stat old {};
    const bool had_old = ::stat(path, &old) == 0;
    if (had_old && !S_ISREG(old.st_mode)) return fail(shown::name(target) + " is not a plain file");
    // A file that may not be written is left alone, as opening it for writing would be.
    if (had_old && ::access(path, W_OK) != 0)
        return fail(shown::name(target) + ": " + std::strerror(errno));

    // A name of its own for every save, beside the file it replaces: two copies of the game
    // saving at once, a file or link that happens to carry the name, or one left by a run
    // stopped mid-write are never written through or taken for ours.
    std::string temp_path;
    const int fd = create_temp(target, &temp_path);
    if (fd < 0) {
        return fail("cannot make a file in " + shown::name(directory_of(target)) + ": " +
                    std::strerror(errno));
    }
    int error = 0;
    if (!write_all(fd, bytes, size) || ::fsync(fd) != 0) error = errno;
    if (!error && had_old) ::fchmod(fd, old.st_mode & 0777);
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && before_rename) before_rename();
    // Mended: a save replaces only a plain file, found through at most 40 links. The place is
    // looked at again right before the rename: a pipe, a link or a directory put there while
    // the temporary file was written is left as it is.
    struct stat now {};
    const bool still_plain = ::lstat(path, &now) != 0 ? errno == ENOENT : S_ISREG(now.st_mode);
    if (!error && !still_plain) {
        ::unlink(temp_path.c_str());
        return fail(shown::name(target) + " is not a plain file");
    }
    if (!error && std::rename(temp_path.c_str(), path) != 0) error = errno;
    if (error) {
        ::unlink(temp_path.c_str());
        return fail(shown::name(target) + ": " + std::strerror(error));
    }
    sync_directory(directory_of(target));
    return true;
}

}  // namespace replace_file
