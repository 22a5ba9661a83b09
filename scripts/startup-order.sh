#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes src/gui/startup-order.txt: the program's own functions that a start of the window
# runs up to its first frame, by which the link lays them out together. Run it after a
# change that moves much of the start-up into other functions, then rebuild.
#
#   scripts/startup-order.sh [BUILD_DIR]     (default build/; needs valgrind)
#
# Two starts are profiled, an empty window and one opened with a data file holding the
# calling channels, in English. The functions are listed by name, so that a new list
# differs from the old one only where the start-up changed; their order within the list
# does not matter, as a start touches all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/tavrik
out=src/gui/startup-order.txt
command -v valgrind >/dev/null || { echo "startup-order: valgrind is needed" >&2; exit 1; }
[ -x "$program" ] || { echo "startup-order: no program at $program (build first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/bin/setting.ini" "$build/bin/english.lang" "$build/bin/chinese.lang" \
    "$build/bin/stock" "$work/"
mkdir -p "$work/home"
export XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home QT_QPA_PLATFORM=offscreen
"$build/bin/tavrik-cli" --folder "$work" new -o "$work/new.8Q" >/dev/null
"$build/bin/tavrik-cli" --folder "$work" import "$work/new.8Q" --stock calling \
    -o "$work/channels.8Q" >/dev/null 2>&1

profile() {
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$1.out" \
        "$program" --folder "$work" --quit-after-first-paint "${@:2}" >/dev/null 2>&1
}
profile empty
profile file "$work/channels.8Q"

# Callgrind names an object or a function in full once and by number after that; a
# function's own cost follows "fn=" under the object of the last "ob=".
awk -v program="$(realpath "$program")" '
    /^c?(ob|fn)=\([0-9]+\)/ {
        kind = substr($0, 1, index($0, "=") - 1)
        rest = substr($0, index($0, "(") + 1)
        id = substr(rest, 1, index(rest, ")") - 1)
        key = (kind ~ /ob/ ? "ob" : "fn") id
        text = substr(rest, index(rest, ")") + 2)
        if (text != "") { name[key] = text }
        if (kind == "ob") { current = name[key] }
        if (kind == "fn" && current == program) {
            f = name[key]
            if (f !~ /^0x/ && f !~ /^\(/ && index(f, "\047") == 0 && !(f in seen)) { seen[f] = 1; print f }
        }
    }' "$work/empty.out" "$work/file.out" | LC_ALL=C sort >"$work/order"
count=$(wc -l <"$work/order")
[ "$count" -gt 50 ] || { echo "startup-order: only $count functions found" >&2; exit 1; }
{
    echo "# The program's functions a start runs, by name, from a profile; written by"
    echo "# scripts/startup-order.sh. A layout only: stale lines cost memory, nothing else."
    cat "$work/order"
} >"$out"
echo "startup-order: $count functions written to $out"
