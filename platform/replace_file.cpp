#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replace_file_names.h"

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

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save replaces: `path` itself, or where its symbolic links lead, so that the
// links stay links.
std::string target_of(const char* path) {
    std::string p = path;
    for (int hops = 0; hops < 16; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> to(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
        const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
        if (n <= 0 || std::size_t(n) >= to.size()) return p;
        const std::string link(to.data(), std::size_t(n));
        p = link[0] == '/' || p.find('/') == std::string::npos ? link
                                                               : directory_of(p) + "/" + link;
    }
    return p;
}

// The temporary files of a save sit beside the file they replace, named from it.
std::string temp_template_of(const std::string& target) {
    return target + ".XXXXXX";
}

// Makes the rename itself durable; a file system that cannot sync a directory still has
// the new file whole, so a failure here changes nothing.
void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY);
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

void remove_leftovers(const char* path, std::size_t max_size) {
    const std::string target = target_of(path);
    const std::string dir = directory_of(target);
    // The temporary files' names: the target's name, '.' and six characters.
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".";
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!temp_name_of(entry->d_name, prefix)) continue;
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

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

bool replace(const char* link_or_path, const char* bytes, std::size_t size) {
    const std::string target = target_of(link_or_path);
    const char* path = target.c_str();
    struct stat old {};
    const bool had_old = ::stat(path, &old) == 0;
    if (had_old && ::access(path, W_OK) != 0) return false;

    // A name of its own for every save, beside the file it replaces: two copies of the game
    // saving at once, a file or link that happens to carry the name, or one left by a run
    // stopped mid-write are never written through or taken for ours.
    std::string temp_name = temp_template_of(target);
    char* temp_path = temp_name.data();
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
    sync_directory(directory_of(target));
    return true;
}

}  // namespace replace_file
