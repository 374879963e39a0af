#!/bin/sh
# Soak: a long generated session (many games, thousands of pieces, every screen, name
# entries) run twice by a sanitizer build of the program. Passes when both runs end cleanly
# (status 0, nothing on stderr), write the same DATA.BLS (the one the planner saved) and the
# same WAV, and the peak memory of the second half of a run stays within 2 MB of the first's.
#   tools/soak.sh BLOXEN PLANNER [GAMES]   (make soak builds both with the sanitizers)
set -eu
bloxen=$(realpath "$1")
planner=$(realpath "$2")
games=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The session, planned by the real game played in-process (tools/soak/soak_plan.cpp).
mkdir "$work/plan"
(cd "$work/plan" && "$planner" "$games" > ../soak.script)
lines=$(wc -l < "$work/soak.script")

# One run in its own directory; prints the peak resident memory (KiB) of its first and
# second half, sampled every 10 ms.
run() {
    mkdir -p "$work/$1"
    cd "$work/$1"
    start=$(date +%s)
    "$bloxen" --script ../soak.script --wav out.wav 2> stderr.txt &
    pid=$!
    : > rss.txt
    while kill -0 "$pid" 2> /dev/null; do
        sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2> /dev/null >> rss.txt || true
        sleep 0.01
    done
    status=0
    wait "$pid" || status=$?
    seconds=$(( $(date +%s) - start ))
    if [ "$status" -ne 0 ] || [ -s stderr.txt ]; then
        echo "soak: run $1 ended with status $status" >&2
        cat stderr.txt >&2
        exit 1
    fi
    # The peak of each fifth of the run; the last half may not top the first by over 2 MB.
    awk -v run="$1" -v s="$seconds" '{ v[NR] = $1 }
        END {
            for (i = 1; i <= NR; ++i) {
                f = int((i - 1) * 5 / NR); if (v[i] > p[f]) p[f] = v[i]
                if (i <= NR / 2) { if (v[i] > a) a = v[i] } else if (v[i] > b) b = v[i]
            }
            printf "run %s: %d s, %d samples; peak memory by fifths (KiB): %d %d %d %d %d\n", run, s, NR, p[0], p[1], p[2], p[3], p[4]
            if (run == "second" && (NR < 10 || b > a + 2048)) { print "soak: memory not shown flat" > "/dev/stderr"; exit 1 }
        }' rss.txt
    cd "$work"
}

pieces=$(grep -c '^key down$' "$work/soak.script" || true)
echo "soak: $games games, about $pieces pieces, $lines script lines"
# The first run with the sanitizers' every check. The second also turns ASan's quarantine
# off: it holds each freed block back to catch late uses, so a block used briefly once a game
# (the directory listing of a save, say) would look like growth. Memory is judged there.
run first
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0" run second
cmp "$work/first/DATA.BLS" "$work/second/DATA.BLS"
cmp "$work/first/out.wav" "$work/second/out.wav"
cmp "$work/plan/DATA.BLS" "$work/first/DATA.BLS"
names=$(grep -c '^key enter$' "$work/soak.script" || true)
echo "soak: both runs clean, $names names entered; the same DATA.BLS as planned, the same WAV ($(wc -c < "$work/first/out.wav") bytes)"
tr -d '\r' < "$work/first/DATA.BLS"
