#!/bin/bash
# End-to-end runs of pa-host with the real plug-in: each case starts its own
# Xvfb, starts pa-host on a test station, clicks the panel at screen
# coordinates with xdotool and checks the JSON lines pa-host prints.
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

# The host window, and so the panel, is put at (PX, PY) on the screen.
PX=0
PY=150

xvfb_pid=
host_pid=
host_key=

cleanup() {
    if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
        kill -KILL "$host_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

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
        import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png"
    fi
    exit 1
}

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
}

start_xvfb() {
    need Xvfb xdotool jq
    local fifo=$work/displayfd
    : >"$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.txt" &
    xvfb_pid=$!
    local n
    for _ in $(seq 100); do
        n=$(tr -dc 0-9 <"$fifo")
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || fail "Xvfb did not start"
    export DISPLAY=:$n
}

# Lines of the output selected by a jq filter (partial lines are skipped).
lines() {
    jq -c -R "fromjson? | select($1)" "$out" 2>/dev/null
}

count() {
    lines "$1" | wc -l
}

wait_line() { # FILTER [SECONDS]
    local limit=$(( ${2:-10} * 10 ))
    for _ in $(seq "$limit"); do
        [ "$(count "$1")" -gt 0 ] && return 0
        if [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null; then
            [ "$(count "$1")" -gt 0 ] && return 0
            fail "pa-host ended while waiting for: $1"
        fi
        sleep 0.1
    done
    fail "no line matching: $1"
}

start_host() {
    "$PAHOST" --geometry 960x711+$PX+$PY "$@" >"$out" 2>"$err" &
    host_pid=$!
    wait_line '.call == "ShowDialog"' 20
    host_key=$(lines '.call == "ShowDialog"' | jq -r .key | head -1)
    [ "$(lines '.call == "ShowDialog"' | jq -r .result)" = true ] || fail "ShowDialog failed"
    # The panel's container is a native child window of the host window;
    # wait until it is on the screen. The panel fills its widgets 10 ms after
    # it is shown.
    for _ in $(seq 100); do
        [ -n "$(xdotool search --onlyvisible --classname papanel 2>/dev/null)" ] && break
        sleep 0.1
    done
    sleep 1
}

# Waits for pa-host to end; sets host_rc.
wait_host() {
    local limit=$(( ${1:-20} * 10 ))
    for _ in $(seq "$limit"); do
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$host_pid" 2>/dev/null && fail "pa-host did not end"
    wait "$host_pid"
    host_rc=$?
    host_pid=
}

click_at() { # X Y (screen)
    xdotool mousemove --sync "$1" "$2" click 1 || fail "xdotool could not click at $1,$2"
    sleep 0.4
}

# Centres of the panel's widgets, relative to the panel (its fixed layout).
panel_click() {
    local x y
    case $1 in
    btnSelectStation) x=75 y=79 ;;
    chk1) x=43 y=235 ;;
    chk2) x=168 y=235 ;;
    chk3) x=43 y=275 ;;
    chk4) x=168 y=275 ;;
    btnOpenListen) x=639 y=180 ;;
    btnCloseListen) x=854 y=180 ;;
    btnOpenFAS) x=639 y=225 ;;
    btnCloseFAS) x=854 y=225 ;;
    btnOpenMicrophone) x=639 y=270 ;;
    btnCloseMicrophone) x=854 y=270 ;;
    btnAddInfo) x=344 y=650 ;;
    btnDelectInfo) x=514 y=650 ;;
    lwBroadcastTextRow0) x=380 y=411 ;;
    *) fail "no position for $1" ;;
    esac
    click_at $((PX + x)) $((PY + y))
}

# Finds a visible top-level window of the given size; prints "ID X Y".
find_window() { # WIDTH HEIGHT
    local id X Y WIDTH HEIGHT SCREEN WINDOW
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        if [ "${WIDTH:-0}" = "$1" ] && [ "${HEIGHT:-0}" = "$2" ]; then
            echo "$id $X $Y"
            return 0
        fi
    done
    return 1
}

wait_window() { # WIDTH HEIGHT WHAT
    local found
    for _ in $(seq 100); do
        found=$(find_window "$1" "$2") && { echo "$found"; return 0; }
        sleep 0.1
    done
    fail "the $3 (a window of $1 x $2) did not appear"
}

wait_window_gone() { # WIDTH HEIGHT WHAT
    for _ in $(seq 50); do
        find_window "$1" "$2" >/dev/null || return 0
        sleep 0.1
    done
    fail "the $3 did not close"
}

# The confirmation dialog is 400 x 180; in its information form the OK button
# is the right-most button of its bottom row.
dismiss_notice() {
    local found id x y
    found=$(wait_window 400 180 "notice") || exit 1
    read -r id x y <<<"$found"
    click_at $((x + 346)) $((y + 152))
    wait_window_gone 400 180 "notice"
}

