#!/bin/sh
# Runs one fuzz target: run-fuzzer.sh BINARY NAME SECONDS [CORPUS]
# The seeds (fuzz/corpus/NAME) and the dictionary (fuzz/NAME.dict) come from the repository;
# new inputs go to CORPUS, or to a temporary directory removed afterwards. An input that
# breaks a property, crashes, leaks or hangs is kept under artifacts/NAME beside BINARY, and
# the status is non-zero.
set -eu
bin=$1
name=$2
seconds=$3
work=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds="$root/fuzz/corpus/$name"
# The golden scripts of the tests are good seeds for the script reader.
extra=""
[ "$name" = script ] && extra="$root/tests/scripts"
artifacts="$(dirname "$bin")/artifacts/$name"
mkdir -p "$artifacts"
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
# shellcheck disable=SC2086
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -dict="$root/fuzz/$name.dict" -artifact_prefix="$artifacts/" "$work" "$seeds" $extra
