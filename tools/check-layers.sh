#!/bin/sh
# The folders stack platform -> engine -> screen -> highscore -> frontend: a file includes from
# its own folder and those below it. The only includes that run back up are the ones the
# game's design has, listed here; any other fails, and so does a listed one that has gone.
# The game (all but platform) includes only the platform headers that HACKING.md lists, and
# nothing of platform/backends/. A backend's folder includes from another backend's only where
# the list below says so.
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

# The platform headers the game may include: the list under HACKING.md's heading
# "Platform headers the game includes", one "- `platform/NAME.h`: ..." line each.
game="engine screen highscore frontend"
listed=$(awk '/^## Platform headers the game includes/ { on = 1; next }
    /^## / { on = 0 }
    on && /^- `platform\// { sub(/^- `/, ""); sub(/`.*/, ""); print }' HACKING.md)
if [ -z "$listed" ]; then
    echo "HACKING.md lists no platform headers under \"Platform headers the game includes\""
    exit 1
fi
# shellcheck disable=SC2086
platform_includes=$(grep -rE '^\s*#\s*include\s*"platform/' --include='*.cpp' --include='*.h' $game |
    sed -E 's/^([^:]*):\s*#\s*include\s*"([^"]*)".*/\1 \2/')
backends=$(echo "$platform_includes" | grep ' platform/backends/' || true)
if [ -n "$backends" ]; then
    echo "The game includes a backend (only the platform's own headers are the game's):"
    echo "$backends"
    status=1
fi
unlisted=$(echo "$platform_includes" | grep -v ' platform/backends/' | while read -r file included; do
    echo "$listed" | grep -qxF "$included" || echo "$file $included"
done)
if [ -n "$unlisted" ]; then
    echo "Platform headers the game includes that HACKING.md does not list:"
    echo "$unlisted"
    status=1
fi
used=$(echo "$platform_includes" | cut -d' ' -f2 | sort -u)
unused=$(echo "$listed" | grep -vxF "$used" || true)
if [ -n "$unused" ]; then
    echo "Platform headers HACKING.md lists that no file of the game includes (take them off):"
    echo "$unused"
    status=1
fi
# The folders of platform/backends/ that one may use, as "folder used": recording plays
# through the script's player, as the check of a recording does headless; the page records
# its session and watches an entry through it, and the hall's sender sends what it recorded;
# both windows share the physical key rules.
# The files beside the folders (the command line, the composition root, the factories) are
# every backend's.
backend_uses="record script
check script
hall record
web record
desktop keys
web keys"
crossing=$(grep -rE '^\s*#\s*include\s*"platform/backends/[^/"]+/' --include='*.cpp' --include='*.h' \
    platform/backends/*/ |
    sed -E 's#^platform/backends/([^/]+)/([^:]*):\s*\#\s*include\s*"platform/backends/([^/]+)/.*#\1 \3 platform/backends/\1/\2#' |
    while read -r from to file; do
        [ "$from" = "$to" ] && continue
        echo "$backend_uses" | grep -qxF "$from $to" || echo "$file includes $to/"
    done)
if [ -n "$crossing" ]; then
    echo "Includes between backend folders that are not allowed (allowed: $(echo "$backend_uses" | sed 's/ /->/' | tr '\n' ' ')):"
    echo "$crossing"
    status=1
fi
exit $status
