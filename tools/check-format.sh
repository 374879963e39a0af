#!/bin/sh
# One style for every source file: clang-format with the repository's .clang-format.
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not installed"; exit 1; }
find platform engine screen highscore frontend tests bench tools -name '*.cpp' -o -name '*.h' |
    xargs clang-format --dry-run --Werror
