# shellcheck shell=bash
# An X server of the script's own, for the scripts that show windows
# (scripts/xdrive.sh, scripts/wine-session.sh):
#
#   . scripts/xvfb.sh
#
#   xvfb_start DIR [WxHxD [DPI]]
#                           starts Xvfb on a free display (default
#                           1280x1024x24, 96 dots per inch) and exports
#                           DISPLAY; its log and the display number it reports
#                           go to DIR; returns 1, with the log on standard
#                           error, if it does not start. Xvfb's own default is
#                           about 100 dpi, which the toolkit's scaling would
#                           take for a scale of 1.04 where no Xft.dpi is set.
#   xvfb_stop               stops that X server
#   xvfb_pid                its process while it runs, else empty
#
# Loaded once; the functions work under `set -euo pipefail` and without it.

[ -n "${xvfb_loaded:-}" ] && return 0
xvfb_loaded=1
xvfb_pid=

xvfb_start() {
    local dir=$1 screen=${2:-1280x1024x24} dpi=${3:-96} n='' _
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; return 1; }
    : >"$dir/displayfd"
    Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp 3>"$dir/displayfd" 2>"$dir/xvfb.txt" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        n=$(tr -dc 0-9 <"$dir/displayfd")
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.txt")" >&2; return 1; }
    export DISPLAY=:$n
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
    return 0
}
