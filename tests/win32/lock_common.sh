# Shared part of the lock_*.sh tests, sourced by each of them:
#
#   bash lock_<test>.sh PROBE.exe RUNNER
#
# PROBE is papanel_lockprobe.exe, RUNNER scripts/wine-run.sh. Every probe runs
# through RUNNER, so all of them share its Wine prefix and wineserver, which
# is what makes a named mutex one object for them all. One test at a time
# holds the prefix, and it waits for the prefix's wineserver to end, so that
# the next test starts on a server of its own (scripts/wine-session.sh).
#
# Probes are started by a name of the test's choosing:
#   start A ARGS...      runs the probe with ARGS, its stdin a pipe of ours
#   send A               writes a line to A's stdin (ends a "hold ... -")
#   await A WORD [S]     waits up to S seconds (default 120) for A's first line
#                        that starts with WORD; the line is then in $got
#   absent A WORD        fails when A has written a line that starts with WORD
#   finish A CODE [S]    waits up to S seconds for A to end, and fails unless
#                        its exit status is CODE
#   kill9 A              kill -9 of A's Wine process
#   field LINE KEY       the value of KEY=VALUE in LINE, in $value
#   no_leak A            fails unless A's "handles" line shows no more than a
#                        few handles more after its rounds than before
#   forget A             forgets an ended A, so that the name can be used again
# Exit status 77 skips the test (ctest SKIP_RETURN_CODE), 1 fails it.
set -uo pipefail

probe=${1:?usage: $0 PROBE.exe RUNNER}
runner=${2:?usage: $0 PROBE.exe RUNNER}

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-session.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    skip "Wine is not installed (scripts/install-deps.sh wine wine32:i386)"
fi
wine_session_lock

work=$(mktemp -d "$PWD/lockwork.XXXXXX")
# Names of this run only, so that nothing left in the server by another run
# is met.
tag="TLP$$x$RANDOM"
declare -A pids=() fds=()

dump() {
    local out
    for out in "$work"/*.out; do
        [ -e "$out" ] || continue
        echo "--- $(basename "$out" .out): output, status $(cat "${out%.out}.status" 2>/dev/null || echo running)"
        cat "$out"
        [ -s "${out%.out}.err" ] && { echo "--- errors:"; cat "${out%.out}.err"; }
    done
}

fail() {
    echo "FAIL: $*"
    dump
    exit 1
}

# The children of a process, from /proc (no procps needed).
children() {
    local stat rest fields
    for stat in /proc/[0-9]*/stat; do
        read -r rest <"$stat" 2>/dev/null || continue
        # pid (comm) state ppid ...; comm may hold spaces and parentheses.
        read -r -a fields <<<"${rest##*) }"
        [ "${fields[1]}" = "$1" ] && { stat=${stat#/proc/}; echo "${stat%/stat}"; }
    done
}

# The Wine process of a probe: the process started for it or one of its
# descendants (wine-run.sh may start it beside an X server of its own), the
# one whose program is the probe.
winepid() {
    local todo=("${pids[$1]}") pid argv0
    while [ ${#todo[@]} -gt 0 ]; do
        pid=${todo[0]}
        todo=("${todo[@]:1}")
        argv0=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1)
        case $argv0 in
        *lockprobe.exe) echo "$pid"; return 0 ;;
        esac
        mapfile -t -O ${#todo[@]} todo < <(children "$pid")
    done
    return 1
}

cleanup() {
    local name pid
    for name in "${!pids[@]}"; do
        [ -e "$work/$name.status" ] && continue
        pid=$(winepid "$name") && kill -9 "$pid" 2>/dev/null
        kill "${pids[$name]}" 2>/dev/null
    done
    [ ${#pids[@]} -gt 0 ] && wait "${pids[@]}" 2>/dev/null
    wine_end_session
    rm -rf "$work"
    return 0
}
trap cleanup EXIT

# The probe opens no window, but wine-run.sh starts an X server for every
# program when there is no display: one server serves the whole test instead.
if [ -z "${DISPLAY:-}" ]; then
    xvfb_start "$work" 640x480x24 || skip "Xvfb did not start"
fi

forget() {
    local fd=${fds[$1]:-}
    [ -n "$fd" ] && exec {fd}>&-
    unset "pids[$1]" "fds[$1]"
    rm -f "$work/$1.in" "$work/$1.out" "$work/$1.err" "$work/$1.status"
}

start() {
    local name=$1 fd
    shift
    mkfifo "$work/$name.in"
    exec {fd}<>"$work/$name.in"
    fds[$name]=$fd
    : >"$work/$name.out"
    # (The subshell's own messages, such as "Killed", are not wanted.)
    (
        "$runner" "$probe" "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err"
        echo $? >"$work/$name.status"
    ) 2>/dev/null &
    pids[$name]=$!
}

send() {
    echo go >&"${fds[$1]}"
}

await() {
    local name=$1 word=$2 seconds=${3:-120} end ended
    end=$((SECONDS + seconds))
    while :; do
        ended=no
        [ -e "$work/$name.status" ] && ended=yes
        got=$(tr -d '\r' <"$work/$name.out" | grep -m 1 "^$word\\b")
        [ -n "$got" ] && return 0
        [ $ended = no ] || fail "$name ended without \"$word\""
        [ $SECONDS -lt $end ] || fail "$name: no \"$word\" within $seconds s"
        sleep 0.05
    done
}

absent() {
    if tr -d '\r' <"$work/$1.out" | grep -q "^$2\\b"; then
        fail "$1 wrote \"$2\" too early"
    fi
}

finish() {
    local name=$1 expected=$2 seconds=${3:-120} end status
    end=$((SECONDS + seconds))
    while [ ! -s "$work/$name.status" ]; do
        [ $SECONDS -lt $end ] || fail "$name did not end within $seconds s"
        sleep 0.05
    done
    status=$(cat "$work/$name.status")
    [ "$status" = "$expected" ] || fail "$name: exit status $status, not $expected"
}

kill9() {
    local pid
    pid=$(winepid "$1") || fail "no Wine process for $1"
    kill -9 "$pid"
}

field() {
    local word
    for word in $1; do
        case $word in
        "$2"=*) value=${word#*=}; return 0 ;;
        esac
    done
    fail "no $2 in \"$1\""
}

no_leak() {
    local before after
    await "$1" handles
    field "$got" before
    before=$value
    field "$got" after
    after=$value
    # Handle values are multiples of 4; a few may be the system's own.
    [ $((after - before)) -le 16 ] || fail "$1 leaks handles: $got"
}

# A path of the Unix side as Wine's drive Z: shows it, bytes outside ASCII
# letters, digits and "/._-" written as %XX for the probe.
winpath() {
    local LC_ALL=C path=$1 out="Z:" i c
    for ((i = 0; i < ${#path}; i++)); do
        c=${path:i:1}
        case $c in
        /) out+='\' ;;
        [A-Za-z0-9._-]) out+=$c ;;
        *) out+=$(printf '%%%02X' "'$c") ;;
        esac
    done
    echo "$out"
}
