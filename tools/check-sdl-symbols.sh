#!/bin/sh
# SDL2 is linked by the desktop's SDL host library alone: no other library of the game may
# refer to an SDL symbol, the window's rules (libbloxen_desktop.a) least of all. Checks every
# static library of the build directory given.
set -eu
build="$1"
host=libbloxen_desktop_sdl.a
rules=libbloxen_desktop.a
libs=$(find "$build" -name 'libbloxen_*.a' | sort)
if [ -z "$libs" ]; then
    echo "no libbloxen_*.a under $build"
    exit 1
fi
status=0
saw_host=no
saw_rules=no
for lib in $libs; do
    sdl=$(nm -A "$lib" 2>/dev/null | grep -E ' [UTtDdBbRrWw] _?SDL_' || true)
    case "$(basename "$lib")" in
    "$host")
        # The check must see the symbols where they belong, or it proves nothing.
        [ -n "$sdl" ] && saw_host=yes ;;
    *)
        [ "$(basename "$lib")" = "$rules" ] && saw_rules=yes
        if [ -n "$sdl" ]; then
            echo "SDL symbols in $lib:"
            echo "$sdl" | head -5
            status=1
        fi ;;
    esac
done
if [ "$saw_host" != yes ]; then
    echo "no SDL symbol found in $host: nm saw nothing"
    status=1
fi
if [ "$saw_rules" != yes ]; then
    echo "no $rules under $build: the window's rules were not checked"
    status=1
fi
[ $status -eq 0 ] && echo "SDL symbols only in $host ($(echo "$libs" | wc -l) libraries read, $rules among them)"
exit $status
