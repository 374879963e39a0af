// A helper of the Windows program's tests, built with it: types text into the window that has
// the focus as on-screen keyboards and input tools do, each character a key event of its own
// without a key (SendInput with KEYEVENTF_UNICODE, which arrives as VK_PACKET).
// usage: bloxen_send_text TEXT
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: bloxen_send_text TEXT\n", stderr);
        return 125;
    }
    std::vector<INPUT> inputs;
    for (const wchar_t* c = argv[1]; *c; ++c) {
        for (const DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = WORD(*c);
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
}
