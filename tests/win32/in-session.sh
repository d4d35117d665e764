#!/bin/bash
# Runs one Windows program of the build under Wine as a test session of its
# own: the prefix's session lock, an X server of its own, and the prefix's
# wineserver ended before it returns (scripts/wine-session.sh).
#
#   in-session.sh [--unmanaged] PROGRAM.exe [ARGS...]
#
# --unmanaged leaves the program's windows to Wine instead of a window
# manager (Wine's setting for that program alone): no window manager runs on
# the test's X server, and Wine waits up to a second for one each time it
# hides a managed window, which a program that opens and closes hundreds of
# windows cannot afford. The exit status is the program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
unmanaged=
if [ "${1:-}" = --unmanaged ]; then
    unmanaged=1
    shift
fi
. "$root/scripts/wine-session.sh"
wine_session_lock
tmp=$(mktemp -d)
trap 'wine_end_session; rm -rf "$tmp"' EXIT
xvfb_start "$tmp"
if [ -n "$unmanaged" ]; then
    "$root/scripts/wine-run.sh" reg add \
        "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$1")\\X11 Driver" \
        /v Managed /t REG_SZ /d N /f >/dev/null
fi
status=0
"$root/scripts/wine-run.sh" "$@" || status=$?
exit "$status"
