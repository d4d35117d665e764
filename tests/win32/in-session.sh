#!/bin/bash
# Runs one Windows program of the build under Wine as a test session of its
# own: the prefix's session lock, an X server of its own, and the prefix's
# wineserver ended before it returns (scripts/wine-session.sh).
#
#   in-session.sh PROGRAM.exe [ARGS...]
#
# The exit status is the program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-session.sh"
wine_session_lock
tmp=$(mktemp -d)
trap 'wine_end_session; rm -rf "$tmp"' EXIT
wine_start_xvfb "$tmp"
status=0
"$root/scripts/wine-run.sh" "$@" || status=$?
exit "$status"
