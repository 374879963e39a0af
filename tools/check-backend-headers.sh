#!/bin/sh
# Each backend's system headers stay in its own folder: SDL in platform/backends/desktop/,
# emscripten in platform/backends/web/, the Windows API there and in platform/win32/ (the
# Windows system files that the scripted mode uses as much as the window), libcurl in
# platform/backends/hall/. Game, platform and test code never include them.
# Exempt: bench/whole/floor.cpp, the benchmark's floor program. It is a separate program that
# shares no code with the game: the least an SDL program can do to show the game's window.
# And tests/windows/: the helper programs the Windows program's tests run under Wine, which
# share no code with the game either.
set -eu
cd "$(dirname "$0")/.."
status=0
outside() {
    # $1: header pattern, $2: the folder it belongs to
    found=$(grep -rlE "#\s*include\s*[<\"]($1)" --include='*.cpp' --include='*.h' \
        platform engine screen highscore frontend tests bench tools web fuzz 2>/dev/null |
        grep -v -e "^$2" -e '^bench/whole/floor\.cpp$' -e '^tests/windows/' || true)
    if [ -n "$found" ]; then
        echo "$1 headers outside $2:"
        echo "$found"
        status=1
    fi
}
outside 'SDL' 'platform/backends/desktop/'
outside 'emscripten' 'platform/backends/web/'
outside 'curl/' 'platform/backends/hall/'
outside '([Ww]indows|winuser|wingdi|winbase|wincodec|mmsystem|objbase|shlobj|shellapi|winver|commctrl)\.h' \
    'platform/\(backends/desktop\|win32\)/'
exit $status
