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
cmake --install "$build" --prefix "$root/usr" >/dev/null
listed=$(cd "$root" && find . -type f | sort)
echo "$listed"
expected='./usr/bin/bloxen
./usr/share/applications/org.bloxenx.Bloxen.desktop
./usr/share/icons/hicolor/128x128/apps/org.bloxenx.Bloxen.png
./usr/share/icons/hicolor/256x256/apps/org.bloxenx.Bloxen.png
./usr/share/icons/hicolor/32x32/apps/org.bloxenx.Bloxen.png
./usr/share/icons/hicolor/48x48/apps/org.bloxenx.Bloxen.png
./usr/share/icons/hicolor/64x64/apps/org.bloxenx.Bloxen.png
./usr/share/man/man6/bloxen.6
./usr/share/metainfo/org.bloxenx.Bloxen.metainfo.xml'
if [ "$listed" != "$expected" ]; then
    echo "the install tree differs from:"
    echo "$expected"
    exit 1
fi
# The icons are real pictures of their sizes: the PNG header's width and height.
for size in 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/org.bloxenx.Bloxen.png"
    dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
    want="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dims" = "$want" ] || { echo "$icon: not ${size}x${size} ($dims)"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/org.bloxenx.Bloxen.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.bloxenx.Bloxen.metainfo.xml"
grep -qx 'Exec=bloxen --user-data' "$root/usr/share/applications/org.bloxenx.Bloxen.desktop"
echo "install tree ok"
