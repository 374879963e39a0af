#!/bin/sh
# The Debian packages make deb built: lintian reports no error and no warning on the binary and
# the source package, the binary one holds what an install holds, with the font data's terms
# (NOTICE) in its copyright file, and passes its own test; a source package holds no build.
# usage: check-deb.sh DEB_DIR
set -eu
dir=$1
deb=$(find "$dir" -maxdepth 1 -name 'bloxen_*.deb' | head -1)
[ -n "$deb" ] || { echo "no bloxen_*.deb in $dir: make deb builds it"; exit 1; }
dsc=$(find "$dir" -maxdepth 1 -name 'bloxen_*.dsc' | head -1)
[ -n "$dsc" ] || { echo "no bloxen_*.dsc in $dir: make deb builds the source package too"; exit 1; }
rc=0
out=$(lintian --fail-on error,warning "$deb" "$dsc" 2>&1) || rc=$?
printf '%s\n' "$out" | grep -v 'running with root privileges' || true
[ $rc -eq 0 ] || { echo "lintian: errors or warnings"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
source=$(cd "$(dirname "$0")/.." && pwd)
dpkg-deb -x "$deb" "$root"
listed=$(cd "$root" && find . -type f | LC_ALL=C sort)
echo "$listed"
# Debian's places: a game's program under games, the changelog and copyright as the documents,
# the manual page compressed.
expected=$({ grep -v '^#' "$(dirname "$0")/installed-files.txt"
    printf '%s\n' ./usr/games/bloxen ./usr/share/doc/bloxen/changelog.gz \
        ./usr/share/doc/bloxen/copyright ./usr/share/man/man6/bloxen.6.gz; } | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
    echo "the package differs from:"
    echo "$expected"
    exit 1
fi
# Every line of NOTICE stands in the copyright file, as a folded field's line.
copyright="$root/usr/share/doc/bloxen/copyright"
notice="$(dirname "$0")/../NOTICE"
expand -t 4 "$notice" | sed 's/[[:space:]]*$//' | while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qxF " $line" "$copyright" || { echo "NOTICE line not in the copyright file: $line"; exit 1; }
done
grep -q '^License: MIT$' "$copyright"
# The package's own test (autopkgtest) passes with the unpacked program.
mkdir "$root/autopkgtest"
PATH="$root/usr/games:$PATH" AUTOPKGTEST_TMP="$root/autopkgtest" sh "$source/debian/tests/headless"
# A source package made in a tree that has been built in holds none of what the build left.
mkdir -p "$root/src/bloxen/build/release" "$root/src/bloxen/web/node_modules/x"
(cd "$source" && tar --exclude=./build --exclude=./.git --exclude=node_modules -cf - .) |
    tar -xf - -C "$root/src/bloxen"
cp "$root/usr/games/bloxen" "$root/src/bloxen/build/release/"
echo 'module.exports = 0;' > "$root/src/bloxen/web/node_modules/x/index.js"
(cd "$root/src" && dpkg-source -b bloxen >/dev/null)
built=$(tar -tf "$root"/src/bloxen_*.tar.xz | grep -E '(^|/)(build|node_modules)/' || true)
[ -z "$built" ] || { echo "the source package holds what the build left:"; echo "$built"; exit 1; }

# The hall of fame's server: lint-clean too, its unit and its defaults beside it.
hall=$(find "$dir" -maxdepth 1 -name 'bloxen-hall_*.deb' | head -1)
[ -n "$hall" ] || { echo "no bloxen-hall_*.deb in $dir: make deb builds it"; exit 1; }
rc=0
out=$(lintian --fail-on error,warning "$hall" 2>&1) || rc=$?
printf '%s\n' "$out" | grep -v 'running with root privileges' || true
[ $rc -eq 0 ] || { echo "lintian: errors or warnings in bloxen-hall"; exit 1; }
rm -rf "$root" && mkdir "$root"
dpkg-deb -x "$hall" "$root"
listed=$(cd "$root" && find . -type f | sort)
echo "$listed"
expected='./etc/default/bloxen-hall
./lib/systemd/system/bloxen-hall.service
./usr/sbin/bloxen-hall
./usr/share/doc/bloxen-hall/changelog.gz
./usr/share/doc/bloxen-hall/copyright
./usr/share/man/man8/bloxen-hall.8.gz'
if [ "$listed" != "$expected" ]; then
    echo "the hall's package differs from:"
    echo "$expected"
    exit 1
fi
unit="$root/lib/systemd/system/bloxen-hall.service"
for line in DynamicUser=yes StateDirectory=bloxen-hall ProtectSystem=strict NoNewPrivileges=yes \
    EnvironmentFile=-/etc/default/bloxen-hall; do
    grep -qx "$line" "$unit" || { echo "$unit lacks $line"; exit 1; }
done
echo "package ok"
