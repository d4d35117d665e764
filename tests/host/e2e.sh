#!/bin/bash
# End-to-end runs of pa-host with the real plug-in: each case starts its own
# Xvfb, starts pa-host on a test station, clicks the panel and its dialogs at
# the positions named in scripts/xdrive.sh and checks the JSON lines pa-host
# prints.
#
# Usage: e2e.sh CASE   (environment: PAHOST, PAPANEL_PLUGIN, WMCLOSE, E2E_DATA,
#                       E2E_WORK; see tests/host/CMakeLists.txt)
set -u

case_name=${1:?usage: e2e.sh CASE}
: "${PAHOST:?}" "${WMCLOSE:?}" "${E2E_DATA:?}" "${E2E_WORK:?}"
work=$E2E_WORK
rm -rf "$work"
mkdir -p "$work"
out=$work/out.jsonl
err=$work/err.txt
config=$E2E_DATA/e2e-station.json

# A login session's private runtime folder: without one the toolkit starts
# with a notice about the environment on stderr.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# shellcheck source=SCRIPTDIR/../../scripts/xdrive.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xdrive.sh"

# The host window, and so the panel, is put at (0, 150) on the screen.
xd_origin[panel]="0 150"

trap xd_cleanup EXIT

fail() {
    exec >&2 # also from inside $(...)
    echo "FAIL ($case_name): $*"
    if [ -s "$out" ]; then
        echo "--- pa-host output"
        cat "$out"
    fi
    if [ -s "$err" ]; then
        echo "--- pa-host errors"
        cat "$err"
    fi
    if [ -n "$xvfb_pid" ] && command -v import >/dev/null; then
        xd_screenshot "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png"
    fi
    exit 1
}
xd_fail() { fail "$@"; }

start_xvfb() {
    xd_start_xvfb "$work"
}

start_host() {
    xd_start_host "$PAHOST" "$work" "$@"
}

count() {
    xd_lines "$1" | wc -l
}

# The notice's OK button closes it.
dismiss_notice() {
    xd_wait_window notice
    xd_click_on notice btnYes
    xd_wait_window_gone notice
}

# Opens the station dialog, checks the stations at the given grid indices
# (five per row) and confirms.
select_stations() { # INDEX...
    xd_click_on panel btnSelectStation
    xd_wait_window station-dialog
    local i
    for i in "$@"; do
        xd_click_station "$i"
    done
    xd_click_on station-dialog btnConfirm
    xd_wait_window_gone station-dialog
}

# In normal operation the library writes nothing to the host's stderr but the
# dialogs' "installHook" debug line.
expect_quiet_stderr() {
    local unexpected
    unexpected=$(grep -v -x -F 'installHook' "$err")
    [ -z "$unexpected" ] || fail "unexpected lines on pa-host's stderr: $unexpected"
}

callbacks() {
    xd_lines 'has("callback")'
}

expect_field() { # LINE FIELD VALUE
    local got
    got=$(jq -c ".$2" <<<"$1")
    [ "$got" = "$3" ] || fail "$2 is $got, expected $3 in: $1"
}

case $case_name in

bad_config)
    # Refused before any window is opened: no display is needed.
    unset DISPLAY
    bad() { # NAME EXPECTED-MESSAGE JQ-PROGRAM
        local file=$work/$1.json
        jq "$3" "$config" >"$file" || fail "cannot write $file"
        "$PAHOST" --config "$file" >"$work/$1.out" 2>"$work/$1.err"
        local rc=$?
        [ "$rc" -ne 0 ] || fail "$1: accepted (exit 0)"
        grep -qF -- "$2" "$work/$1.err" \
            || fail "$1: message '$2' missing; got: $(cat "$work/$1.err")"
        grep -qF -- "$file" "$work/$1.err" || fail "$1: the message does not name the file"
        [ ! -s "$work/$1.out" ] || fail "$1: printed something: $(cat "$work/$1.out")"
    }
    bad missing_field 'stations: missing field' 'del(.stations)'
    bad wrong_type 'zones[1].number: wrong type (string, expected an integer)' \
        '.zones[1].number = "1"'
    bad name_too_long 'stations[2].name: too long for its field (80 bytes in GB18030, at most 79)' \
        '.stations[2].name = ("站" * 40)'
    bad too_many_stations 'stations: more than 64 entries (65)' \
        '.stations = [range(65) | {number: (. + 1), name: "S", groupNo: "G"}]'
    bad too_many_messages 'textMessages: more than 140 entries (141)' \
        '.textMessages = [range(141) | {id: (. + 1), title: "t", content: "c"}]'
    printf '{ "stations": [' >"$work/broken.json"
    "$PAHOST" --config "$work/broken.json" >/dev/null 2>"$work/broken.err" \
        && fail "broken JSON accepted"
    grep -q 'not valid JSON' "$work/broken.err" || fail "broken JSON: $(cat "$work/broken.err")"
    "$PAHOST" --config "$work/does-not-exist.json" >/dev/null 2>"$work/missing.err" \
        && fail "missing file accepted"
    grep -q 'cannot read the file' "$work/missing.err" || fail "missing file: $(cat "$work/missing.err")"
    ;;

