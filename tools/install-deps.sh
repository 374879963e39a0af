#!/bin/sh
# Installs the Debian 12 packages the build and the tests need, when any is missing; packages
# named as arguments too (make bench adds what only the benchmark needs).
set -eu

# The build; the tests' real window (Xvfb, a window manager, keys, screenshots, layouts); the
# install-tree validators; the fuzzers (clang's libFuzzer); the browser build and its test;
# the Windows program's cross build, its zip and Wine to test it (64-bit only: the 32-bit Wine
# it asks for is not needed); python3 for the benchmark harness and its tests.
PACKAGES="cmake make g++ pkg-config python3 libsdl2-dev libpng-dev zlib1g-dev hershey-fonts-data
console-setup-linux googletest libgtest-dev libbenchmark-dev clang-format
xvfb xauth xdotool openbox x11-utils x11-xkb-utils x11-apps
desktop-file-utils appstream
clang-14 libclang-rt-14-dev llvm-14
emscripten nodejs chromium chromium-driver
g++-mingw-w64-x86-64-posix wine wine64 zip $*"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    # Passed through env: sudo would drop an exported variable, and a debconf prompt would hang.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 update -q
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y -q --no-install-recommends $missing
fi

# From the npm registry, as the package-lock.json files pin them: the page build's minifier
# (web/) and playwright-core, which drives Debian's chromium in the browser test (tests/web/;
# it downloads no browser of its own).
for npm_dir in web tests/web; do
    dir="$(dirname "$0")/../$npm_dir"
    if [ ! "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ]; then
        npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
    fi
done
