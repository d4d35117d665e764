#!/bin/bash
# The panel's core references nothing of the toolkit's user interface: no
# symbol it leaves undefined is one that a Qt5Gui or Qt5Widgets library
# defines.
#
#   checkcoresymbols.sh NM CORE-ARCHIVE LIBRARY...
set -euo pipefail
nm=$1
core=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$nm" --undefined-only --format=posix "$core" | awk '$2 == "U" { print $1 }' | sort -u \
    >"$work/undefined"
count=$(wc -l <"$work/undefined")
[ "$count" -gt 0 ] || { echo "no undefined symbols read from $core"; exit 1; }
failed=0
for lib in "$@"; do
    # Dynamic symbols carry their version after an @.
    "$nm" -D --defined-only --format=posix "$lib" | awk '{ sub(/@.*/, "", $1); print $1 }' \
        | sort -u >"$work/defined"
    if comm -12 "$work/undefined" "$work/defined" >"$work/both" && [ -s "$work/both" ]; then
        echo "FAIL the core uses these symbols of $lib:"
        sed 's/^/    /' "$work/both"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "ok   the core's $count undefined symbols come from none of: $*"
