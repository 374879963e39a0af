#!/bin/sh
# SDL2 is linked by the desktop backend's library alone: no other library of the game may
# refer to an SDL symbol. Checks every static library of the build directory given.
set -eu
build="$1"
libs=$(find "$build" -name 'libbloxen_*.a' | sort)
if [ -z "$libs" ]; then
    echo "no libbloxen_*.a under $build"
    exit 1
fi
status=0
saw_desktop=no
for lib in $libs; do
    sdl=$(nm -A "$lib" 2>/dev/null | grep -E ' [UTtDdBbRrWw] _?SDL_' || true)
    case "$(basename "$lib")" in
    libbloxen_desktop.a)
        # The check must see the symbols where they belong, or it proves nothing.
        [ -n "$sdl" ] && saw_desktop=yes ;;
    *)
        if [ -n "$sdl" ]; then
            echo "SDL symbols in $lib:"
            echo "$sdl" | head -5
            status=1
        fi ;;
    esac
done
if [ "$saw_desktop" != yes ]; then
    echo "no SDL symbol found in libbloxen_desktop.a: nm saw nothing"
    status=1
fi
[ $status -eq 0 ] && echo "SDL symbols only in libbloxen_desktop.a ($(echo "$libs" | wc -l) libraries read)"
exit $status
