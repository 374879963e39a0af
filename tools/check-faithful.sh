#!/bin/sh
# FAITHFUL.md and the code agree both ways: every entry of its "Kept" and "Mended" sections
# has at least one comment in the code starting "Kept:" or "Mended:" with the entry's bold
# title, and every such comment starts with the title of an entry of its section.
set -eu
cd "$(dirname "$0")/.."

sources=$(find platform engine screen highscore frontend -name '*.cpp' -o -name '*.h' | sort)

# shellcheck disable=SC2086
awk '
function norm(s) {
    s = tolower(s)
    gsub(/[ \t]+/, " ", s)
    sub(/^ /, "", s)
    sub(/[ .,:;]+$/, "", s)
    return s
}
function finish_marker() {
    if (kind == "") return
    text = norm(text)
    found = 0
    for (i = 1; i <= count[kind]; i++) {
        t = title[kind, i]
        if (substr(text, 1, length(t)) == t) {
            found = 1
            used[kind, i] = 1
        }
    }
    if (!found) {
        printf "%s: \"%s:\" matches no entry of the %s section of FAITHFUL.md: %s\n", where, kind, kind, text
        bad = 1
    }
    kind = ""
}
FNR == 1 { finish_marker() }
FILENAME == "FAITHFUL.md" {
    if ($0 ~ /^## /) section = ($0 ~ /^## Kept/) ? "Kept" : ($0 ~ /^## Mended/) ? "Mended" : ""
    if (section != "" && $0 ~ /^- \*\*/) {
        t = $0
        sub(/^- \*\*/, "", t)
        sub(/\*\*.*/, "", t)
        title[section, ++count[section]] = norm(t)
    }
    next
}
{
    if (kind != "") {
        if ($0 ~ /^[ \t]*\/\/ / && $0 !~ /\/\/ *(Kept|Mended):/) {
            line = $0
            sub(/^[ \t]*\/\/ /, "", line)
            text = text " " line
            next
        }
        finish_marker()
    }
    if (match($0, /\/\/ *(Kept|Mended):/)) {
        rest = substr($0, RSTART + 2)
        sub(/^ */, "", rest)
        kind = (rest ~ /^Kept:/) ? "Kept" : "Mended"
        text = substr(rest, length(kind) + 2)
        where = FILENAME ":" FNR
    }
}
END {
    finish_marker()
    for (k in count) {
        for (i = 1; i <= count[k]; i++) {
            if (!((k, i) in used)) {
                printf "FAITHFUL.md: the %s entry \"%s\" has no \"%s:\" comment in the code\n", k, title[k, i], k
                bad = 1
            }
        }
    }
    if (count["Kept"] == 0 || count["Mended"] == 0) {
        print "FAITHFUL.md: no Kept or no Mended entries found"
        bad = 1
    }
    exit bad
}
' FAITHFUL.md $sources
