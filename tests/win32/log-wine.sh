#!/bin/bash
# The log writer of the Windows build under Wine, driven through
# papanel_logprobe.exe (logprobe.cpp):
#
#   log-wine.sh SCENARIO BUILD-DIR
#
#   paths          the root in KYROOT as a Windows path, ASCII and not, given
#                  by the environment the program starts with or set by the
#                  program itself: the log is <root>/log/TWLOG/probe.log with
#                  the banner, the date line and the lines, every line ending
#                  in CR LF; with no cfg/debug.ini under the root, the one
#                  beside the executable switches the log on and it still goes
#                  under the root; with no root, beside the executable; a
#                  formatted line is cut at 204799 bytes
#   no-config      no debug.ini, DebugFlag 0, a root that does not exist, a
#                  lower-case kyroot: nothing is written anywhere
#   concurrency    four processes of three threads each write through rotation
#                  at once: every line whole, none lost, none twice, a banner
#                  per writer, every numbered copy rotated when full; the same
#                  with the history deleted on the way
#   rotation       the numbered names: the lowest free number, 000 again when
#                  all are taken, nothing renamed onto a taken name, the size
#                  rule, and the names of a run through many rotations
#   killed-holder  a process that holds the log's mutex (then its lock file)
#                  keeps every writer out and nothing is written; once it is
#                  killed the writers go on and write every line
#   reader         a viewer holding the log open (no delete sharing) stops its
#                  rotation: the log keeps growing, no numbered name appears
#                  meanwhile (no copy of the log is made and removed); once
#                  the viewer is gone, the next line rotates it
#   handles        writers come and go in threads and in turn: no handle is
#                  left on the mutex, the log or the lock file, and the
#                  process's handle count does not grow
#
# Every Wine process of the test shares the prefix of scripts/wine-run.sh, on
# an Xvfb display of the test's own (so that a program's process is the one
# started here, and can be killed); the test waits for the prefix's
# wineserver to end, so that the next test starts clean.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scenario=$1
build=$(cd "$2" && pwd)

wine_run=$root/scripts/wine-run.sh
. "$root/scripts/wine-session.sh"
wine_session_lock
probe_exe=$build/papanel_logprobe.exe
[ -f "$probe_exe" ] || { echo "FAIL: $probe_exe is not built" >&2; exit 1; }
# Texts of the programs, the names of files and the roots are UTF-8.
export LC_ALL=C.UTF-8
unset KYROOT FEPROOT

