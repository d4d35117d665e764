# shellcheck shell=bash
# Driving pa-host and the panel on an X server from bash scripts: an Xvfb of
# its own, pa-host's JSON lines, windows found by their size, and pointer
# clicks at the named positions of the panel and its dialogs.
#
#   . scripts/xdrive.sh
#
# Errors go through xd_fail MESSAGE, which prints the message and exits; a
# script that wants more (pa-host's output, a screenshot) defines its own
# xd_fail after sourcing this file. The functions work under `set -euo
# pipefail` and without it. Xvfb, xdotool and jq are needed; import (from
# ImageMagick) for screenshots.

# shellcheck source=SCRIPTDIR/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

xd_fail() {
    echo "$*" >&2
    exit 1
}

# The display scale of the panel and its dialogs: XD_SCALE (default 1), given
# to pa-host as --scale. The sizes and positions below are those at 1; the
# functions take them times the scale (xd_px), as the panel draws them.
xd_scale=${XD_SCALE:-1}

# N at the scale, in device pixels, rounded as the toolkit rounds.
xd_px() { # N
    awk -v n="$1" -v s="$xd_scale" 'BEGIN { v = n * s; printf "%d", (v < 0 ? v - 0.5 : v + 0.5) }'
}

# The sizes of the windows, "WIDTH HEIGHT": the panel (the host window is
# given the same size), and the dialogs it opens.
declare -gA xd_sizes=(
    [panel]="960 711"
    [station-dialog]="730 390"
    [message-editor]="430 262"
    [notice]="400 180"       # the message box in its information form
    [confirmation]="400 180" # the message box in its question form
)

# Centres of the widgets, "X Y" relative to the window named before the dot.
declare -gA xd_positions=(
    [panel.btnSelectStation]="75 79"
    [panel.chk1]="43 235"
    [panel.chk2]="168 235"
    [panel.chk3]="43 275"
    [panel.chk4]="168 275"
    [panel.btnOpenListen]="639 180"
    [panel.btnCloseListen]="854 180"
    [panel.btnOpenFAS]="639 225"
    [panel.btnCloseFAS]="854 225"
    [panel.btnOpenMicrophone]="639 270"
    [panel.btnCloseMicrophone]="854 270"
    [panel.btnAddInfo]="344 650"
    [panel.btnDelectInfo]="514 650"
    [panel.lwBroadcastTextRow0]="380 411"
    # btnConfirm: third of the four buttons in the row at y 350..375.
    [station-dialog.btnConfirm]="597 362"
    # The first station's check box; the others follow five to a row, 140
    # apart in a row and 25 apart from row to row.
    [station-dialog.station0]="20 68"
    [message-editor.textEdit_title]="215 75"
    [message-editor.textEdit_content]="215 175"
    [message-editor.btn_OK]="70 228"
    # A notice has one button, the right-most of the bottom row.
    [notice.btnYes]="346 152"
    # A question: OK is left of Cancel.
    [confirmation.btnYes]="257 152"
)

# Where each window is on the screen, "X Y": the panel's is chosen by the
# caller (before xd_start_host), a dialog's is found by xd_find_window.
declare -gA xd_origin=([panel]="0 0")

# Read by the callers: the pid, pa-host's exit status and host window, and
# the files its output goes to.
# shellcheck disable=SC2034
xd_host_pid=
xd_host_rc=
xd_host_key=
xd_out=
xd_err=

xd_need() { # TOOL...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || xd_fail "$tool is not installed"
    done
}

# Starts Xvfb on a free display (scripts/xvfb.sh) and exports DISPLAY for it;
# its log and the display number it reports go to DIR. What is started from
# here on shows its windows there: the toolkit's platform is set to xcb, so
# that a platform the caller chose (offscreen, wayland) cannot move the panel
# off this display. xvfb_stop stops it.
xd_start_xvfb() { # DIR
    xd_need Xvfb xdotool jq
    # A screen of 1280 x 1024 at the scale, so that the dialogs fit beside the
    # panel as they do at 1.
    xvfb_start "$1" "$(xd_px 1280)x$(xd_px 1024)x24" || xd_fail "Xvfb did not start"
    export QT_QPA_PLATFORM=xcb
}

# For an EXIT trap: kills pa-host if it still runs, and stops Xvfb.
xd_cleanup() {
    if [ -n "$xd_host_pid" ] && kill -0 "$xd_host_pid" 2>/dev/null; then
        kill -KILL "$xd_host_pid" 2>/dev/null || true
    fi
    xvfb_stop
}

# The lines of pa-host's output selected by a jq filter (a partial last line
# is skipped).
xd_lines() { # FILTER
    jq -c -R "fromjson? | select($1)" "$xd_out" 2>/dev/null
}

xd_wait_line() { # FILTER [SECONDS]
    local limit=$(( ${2:-10} * 10 ))
    for _ in $(seq "$limit"); do
        [ -n "$(xd_lines "$1")" ] && return 0
        if [ -n "$xd_host_pid" ] && ! kill -0 "$xd_host_pid" 2>/dev/null; then
            [ -n "$(xd_lines "$1")" ] && return 0
            xd_fail "pa-host ended while waiting for: $1"
        fi
        sleep 0.1
    done
    xd_fail "no line matching: $1"
}

