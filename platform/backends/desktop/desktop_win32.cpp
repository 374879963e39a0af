// The desktop window on Windows: the one place that knows the Win32 window messages (turned
// into desktop::Event in the window procedure), the DIB section the picture is drawn into and
// put on the window with BitBlt, and the waits, which sleep in MsgWaitForMultipleObjectsEx
// until a message or the deadline comes. The rules are the desktop backend's, as on any host.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "platform/backends/backends.h"
#include "platform/backends/desktop/desktop_backend.h"
#include "platform/backends/desktop/desktop_support.h"
#include "platform/backends/desktop/desktop_win32_keys.h"
#include "platform/backends/desktop/desktop_win32_speaker.h"
#include "platform/hardware.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_text.h"

namespace desktop {
namespace {

constexpr wchar_t kClassName[] = L"BloxenXWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
// The resource number of the program's icon (data/windows/bloxen.rc).
constexpr int kIconResource = 1;

bool held(int virtual_key) {
    return (GetKeyState(virtual_key) & 0x8000) != 0;
}

key_rules::Modifiers modifiers() {
    key_rules::Modifiers m;
    m.altgr = held(VK_RMENU);
    m.shift = held(VK_SHIFT);
    // AltGr comes with a Ctrl of the system's own making.
    m.ctrl = m.altgr ? held(VK_RCONTROL) : held(VK_CONTROL);
    m.alt = held(VK_LMENU);
    m.num_lock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    return m;
}

// What the key types unshifted in the current layout, lower case; a dead key gives its accent.
char32_t layout_char(WPARAM virtual_key) {
    const UINT c = MapVirtualKeyW(UINT(virtual_key), MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
    if (c == 0 || c > 0xFFFF) return 0;
    wchar_t lower[2] = {wchar_t(c), 0};
    CharLowerBuffW(lower, 1);
    return char32_t(lower[0]);
}

class Win32Host final : public Host {
  public:
    ~Win32Host() override {
        speaker_.close_device();
        if (window_) DestroyWindow(window_);
        drop_dib();
        if (memory_dc_) DeleteDC(memory_dc_);
        if (timer_period_) timeEndPeriod(1);
    }

    bool open(const Options& options, std::string* error) {
        // Waits end within a millisecond of their deadline, not the system's 15.6 ms tick.
        timer_period_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &Win32Host::procedure;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.lpszClassName = kClassName;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return fail(error);
        memory_dc_ = CreateCompatibleDC(nullptr);
        window_ = CreateWindowExW(0, kClassName, win32::wide(kWindowTitle).c_str(), kWindowStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, kScreenWidth, kScreenHeight,
                                  nullptr, nullptr, instance, this);
        if (!window_ || !memory_dc_) return fail(error);
        fit_to_work_area(options.scale);
        ShowWindow(window_, SW_SHOW);
        if (options.fullscreen) set_fullscreen(true);
        SetForegroundWindow(window_);
        return true;
    }

    bool next_event(Event& event, int timeout_ms) override {
        const std::int64_t end_ms = steady_ns() / 1000000 + timeout_ms;
        for (;;) {
            take_messages();
            if (!events_.empty()) {
                event = events_.front();
                events_.pop_front();
                return true;
            }
            std::int64_t wait = timeout_ms;
            if (timeout_ms > 0) wait = std::max<std::int64_t>(0, end_ms - steady_ns() / 1000000);
            if (timeout_ms == 0 || (timeout_ms > 0 && wait == 0)) return false;
            MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms < 0 ? INFINITE : DWORD(wait),
                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    Canvas canvas() override {
        RECT client{};
        GetClientRect(window_, &client);
        const int width = client.right, height = client.bottom;
        if (width <= 0 || height <= 0) return {};
        if (!bits_ || width != dib_width_ || height != dib_height_) make_dib(width, height);
        if (!bits_) return {};
        // Blue, green, red, unused: the word 0x00RRGGBB.
        return {static_cast<std::uint8_t*>(bits_), dib_width_ * 4, 4, dib_width_, dib_height_,
                PixelFormat{16, 8, 0, 0}};
    }

    void update(std::span<const OutRect> rects) override {
        if (!bits_) return;
        const HDC dc = GetDC(window_);
        for (const OutRect& r : rects) {
            BitBlt(dc, r.x, r.y, r.w, r.h, memory_dc_, r.x, r.y, SRCCOPY);
        }
        ReleaseDC(window_, dc);
        GdiFlush();
    }

    // Borderless over the whole monitor, and back to the window as it was.
    void set_fullscreen(bool on) override {
        if (on == fullscreen_) return;
        fullscreen_ = on;
        if (on) {
            placement_.length = sizeof placement_;
            GetWindowPlacement(window_, &placement_);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& m = monitor.rcMonitor;
            SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
            SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                         SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        } else {
            SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
            SetWindowPlacement(window_, &placement_);
            SetWindowPos(
                window_, nullptr, 0, 0, 0, 0,
                SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        // The pointer hides over the picture at once, not at its next move.
        POINT at{};
        GetCursorPos(&at);
        SetCursorPos(at.x, at.y);
    }

    void tone(unsigned hz) override { speaker_.set(hz); }
    void close_audio() override { speaker_.close_device(); }

  private:
    bool fail(std::string* error) {
        *error = "cannot open a window: " + win32::error_text(GetLastError());
        return false;
    }

    // The first size: the remembered multiple of the screen where it fits the work area with
    // the window's frame, else the largest that fits, the screen's own size at the least;
    // centred there.
    void fit_to_work_area(int scale) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        RECT outer{}, client{};
        GetWindowRect(window_, &outer);
        GetClientRect(window_, &client);
        const int frame_w = (outer.right - outer.left) - client.right;
        const int frame_h = (outer.bottom - outer.top) - client.bottom;
        const OutRect size =
            window_size(work.right - work.left - frame_w, work.bottom - work.top - frame_h, scale);
        const int w = size.w + frame_w, h = size.h + frame_h;
        const int x = work.left + std::max(0L, (work.right - work.left - w) / 2);
        const int y = work.top + std::max(0L, (work.bottom - work.top - h) / 2);
        SetWindowPos(window_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void make_dib(int width, int height) {
        drop_dib();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dib_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (!dib_) {
            bits_ = nullptr;
            return;
        }
        old_bitmap_ = SelectObject(memory_dc_, dib_);
        dib_width_ = width;
        dib_height_ = height;
    }

    void drop_dib() {
        if (!dib_) return;
        SelectObject(memory_dc_, old_bitmap_);
        DeleteObject(dib_);
        dib_ = nullptr;
        bits_ = nullptr;
    }

    void take_messages() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                push(Event::Quit);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    Event& push(Event::Kind kind) {
        Event e;
        e.kind = kind;
        events_.push_back(e);
        return events_.back();
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, message, w, l);
        return self->handle(window, message, w, l);
    }

    // The one translation of the window's messages.
    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_CLOSE:
                push(Event::Quit);
                return 0;
            case WM_ENDSESSION:
                // The session ends (a logout, a shutdown): Windows ends the program as soon as
                // this returns, so it ends here as closing the window would, remembering the
                // window's settings on the way, and shows no box that would hold it up.
                if (w) {
                    win32_console::ending_session();
                    std::exit(0);
                }
                return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Alt+F4 closes the window, as everywhere on Windows.
                if (w == VK_F4 && held(VK_MENU)) break;
                key_down(w, l);
                return 0;  // no menu for Alt or F10
            case WM_KEYUP:
            case WM_SYSKEYUP:
                if (const int usage = usage_of(w, l)) push(Event::KeyUp).usage = usage;
                return 0;
            case WM_CHAR:
                typed(wchar_t(w));
                return 0;
            case WM_SYSCHAR:
            case WM_DEADCHAR:
            case WM_SYSDEADCHAR:
                return 0;  // Alt+letter is a keystroke; a dead key's text comes with the next
            case WM_SETFOCUS:
                push(Event::FocusGained);
                return 0;
            case WM_KILLFOCUS:
                push(Event::FocusLost);
                return 0;
            case WM_SIZE:
                push(w == SIZE_MINIMIZED ? Event::Minimised : Event::Resized);
                return 0;
            case WM_PAINT:
                paint(window);
                return 0;
            case WM_ERASEBKGND:
                return 1;  // the picture covers it all, borders too
            case WM_GETMINMAXINFO: {
                auto* info = reinterpret_cast<MINMAXINFO*>(l);
                info->ptMinTrackSize = minimum_size(window);
                return 0;
            }
            case WM_SETCURSOR:
                if (fullscreen_ && LOWORD(l) == HTCLIENT) {
                    SetCursor(nullptr);
                    return TRUE;
                }
                break;
            case WM_DPICHANGED: {
                // The size Windows suggests for the new monitor's scale.
                const RECT* r = reinterpret_cast<const RECT*>(l);
                if (!fullscreen_) {
                    SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left,
                                 r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
                }
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(window, message, w, l);
    }

    static int usage_of(WPARAM w, LPARAM l) {
        const unsigned scan = unsigned(l >> 16) & 0xFF;
        const bool extended = (l >> 24) & 1;
        return win32_keys::usage(scan, extended, unsigned(w));
    }

    void key_down(WPARAM w, LPARAM l) {
        // AltGr comes as a left Ctrl made up by the system and then the right Alt, both at
        // once: the made-up Ctrl is no key press.
        if (w == VK_CONTROL && !((l >> 24) & 1)) {
            MSG next;
            if (PeekMessageW(&next, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
                (next.message == WM_KEYDOWN || next.message == WM_SYSKEYDOWN) &&
                next.wParam == VK_MENU && ((next.lParam >> 24) & 1) &&
                next.time == DWORD(GetMessageTime())) {
                return;
            }
        }
        const int usage = usage_of(w, l);
        if (!usage) return;
        Event& e = push(Event::KeyDown);
        e.usage = usage;
        e.layout_char = layout_char(w);
        e.mods = modifiers();
        e.repeat = (l >> 30) & 1;
    }

    // WM_CHAR's UTF-16, a character outside the first plane in two messages.
    void typed(wchar_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_surrogate_ = unit;
            return;
        }
        std::wstring text(1, unit);
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!high_surrogate_) return;
            text.insert(text.begin(), high_surrogate_);
        }
        high_surrogate_ = 0;
        // Control characters are keystrokes, already given by their keys.
        if (unit < 0x20 || unit == 0x7F) return;
        const std::string utf8 = win32::utf8(text);
        Event& e = push(Event::Text);
        utf8.copy(e.text, sizeof e.text - 1);
    }

    void paint(HWND window) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        const RECT& r = ps.rcPaint;
        if (bits_) {
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_dc_, r.left, r.top,
                   SRCCOPY);
        } else {
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(window, &ps);
    }

    // The picture's least size, 320x240, with the frame around it; none in fullscreen.
    POINT minimum_size(HWND window) const {
        if (fullscreen_) return {0, 0};
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        return {kScreenWidth / 2 + (outer.right - outer.left) - client.right,
                kScreenHeight / 2 + (outer.bottom - outer.top) - client.bottom};
    }

    HWND window_ = nullptr;
    HDC memory_dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    void* bits_ = nullptr;
    int dib_width_ = 0, dib_height_ = 0;
    bool fullscreen_ = false;
    WINDOWPLACEMENT placement_{};
    bool timer_period_ = false;
    wchar_t high_surrogate_ = 0;
    std::deque<Event> events_;
    Win32Speaker speaker_;
};

}  // namespace
}  // namespace desktop

std::unique_ptr<Backend> make_desktop_backend(const desktop::Options& options, std::string* error) {
    auto host = std::make_unique<desktop::Win32Host>();
    if (!host->open(options, error)) return nullptr;
    return std::make_unique<desktop::DesktopBackend>(std::move(host), desktop::system_clocks(),
                                                     options);
}