tmp=$(mktemp -d)
idle_pid=
cleanup() {
    local pid
    if [ -n "$idle_pid" ]; then
        touch "$tmp/done"
        timeout 10 tail --pid="$idle_pid" -f /dev/null || true
    fi
    # The programs this script started that still run (a failed test).
    for pid in $(jobs -p); do
        [ "$pid" = "$xvfb_pid" ] || kill -KILL "$pid" 2>/dev/null || true
    done
    # The prefix's server outlives its programs; the next test waits for it.
    wine_end_session
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

xvfb_start "$tmp" 640x480x24 || fail "Xvfb did not start"

winpath() {
    wine_path "$1"
}

probe() {
    "$wine_run" "$probe_exe" "$@"
}

# Starts the probe in the background; its output goes to FILE, its process
# id to $last_pid.
probe_bg() { # FILE ARGS...
    local out=$1
    shift
    "$wine_run" "$probe_exe" "$@" >"$out" 2>&1 &
    last_pid=$!
}

wait_for_line() { # FILE LINE [SECONDS]
    local limit=$(( ${3:-30} * 10 ))
    for _ in $(seq "$limit"); do
        grep -qx -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no line \"$2\" from the probe: $(cat "$1")"
}

# Waits for a background probe and checks its exit status.
wait_for() { # PID EXPECTED-STATUS WHAT
    local status=0
    wait "$1" || status=$?
    [ "$status" -eq "$2" ] || fail "$3 ended with status $status, not $2"
}

configure() { # ROOT [EXTRA-LINES...]
    mkdir -p "$1/cfg"
    {
        printf '[TWLOG]\r\nDebugFlag=1\r\nDebugLevel=3\r\n'
        shift
        local line
        for line in "$@"; do
            printf '%s\r\n' "$line"
        done
    } >"$1/cfg/debug.ini"
}

# Checks the log in DIR (a path here) and prints the probe's summary.
scan() { # DIR MAXFILESIZE
    local out status=0
    out=$(probe scan "$(winpath "$1")" probe.log "$2") || status=$?
    echo "$out" >&2
    [ "$status" -eq 0 ] || fail "the log in $1 is not sound"
    summary=$(head -1 <<<"$out")
}

expect_summary() { # PATTERN WHAT
    [[ $summary =~ $1 ]] || fail "$2: $summary"
}

# The first lines of a log that one writer began with a stamped line.
check_head() { # FILE
    local head
    head=$(head -c 200 "$1" | od -An -c | tr -s ' \n' ' ')
    [[ $head == " \r \n \r \n \r \n - - - - - - - N e w l o g s y s t e m s t a r t - - - - - - - \r \n D a t e : "* ]] ||
        fail "$1 does not begin with three empty lines, the banner and the date line: $head"
    sed -n 6p "$1" | grep -Eq $'^\\[[0-9]{2}:[0-9]{2}::[0-9]{2}:[0-9]{3}\\] : w00 000000 a+\r$' ||
        fail "$1: the first stamped line is not whole: $(sed -n 6p "$1" | head -c 80)"
}

# One program runs from here to the end, so that Wine's server and services
# stay up between the short runs (this also makes the prefix, if it is new).
probe_bg "$tmp/idle.txt" idle "$(winpath "$tmp/done")"
idle_pid=$last_pid
wait_for_line "$tmp/idle.txt" idle 120

# After the program wrote five lines: the log is where it belongs, and whole.
expect_log_under() { # ROOT WHAT
    local file=$1/log/TWLOG/probe.log
    [ -f "$file" ] || fail "$2: no log at $file ($(find "$tmp" -name 'probe.log*' | head -3))"
    check_head "$file"
    scan "$1/log/TWLOG" 0
    expect_summary '^files=1 banners=1 lines=5 twice=0 faults=0$' "$2"
    echo "$2: $file"
}

case $scenario in
paths)
    ascii=$tmp/root
    configure "$ascii"
    info=$(KYROOT=$(winpath "$ascii") probe info TWLOG probe.log)
    echo "$info"
    grep -Fqx "logFile=$(winpath "$ascii")/log/TWLOG/probe.log" <<<"$info" ||
        fail "the log path is not <root>/log/TWLOG/probe.log"
    KYROOT=$(winpath "$ascii") probe write TWLOG probe.log 0 5
    expect_log_under "$ascii" "KYROOT from the environment"

    wide="$tmp/根目录 é"
    configure "$wide"
    KYROOT=$(winpath "$wide") probe write TWLOG probe.log 0 5 ||
        fail "a root with characters outside the system's 8-bit code page: logging is off"
    expect_log_under "$wide" "KYROOT from the environment, not ASCII"

    set_ascii=$tmp/set
    configure "$set_ascii"
    probe --root "$(winpath "$set_ascii")" write TWLOG probe.log 0 5 ||
        fail "KYROOT set by the program itself: logging is off"
    expect_log_under "$set_ascii" "KYROOT set by the program"

    set_wide="$tmp/日志-ü"
    configure "$set_wide"
    probe --root "$(winpath "$set_wide")" write TWLOG probe.log 0 5 ||
        fail "KYROOT set by the program itself, not ASCII: logging is off"
    expect_log_under "$set_wide" "KYROOT set by the program, not ASCII"

    # The configuration beside the executable.
    bin=$tmp/bin
    mkdir -p "$bin"
    cp "$probe_exe" "$bin/"
    export WINEPATH=$(winpath "$build")
    printf '[TWLOG]\r\nDebugFlag=1\r\nDebugLevel=3\r\n' >"$bin/debug.ini"
    bare=$tmp/bare
    mkdir -p "$bare"
    KYROOT=$(winpath "$bare") "$wine_run" "$bin/papanel_logprobe.exe" write TWLOG probe.log 0 5
    expect_log_under "$bare" "debug.ini beside the executable, log under KYROOT"
    "$wine_run" "$bin/papanel_logprobe.exe" write TWLOG probe.log 0 5
    expect_log_under "$bin" "no KYROOT, debug.ini beside the executable"

    # A formatted line is cut to its buffer.
    long=$tmp/long
    configure "$long"
    KYROOT=$(winpath "$long") probe long TWLOG probe.log 300000
    line=$(sed -n 6p "$long/log/TWLOG/probe.log")
    [[ $line =~ ^\[[0-9:]{13}\]\ :\ (x+)$'\r'$ ]] || fail "the long line is not whole"
    [ "${#BASH_REMATCH[1]}" -eq 204799 ] ||
        fail "the long line holds ${#BASH_REMATCH[1]} letters, not 204799"
    echo "a formatted line of 300000 letters is cut to 204799"
    ;;

