#!/bin/sh
# SDL and emscripten belong to the backends alone; game and platform code never include them.
# Exempt: bench/whole/floor.cpp, the benchmark's floor program. It is a separate program that
# shares no code with the game: the least an SDL program can do to show the game's window.
set -eu
cd "$(dirname "$0")/.."
found=$(grep -rlE '#\s*include\s*[<"](SDL|emscripten)' \
    --include='*.cpp' --include='*.h' platform engine screen highscore frontend tests bench tools \
    2>/dev/null | grep -v -e '^platform/backends/' -e '^bench/whole/floor\.cpp$' || true)
if [ -n "$found" ]; then
    echo "SDL or emscripten headers outside platform/backends/:"
    echo "$found"
    exit 1
fi
