#!/bin/sh
# The Wine prefix the Windows program's tests share, made once a test run:
#   wine-prefix.sh start DIR   makes a fresh prefix in DIR and keeps its server running
#   wine-prefix.sh stop DIR    stops that prefix's server and removes DIR
#   wine-prefix.sh end DIR     stops that prefix's server and every program of it, keeps DIR
# The server stays only while it is used, and half a minute after, should stop never come.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 start|stop|end DIR" >&2; exit 2; }
dir=$2
export WINEPREFIX="$dir" WINEDEBUG=-all
case $1 in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    # No display: the first start asks nothing and shows nothing.
    env -u DISPLAY wineboot -i >/dev/null 2>&1
    wineserver -w
    # Its output is not the test's: ctest would wait for it to close.
    wineserver -p30 </dev/null >/dev/null 2>&1
    ;;
stop | end)
    [ -d "$dir" ] || exit 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    [ "$1" = end ] || rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop|end DIR" >&2
    exit 2
    ;;
esac
