#!/bin/bash
# A holder that dies holding the mutex, killed from outside (kill -9 of its
# Wine process) or ending itself (TerminateProcess), leaves it abandoned; the
# next lock() takes it and returns true.
source "$(dirname "$0")/lock_common.sh"

# What the system reports to the waiter of a killed holder.
start A mutex hold "${tag}_raw.log" -
await A held
start B mutex wait "${tag}_raw.log" 120000
await B waiting
kill9 A
await B result
finish B 0
case $got in
"result abandoned"*) ;;
"result object0"*) skip "Wine reports a mutex whose holder was killed as released, not abandoned" ;;
*) fail "the waiter of a killed holder got: $got" ;;
esac

# lock() after a holder killed from outside.
start C mutex hold "${tag}_killed.log" -
await C held
start D mutex lock "${tag}_killed.log"
await D waiting
sleep 1
absent D acquired
kill9 C
await D acquired
finish D 0
echo "lock() took the mutex of a killed holder: $got"

# lock() after a holder that ends itself while it holds the mutex.
start E mutex die "${tag}_died.log" -
await E held
start F mutex lock "${tag}_died.log"
await F waiting
sleep 1
absent F acquired
send E
await E dying
finish E 9
await F acquired
finish F 0
echo "lock() took the mutex of a holder that ended itself: $got"

# Nothing is left held.
start G mutex try "${tag}_died.log" 20000
await G acquired
finish G 0
echo PASS
