#!/bin/bash
# Two processes on one named mutex: while A holds it, B waits, and B takes it
# only once A has let it go.
source "$(dirname "$0")/lock_common.sh"
name="${tag}_processes.log"

start A mutex hold "$name" -
await A held
start B mutex lock "$name"
await B waiting
# A lock that does not keep B out lets it through within milliseconds; B
# cannot pass while A holds, however slow the machine.
sleep 1
absent B acquired
start C mutex try "$name" 1000
await C busy
finish C 3

send A
await A releasing
field "$got" t
released=$value
await B acquired
finish A 0
finish B 0
field "$got" t
handover=$((value - released))
[ "$handover" -ge 0 ] || fail "B took the mutex ${handover} ms before A let it go"
field "$got" waited
echo "B waited $value ms; took the mutex $handover ms after A let it go"

# Free again for anyone.
start D mutex try "$name" 20000
await D acquired
finish D 0
field "$got" waited
echo "D took the free mutex in $value ms"
echo PASS
