#!/bin/sh
# SDL and emscripten belong to the backends alone; game and platform code never include them.
set -eu
cd "$(dirname "$0")/.."
found=$(grep -rlE '#\s*include\s*[<"](SDL|emscripten)' \
    --include='*.cpp' --include='*.h' platform engine screen highscore frontend tests bench tools \
    2>/dev/null | grep -v '^platform/backends/' || true)
if [ -n "$found" ]; then
    echo "SDL or emscripten headers outside platform/backends/:"
    echo "$found"
    exit 1
fi
