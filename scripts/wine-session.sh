# shellcheck shell=bash
# Sourced by the scripts that run the Windows build's programs under Wine
# (scripts/wine-run.sh and the tests in tests/win32):
#
#   . scripts/wine-session.sh
#
#   wine_prefix             exports the Wine prefix they all share, for the
#                           architecture in PAPANEL_WINE_ARCH (i686, the
#                           default, or x86_64; the Windows build's tests get
#                           it from their build): for i686 a 32-bit prefix,
#                           $PAPANEL_WINEPREFIX or ~/.cache/papanel/wine-i386,
#                           run by Wine's 32-bit loader; for x86_64 a 64-bit
#                           one, $PAPANEL_WINEPREFIX64, else
#                           $PAPANEL_WINEPREFIX-win64, else
#                           ~/.cache/papanel/wine-win64, run by the wine64
#                           loader; with Wine's own messages off unless
#                           WINEDEBUG is set and no Mono or Gecko installer.
#                           Sets wine_loader and wine_server, the programs
#                           to run for that prefix.
#   wine_session_lock       takes the prefix's session lock for the rest of
#                           the script: one test at a time on the prefix,
#                           also across ctest runs and clones
#   xvfb_start DIR [WxHxD], xvfb_stop
#                           an X server of the script's own (scripts/xvfb.sh)
#   wine_end_session [--kill]
#                           for the EXIT trap: waits up to a minute for the
#                           prefix's wineserver to end (then kills it; at once
#                           with --kill), so that the next test starts on a
#                           server of its own, and stops the X server
#   wine_path PATH          the Windows form of a path (drive Z: is /)
#
# Loaded once; the functions work under `set -euo pipefail` and without it.

[ -n "${wine_session_loaded:-}" ] && return 0
wine_session_loaded=1
# shellcheck source=SCRIPTDIR/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

wine_prefix() {
    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/papanel
    if [ "${PAPANEL_WINE_ARCH:-i686}" = x86_64 ]; then
        local base=$cache/wine-win64
        [ -n "${PAPANEL_WINEPREFIX:-}" ] && base=$PAPANEL_WINEPREFIX-win64
        export WINEPREFIX=${PAPANEL_WINEPREFIX64:-$base}
        export WINEARCH=win64
        # Debian's "wine" prefers the 32-bit loader when both are installed.
        wine_loader=/usr/lib/wine/wine64
        [ -x "$wine_loader" ] || wine_loader=$(command -v wine64 || command -v wine || true)
        wine_server=/usr/lib/wine/wineserver64
        [ -x "$wine_server" ] || wine_server=$(command -v wineserver || true)
        export WINELOADER=$wine_loader
    else
        export WINEPREFIX=${PAPANEL_WINEPREFIX:-$cache/wine-i386}
        export WINEARCH=win32
        wine_loader=$(command -v wine || true)
        wine_server=$(command -v wineserver || true)
    fi
    [ -n "$wine_server" ] && export WINESERVER=$wine_server
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    mkdir -p "$(dirname "$WINEPREFIX")"
}

wine_session_lock() {
    local fd
    wine_prefix
    exec {fd}>"$WINEPREFIX.session.lock"
    flock "$fd"
}

wine_end_session() {
    if [ -n "${WINEPREFIX:-}" ] && [ -n "${wine_server:-}" ]; then
        [ "${1:-}" = --kill ] && "$wine_server" -k 2>/dev/null
        timeout 60 "$wine_server" -w 2>/dev/null || "$wine_server" -k 2>/dev/null || true
    fi
    xvfb_stop
}

wine_path() {
    local path
    path=$(readlink -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
