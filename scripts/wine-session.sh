# shellcheck shell=bash
# Sourced by the scripts that run the Windows build's programs under Wine
# (scripts/wine-run.sh and the tests in tests/win32):
#
#   . scripts/wine-session.sh
#
#   wine_prefix             exports the Wine prefix they all share,
#                           $PAPANEL_WINEPREFIX or ~/.cache/papanel/wine-i386
#                           (32-bit), with Wine's own messages off unless
#                           WINEDEBUG is set and no Mono or Gecko installer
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
    export WINEPREFIX=${PAPANEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/papanel/wine-i386}
    export WINEARCH=win32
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
    if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
        [ "${1:-}" = --kill ] && wineserver -k 2>/dev/null
        timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    fi
    xvfb_stop
}

wine_path() {
    local path
    path=$(readlink -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
