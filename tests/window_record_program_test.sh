#!/bin/sh
# A short real game recorded in a window under Xvfb, with keys sent by xdotool, then replayed
# headless and in the window: the window's picture at the end (its F12 screenshot, taken with
# the game paused) equals the headless replay's last shot and the window replay's last picture.
set -eu

bloxen=$(realpath "$1")
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (tools/install-deps.sh installs it)"
        exit 77
    fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/bloxen-window-record.XXXXXX")
pids=""
# TERM first, so Xvfb takes its lock file and socket with it and no later server trips on them.
cleanup() {
    for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
    sleep 0.2
    for pid in $pids; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"
# The window's remembered settings are this test's own.
export XDG_CONFIG_HOME="$dir/config"

fail() {
    echo "FAIL: $*"
    for f in xvfb.log err.txt out.txt replay-out.txt replay-err.txt headless/err.txt; do
        [ -f "$f" ] && sed "s|^|$f: |" "$f"
    done
    exit 1
}

# Waits up to `$1` tenths of a second for `$2` to hold.
wait_for() {
    n=$1
    shift
    while ! eval "$*"; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || return 1
        sleep 0.1
    done
}

# A display of our own: Xvfb picks a free number and writes it to fd 3. It does not reset when
# the recorded game ends, or the replay after it could find no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>display >xvfb.log 2>&1 &
pids="$!"
wait_for 100 '[ -s display ]' || fail "Xvfb did not start"
DISPLAY=:$(cat display)
export DISPLAY
export SDL_AUDIODRIVER=dummy

# The window's F12 screenshot, named in the line the program prints; waits for it.
screenshot() {
    before=$(grep -c 'screenshot saved' "$1" || true)
    xdotool key F12
    wait_for 50 "[ \$(grep -c 'screenshot saved' $1) -gt $before ]" || fail "no screenshot"
    sed -n 's/^bloxen: screenshot saved as //p' "$1" | tail -1
}

"$bloxen" --record game.script >out.txt 2>err.txt &
game=$!
pids="$game $pids"
wait_for 100 'xdotool search --name "^BLOXEN X" >wid 2>/dev/null' || fail "no window"
xdotool windowfocus --sync "$(head -1 wid)"

xdotool key space
sleep 0.5
xdotool key --delay 120 Left Left Up Down
sleep 0.4
xdotool key --delay 120 bracketright Right Right Down slash
sleep 0.8
# Paused, the game's clock stands still: the picture stays as the recording leaves it.
xdotool key Pause
sleep 0.3
played=$(screenshot out.txt)
kill -KILL "$game"
wait "$game" 2>/dev/null || true

grep -q '^seed ' game.script || fail "no seed in the recording"
grep -q '^key left' game.script || fail "no key in the recording"

# Headless: the killed recording runs to its end, where the shot is taken.
mkdir headless
(cat game.script && echo "shot last.png") >headless/replay.script
status=0
(cd headless && "$bloxen" --script replay.script 2>err.txt) || status=$?
[ "$status" = 3 ] || fail "headless replay ended with status $status, not 3"
cmp -s headless/last.png "$played" || fail "the headless replay's last shot differs from the window"

# In the window, at the recorded pace: the picture when it ends is the same, and the table
# file the replay finds is left alone.
printf 'Own:5;\r\r\n' >DATA.BLS
"$bloxen" --replay game.script >replay-out.txt 2>replay-err.txt &
replay=$!
pids="$replay $pids"
wait_for 300 'grep -q "replay ended" replay-out.txt' || fail "the window replay did not end"
xdotool windowfocus --sync "$(xdotool search --name '^BLOXEN X' | head -1)"
watched=$(screenshot replay-out.txt)
cmp -s "$watched" "$played" || fail "the window replay's last picture differs"
xdotool key x
wait_for 50 '! kill -0 '"$replay"' 2>/dev/null' || fail "a key did not close the ended replay"
[ "$(cat DATA.BLS)" = "$(printf 'Own:5;\r\r\n')" ] || fail "the replay changed DATA.BLS"

# Escape stops a replay; other keys do nothing to it.
"$bloxen" --replay game.script >replay-out.txt 2>replay-err.txt &
replay=$!
pids="$replay $pids"
wait_for 50 'xdotool search --name "^BLOXEN X" >wid 2>/dev/null' || fail "no replay window"
xdotool windowfocus --sync "$(head -1 wid)"
xdotool key --delay 100 Down Down space x
sleep 0.3
kill -0 "$replay" 2>/dev/null || fail "a key other than Escape ended the replay"
xdotool key Escape
wait_for 20 '! kill -0 '"$replay"' 2>/dev/null' || fail "Escape did not stop the replay"
status=0
wait "$replay" || status=$?
[ "$status" = 0 ] || fail "the stopped replay ended with status $status"
! grep -q "replay ended" replay-out.txt || fail "the replay ran to its end before Escape"
echo "recorded $(grep -c '^key' game.script) keystrokes; replays match"
