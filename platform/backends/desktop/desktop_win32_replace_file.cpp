// Saving DATA.BLS on Windows: the same contract as the POSIX save (platform/replace_file.h)
// through the system's own calls. The temporary file is flushed to the disk before it takes
// the old file's place; ReplaceFile keeps the old file's security and attributes, and where it
// cannot be used (no old file, a file system without it) MoveFileEx renames with write-through.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/backends/desktop/desktop_win32_text.h"
#include "platform/replace_file.h"
#include "platform/replace_file_names.h"

namespace replace_file {
namespace {

void (*before_rename)() = nullptr;

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters or digits, different for every call and every process.
std::string temp_suffix() {
    static std::uint64_t state = [] {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return std::uint64_t(now.QuadPart) ^ (std::uint64_t(GetCurrentProcessId()) << 32);
    }();
    constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::uint64_t bits = state >> 16;
    std::string suffix;
    for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
        suffix += kDigits[bits % 62];
        bits /= 62;
    }
    return suffix;
}

bool write_all(HANDLE file, const char* bytes, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

std::int64_t seconds_since(const FILETIME& time) {
    FILETIME now_time{};
    GetSystemTimeAsFileTime(&now_time);
    const auto ticks = [](const FILETIME& t) {
        return std::int64_t(std::uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime);
    };
    return (ticks(now_time) - ticks(time)) / 10000000;
}

}  // namespace

bool replace(const char* path_text, const char* bytes, std::size_t size) {
    const std::string path = path_text;
    const std::wstring target = win32::wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool had_old = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file stays as it is, as opening it for writing would have been refused.
    if (had_old && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        return false;
    }

    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = win32::wide(path + "." + temp_suffix());
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = write_all(file, bytes, size) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (ok && before_rename) before_rename();
    if (ok && had_old) {
        ok = ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                          nullptr);
        // ReplaceFile left both files where they were, or took the old one away and left the
        // new one under its temporary name: either way the rename finishes the save.
        if (!ok) {
            ok = MoveFileExW(temp.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
    } else if (ok) {
        ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

void remove_leftovers(const char* path_text, std::size_t max_size) {
    const std::string path = path_text;
    const std::string dir = directory_of(path);
    const std::string prefix = name_of(path) + ".";
    // Names compared in one encoding: what the system lists is UTF-16.
    const std::string prefix_utf8 = win32::utf8(win32::wide(prefix));
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = win32::wide(dir + "\\" + prefix + "*");
    HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if (!temp_name_of(win32::utf8(found.cFileName), prefix_utf8)) continue;
        const std::uint64_t bytes =
            std::uint64_t(found.nFileSizeHigh) << 32 | std::uint64_t(found.nFileSizeLow);
        if ((found.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) ||
            bytes > max_size || seconds_since(found.ftLastWriteTime) < kLeftoverAge) {
            continue;
        }
        DeleteFileW(win32::wide(dir + "\\").append(found.cFileName).c_str());
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

}  // namespace replace_file
