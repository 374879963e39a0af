#include "platform/win32/win32_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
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
    std::condition_variable ended;
    bool done = false;  // the reader saw the pipe's end
    std::string text;
    std::thread reader;
    HANDLE read_end = nullptr;
};
Collected* collected = nullptr;
bool session_ending = false;

// The reader sees the pipe's end once every write end is closed; a program that was handed
// one would keep it waiting for ever, so the wait is bounded and then cut short.
void stop_reader() {
    std::unique_lock<std::mutex> hold(collected->lock);
    if (!collected->ended.wait_for(hold, std::chrono::seconds(2), [] { return collected->done; })) {
        CancelSynchronousIo(HANDLE(collected->reader.native_handle()));
        collected->ended.wait_for(hold, std::chrono::seconds(1), [] { return collected->done; });
    }
    const bool done = collected->done;
    hold.unlock();
    if (done) {
        collected->reader.join();
        CloseHandle(collected->read_end);
    } else {
        collected->reader.detach();  // the process ends with it
    }
}

void show_collected() {
    std::fflush(stderr);
    // Closing the write end lets the reader see the end of the pipe.
    _close(2);
    stop_reader();
    std::string text;
    {
        const std::lock_guard<std::mutex> hold(collected->lock);
        text = collected->text;
    }
    // At a logout or shutdown nobody is there to close a box, and it would hold the session
    // up: the messages go unshown then.
    if (!text.empty() && !session_ending) {
        MessageBoxW(nullptr, win32::wide(text).c_str(), L"BLOXEN X",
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
    // The C library's _dup2 makes an inheritable handle: a program started meanwhile (Wine
    // starts its desktop's) would hold the pipe open, and its end would never come.
    SetHandleInformation(HANDLE(_get_osfhandle(2)), HANDLE_FLAG_INHERIT, 0);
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
        const std::lock_guard<std::mutex> hold(collected->lock);
        collected->done = true;
        collected->ended.notify_all();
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

bool show_text(const std::string& text) {
    if (!collected) return false;
    MessageBoxW(nullptr, win32::wide(text).c_str(), L"BLOXEN X",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return true;
}

void ending_session() {
    session_ending = true;
}

}  // namespace win32_console
