#include "platform/file_links.h"
#include "platform/shown.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace file_links {

namespace {

// Mended: another user's link in a shared folder is not followed. The links are followed here,
// not by the system, so its guard for sticky world-writable folders (/tmp) never applied,
// and a DATA.BLS link made there by another user had the save replace a file of the
// player's. The same rule holds now: in such a folder a link is followed only when it is the
// player's or the folder owner's.
bool may_follow(const std::string& link, const struct stat& st) {
    if (st.st_uid == ::geteuid()) return true;
    struct stat folder {};
    if (::stat(directory_of(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || st.st_uid == folder.st_uid;
}

}  // namespace

std::optional<std::string> target(const std::string& path, std::string* why) {
    std::string p = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) return p;  // a new file goes there
            *why = shown::name(p) + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return p;
        if (!may_follow(p, st)) {
            *why = shown::name(p) +
                   ": another user's symbolic link in a shared folder is not followed";
            return std::nullopt;
        }
        if (links == kMaxLinks) {
            *why = shown::name(path) + ": more than " + std::to_string(kMaxLinks) +
                   " symbolic links, or a loop of them";
            return std::nullopt;
        }
        std::vector<char> to(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
        const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
        if (n <= 0 || std::size_t(n) >= to.size()) {
            *why = shown::name(p) + ": the symbolic link cannot be read";
            return std::nullopt;
        }
        const std::string link(to.data(), std::size_t(n));
        p = link[0] == '/' || p.find('/') == std::string::npos ? link
                                                               : directory_of(p) + "/" + link;
    }
}

bool same_file(const std::string& a, const std::string& b) {
    std::string why;
    const std::optional<std::string> ta = target(a, &why);
    const std::optional<std::string> tb = target(b, &why);
    if (!ta || !tb) return true;
    struct stat sa {};
    struct stat sb {};
    const bool a_exists = ::stat(ta->c_str(), &sa) == 0;
    const bool b_exists = ::stat(tb->c_str(), &sb) == 0;
    if (a_exists || b_exists) {
        // Device and inode numbers also match hard links, which differ in name. If just one of the
        // two exists, they are different files.
        return a_exists && b_exists && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    // Neither is there yet: the same name in the same directory.
    std::error_code ec;
    // Made absolute first, then normalised as far as the path exists, so "x" and "./x" compare
    // equal.
    const auto place = [&](const std::string& t) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(t, ec), ec);
    };
    return place(*ta) == place(*tb);
}

}  // namespace file_links
