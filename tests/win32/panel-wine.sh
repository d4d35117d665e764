#!/bin/bash
# papanel.dll in the Win32 host under Wine, on an Xvfb display of its own,
# operated with the pointer as an operator would:
#
#   panel-wine.sh SCENARIO BUILD-DIR OUTPUT-DIR
#
#   microphone        the panel shows inside the host's window (a screenshot
#                     goes to OUTPUT-DIR); the station dialog, two stations,
#                     two zones, microphone on and off; the host's lines carry
#                     the records the Linux build sends for the same actions
#                     (microphone.jsonl beside this script)
#   hook              while the station dialog is open, a right press in the
#                     top 120 rows of the screen does not reach another
#                     program's window, one below them does; before the dialog
#                     opens and after it closes both do
#   close-while-modal CloseDialog from the host while the station dialog runs
#                     modally, with the microphone on: the stop goes out, the
#                     host's window goes, the host ends cleanly
#   no-platform       the host in a directory without the toolkit's platform
#                     plug-in: ShowDialog refuses, one line says why, the host
#                     ends cleanly
#
# Every Wine process of the test shares the prefix of scripts/wine-run.sh,
# one test at a time (scripts/wine-session.sh); the test ends the prefix's
# wineserver, so the next test starts clean.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scenario=$1
build=$(cd "$2" && pwd)
mkdir -p "$3"
output=$(cd "$3" && pwd)

. "$root/scripts/xdrive.sh"
. "$root/scripts/wine-session.sh"
xd_need import xdotool jq

wine_run=$root/scripts/wine-run.sh
host_exe=$build/pa-host-win32.exe
wine_session_lock
[ -f "$host_exe" ] || xd_fail "$host_exe is not built"

tmp=$(mktemp -d)
probe_pid=
cleanup() {
    exec 7>&- 2>/dev/null || true
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    xd_cleanup
    # The prefix's server outlives its programs: its last ones go with it.
    wine_end_session --kill
    rm -rf "$tmp"
}
trap cleanup EXIT
xd_fail() {
    echo "FAIL: $*" >&2
    if [ -n "${xd_out:-}" ] && [ -s "$xd_out" ]; then
        echo "--- host output" >&2
        cat "$xd_out" >&2
    fi
    if [ -n "${xd_err:-}" ] && [ -s "$xd_err" ]; then
        echo "--- host stderr" >&2
        cat "$xd_err" >&2
    fi
    [ -n "${DISPLAY:-}" ] && import -window root "$output/failure-$scenario.png" 2>/dev/null || true
    exit 1
}

xvfb_start "$tmp" || xd_fail "no X server"
# The toolkit inside Wine is the Windows one: its platform is "windows".
unset QT_QPA_PLATFORM

# Starts the Win32 host with its commands coming from fd 7 and waits until the
# panel is shown; the panel's origin is the host window's client area.
start_host() { # EXE [OPTIONS...]
    local exe=$1
    shift
    xd_out=$tmp/out.jsonl
    xd_err=$tmp/err.txt
    : >"$xd_out"
    mkfifo "$tmp/commands"
    "$wine_run" "$exe" --geometry 960x711+0+0 "$@" <"$tmp/commands" >"$xd_out" 2>"$xd_err" &
    xd_host_pid=$!
    exec 7>"$tmp/commands"
    xd_wait_line '.event == "shown"' 60
}

panel_origin() {
    local x y
    x=$(xd_lines '.event == "shown"' | jq -r .clientX | head -1)
    y=$(xd_lines '.event == "shown"' | jq -r .clientY | head -1)
    xd_origin[panel]="$x $y"
    [ "$(xd_lines '.event == "shown"' | jq -r .ok | head -1)" = true ] || xd_fail "ShowDialog failed"
    # The panel fills its widgets just after it is shown.
    sleep 1.5
}

host_command() { # LINE
    echo "$1" >&7
}

expect_clean_exit() {
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || xd_fail "the host ended with status $xd_host_rc"
    [ -n "$(xd_lines '.event == "exit" and .code == 0')" ] || xd_fail "the host did not report a clean exit"
}

# The records of the start and stop callbacks, without what differs between
# runs: nothing does, so the lines are compared whole, keys sorted.
callbacks() {
    xd_lines 'has("callback")' | jq -S -c .
}

open_station_dialog_with_two_stations() {
    xd_click_on panel btnSelectStation
    xd_wait_window station-dialog
    xd_click_station 1
    xd_click_station 2
}

