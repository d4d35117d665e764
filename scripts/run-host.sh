#!/bin/bash
# The main job: installs what is missing, builds the plug-in and pa-host, and
# shows the broadcast control panel with the embedded sample station.
#
#   scripts/run-host.sh [pa-host options...]
#
# With a usable $DISPLAY, pa-host runs there until its window is closed (or
# Ctrl+C); the host calls it receives are printed as JSON lines.
#
# Without one, it starts Xvfb, runs pa-host there, operates the panel once
# (station dialog, two stations, two zones, microphone on and off), prints the
# JSON lines and writes two screenshots; then does the same once more with the
# panel in English (pa-host --lang en) for a third:
#   $SCREENSHOT_DIR/papanel-panel.png           the panel, microphone on
#   $SCREENSHOT_DIR/papanel-station-dialog.png  the station selection dialog
#   $SCREENSHOT_DIR/papanel-panel-en.png        the English panel, microphone on
# (SCREENSHOT_DIR defaults to the current directory; BUILD_DIR to ./build.)
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-$root/build}
shots=${SCREENSHOT_DIR:-$here}

echo "== Installing missing packages"
scripts/install-deps.sh jq

echo "== Building pa-host and libpapanel.so in $build"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DPAPANEL_BUILD_HOST=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target pa-host papanel
pahost=$build/pa-host

# pa-host is an X11 program and the panel goes into its window: the toolkit's
# platform is X11's too, whatever the caller's environment chose.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "== Running pa-host on $DISPLAY (close the window or press Ctrl+C to end)"
    QT_QPA_PLATFORM=xcb exec "$pahost" "$@"
fi

. scripts/xdrive.sh

echo "== No display: running on Xvfb"
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
tmp=$(mktemp -d)
tail_pid=
cleanup() {
    [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
    xd_cleanup
    rm -rf "$tmp"
}
trap cleanup EXIT
xd_fail() {
    echo "$*" >&2
    [ ! -s "$tmp/err.txt" ] || cat "$tmp/err.txt" >&2
    exit 1
}

xd_start_xvfb "$tmp"

# One run of pa-host: PANEL-PNG DIALOG-PNG (empty: none) [pa-host options...]
operate() {
    local panel_png=$1 dialog_png=$2
    shift 2
    xd_start_host "$pahost" "$tmp" "$@"
    tail -n +1 -f "$xd_out" &
    tail_pid=$!

    # Station dialog: stations 2 and 3 of the sample, then OK.
    xd_click_on panel btnSelectStation
    if xd_find_window station-dialog 5; then
        xd_click_station 1
        xd_click_station 2
        if [ -n "$dialog_png" ]; then
            xd_screenshot "$dialog_png" station-dialog
        fi
        xd_click_on station-dialog btnConfirm
    else
        echo "(the station dialog did not open)" >&2
    fi
    # Zones 1 and 2, microphone on.
    xd_click_on panel chk1
    xd_click_on panel chk2
    xd_click_on panel btnOpenMicrophone
    # Two and a half seconds after the click: the microphone's count-down
    # shows 178 s, as in the screenshots in docs/.
    sleep 2.1
    xd_screenshot "$panel_png" panel
    # Microphone off, then close the panel as a host does.
    xd_click_on panel btnCloseMicrophone
    kill -TERM "$xd_host_pid"
    xd_wait_host
    sleep 0.2
    kill "$tail_pid" 2>/dev/null || true
    wait "$tail_pid" 2>/dev/null || true
    tail_pid=
}

operate "$shots/papanel-panel.png" "$shots/papanel-station-dialog.png" "$@"
echo "== The same in English (--lang en)"
operate "$shots/papanel-panel-en.png" "" "$@" --lang en
echo "== Screenshots:"
echo "   $shots/papanel-panel.png"
[ -f "$shots/papanel-station-dialog.png" ] && echo "   $shots/papanel-station-dialog.png"
echo "   $shots/papanel-panel-en.png"
exit 0
