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

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "== Running pa-host on $DISPLAY (close the window or press Ctrl+C to end)"
    exec "$pahost" "$@"
fi

echo "== No display: running on Xvfb"
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
tmp=$(mktemp -d)
xvfb_pid=
host_pid=
tail_pid=
cleanup() {
    [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
    [ -n "$host_pid" ] && kill -KILL "$host_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -n "$(tr -dc 0-9 <"$tmp/display")" ] && break
    sleep 0.1
done
display_number=$(tr -dc 0-9 <"$tmp/display")
[ -n "$display_number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display_number

wait_for() { # JQ-FILTER
    for _ in $(seq 100); do
        jq -e -R "fromjson? | select($1)" "$tmp/out.jsonl" >/dev/null 2>&1 && return 0
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "pa-host did not report: $1" >&2
    cat "$tmp/err.txt" >&2
    exit 1
}
click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 0.5
}
# A visible window of the given size: prints "X Y".
find_window() {
    local id X Y WIDTH HEIGHT SCREEN WINDOW
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            if [ "${WIDTH:-0}" = "$1" ] && [ "${HEIGHT:-0}" = "$2" ]; then
                echo "$X $Y"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# One run of pa-host: PANEL-PNG DIALOG-PNG (empty: none) [pa-host options...]
operate() {
    local panel_png=$1 dialog_png=$2
    shift 2
    : >"$tmp/out.jsonl"
    "$pahost" --geometry 960x711+0+0 "$@" >"$tmp/out.jsonl" 2>"$tmp/err.txt" &
    host_pid=$!
    tail -n +1 -f "$tmp/out.jsonl" &
    tail_pid=$!

    wait_for '.call == "ShowDialog"'
    sleep 1.5

    # Station dialog: stations 2 and 3 of the sample, then OK.
    click 75 79
    if pos=$(find_window 730 390); then
        read -r dx dy <<<"$pos"
        click $((dx + 160)) $((dy + 68))
        click $((dx + 300)) $((dy + 68))
        if [ -n "$dialog_png" ]; then
            import -window root -crop 730x390+$dx+$dy +repage "$dialog_png"
        fi
        click $((dx + 597)) $((dy + 362))
    else
        echo "(the station dialog did not open)" >&2
    fi
    # Zones 1 and 2, microphone on.
    click 43 235
    click 168 235
    click 639 270
    sleep 1.5
    import -window root -crop 960x711+0+0 +repage "$panel_png"
    # Microphone off, then close the panel as a host does.
    click 854 270
    kill -TERM "$host_pid"
    wait "$host_pid" || true
    host_pid=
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
