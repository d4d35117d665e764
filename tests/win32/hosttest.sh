#!/bin/bash
# Tests of pa-host-win32.exe with the stub plug-in (hoststub.cpp), under Wine:
#
#   hosttest.sh CASE WINE_RUN HOST_EXE STUB_DLL PARTIAL_STUB_DLL STATION_JSON
#
# CASE is one of:
#   session   the blocks, the callback lines, move, status, the message list,
#             a second ShowDialog, close, the unload and the exit
#   options   --context, --geometry, --lang, --status-every, --exit-after
#   modal     commands and close while the plug-in runs a modal loop that
#             takes the WM_QUIT
#   mouse     click, press and release with SendInput; quit
#   startup   the default plug-in path, a refused ShowDialog, a missing
#             export, a missing library, bad options, --help
#   config    --config and --save with a station file of its own in a folder
#             whose name is not ASCII, read again; files that are refused
#
# The host runs on a private X display, one test at a time on the shared
# Wine prefix (its session lock), and the test waits for the prefix's
# wineserver to end before it returns, so that the next one starts clean
# (scripts/wine-session.sh).
set -euo pipefail

if [ $# -ne 6 ]; then
    echo "usage: $0 CASE WINE_RUN HOST_EXE STUB_DLL PARTIAL_STUB_DLL STATION_JSON" >&2
    exit 2
fi
case_name=$1
wine_run=$2
host_exe=$3
stub_dll=$4
partial_dll=$5
sample=$6

. "$(dirname "$0")/../../scripts/wine-session.sh"
for tool in jq Xvfb xdotool iconv od flock wineserver; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
unset PAPANEL_LANG PAPANEL_STUB_MODAL PAPANEL_STUB_REFUSE
wine_session_lock

work=$(mktemp -d)
host_pid=
failures=0

cleanup() {
    exec 3>&- 2>/dev/null || true
    if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
        kill "$host_pid" 2>/dev/null || true
        wait "$host_pid" 2>/dev/null || true
    fi
    wine_end_session
    rm -rf "$work"
}
trap cleanup EXIT
xvfb_start "$work"

winpath() {
    wine_path "$1"
}

# Starts the program $1 with the arguments after it; its standard input is
# fd 3.
start_program() {
    local program=$1
    shift
    rm -f "$work/in" "$work/out" "$work/err"
    mkfifo "$work/in"
    "$wine_run" "$program" "$@" <"$work/in" >"$work/out" 2>"$work/err" &
    host_pid=$!
    exec 3>"$work/in"
}

start_host() {
    start_program "$host_exe" "$@"
}

send() {
    printf '%s\n' "$*" >&3
}

# The jq program $1 over the array of all output lines so far is true.
holds() {
    jq -R -n -e "def idx(f): [to_entries[] | select(.value | f) | .key];
                 def pos(f): idx(f)[0];
                 [inputs | fromjson?] | $1" "$work/out" >/dev/null 2>&1
}

# Waits until an output line matches the jq condition $1.
wait_for() {
    local condition=$1 tenths=$((${2:-60} * 10)) i
    for ((i = 0; i < tenths; ++i)); do
        if holds "any(.[]; $condition)"; then
            return 0
        fi
        if ! kill -0 "$host_pid" 2>/dev/null; then
            holds "any(.[]; $condition)" && return 0
            break
        fi
        sleep 0.1
    done
    echo "FAIL: no line with $condition"
    dump
    exit 1
}

# Waits until $2 output lines match the jq condition $1.
wait_for_count() {
    local i
    for ((i = 0; i < 600; ++i)); do
        holds "(map(select($1)) | length) >= $2" && return 0
        sleep 0.1
    done
    echo "FAIL: fewer than $2 lines with $1"
    dump
    exit 1
}

# Ends the host's input and waits for it; sets host_status.
finish_host() {
    exec 3>&-
    local tenths
    for ((tenths = 0; tenths < 600; ++tenths)); do
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$host_pid" 2>/dev/null; then
        echo "FAIL: the host did not exit"
        dump
        exit 1
    fi
    host_status=0
    wait "$host_pid" || host_status=$?
    host_pid=
}

check() {
    if holds "$2"; then
        echo "ok: $1"
    else
        echo "FAIL: $1"
        failures=$((failures + 1))
    fi
}

# An output line, byte for byte.
check_line() {
    if grep -Fxq -- "$2" "$work/out"; then
        echo "ok: $1"
    else
        echo "FAIL: $1: no line $2"
        failures=$((failures + 1))
    fi
}

check_status() {
    if [ "$host_status" -eq "$2" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1 (exit status $host_status, expected $2)"
        failures=$((failures + 1))
    fi
}

check_stderr() {
    if grep -Fq -- "$2" "$work/err"; then
        echo "ok: $1"
    else
        echo "FAIL: $1: standard error has no \"$2\""
        failures=$((failures + 1))
    fi
}

dump() {
    echo "--- standard output"
    cat "$work/out" 2>/dev/null || true
    echo "--- standard error"
    cat "$work/err" 2>/dev/null || true
}

finish() {
    if [ "$failures" -ne 0 ]; then
        dump
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}

gb_hex() {
    printf '%s' "$1" | iconv -f UTF-8 -t GB18030 | od -An -v -tx1 | tr -d ' \n'
}

# What the stub must find in the blocks of a station file (default: the
# sample), with each text as the hexadecimal digits of its GB18030 bytes.
expected_blocks() {
    local file=${1:-$sample} map='{}' encoded text
    while IFS= read -r encoded; do
        text=$(printf '%s' "$encoded" | base64 -d)
        map=$(jq -c --arg k "$text" --arg v "$(gb_hex "$text")" '. + {($k): $v}' <<<"$map")
    done < <(jq -r '[.. | strings] | unique | .[] | @base64' "$file")
    jq -c --argjson m "$map" '{
        stationCount: (.stations | length),
        buttonCloseSeconds: .timing.buttonCloseSeconds,
        uiRefreshMs: .timing.uiRefreshMs,
        broadcastSeconds: .timing.broadcastSeconds,
        stations: [.stations[] | {number, name: $m[.name], groupNo: $m[.groupNo]}],
        zoneCount: (.zones | length),
        zones: [.zones[] | {number, name: $m[.name]}],
        stationLock: (if .stationLock == true then 1 elif .stationLock == false then 0
                      else .stationLock end),
        groupNo: $m[.groupNo],
        textMessageCount: ((.textMessages // []) | length),
        textMessages: [(.textMessages // [])[] | {id, title: $m[.title], content: $m[.content]}],
        preRecord: [(.preRecorded // [])[] | {id, name: $m[.name]}],
        bgMusic: [(.backgroundMusic // [])[] | {id, name: $m[.name]}]}' "$file"
}

# Record A of the stub, as pa-host prints it (hostContext $1, value $2, the
# callback $3).
record_a() {
    printf '{"callback":"%s","hostContext":%s,"type":1,"typeName":"preRecord","value":%s,"playCount":3,"zoneBits":5,"mask":5,"maskBytes":"0102030405060708050a","stationHex":"0a3","text":"请照顾好老人和儿童","marker":1}' \
        "$3" "$1" "$2"
}

# Record C: the final stop the stub sends from CloseDialog.
record_c() {
    printf '{"callback":"stopCommand","hostContext":%s,"type":2,"typeName":"microphone","value":0,"playCount":1,"zoneBits":0,"mask":0,"maskBytes":"00000000000000000000","stationHex":"1","text":"最后停止","marker":1}' \
        "$1"
}

stub_win=$(winpath "$stub_dll")

case_session() {
    local blocks expected_messages
    blocks=$(expected_blocks)
    start_host --plugin "$stub_win"
    wait_for '.event == "shown"'

    check "the plug-in is loaded once, before ShowDialog, with PAPANEL_LANG left alone" \
        'map(select(.stub == "attach")) == [{"stub":"attach","langEnv":null,"langCrt":null}]
         and pos(.call == "load") < pos(.stub == "ShowDialog")'
    check "the shown line names the window and the default client size" \
        '(map(select(.event == "shown"))[0]) as $s | (map(select(.call == "ShowDialog"))[0]) as $c
         | $s.ok == true and $s.hwnd == $c.key and $s.hwnd != 0
           and $s.width == 960 and $s.height == 711
           and ($s.clientX | type) == "number" and ($s.clientY | type) == "number"
           and $c.x == 0 and $c.y == 0 and $c.width == 960 and $c.height == 711
           and $c.hostContext == 1 and $c.result == true'
    check "ShowDialog gets the key and the client area" \
        '(map(select(.event == "shown"))[0].hwnd) as $key | map(select(.stub == "ShowDialog"))[0]
         | .key == $key and .x == 0 and .y == 0 and .width == 960 and .height == 711
           and .hostContext == 1'
    check "the blocks hold the sample station in GB18030, NUL-terminated, every slot set" \
        "map(select(.stub == \"ShowDialog\"))[0] | (with_entries(select(.key | IN($(jq -c 'keys[]' <<<"$blocks" | paste -sd,))))
            == $blocks) and .terminated == true and ([.slots[]] | all)"
    check_line "startCommand reports record A at its offsets" "$(record_a 1 17 startCommand)"
    check_line "stopCommand reports record A with value 0" "$(record_a 1 0 stopCommand)"
    check "the callbacks come before the ShowDialog line; a foreign hostContext is not reported" \
        'pos(.callback == "startCommand") > pos(.stub == "ShowDialog")
         and pos(.callback == "stopCommand") < pos(.call == "ShowDialog")
         and (map(select(.hostContext == 1001)) | length) == 0'

    send "move 10 20 800 600"
    wait_for '.event == "command" and .name == "move"'
    check "move: one MoveDialog with the new client size, as the stub sees it" \
        '(map(select(.event == "shown"))[0].hwnd) as $key
         | map(select(.call == "MoveDialog")) == [{"call":"MoveDialog","key":$key,"x":0,"y":0,"width":800,"height":600}]
           and map(select(.stub == "MoveDialog")) == [{"stub":"MoveDialog","key":$key,"x":0,"y":0,"width":800,"height":600,"matched":true}]
           and any(.[]; . == {"event":"command","name":"move","done":true})'
    check_line "record B: unknown type, escapes, U+FFFD for broken bytes, GB18030 text" \
        '{"callback":"startCommand","hostContext":1,"type":99,"typeName":"unknown","value":800,"playCount":600,"zoneBits":255,"mask":255,"maskBytes":"0000000000000000ff00","stationHex":"ff'$'\xef\xbf\xbd\xef\xbf\xbd''A","text":"a\"b\\\t\u0001'$'\xef\xbf\xbd''中€𠀀","marker":1}'
    check_line "a call without mask and record" \
        '{"callback":"stopCommand","hostContext":1,"command":null,"mask":null}'

    # The same size again: no WM_SIZE, but the panel is placed all the same.
    send "move 10 20 800 600"
    wait_for_count '.event == "command" and .name == "move"' 2
    check "move to the same size: one more MoveDialog" \
        '(map(select(.call == "MoveDialog")) | length) == 2'
    # A resize from outside, as a window manager makes it: WM_SIZE moves the
    # panel.
    xdotool windowsize "$(xdotool search --name '^pa-host-win32$' | head -n 1)" 640 500
    wait_for '.call == "MoveDialog" and .width == 640 and .height == 500'
    check "a resize of the window moves the panel to the new client size" \
        'map(select(.stub == "MoveDialog"))[-1] | .width == 640 and .height == 500 and .matched'
    send "move 10 20 800 600"
    wait_for_count '.event == "command" and .name == "move"' 3

    send "status"
    wait_for '.event == "command" and .name == "status"'
    check "status: SetStatus with sequence 1 and the time" \
        '(map(select(.event == "shown"))[0].hwnd) as $key
         | map(select(.call == "SetStatus")) == [{"call":"SetStatus","key":$key,"sequence":1}]
           and (map(select(.stub == "SetStatus")) | length == 1 and .[0].matched and .[0].sequence == 1
                and .[0].time > 1600000000)'
    check_line "textMessageAdded" \
        '{"callback":"textMessageAdded","hostContext":1,"id":9,"title":"新消息","content":"x\ny","reserved":"0102030405060708090a0b0c0d0e0f101112131415161718"}'
    check_line "textMessageModified" \
        '{"callback":"textMessageModified","hostContext":1,"id":2,"title":"安全提示（新）","content":"内容已改","reserved":"0102030405060708090a0b0c0d0e0f101112131415161718"}'
    check_line "textMessageDeleted" \
        '{"callback":"textMessageDeleted","hostContext":1,"id":3,"title":"","content":"","reserved":"0102030405060708090a0b0c0d0e0f101112131415161718"}'

    send "messages"
    send "bogus 1 2"
    send "move 1 2"
    wait_for '.event == "command" and .name == "move" and .done == false'
    expected_messages=$(jq -c '[(.textMessages // [])[] | select(.id != 3)
        | if .id == 2 then .title = "安全提示（新）" | .content = "内容已改" else . end
        | {id, title, content}] + [{"id":9,"title":"新消息","content":"x\ny"}]' "$sample")
    check "the host keeps the messages as the panel edited them" \
        "map(select(.event == \"messages\")) == [{\"event\":\"messages\",\"textMessages\":$expected_messages}]"
    check "bad commands are refused" \
        'any(.[]; . == {"event":"command","name":"bogus","done":false,"error":"unknown command"})
         and any(.[]; .event == "command" and .name == "move" and .done == false and (.error | length) > 0)'

    send "show"
    wait_for '.event == "command" and .name == "show"'
    check "show: a second ShowDialog with the same key and the moved window's client area" \
        'map(select(.event == "shown")) as $s
         | ($s | length) == 2 and $s[1].ok and $s[1].hwnd == $s[0].hwnd
           and $s[1].width == 800 and $s[1].height == 600
           and $s[1].clientX - $s[0].clientX == 10 and $s[1].clientY - $s[0].clientY == 20
           and (map(select(.stub == "ShowDialog")) | .[1].panels == 2 and .[1].key == $s[0].hwnd)'

    send "close"
    wait_for '.event == "exit"'
    finish_host
    check_status "close: exit status 0" 0
    check_line "close: the final stop of each panel is reported" "$(record_c 1)"
    check "close: CloseDialog for each panel, then the unload by FreeLibrary, then the exit line" \
        '(map(select(.event == "shown"))[0].hwnd) as $key
         | map(select(.call == "CloseDialog")) == [{"call":"CloseDialog","key":$key},{"call":"CloseDialog","key":$key}]
           and (map(select(.stub == "CloseDialog")) | map(.matched) == [true, true] and .[1].panels == 0)
           and pos(.call == "quit" and .reason == "window") < pos(.call == "CloseDialog")
           and (idx(.callback == "stopCommand" and .type == 2) | length) == 2
           and pos(.event == "command" and .name == "close") > idx(.stub == "CloseDialog")[1]
           and map(select(.stub == "detach")) == [{"stub":"detach","freeLibrary":true,"panels":0}]
           and pos(.stub == "detach") < pos(.call == "unload")
           and .[-1] == {"event":"exit","code":0}'
}

case_options() {
    start_host --plugin "$stub_win" --context 7 --geometry 640x480+30+40 --lang en \
        --status-every 200 --exit-after 2500
    wait_for '.event == "exit"'
    finish_host
    check_status "exit status 0 after --exit-after" 0
    check "--lang en sets PAPANEL_LANG for the system and the C library before the load" \
        'map(select(.stub == "attach")) == [{"stub":"attach","langEnv":"en","langCrt":"en"}]'
    check "--geometry gives the client size; the window is placed at its position" \
        'map(select(.event == "shown"))[0] | .width == 640 and .height == 480
         and .clientX >= 30 and .clientY >= 40 and .clientX < 100 and .clientY < 120'
    check "--context is the hostContext of ShowDialog and of every callback" \
        'map(select(.call == "ShowDialog"))[0].hostContext == 7
         and map(select(.stub == "ShowDialog"))[0].hostContext == 7
         and (map(select(.callback)) | length > 0 and all(.hostContext == 7))'
    check_line "the callbacks of context 7" "$(record_a 7 17 startCommand)"
    check "--status-every: SetStatus with sequences 1, 2, 3, ..., each reaching the plug-in" \
        'map(select(.call == "SetStatus") | .sequence) as $q
         | ($q | length) >= 3 and $q == [range(1; ($q | length) + 1)]
           and (map(select(.stub == "SetStatus") | .sequence) == $q)'
    check "--exit-after: quit (timeout), CloseDialog, unload, exit 0" \
        'pos(.call == "quit" and .reason == "timeout") < pos(.call == "CloseDialog")
         and pos(.call == "CloseDialog") < pos(.call == "unload")
         and .[-1] == {"event":"exit","code":0}'
}

case_modal() {
    export PAPANEL_STUB_MODAL=1
    start_host --plugin "$stub_win"
    wait_for '.event == "shown"'
    send "status"
    wait_for '.stub == "modal" and .state == "enter"'
    send "move 0 0 700 500"
    wait_for '.event == "command" and .name == "move"'
    send "close"
    wait_for '.event == "exit"' 30
    finish_host
    unset PAPANEL_STUB_MODAL
    check_status "the host ends although the modal loop took the WM_QUIT" 0
    check "commands reach the window inside the modal loop" \
        'pos(.stub == "modal" and .state == "enter") < pos(.stub == "MoveDialog" and .width == 700 and .height == 500)
         and pos(.stub == "MoveDialog") < pos(.stub == "CloseDialog")'
    check "close inside the modal loop: CloseDialog, then the loop ends on the WM_QUIT" \
        'map(select(.stub == "modal" and .state == "leave")) == [{"stub":"modal","state":"leave","quitTaken":true,"panels":0}]
         and pos(.stub == "CloseDialog") < pos(.stub == "modal" and .state == "leave")
         and pos(.stub == "modal" and .state == "leave") < pos(.event == "command" and .name == "status")
         and pos(.call == "unload") < pos(.event == "exit")
         and .[-1] == {"event":"exit","code":0}'
}

case_mouse() {
    local x y
    start_host --plugin "$stub_win"
    wait_for '.event == "shown"'
    x=$(jq -R -n '[inputs | fromjson? | select(.event == "shown")][0].clientX' "$work/out")
    y=$(jq -R -n '[inputs | fromjson? | select(.event == "shown")][0].clientY' "$work/out")
    send "click $((x + 50)) $((y + 60)) right"
    wait_for '.event == "mouse" and .button == "right"'
    send "click $((x + 70)) $((y + 80)) left"
    wait_for '.event == "mouse" and .button == "left"'
    send "press $((x + 90)) $((y + 100)) right"
    wait_for '.event == "mouse" and .button == "right" and .x == '$((x + 90))
    send "release $((x + 90)) $((y + 100)) right"
    send "click 1 2 sideways"
    send "quit"
    wait_for '.event == "exit"'
    finish_host
    check_status "quit: exit status 0" 0
    check "click lands at the screen point given, with the button given" \
        "map(select(.event == \"mouse\")) == [
            {\"event\":\"mouse\",\"button\":\"right\",\"x\":$((x + 50)),\"y\":$((y + 60))},
            {\"event\":\"mouse\",\"button\":\"left\",\"x\":$((x + 70)),\"y\":$((y + 80))},
            {\"event\":\"mouse\",\"button\":\"right\",\"x\":$((x + 90)),\"y\":$((y + 100))}]"
    check "every mouse command is done; a bad button is refused" \
        '(map(select(.event == "command" and (.name | IN("click", "press", "release")))) | map(.done))
             == [true, true, true, true, false]'
    check "quit ends the loop; the panel is closed after it, then unloaded" \
        'pos(.call == "quit" and .reason == "command") < pos(.call == "CloseDialog")
         and pos(.event == "command" and .name == "quit") < pos(.call == "CloseDialog")
         and pos(.stub == "CloseDialog" and .matched) < pos(.stub == "detach")
         and pos(.stub == "detach") < pos(.call == "unload")
         and .[-1] == {"event":"exit","code":0}'
}

case_startup() {
    # papanel.dll beside the program is the default.
    mkdir -p "$work/app"
    cp "$host_exe" "$work/app/"
    cp "$stub_dll" "$work/app/papanel.dll"
    start_program "$work/app/$(basename "$host_exe")" --exit-after 300
    wait_for '.event == "exit"'
    finish_host
    check_status "default plug-in: exit status 0" 0
    check "default plug-in: papanel.dll in the program's folder" \
        "map(select(.call == \"load\")) == [{\"call\":\"load\",\"plugin\":$(jq -R <<<"$(winpath "$work/app")\\papanel.dll")}]
         and any(.[]; .event == \"shown\" and .ok)"

    export PAPANEL_STUB_REFUSE=1
    start_host --plugin "$stub_win"
    wait_for '.event == "shown"'
    send "status"
    send "close"
    wait_for '.event == "exit"'
    finish_host
    unset PAPANEL_STUB_REFUSE
    check_status "refused ShowDialog: the host goes on, and ends cleanly when closed" 0
    check_stderr "refused ShowDialog: said on standard error" "ShowDialog refused to create the panel"
    check "refused ShowDialog: no panel to close, move or give a status" \
        'any(.[]; .event == "shown" and .ok == false)
         and any(.[]; .call == "ShowDialog" and .result == false)
         and any(.[]; . == {"event":"command","name":"status","done":false,"error":"no panel is open"})
         and (map(select(.call == "CloseDialog" or .stub == "CloseDialog" or .call == "SetStatus")) | length) == 0
         and any(.[]; .call == "quit" and .reason == "window")
         and .[-1] == {"event":"exit","code":0}'

    start_host --plugin "$(winpath "$partial_dll")"
    finish_host
    check_status "missing export: exit status 1" 1
    check_stderr "missing export: named on standard error" "export SetStatus not found"
    check "missing export: no panel; the library is freed again" \
        '(map(select(.event == "shown" or .stub == "ShowDialog" or .call == "load")) | length) == 0
         and map(select(.stub == "detach")) == [{"stub":"detach","freeLibrary":true,"panels":0}]
         and .[-1] == {"event":"exit","code":1}'

    start_host --plugin 'Z:\nonexistent\papanel.dll'
    finish_host
    check_status "missing library: exit status 1" 1
    check_stderr "missing library: named on standard error" 'cannot load Z:\nonexistent\papanel.dll'

    start_host --geometry 12
    finish_host
    check_status "bad option: exit status 2" 2
    check_stderr "bad option: the reason on standard error" \
        "option --geometry: expected WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y: 12"

    start_host --context
    finish_host
    check_status "option without its value: exit status 2" 2
    check_stderr "option without its value: the reason" "option --context needs a value"

    start_host --help
    finish_host
    check_status "--help: exit status 0" 0
    if grep -q '^Usage: pa-host-win32' "$work/out"; then
        echo "ok: --help prints the usage"
    else
        echo "FAIL: --help prints the usage"
        failures=$((failures + 1))
    fi
}

case_config() {
    local dir="$work/站点 A" blocks
    mkdir -p "$dir"
    # Two stations, one zone, no catalogues, two messages; texts in four-byte
    # GB18030 too (U+20000), one field exactly full (39 two-byte characters).
    jq -n '{groupNo: "G9", stationLock: true,
            timing: {buttonCloseSeconds: 3, uiRefreshMs: 250, broadcastSeconds: 90},
            stations: [{number: 7, name: "北站𠀀", groupNo: "N1"},
                       {number: 12, name: ("长" * 39), groupNo: "N2"}],
            zones: [{number: 4, name: "站台€"}],
            textMessages: [{id: 2, title: "旧标题", content: "旧内容"},
                           {id: 3, title: "删除", content: "x"}],
            extra: {kept: [1, 2]}}' >"$dir/station.json"
    blocks=$(expected_blocks "$dir/station.json")
    start_host --plugin "$stub_win" --config "$(winpath "$dir/station.json")" \
        --save "$(winpath "$dir")\\saved.json"
    wait_for '.event == "shown"'
    check "--config: the blocks hold the file's station in GB18030, NUL-terminated" \
        "map(select(.stub == \"ShowDialog\"))[0] | (with_entries(select(.key | IN($(jq -c 'keys[]' <<<"$blocks" | paste -sd,))))
            == $blocks) and .terminated == true and .preRecord == [] and .bgMusic == []"
    check "--config: ShowDialog counts the file's entries" \
        'map(select(.call == "ShowDialog"))[0] | .stations == 2 and .zones == 1 and .textMessages == 2'
    send "status"
    wait_for '.event == "command" and .name == "status"'
    send "close"
    wait_for '.event == "exit"'
    finish_host
    check_status "--config: exit status 0" 0
    check "--save: written once, after the panels are closed, before the unload" \
        '(map(select(.call == "save")) | length == 1 and .[0].textMessages == 2
            and (.[0].file | endswith("\\saved.json")))
         and pos(.call == "save") > pos(.call == "CloseDialog")
         and pos(.call == "save") < pos(.call == "unload")'
    if jq -e '.textMessages == [{"id":2,"title":"安全提示（新）","content":"内容已改"},
                                {"id":9,"title":"新消息","content":"x\ny"}]
              and .extra == {"kept":[1,2]} and .stations[0].name == "北站𠀀" and .stationLock == true' \
        "$dir/saved.json" >/dev/null; then
        echo "ok: --save: the messages as the panel edited them, the rest of the file as it was"
    else
        echo "FAIL: --save wrote: $(cat "$dir/saved.json" 2>/dev/null)"
        failures=$((failures + 1))
    fi

    # The saved file is a station file again.
    start_host --plugin "$stub_win" --config "$(winpath "$dir")\\saved.json" --exit-after 300
    wait_for '.event == "exit"'
    finish_host
    check_status "the saved file read again: exit status 0" 0
    check "the saved file read again: its messages are in the blocks" \
        "map(select(.stub == \"ShowDialog\"))[0].textMessages | map(.id) == [2, 9]"

    start_host --config "$(winpath "$dir")\\missing.json"
    finish_host
    check_status "a missing file: exit status 2" 2
    check_stderr "a missing file: named on standard error" "missing.json: cannot read the file"
    check "a missing file: the plug-in is not loaded" \
        '(map(select(.call == "load")) | length) == 0 and .[-1] == {"event":"exit","code":2}'

    jq '.stations[1].name = ("长" * 40)' "$dir/station.json" >"$dir/long.json"
    start_host --plugin "$stub_win" --config "$(winpath "$dir/long.json")"
    finish_host
    check_status "a name too long for its field: exit status 2" 2
    check_stderr "a name too long for its field: the field and the problem" \
        "long.json: stations[1].name: too long for its field (80 bytes in GB18030, at most 79)"
}

case "$case_name" in
session | options | modal | mouse | startup | config) "case_$case_name" ;;
*)
    echo "$0: unknown case $case_name" >&2
    exit 2
    ;;
esac
finish