refused_start_without_stations)
    start_xvfb
    start_host --config "$config"
    xd_click_on panel chk2
    xd_click_on panel btnOpenMicrophone
    dismiss_notice
    xd_click_on panel btnOpenListen
    dismiss_notice
    [ "$(callbacks | wc -l)" -eq 0 ] || fail "commands were sent: $(callbacks)"
    kill -TERM "$xd_host_pid"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    [ "$(callbacks | wc -l)" -eq 0 ] || fail "commands were sent: $(callbacks)"
    [ "$(count '.call == "unload"')" -eq 1 ] || fail "the library was not unloaded"
    ;;

microphone_two_stations_two_zones)
    start_xvfb
    start_host --config "$config" --context 42
    # Grid indices 0 and 2 are stations number 2 and 9: bits 1 and 8, "102".
    select_stations 0 2
    # chk2 and chk3 are zone entries 1 and 2 (zoneBits 6), zone numbers 1
    # and 6 (mask bits 0 and 5: 33).
    xd_click_on panel chk2
    xd_click_on panel chk3
    xd_click_on panel btnOpenMicrophone
    xd_wait_line '.callback == "startCommand"'
    start=$(xd_lines '.callback == "startCommand"')
    [ "$(wc -l <<<"$start")" -eq 1 ] || fail "more than one start: $start"
    expect_field "$start" hostContext 42
    expect_field "$start" type 2
    expect_field "$start" value 1
    expect_field "$start" stationHex '"102"'
    expect_field "$start" zoneBits 6
    expect_field "$start" mask 33
    expect_field "$start" playCount 1
    expect_field "$start" text '"测试内容"'
    xd_click_on panel btnCloseMicrophone
    xd_wait_line '.callback == "stopCommand"'
    stop=$(xd_lines '.callback == "stopCommand"')
    expect_field "$stop" type 2
    expect_field "$stop" value 0
    expect_field "$stop" stationHex '"102"'
    expect_field "$stop" zoneBits 6
    expect_field "$stop" mask 33
    kill -TERM "$xd_host_pid"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    # Nothing was on at the close: no further stop.
    [ "$(callbacks | wc -l)" -eq 2 ] || fail "unexpected commands: $(callbacks)"
    ;;

close_while_monitoring_and_source)
    # The panel is fixed to its own station, number 1 (grid index 3), so no
    # station dialog is needed.
    jq '.stationLock = true | .groupNo = "G4"' "$config" >"$work/locked.json" \
        || fail "cannot write the locked configuration"
    start_xvfb
    start_host --config "$work/locked.json"
    xd_click_on panel chk1
    xd_click_on panel btnOpenListen
    xd_wait_line '.callback == "startCommand" and .type == 3'
    xd_click_on panel btnOpenFAS
    xd_wait_line '.callback == "startCommand" and .type == 6'
    fas=$(xd_lines '.callback == "startCommand" and .type == 6')
    expect_field "$fas" value 65119
    expect_field "$fas" stationHex '"1"'
    expect_field "$fas" zoneBits 1
    expect_field "$fas" mask 4
    [ "$(count '.callback == "stopCommand"')" -eq 0 ] || fail "stopped too early"
    "$WMCLOSE" "$xd_host_key" || fail "cannot close the window"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    [ "$(count '.call == "quit" and .reason == "window"')" -eq 1 ] || fail "no close by window"
    stops=$(xd_lines '.callback == "stopCommand"')
    [ "$(wc -l <<<"$stops")" -eq 2 ] || fail "expected two stops: $stops"
    first=$(head -1 <<<"$stops")
    second=$(tail -1 <<<"$stops")
    expect_field "$first" type 3
    expect_field "$first" value 0
    expect_field "$second" type 6
    expect_field "$second" value 0
    # Both come from CloseDialog, before the library is unloaded.
    order=$(jq -r -R 'fromjson? | .call // .callback' "$out" | tr '\n' ' ')
    [[ $order == *"CloseDialog stopCommand stopCommand unload"* ]] || fail "order: $order"
    ;;