no-config)
    bin=$tmp/bin
    mkdir -p "$bin"
    cp "$probe_exe" "$bin/"
    export WINEPATH=$(winpath "$build")
    exe=$bin/papanel_logprobe.exe
    nothing_written() { # WHAT
        local found
        found=$(find "$tmp" \( -name log -o -name 'probe.log*' -o -name 'papanel-*.lock' \) | head -5)
        [ -z "$found" ] || fail "$1: written: $found"
        echo "$1: nothing written"
    }
    expect_off() { # WHAT ENV...
        local what=$1 status
        shift
        for mode in write writereload; do
            status=0
            env "$@" "$wine_run" "$exe" "$mode" TWLOG probe.log 0 3 || status=$?
            [ "$status" -eq 5 ] || fail "$what: $mode: logging is not off (status $status)"
        done
        nothing_written "$what"
    }
    off=$tmp/off
    mkdir -p "$off"
    expect_off "no debug.ini under KYROOT nor beside the executable" KYROOT="$(winpath "$off")"
    expect_off "no root, no debug.ini beside the executable"
    mkdir -p "$off/cfg"
    printf '[TWLOG]\r\nDebugFlag=0\r\nDebugLevel=3\r\n' >"$off/cfg/debug.ini"
    expect_off "DebugFlag 0" KYROOT="$(winpath "$off")"
    printf '[TWLOG]\r\nDebugFlag=1\r\nDebugLevel=3\r\n' >"$bin/debug.ini"
    expect_off "KYROOT names no directory, debug.ini beside the executable on" \
        KYROOT="$(winpath "$tmp/missing")"
    [ ! -e "$tmp/missing" ] || fail "the missing root was made"
    configure "$off"
    rm "$bin/debug.ini"
    expect_off "a lower-case kyroot" kyroot="$(winpath "$off")"
    ;;

concurrency)
    run() { # NAME MAXFILES LINES
        local dir=$tmp/$1 pids=() id pid
        configure "$dir" MaxFileSize=20000 "MaxFiles=$2"
        export KYROOT=$(winpath "$dir")
        for id in 0 3 6 9; do
            probe_bg "$tmp/$1-writer$id.txt" write TWLOG probe.log "$id" "$3" 3 "$(winpath "$dir/go")"
            pids+=("$last_pid")
        done
        touch "$dir/go"
        for pid in "${pids[@]}"; do
            wait_for "$pid" 0 "a writer"
        done
        scan "$dir/log/TWLOG" 20000
    }
    SECONDS=0
    run kept 512 150
    expect_summary '^files=([0-9]+) banners=12 lines=1800 twice=0 faults=0$' \
        "12 writers of 150 lines, nothing deleted"
    [ "${BASH_REMATCH[1]}" -gt 10 ] || fail "too few rotations: $summary"
    echo "12 writers, 1800 lines: $summary (${SECONDS} s)"
    run deleted 3 100
    expect_summary '^files=([0-9]+) banners=[0-9]+ lines=[0-9]+ twice=0 faults=0$' \
        "12 writers of 100 lines, history deleted"
    [ "${BASH_REMATCH[1]}" -le 4 ] || fail "more than 3 numbered copies kept: $summary"
    echo "with MaxFiles 3: $summary"
    ;;

