#!/bin/bash
# Mutex names with characters outside ASCII are one mutex for every process
# that uses them, and another than a name that differs only in such
# characters; a name the system cannot take as it stands (empty, not UTF-8)
# is still one mutex for all processes, not one of each object's own; a name
# the system refuses leaves the caller unguarded, not waiting.
source "$(dirname "$0")/lock_common.sh"

# "<tag>_列车_Zugführer.log", "<tag>_列表_Zugführer.log", "<tag>_🚂.log"
train="${tag}_%E5%88%97%E8%BD%A6_Zugf%C3%BChrer.log"
table="${tag}_%E5%88%97%E8%A1%A8_Zugf%C3%BChrer.log"
engine="${tag}_%F0%9F%9A%82.log"

# held NAME: A holds NAME, and nothing else.
held() {
    if [ -n "${pids[A]:-}" ]; then
        send A
        finish A 0
        forget A
    fi
    start A mutex hold "$1" -
    await A held
}
# busy NAME: another process cannot take NAME.
busy() {
    start P mutex try "$1" 1500
    await P busy
    finish P 3
    forget P
}
# free NAME: another process takes NAME at once.
free() {
    start P mutex try "$1" 20000
    await P acquired
    finish P 0
    forget P
}

held "$train"
busy "$train"
free "$table"
free "$engine"
held "$engine"
busy "$engine"
free "$train"
echo "names outside ASCII: one mutex per name across processes"

for name in "" "${tag}_%FF.log"; do
    start V mutex valid "$name"
    await V valid
    finish V 0
    forget V
    held "$name"
    busy "$name"
done
# Names that are no UTF-8 stay apart from each other.
free "${tag}_%FE.log"
echo "names the system cannot take as they stand: one mutex per name across processes"

# A name that the system refuses for a mutex (another kind of object has it)
# gives an invalid object whose lock() fails at once.
start X mutex clash "${tag}_event.log"
await X clash 20
finish X 0
[ "${got% t=*}" = "clash invalid lock=0" ] || fail "with an event of the name: $got"
echo PASS
