#include "platform/win32/win32_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/win32_text.h"

namespace win32_console {
namespace {

bool usable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Without any console, stderr goes into a pipe whose text a thread keeps until the end.
struct Collected {
    std::mutex lock;
    std::string text;
    std::thread reader;
    HANDLE read_end = nullptr;
};
Collected* collected = nullptr;

void show_collected() {
    std::fflush(stderr);
    // Closing the write end lets the reader see the end of the pipe.
    _close(2);
    collected->reader.join();
    CloseHandle(collected->read_end);
    if (!collected->text.empty()) {
        MessageBoxW(nullptr, win32::wide(collected->text).c_str(), L"BLOXEN X",
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
}

void collect_stderr() {
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return;
    const int fd = _open_osfhandle(intptr_t(write_end), _O_WRONLY | _O_BINARY);
    if (fd < 0 || _dup2(fd, 2) != 0) {
        CloseHandle(read_end);
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(write_end);
        return;
    }
    _close(fd);
    // The C library marks a stream it found no handle for as having no descriptor (-2), and
    // will not reopen it: the stream is pointed at descriptor 2 again, which now has one.
    stderr->_file = 2;
    std::clearerr(stderr);
    SetStdHandle(STD_ERROR_HANDLE, HANDLE(_get_osfhandle(2)));
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    collected = new Collected;
    collected->read_end = read_end;
    collected->reader = std::thread([read_end] {
        char chunk[512];
        DWORD n = 0;
        while (ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0) {
            const std::lock_guard<std::mutex> hold(collected->lock);
            collected->text.append(chunk, n);
        }
    });
    std::atexit(show_collected);
}

}  // namespace

void attach() {
    const bool out = usable(STD_OUTPUT_HANDLE), err = usable(STD_ERROR_HANDLE);
    if (out && err) return;  // redirected, or a console already
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) std::freopen("CONOUT$", "w", stdout);
        if (!err) std::freopen("CONOUT$", "w", stderr);
        return;
    }
    if (!err) collect_stderr();
}

}  // namespace win32_console
