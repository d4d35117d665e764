#!/bin/bash
# Runs a Windows program of the Windows build under Wine:
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# The Wine prefix is made once and then shared (scripts/wine-session.sh: a
# 32-bit prefix in PAPANEL_WINEPREFIX, default ~/.cache/papanel/wine-i386, or
# with PAPANEL_WINE_ARCH=x86_64 a 64-bit one, with the Mono and Gecko
# installers switched off so that no dialog ever waits for an answer). Wine's own messages are off unless WINEDEBUG is set.
# Without a display, the program runs on a private Xvfb server of its own.
#
# The exit status is the program's.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
    exit 2
fi
. "$(dirname "$0")/wine-session.sh"
wine_prefix

wine=$wine_loader
[ -n "$wine" ] || { echo "$0: wine is not installed (scripts/install-deps.sh wine wine32:i386, or wine64 for x86_64)" >&2; exit 2; }

# The prefix is made by the first caller; the others wait for it.
(
    flock 9
    if [ ! -f "$WINEPREFIX/.papanel-ready" ]; then
        rm -rf "$WINEPREFIX"
        # wineboot needs no display; its error dialogs would, so none is given.
        DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
        "$wine_server" -w || true
        [ -f "$WINEPREFIX/system.reg" ] || { echo "$0: wineboot could not make $WINEPREFIX" >&2; exit 1; }
        touch "$WINEPREFIX/.papanel-ready"
    fi
) 9>"$WINEPREFIX.lock"

if [ -n "${DISPLAY:-}" ]; then
    exec "$wine" "$@"
fi
xvfb_dir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$xvfb_dir"' EXIT
xvfb_start "$xvfb_dir"
status=0
"$wine" "$@" || status=$?
exit "$status"