rotation)
    dir=$tmp/root
    logs=$dir/log/TWLOG
    export KYROOT=$(winpath "$dir")
    old() { # SIZE: an old log of SIZE bytes
        head -c "$(($1 - 2))" /dev/zero | tr '\0' o
        printf '\r\n'
    }
    # Writes one line over a log of SIZE bytes and numbered copies.
    one_line() { # MAXFILES SIZE NUMBERS...
        local maxfiles=$1 size=$2 n
        shift 2
        rm -rf "$dir"
        configure "$dir" MaxFileSize=100 "MaxFiles=$maxfiles"
        mkdir -p "$logs"
        for n in "$@"; do
            printf 'copy %s\r\n' "$n" >"$logs/probe.log.$n"
        done
        old "$size" >"$logs/probe.log"
        probe write TWLOG probe.log 0 1
    }
    names() {
        (cd "$logs" && ls probe.log* | tr '\n' ' ')
    }
    expect_names() { # WHAT NAMES...
        local what=$1 expected
        shift
        expected="$(printf '%s ' "$@")"
        [ "$(names)" = "$expected" ] || fail "$what: the files are $(names), not $expected"
    }
    is_old() { # NAME SIZE
        cmp -s "$logs/$1" <(old "$2") || fail "$1 is not the old log"
    }
    is_copy() { # NUMBER
        [ "$(cat "$logs/probe.log.$1")" = "copy $1"$'\r' ] || fail "probe.log.$1 was changed"
    }
    is_new() { # the current log holds the banner and the line only
        check_head "$logs/probe.log"
        [ "$(wc -l <"$logs/probe.log")" -eq 6 ] || fail "the current log is not new"
    }

    one_line 512 99
    expect_names "one byte short" probe.log
    [ "$(head -c 99 "$logs/probe.log")" = "$(old 99)" ] || fail "one byte short: the old log changed"
    one_line 512 100
    expect_names "exactly full" probe.log probe.log.000
    is_old probe.log.000 100
    is_new
    one_line 512 150 000 002
    expect_names "000 and 002 present" probe.log probe.log.000 probe.log.001 probe.log.002
    is_old probe.log.001 150
    is_copy 000
    is_copy 002
    is_new
    one_line 3 150 000 001 002 003
    expect_names "all of 3 present, 003 outside" probe.log probe.log.000 probe.log.003
    is_old probe.log.000 150
    is_copy 003
    is_new
    one_line 0 150 000
    expect_names "MaxFiles 0, 000 present" probe.log probe.log.000
    is_copy 000
    [ "$(head -c 150 "$logs/probe.log")" = "$(old 150)" ] || fail "MaxFiles 0: the old log changed"
    echo "lowest free number, 000 when all are taken, no name taken twice, size rule: as on Linux"

    # A run through many rotations from nothing.
    rm -rf "$dir"
    configure "$dir" MaxFileSize=1000
    probe write TWLOG probe.log 0 60
    scan "$logs" 1000
    expect_summary '^files=([0-9]+) banners=1 lines=60 twice=0 faults=0$' "60 lines"
    count=$((BASH_REMATCH[1] - 1))
    expected=(probe.log)
    for n in $(seq 0 $((count - 1))); do
        expected+=("probe.log.$(printf %03d "$n")")
    done
    expect_names "60 lines through $count rotations" "${expected[@]}"
    echo "60 lines: $(names)"

    # A log path longer than the system's short path limit (260).
    part=$(printf 'd%.0s' $(seq 90))
    dir=$tmp/long/$part/$part/$part
    logs=$dir/log/TWLOG
    configure "$dir" MaxFileSize=1000
    export KYROOT=$(winpath "$dir")
    probe write TWLOG probe.log 0 30
    scan "$logs" 1000
    expect_summary '^files=([0-9]+) banners=1 lines=30 twice=0 faults=0$' "a long path"
    [ "${BASH_REMATCH[1]}" -gt 2 ] || fail "a log path of $(winpath "$logs/probe.log" | wc -c) characters is not rotated"
    echo "a log path of $(winpath "$logs/probe.log" | wc -c) characters: $(names)"
    ;;

