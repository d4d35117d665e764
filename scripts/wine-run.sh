#!/bin/bash
# Runs a Windows program of the Windows build under Wine:
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# The Wine prefix is made once and then shared (PAPANEL_WINEPREFIX, default
# ~/.cache/papanel/wine-i386): a 32-bit prefix, with the Mono and Gecko
# installers switched off so that no dialog ever waits for an answer. Wine's
# own messages are off unless WINEDEBUG is set. Without a display, the program
# runs on a private Xvfb server of its own.
#
# The exit status is the program's.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

export WINEPREFIX=${PAPANEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/papanel/wine-i386}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine=$(command -v wine || true)
[ -n "$wine" ] || { echo "$0: wine is not installed (scripts/install-deps.sh wine wine32:i386)" >&2; exit 2; }

# The prefix is made by the first caller; the others wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.papanel-ready" ]; then
        rm -rf "$WINEPREFIX"
        # wineboot needs no display; its error dialogs would, so none is given.
        DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
        wineserver -w || true
        [ -f "$WINEPREFIX/system.reg" ] || { echo "$0: wineboot could not make $WINEPREFIX" >&2; exit 1; }
        touch "$WINEPREFIX/.papanel-ready"
    fi
) 9>"$WINEPREFIX.lock"

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$wine" "$@"
fi
exec "$wine" "$@"
