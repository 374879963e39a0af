#!/bin/sh
# Installs what the named groups need, when any of it is missing: Debian 12 packages through
# apt-get, and for some groups npm packages as the package-lock.json files pin them.
#   tools/install-deps.sh play test web fuzz
# Groups:
#   play   build and play the game: a compiler, CMake, SDL2, libpng, zlib, the two font packages,
#          libcurl's header and nlohmann-json (sending games to a hall; libcurl is loaded only
#          then)
#   test   the native tests: googletest, the benchmark library (make test builds the benchmarks
#          too), clang-format, the real window (Xvfb, a window manager, keys, screenshots,
#          layouts, a Wayland compositor), the install-tree validators, python3 for the
#          benchmark harness's test and the clients' stand-in hall, curl for asking the hall
#   web    the page and the node program (Debian's emscripten, the minifier from npm in web/),
#          and the browser tests: chromium, firefox-esr and WebKitGTK's MiniBrowser with its
#          WebDriver, driven by playwright-core, puppeteer-core and selenium-webdriver from
#          npm in tests/web/ (Firefox and WebKit get a window on Xvfb, the test group's)
#   fuzz   clang's libFuzzer and sanitizer runtimes
#   deb    make deb: debhelper and the package tools, lintian (make test builds and checks it)
#   windows  the Windows program's cross build (mingw-w64, zip for make windows-zip) and Wine to
#          test it (64-bit only: the 32-bit Wine its launcher asks for is not needed)
#   bench  make bench: Google Benchmark, the whole-program harness (python3, Xvfb, xdotool)
#          and a sound server
#   hall   the hall of fame's server (make hall): its HTTP, JSON, SQLite, PostgreSQL client and
#          zlib libraries, and the PostgreSQL 15 server its tests start, OpenSSL for their
#          stand-in verifier
# A new group is one more line in packages() (and in npm_dirs() if it needs npm); make test
# installs every group named in the Makefile's TEST_GROUPS.
set -eu

packages() {
    case "$1" in
    play) echo "cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev hershey-fonts-data
                console-setup-linux libcurl4-openssl-dev nlohmann-json3-dev" ;;
    test) echo "googletest libgtest-dev libbenchmark-dev clang-format python3
                xvfb xauth xdotool openbox x11-utils x11-xkb-utils x11-apps
                desktop-file-utils appstream weston curl" ;;
    # Debian's nodejs 18 comes without npm; a nodejs from outside Debian may bring its own (and
    # conflict with Debian's npm package): npm is asked for only where none is there.
    web) echo "emscripten nodejs chromium chromium-driver firefox-esr webkit2gtk-driver xvfb"
         command -v npm >/dev/null 2>&1 || echo npm ;;
    fuzz) echo "clang-14 libclang-rt-14-dev llvm-14" ;;
    deb) echo "build-essential debhelper dpkg-dev lintian" ;;
    windows) echo "g++-mingw-w64-x86-64-posix zip unzip wine wine64" ;;
    bench) echo "libbenchmark-dev python3 xvfb xdotool pulseaudio" ;;
    hall) echo "libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev zlib1g-dev
                postgresql-15 libssl-dev" ;;
    *) return 1 ;;
    esac
}

# From the npm registry: the page build's minifier (web/) and the drivers of Debian's browsers
# in the browser tests (tests/web/; none downloads a browser of its own).
npm_dirs() {
    case "$1" in
    web) echo "web tests/web" ;;
    esac
}

groups="play test web fuzz bench deb windows hall"
if [ $# -eq 0 ]; then
    echo "usage: $0 GROUP... ($groups)" >&2
    exit 2
fi

wanted=""
dirs=""
for group in "$@"; do
    if ! list=$(packages "$group"); then
        echo "$0: no group '$group' ($groups)" >&2
        exit 2
    fi
    wanted="$wanted $list"
    dirs="$dirs $(npm_dirs "$group")"
done

missing=""
for p in $wanted; do
    case " $missing " in *" $p "*) continue ;; esac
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

for npm_dir in $dirs; do
    dir="$(dirname "$0")/../$npm_dir"
    if [ ! "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ]; then
        npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
    fi
done