# The panel shown, stations 2 and 3 chosen, the station dialog closed.
show_panel_with_two_stations() {
    start_host "$host_exe"
    panel_origin
    open_station_dialog_with_two_stations
    xd_click_on station-dialog btnConfirm
    xd_wait_window_gone station-dialog
}

case $scenario in
microphone)
    show_panel_with_two_stations
    xd_click_on panel chk1
    xd_click_on panel chk2
    xd_click_on panel btnOpenMicrophone
    xd_wait_line '.callback == "startCommand"' 10
    sleep 1
    xd_screenshot "$output/papanel-windows.png"
    xd_screenshot "$output/papanel-windows-panel.png" panel
    xd_click_on panel btnCloseMicrophone
    xd_wait_line '.callback == "stopCommand"' 10
    host_command close
    expect_clean_exit
    expected=$(jq -S -c . "$here/microphone.jsonl")
    actual=$(callbacks)
    if [ "$actual" != "$expected" ]; then
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        xd_fail "the records differ from the Linux build's"
    fi
    echo "the records are the Linux build's:"
    echo "$actual"
    ;;
hook)
    probe_out=$tmp/probe.jsonl
    "$wine_run" "$build/papanel_clickprobe.exe" 1000 40 240 200 120 >"$probe_out" 2>"$tmp/probe.txt" &
    probe_pid=$!
    for _ in $(seq 300); do
        grep -q '"ready"' "$probe_out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '"ready"' "$probe_out" || xd_fail "the click probe did not start"
    start_host "$host_exe"
    panel_origin
    presses() { # Y: right presses the probe received at that row
        jq -c -R "fromjson? | select(.event == \"mouse\" and .button == \"right\" and .down and .y == $1)" \
            "$probe_out" | wc -l
    }
    right_click() { # Y
        xdotool mousemove --sync 1120 "$1" click 3
        sleep 0.6
    }
    right_click 80
    right_click 200
    [ "$(presses 80)" -eq 1 ] && [ "$(presses 200)" -eq 1 ] ||
        xd_fail "without a dialog, the probe did not get both presses: $(cat "$probe_out")"
    open_station_dialog_with_two_stations
    right_click 80
    right_click 200
    [ "$(presses 200)" -eq 2 ] || xd_fail "with the dialog open, a press below row 120 was swallowed"
    [ "$(presses 80)" -eq 1 ] || xd_fail "with the dialog open, a press above row 120 reached another program"
    # Cancel: the dialog closes and takes its hook with it.
    xd_click_in station-dialog 676 362
    xd_wait_window_gone station-dialog
    right_click 80
    [ "$(presses 80)" -eq 2 ] || xd_fail "after the dialog closed, presses above row 120 are still swallowed"
    host_command close
    expect_clean_exit
    echo "right presses at row 80: before, during, after the dialog: reached, swallowed, reached"
    ;;
close-while-modal)
    show_panel_with_two_stations
    xd_click_on panel chk1
    xd_click_on panel btnOpenMicrophone
    xd_wait_line '.callback == "startCommand"' 10
    xd_click_on panel btnSelectStation
    xd_wait_window station-dialog
    host_command close
    xd_wait_line '.callback == "stopCommand"' 10
    expect_clean_exit
    start=$(xd_lines '.callback == "startCommand"' | jq -c 'del(.callback, .value)')
    stop=$(xd_lines '.callback == "stopCommand"' | jq -c 'del(.callback, .value)')
    [ "$start" = "$stop" ] || xd_fail "the stop does not carry its start's record: $start / $stop"
    [ "$(xd_lines '.callback == "stopCommand"' | jq -r .value)" = 0 ] || xd_fail "the stop's value is not 0"
    xd_wait_window_gone station-dialog
    echo "CloseDialog inside the modal dialog: stop sent, host ended cleanly"
    ;;
no-platform)
    # The host and the libraries, without platforms/.
    bare=$tmp/bare
    mkdir -p "$bare"
    cp "$host_exe" "$build"/*.dll "$bare/"
    start_host "$bare/pa-host-win32.exe"
    [ "$(xd_lines '.event == "shown"' | jq -r .ok | head -1)" = false ] ||
        xd_fail "ShowDialog did not refuse without the platform plug-in"
    host_command close
    expect_clean_exit
    grep -q 'papanel: the user interface cannot start' "$xd_err" ||
        xd_fail "no line says why the panel is not shown"
    grep 'papanel:' "$xd_err"
    ;;
*)
    xd_fail "unknown scenario $scenario"
    ;;
esac
