// Saving DATA.BLS on Windows: the contract of platform/replace_file.h through the system's
// own calls. The temporary file is flushed to the disk before it takes the old file's place;
// ReplaceFile keeps the old file's security and attributes, and where it cannot be used (no old
// file, a file system without it) MoveFileEx renames with write-through. Two copies of the game
// take turns through a mutex named for the folder.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <string>

#include "platform/file_links.h"
#include "platform/replace_file.h"
#include "platform/replace_file_names.h"
#include "platform/save_turns.h"
#include "platform/shown.h"
#include "platform/utf8_path.h"
#include "platform/win32/win32_text.h"

namespace replace_file {
namespace {

using file_links::directory_of;
using file_links::name_of;

void (*before_rename)() = nullptr;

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

bool replace(const char* path_text, const char* bytes, std::size_t size, std::string* why) {
    const std::string path = path_text;
    const auto fail = [&](DWORD code) {
        *why = shown::name(path) + ": " + win32::error_text(code);
        return false;
    };
    const std::wstring target = win32::wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool had_old = attributes != INVALID_FILE_ATTRIBUTES;
    if (had_old && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        *why = shown::name(path) + " is not a plain file";
        return false;
    }
    // A read-only file is left alone, as opening it for writing would be.
    if (had_old && (attributes & FILE_ATTRIBUTE_READONLY)) return fail(ERROR_ACCESS_DENIED);

    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kTempAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = win32::wide(next_temp_name(path));
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD code = GetLastError();
            *why = "cannot make a file in " + shown::name(directory_of(path)) + ": " +
                   win32::error_text(code);
            return false;
        }
    }
    if (file == INVALID_HANDLE_VALUE) return fail(ERROR_FILE_EXISTS);
    DWORD error = 0;
    if (!write_all(file, bytes, size) || !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error && before_rename) before_rename();
    if (!error && had_old) {
        // ReplaceFile leaves both files where they were, or takes the old one away and leaves
        // the new one under its temporary name: either way the rename finishes the save.
        if (!ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                          nullptr) &&
            !MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
        }
    } else if (!error && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error) {
        DeleteFileW(temp.c_str());
        return fail(error);
    }
    return true;
}

void remove_leftovers(const char* path_text, std::size_t max_size) {
    const std::string path = path_text;
    const std::string dir = directory_of(path);
    // Names compared in one encoding: what the system lists is UTF-16.
    const std::string target_name = win32::utf8(win32::wide(name_of(path)));
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = win32::wide(dir + "\\" + name_of(path) + "*");
    HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if (!temp_name_of(win32::utf8(found.cFileName), target_name)) continue;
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

// A mutex of this session named for the folder, as the system spells it in full; names are
// compared without case, as the file system compares them.
Lock::Lock(const char* path) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(
        std::filesystem::absolute(utf8_path::to_path(directory_of(path)), ec), ec);
    if (ec) return;
    std::wstring name = folder.wstring();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return c == L'\\' ? L'/' : wchar_t(std::towlower(c)); });
    name = L"Local\\bloxen-save-" + name.substr(0, MAX_PATH - 32);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        save_turns::say_no_turn(directory_of(path), win32::error_text(GetLastError()), 0);
        return;
    }
    std::string why;
    const save_turns::Attempt got = save_turns::wait_for(
        [&](std::string* reason) {
            const DWORD result = WaitForSingleObject(mutex, 0);
            if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
                return save_turns::Attempt::Got;
            if (result == WAIT_TIMEOUT) return save_turns::Attempt::Busy;
            *reason = win32::error_text(GetLastError());
            return save_turns::Attempt::Failed;
        },
        &why);
    if (got == save_turns::Attempt::Failed) save_turns::say_no_turn(directory_of(path), why, 0);
    if (got != save_turns::Attempt::Got) {
        CloseHandle(mutex);
        return;
    }
    held_ = reinterpret_cast<std::intptr_t>(mutex);
}

Lock::~Lock() {
    if (held_ == -1) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(held_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

void set_before_rename_hook(void (*hook)()) {
    before_rename = hook;
}

}  // namespace replace_file
