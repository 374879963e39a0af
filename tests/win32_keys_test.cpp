// The Windows window's key messages: a scan code and its extended bit name the physical key,
// so it gives the PC's scan code whatever the layout, as the Linux window's keys do.
#include <gtest/gtest.h>

#include "platform/backends/desktop/desktop_win32_keys.h"
#include "platform/backends/keys/key_rules.h"

namespace {

// Every key the table knows comes back to the scan code it was sent as, or to none for
// keys the PC keyboard service never gave (Print Screen, the logo keys, Menu, ...); every key
// of the PC keyboard is known.
TEST(Win32Keys, ScanCodesComeBackAsThePcKeyboardsOwn) {
    for (unsigned scan = 0; scan < 0x80; ++scan) {
        for (const bool extended : {false, true}) {
            const int usage = win32_keys::usage(scan, extended, 0);
            if (usage == 0) continue;
            const unsigned pc = key_rules::scan_code(usage);
            EXPECT_TRUE(pc == scan || pc == 0) << std::hex << scan << (extended ? " E0" : "");
        }
    }
    for (unsigned scan = 0x01; scan <= 0x58; ++scan) {
        if (scan == 0x54 || scan == 0x55) continue;  // SysRq, and a code no key sends
        EXPECT_EQ(key_rules::scan_code(win32_keys::usage(scan, false, 0)), scan)
            << std::hex << scan;
    }
    for (const unsigned scan :
         {0x1C, 0x1D, 0x35, 0x38, 0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53}) {
        EXPECT_EQ(key_rules::scan_code(win32_keys::usage(scan, true, 0)), scan)
            << std::hex << scan << " E0";
    }
}

TEST(Win32Keys, TellsApartWhatTheScanCodeAloneDoesNot) {
    struct Case {
        const char* what;
        unsigned scan;
        bool extended;
        unsigned virtual_key;
        int usage;
    };
    const Case cases[] = {
        {"Pause, by its virtual key", 0x45, false, win32_keys::kVkPause, usb::kPause},
        {"Num Lock, extended as Windows reports it", 0x45, true, win32_keys::kVkNumLock,
         usb::kNumLock},
        {"Ctrl+Break is the Pause key", 0x46, true, 0x03, usb::kPause},
        {"Scroll Lock", 0x46, false, 0x91, usb::kScrollLock},
        {"grey Up", 0x48, true, 0x26, usb::kUp},
        {"keypad 8", 0x48, false, 0x68, 0x60},
        {"keypad Enter", 0x1C, true, 0x0D, usb::kKeypadEnter},
        {"Enter", 0x1C, false, 0x0D, usb::kEnter},
        {"keypad /", 0x35, true, 0x6F, usb::kKeypadSlash},
        {"the slower key", 0x35, false, 0xBF, usb::kSlash},
        {"AltGr", 0x38, true, 0x12, 0xE6},
        {"left Alt", 0x38, false, 0x12, 0xE2},
        {"F11", 0x57, false, 0x7A, usb::kF11},
        {"F12", 0x58, false, 0x7B, usb::kF12},
        {"the Shift made up before a grey key", 0x2A, true, 0x10, 0},
        {"a scan code past the table", 0x80, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32_keys::usage(c.scan, c.extended, c.virtual_key), c.usage) << c.what;
    }
}

}  // namespace
