#!/bin/bash
# Threads of one process on one named mutex, each with an object of its own
# and all with one shared object, a thread that ends while it holds it, and
# the handles of objects that come and go.
source "$(dirname "$0")/lock_common.sh"

for objects in own shared; do
    start "T$objects" mutex threads "${tag}_threads.log" 4 250 "$objects"
    await "T$objects" count
    finish "T$objects" 0
    case $got in
    "count 1000 of 1000 "*) echo "$objects objects: $got" ;;
    *) fail "threads with $objects objects were not kept apart: $got" ;;
    esac
done

# A thread that ends while it holds the mutex leaves it abandoned (the
# system's answer), and lock() in another thread takes it.
start O mutex orphan "${tag}_orphan.log"
await O result
case $got in
"result abandoned"*) ;;
"result object0"*) skip "Wine reports a mutex whose holding thread ended as released, not abandoned" ;;
*) fail "the mutex of an ended thread: $got" ;;
esac
await O acquired
finish O 0

# Making, locking, unlocking and destroying a mutex object leaves no handle.
start L mutex handles "${tag}_handles.log" 500
no_leak L
finish L 0
echo "500 rounds: $got"
echo PASS