text_messages_saved)
    # Add a message in the editor, delete the configured one, and find the
    # host's list written back by --save.
    start_xvfb
    start_host --config "$config" --save "$work/saved.json"
    xd_click_on panel btnAddInfo
    xd_wait_window message-editor
    xd_click_on message-editor textEdit_title
    xdotool type --delay 50 "Hello" || fail "cannot type"
    xd_click_on message-editor textEdit_content
    xdotool type --delay 50 "World" || fail "cannot type"
    xd_click_on message-editor btn_OK
    xd_wait_window_gone message-editor
    xd_wait_line '.callback == "textMessageAdded"'
    added=$(xd_lines '.callback == "textMessageAdded"')
    expect_field "$added" title '"Hello"'
    expect_field "$added" content '"World"'
    new_id=$(jq .id <<<"$added")
    [ "$new_id" -ne 1 ] || fail "the new message reuses id 1"
    xd_click_on panel lwBroadcastTextRow0
    xd_click_on panel btnDelectInfo
    xd_wait_window confirmation
    xd_click_on confirmation btnYes
    xd_wait_line '.callback == "textMessageDeleted"'
    deleted=$(xd_lines '.callback == "textMessageDeleted"')
    expect_field "$deleted" id 1
    expect_field "$deleted" title '"测试"'
    kill -TERM "$xd_host_pid"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    [ -f "$work/saved.json" ] || fail "nothing saved"
    saved=$(jq -c '.textMessages' "$work/saved.json")
    [ "$saved" = "[{\"id\":$new_id,\"title\":\"Hello\",\"content\":\"World\"}]" ] \
        || fail "saved messages: $saved"
    [ "$(jq '.stations | length' "$work/saved.json")" -eq 4 ] || fail "stations not kept"
    # The saved file is a configuration again.
    "$PAHOST" --config "$work/saved.json" --exit-after 500 >"$work/again.jsonl" 2>&1 \
        || fail "the saved file is refused: $(cat "$work/again.jsonl")"
    ;;

signal_while_notice_open)
    # The notice runs a modal loop inside pa-host's loop; a SIGTERM must still
    # close the panel and unload the library.
    start_xvfb
    start_host --config "$config"
    xd_click_on panel chk1
    xd_click_on panel btnOpenFAS
    xd_wait_window notice
    kill -TERM "$xd_host_pid"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    order=$(jq -r -R 'fromjson? | .call // .callback' "$out" | tr '\n' ' ')
    [[ $order == *"quit CloseDialog unload"* ]] || fail "order: $order"
    ;;

resize_and_status)
    start_xvfb
    start_host --config "$config" --status-every 200
    xd_wait_line '.call == "SetStatus" and .sequence >= 2'
    xdotool windowsize "$xd_host_key" 1000 760 || fail "cannot resize the window"
    xd_wait_line '.call == "MoveDialog" and .width == 1000 and .height == 760'
    kill -INT "$xd_host_pid"
    xd_wait_host
    [ "$xd_host_rc" -eq 0 ] || fail "pa-host exited with $xd_host_rc"
    [ "$(count '.call == "quit" and .reason == "signal"')" -eq 1 ] || fail "no close by signal"
    [ "$(count '.call == "unload"')" -eq 1 ] || fail "the library was not unloaded"
    ;;

*)
    fail "unknown case"
    ;;
esac

# Every case but bad_config ran pa-host with the panel.
[ "$case_name" = bad_config ] || expect_quiet_stderr

echo "PASS ($case_name)"