# Starts pa-host with the panel at xd_origin[panel], its JSON lines going to
# DIR/out.jsonl and its stderr to DIR/err.txt; waits until the panel is shown
# and on the screen. Sets xd_host_pid and xd_host_key (the host window).
xd_start_host() { # PAHOST DIR [OPTIONS...]
    local pahost=$1 size origin
    xd_out=$2/out.jsonl
    xd_err=$2/err.txt
    shift 2
    read -r -a size <<<"${xd_sizes[panel]}"
    read -r -a origin <<<"${xd_origin[panel]}"
    : >"$xd_out"
    "$pahost" --scale "$xd_scale" \
        --geometry "$(xd_px "${size[0]}")x$(xd_px "${size[1]}")+${origin[0]}+${origin[1]}" "$@" \
        >"$xd_out" 2>"$xd_err" &
    xd_host_pid=$!
    xd_wait_line '.call == "ShowDialog"' 20
    # shellcheck disable=SC2034
    xd_host_key=$(xd_lines '.call == "ShowDialog"' | jq -r .key | head -1)
    [ "$(xd_lines '.call == "ShowDialog"' | jq -r .result)" = true ] || xd_fail "ShowDialog failed"
    # The panel's container is a native child window of the host window;
    # wait until it is on the screen. The panel fills its widgets 10 ms after
    # it is shown.
    local shown=
    for _ in $(seq 100); do
        [ -n "$(xdotool search --onlyvisible --classname papanel 2>/dev/null)" ] && { shown=1; break; }
        sleep 0.1
    done
    [ -n "$shown" ] || xd_fail "the panel did not appear on $DISPLAY"
    sleep 1
}

# Waits up to 20 seconds for pa-host to end (after it was asked to) and sets
# xd_host_rc.
xd_wait_host() {
    for _ in $(seq 200); do
        kill -0 "$xd_host_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$xd_host_pid" 2>/dev/null && xd_fail "pa-host did not end"
    xd_host_rc=0
    # shellcheck disable=SC2034
    wait "$xd_host_pid" || xd_host_rc=$?
    xd_host_pid=
}

xd_click() { # X Y (on the screen)
    xdotool mousemove --sync "$1" "$2" click 1 || xd_fail "xdotool could not click at $1,$2"
    sleep 0.4
}

# Clicks at X Y (at scale 1) relative to a window whose origin is known.
xd_click_in() { # WINDOW X Y
    local ox oy
    [ -n "${xd_origin[$1]:-}" ] || xd_fail "the $1 has not been found on the screen"
    read -r ox oy <<<"${xd_origin[$1]}"
    xd_click $((ox + $(xd_px "$2"))) $((oy + $(xd_px "$3")))
}

# Clicks a widget of xd_positions.
xd_click_on() { # WINDOW WIDGET
    local x y
    [ -n "${xd_positions[$1.$2]:-}" ] || xd_fail "no position for $1.$2"
    read -r x y <<<"${xd_positions[$1.$2]}"
    xd_click_in "$1" "$x" "$y"
}

# Clicks the check box of the station at a grid index of the station dialog.
xd_click_station() { # INDEX
    local x y
    read -r x y <<<"${xd_positions[station-dialog.station0]}"
    xd_click_in station-dialog $((x + 140 * ($1 % 5))) $((y + 25 * ($1 / 5)))
}

# One look at the visible windows: prints "ID X Y" of one of WIDTH x HEIGHT
# (at scale 1).
xd_window_of_size() { # WIDTH HEIGHT
    # shellcheck disable=SC2034 # SCREEN and WINDOW are set by the eval
    local id X Y WIDTH HEIGHT SCREEN WINDOW width height
    width=$(xd_px "$1")
    height=$(xd_px "$2")
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        if [ "${WIDTH:-0}" = "$width" ] && [ "${HEIGHT:-0}" = "$height" ]; then
            echo "$id $X $Y"
            return 0
        fi
    done
    return 1
}

# Looks for a visible window of the named window's size for up to SECONDS
# (default 10); found, its origin goes to xd_origin.
xd_find_window() { # WINDOW [SECONDS]
    local found id x y
    for _ in $(seq $(( ${2:-10} * 10 ))); do
        # shellcheck disable=SC2086
        if found=$(xd_window_of_size ${xd_sizes[$1]}); then
            read -r id x y <<<"$found"
            xd_origin[$1]="$x $y"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

xd_wait_window() { # WINDOW
    xd_find_window "$1" && return 0
    local width height
    read -r width height <<<"${xd_sizes[$1]}"
    xd_fail "the $1 (a window of $width x $height) did not appear"
}

xd_wait_window_gone() { # WINDOW
    for _ in $(seq 50); do
        # shellcheck disable=SC2086
        xd_window_of_size ${xd_sizes[$1]} >/dev/null || return 0
        sleep 0.1
    done
    xd_fail "the $1 did not close"
}

# A PNG of the whole screen, or of a window whose origin is known.
xd_screenshot() { # FILE [WINDOW]
    if [ -z "${2:-}" ]; then
        import -window root "$1"
        return
    fi
    local width height x y
    [ -n "${xd_origin[$2]:-}" ] || xd_fail "the $2 has not been found on the screen"
    read -r width height <<<"${xd_sizes[$2]}"
    read -r x y <<<"${xd_origin[$2]}"
    import -window root -crop "$(xd_px "$width")x$(xd_px "$height")+$x+$y" +repage "$1"
}
