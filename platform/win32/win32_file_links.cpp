// Following links on Windows: symbolic links there need rights most players lack and are rare
// in a game's folder, so a path stands for itself; whether two paths are one file the system
// tells by its volume and file number.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/file_links.h"
#include "platform/utf8_path.h"
#include "platform/win32/win32_text.h"

namespace file_links {
namespace {

// The volume and file number of an existing file.
bool identity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    const HANDLE h = CreateFileW(win32::wide(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info);
    CloseHandle(h);
    return ok;
}

}  // namespace

std::optional<std::string> target(const std::string& path, std::string* /*why*/) {
    return path;
}

bool same_file(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    const bool a_exists = identity(a, &ia);
    const bool b_exists = identity(b, &ib);
    if (a_exists || b_exists) {
        return a_exists && b_exists && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    }
    // Neither is there yet: the same name in the same folder, whatever the case of its letters.
    std::error_code ec;
    const auto place = [&](const std::string& p) {
        std::wstring w = std::filesystem::weakly_canonical(
                             std::filesystem::absolute(utf8_path::to_path(p), ec), ec)
                             .wstring();
        CharLowerBuffW(w.data(), DWORD(w.size()));
        return w;
    };
    return place(a) == place(b);
}

}  // namespace file_links
