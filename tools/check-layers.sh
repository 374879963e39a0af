#!/bin/sh
# The folders stack platform -> engine -> screen -> highscore -> frontend: a file includes from
# its own folder and those below it. The only includes that run back up are the ones the
# game's design has, listed here; any other fails, and so does a listed one that has gone.
set -eu
cd "$(dirname "$0")/.."

layers="platform engine screen highscore frontend"

# "file included": the engine paints through screen/, and clearing rows sounds the cues.
allowed="engine/messages.cpp screen/cells.h
engine/moves.cpp screen/cells.h
engine/rows.cpp screen/cells.h
engine/spawn.cpp screen/cells.h
engine/rows.cpp frontend/cues.h"

rank() {
    i=0
    for layer in $layers; do
        [ "$layer" = "$1" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo -1
}

# Every quoted include of a game folder, as "file included".
found=$(grep -rE '^\s*#\s*include\s*"' --include='*.cpp' --include='*.h' $layers |
    sed -E 's/^([^:]*):\s*#\s*include\s*"([^"]*)".*/\1 \2/')

status=0
upward=$(echo "$found" | while read -r file included; do
    from=$(rank "${file%%/*}")
    to=$(rank "${included%%/*}")
    if [ "$to" -gt "$from" ]; then echo "$file $included"; fi
done)

unlisted=$(echo "$upward" | grep -vxF "$allowed" | grep . || true)
if [ -n "$unlisted" ]; then
    echo "Includes running up the layers ($layers) that are not allowed:"
    echo "$unlisted"
    status=1
fi
gone=$(echo "$allowed" | grep -vxF "$upward" || true)
if [ -n "$gone" ]; then
    echo "Allowed upward includes that no longer exist (take them off the list):"
    echo "$gone"
    status=1
fi
exit $status
