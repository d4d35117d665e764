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
#   wine_start_xvfb DIR [WxHxD]
#                           starts an X server of the script's own on a free
#                           display (default 1280x1024x24) and exports DISPLAY;
#                           its log goes to DIR
#   wine_stop_xvfb          stops that X server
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
wine_xvfb_pid=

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

wine_start_xvfb() {
    local dir=$1 screen=${2:-1280x1024x24} n= _
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; return 1; }
    : >"$dir/displayfd"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/displayfd" 2>"$dir/xvfb.txt" &
    wine_xvfb_pid=$!
    for _ in $(seq 100); do
        n=$(tr -dc 0-9 <"$dir/displayfd")
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.txt")" >&2; return 1; }
    export DISPLAY=:$n
}

wine_stop_xvfb() {
    if [ -n "$wine_xvfb_pid" ]; then
        kill "$wine_xvfb_pid" 2>/dev/null || true
        wait "$wine_xvfb_pid" 2>/dev/null || true
        wine_xvfb_pid=
    fi
    return 0
}

wine_end_session() {
    if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
        [ "${1:-}" = --kill ] && wineserver -k 2>/dev/null
        timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    fi
    wine_stop_xvfb
}

wine_path() {
    local path
    path=$(readlink -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
