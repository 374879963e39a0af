#!/bin/sh
# Installs a build into a scratch prefix, lists what went where and validates the desktop
# entry and the AppStream metadata as the distributions' tools do.
# usage: check-install.sh BUILD_DIR
set -eu
build=$1
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate missing (tools/install-deps.sh)"; exit 1; }
command -v appstreamcli >/dev/null || { echo "appstreamcli missing (tools/install-deps.sh)"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# What the program's own build leaves is enough to install: without the icons drawn, building
# the program alone (as make build and make run do) must draw them again.
rm -rf "$build/icons"
cmake --build "$build" --target bloxen >/dev/null
cmake --install "$build" --prefix "$root/usr" >/dev/null
listed=$(cd "$root" && find . -type f | LC_ALL=C sort)
echo "$listed"
expected=$({ grep -v '^#' "$(dirname "$0")/installed-files.txt"
    printf '%s\n' ./usr/bin/bloxen ./usr/share/doc/bloxen/LICENSE ./usr/share/doc/bloxen/NOTICE \
        ./usr/share/man/man6/bloxen.6; } | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
    echo "the install tree differs from:"
    echo "$expected"
    exit 1
fi
# The icons are real pictures of their sizes: the PNG header's width and height.
for size in 16 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/org.bloxenx.Bloxen.png"
    dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
    want="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dims" = "$want" ] || { echo "$icon: not ${size}x${size} ($dims)"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/org.bloxenx.Bloxen.desktop"
metainfo="$root/usr/share/metainfo/org.bloxenx.Bloxen.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo"
# The project is named as the developer; no address is given while it has no public home.
grep -qF '<developer_name>BLOXEN X developers</developer_name>' "$metainfo"
! grep -q '<url' "$metainfo" || { echo "$metainfo: an address the project has not got"; exit 1; }
# The scalable icon is a well-formed SVG of the drawn icon's size.
python3 -c 'import sys, xml.etree.ElementTree as t
r = t.parse(sys.argv[1]).getroot()
sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg" or r.get("viewBox") != "0 0 256 256")' \
    "$root/usr/share/icons/hicolor/scalable/apps/org.bloxenx.Bloxen.svg"
entry="$root/usr/share/applications/org.bloxenx.Bloxen.desktop"
grep -qx 'Exec=bloxen --user-data' "$entry"
# Shells match a window to its launcher by the window's class (X11) or app id (Wayland): the
# entry's own name, which the window test reads off the real window.
grep -qx 'StartupWMClass=org.bloxenx.Bloxen' "$entry"
echo "install tree ok"