# Opens the station dialog (730 x 390), checks the stations at the given grid
# indices (five per row) and confirms.
select_stations() { # INDEX...
    panel_click btnSelectStation
    local found id x y i
    found=$(wait_window 730 390 "station dialog") || exit 1
    read -r id x y <<<"$found"
    for i in "$@"; do
        click_at $((x + 10 + 140 * (i % 5) + 10)) $((y + 40 + 20 + 25 * (i / 5) + 8))
    done
    # btnConfirm: third of the four buttons in the row at y 350..375.
    click_at $((x + 597)) $((y + 362))
    wait_window_gone 730 390 "station dialog"
}

# In normal operation the library writes nothing to the host's stderr but the
# dialogs' "installHook" debug line.
expect_quiet_stderr() {
    local unexpected
    unexpected=$(grep -v -x -F 'installHook' "$err")
    [ -z "$unexpected" ] || fail "unexpected lines on pa-host's stderr: $unexpected"
}

callbacks() {
    lines 'has("callback")'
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
    panel_click chk2
    panel_click btnOpenMicrophone
    dismiss_notice
    panel_click btnOpenListen
    dismiss_notice
    [ "$(callbacks | wc -l)" -eq 0 ] || fail "commands were sent: $(callbacks)"
    kill -TERM "$host_pid"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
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
    panel_click chk2
    panel_click chk3
    panel_click btnOpenMicrophone
    wait_line '.callback == "startCommand"'
    start=$(lines '.callback == "startCommand"')
    [ "$(wc -l <<<"$start")" -eq 1 ] || fail "more than one start: $start"
    expect_field "$start" hostContext 42
    expect_field "$start" type 2
    expect_field "$start" value 1
    expect_field "$start" stationHex '"102"'
    expect_field "$start" zoneBits 6
    expect_field "$start" mask 33
    expect_field "$start" playCount 1
    expect_field "$start" text '"测试内容"'
    panel_click btnCloseMicrophone
    wait_line '.callback == "stopCommand"'
    stop=$(lines '.callback == "stopCommand"')
    expect_field "$stop" type 2
    expect_field "$stop" value 0
    expect_field "$stop" stationHex '"102"'
    expect_field "$stop" zoneBits 6
    expect_field "$stop" mask 33
    kill -TERM "$host_pid"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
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
    panel_click chk1
    panel_click btnOpenListen
    wait_line '.callback == "startCommand" and .type == 3'
    panel_click btnOpenFAS
    wait_line '.callback == "startCommand" and .type == 6'
    fas=$(lines '.callback == "startCommand" and .type == 6')
    expect_field "$fas" value 65119
    expect_field "$fas" stationHex '"1"'
    expect_field "$fas" zoneBits 1
    expect_field "$fas" mask 4
    [ "$(count '.callback == "stopCommand"')" -eq 0 ] || fail "stopped too early"
    "$WMCLOSE" "$host_key" || fail "cannot close the window"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
    [ "$(count '.call == "quit" and .reason == "window"')" -eq 1 ] || fail "no close by window"
    stops=$(lines '.callback == "stopCommand"')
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
    panel_click btnAddInfo
    found=$(wait_window 430 262 "message editor") || exit 1
    read -r id x y <<<"$found"
    click_at $((x + 215)) $((y + 75))
    xdotool type --delay 50 "Hello" || fail "cannot type"
    click_at $((x + 215)) $((y + 175))
    xdotool type --delay 50 "World" || fail "cannot type"
    click_at $((x + 70)) $((y + 228))
    wait_window_gone 430 262 "message editor"
    wait_line '.callback == "textMessageAdded"'
    added=$(lines '.callback == "textMessageAdded"')
    expect_field "$added" title '"Hello"'
    expect_field "$added" content '"World"'
    new_id=$(jq .id <<<"$added")
    [ "$new_id" -ne 1 ] || fail "the new message reuses id 1"
    panel_click lwBroadcastTextRow0
    panel_click btnDelectInfo
    found=$(wait_window 400 180 "confirmation") || exit 1
    read -r id x y <<<"$found"
    # Question form: OK is left of Cancel.
    click_at $((x + 257)) $((y + 152))
    wait_line '.callback == "textMessageDeleted"'
    deleted=$(lines '.callback == "textMessageDeleted"')
    expect_field "$deleted" id 1
    expect_field "$deleted" title '"测试"'
    kill -TERM "$host_pid"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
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
    panel_click chk1
    panel_click btnOpenFAS
    wait_window 400 180 "notice" >/dev/null || exit 1
    kill -TERM "$host_pid"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
    order=$(jq -r -R 'fromjson? | .call // .callback' "$out" | tr '\n' ' ')
    [[ $order == *"quit CloseDialog unload"* ]] || fail "order: $order"
    ;;

resize_and_status)
    start_xvfb
    start_host --config "$config" --status-every 200
    wait_line '.call == "SetStatus" and .sequence >= 2'
    xdotool windowsize "$host_key" 1000 760 || fail "cannot resize the window"
    wait_line '.call == "MoveDialog" and .width == 1000 and .height == 760'
    kill -INT "$host_pid"
    wait_host
    [ "$host_rc" -eq 0 ] || fail "pa-host exited with $host_rc"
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