killed-holder)
    for hold in hold holdfile; do
        dir=$tmp/$hold
        configure "$dir" MaxFileSize=20000
        export KYROOT=$(winpath "$dir")
        probe_bg "$tmp/$hold.txt" "$hold" TWLOG probe.log
        holder=$last_pid
        wait_for_line "$tmp/$hold.txt" locked
        pids=()
        for id in 0 1 2; do
            probe_bg "$tmp/$hold-writer$id.txt" write TWLOG probe.log "$id" 50 1 "$(winpath "$dir/go")"
            pids+=("$last_pid")
        done
        touch "$dir/go"
        sleep 1
        for pid in "${pids[@]}"; do
            kill -0 "$pid" 2>/dev/null || fail "$hold: a writer ended while the lock was held"
        done
        [ ! -e "$dir/log/TWLOG/probe.log" ] || fail "$hold: written while the lock was held"
        kill -KILL "$holder"
        wait "$holder" 2>/dev/null || true
        for pid in "${pids[@]}"; do
            wait_for "$pid" 0 "a writer"
        done
        scan "$dir/log/TWLOG" 20000
        expect_summary '^files=[0-9]+ banners=3 lines=150 twice=0 faults=0$' "$hold, holder killed"
        echo "$hold: the writers waited for the holder, and after its end wrote all 150 lines"
        unset KYROOT
    done
    ;;

reader)
    dir=$tmp/root
    logs=$dir/log/TWLOG
    configure "$dir" MaxFileSize=1000
    export KYROOT=$(winpath "$dir")
    probe write TWLOG probe.log 0 20
    before=$(cd "$logs" && ls probe.log.* | wc -l)
    probe_bg "$tmp/watch.txt" watch "$(winpath "$logs")" end
    watcher=$last_pid
    for _ in $(seq 300); do
        grep -qx watching "$tmp/watch.txt" && break
        if ! kill -0 "$watcher" 2>/dev/null; then
            status=0
            wait "$watcher" || status=$?
            if [ "$status" -eq 77 ]; then
                echo "SKIP: this Wine does not report directory changes (ReadDirectoryChangesW)"
                exit 77
            fi
            fail "the watcher ended with status $status"
        fi
        sleep 0.1
    done
    wait_for_line "$tmp/watch.txt" watching 1
    probe_bg "$tmp/open.txt" open "$(winpath "$logs/probe.log")"
    viewer=$last_pid
    wait_for_line "$tmp/open.txt" open
    probe write TWLOG probe.log 1 30
    touch "$logs/end"
    wait_for "$watcher" 0 "the watcher"
    cat "$tmp/watch.txt"
    if grep -q '^added probe\.log' "$tmp/watch.txt"; then
        fail "a numbered name appeared while the log could not be renamed: $(grep -c '^added probe\.log' "$tmp/watch.txt") times"
    fi
    if grep -q '^overflow' "$tmp/watch.txt"; then
        fail "the watcher missed events"
    fi
    [ "$(cd "$logs" && ls probe.log.* | wc -l)" -eq "$before" ] || fail "rotated while held open"
    size=$(stat -c %s "$logs/probe.log")
    [ "$size" -gt 5000 ] || fail "the held log did not keep growing: $size bytes"
    echo "held open: no numbered name appeared, the log grew to $size bytes"
    kill -KILL "$viewer"
    wait "$viewer" 2>/dev/null || true
    probe write TWLOG probe.log 2 1
    [ "$(cd "$logs" && ls probe.log.* | wc -l)" -eq $((before + 1)) ] ||
        fail "not rotated once the viewer was gone"
    [ "$(stat -c %s "$logs/probe.log")" -lt 1000 ] || fail "the log was not begun afresh"
    scan "$logs" 0
    expect_summary '^files=[0-9]+ banners=3 lines=51 twice=0 faults=0$' "viewer"
    echo "after the viewer: rotated, all 51 lines once"
    ;;

handles)
    dir=$tmp/root
    configure "$dir" MaxFileSize=2000
    export KYROOT=$(winpath "$dir")
    probe handles TWLOG probe.log 90 || fail "handles are left behind"
    scan "$dir/log/TWLOG" 2000
    expect_summary '^files=[0-9]+ banners=91 lines=181 twice=0 faults=0$' "handles"
    ;;

*)
    fail "unknown scenario $scenario"
    ;;
esac
