#!/bin/bash
# The Windows file lock: two processes exclude each other on one path, a
# holder that is killed or ends itself lets the next one in, paths with
# characters outside ASCII name their own files, threads with objects of
# their own exclude each other, no handle is left behind, and a path that
# is no UTF-8 or names a directory is refused without waiting.
source "$(dirname "$0")/lock_common.sh"

[ -e "$WINEPREFIX/dosdevices/z:" ] || skip "the Wine prefix has no drive Z: for the Unix file system"
dir=$work/files
mkdir "$dir"
plain=$(winpath "$dir/plain.lock")
train=$(winpath "$dir/列车日志.lock")
table=$(winpath "$dir/列表日志.lock")

# Two processes.
start A file hold "$plain" -
await A held
start B file lock "$plain"
await B waiting
sleep 1
absent B acquired
start C file try "$plain" 1000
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
[ "$handover" -ge 0 ] || fail "B took the lock ${handover} ms before A let it go"
field "$got" waited
echo "B waited $value ms; took the lock $handover ms after A let it go"

# A killed holder, on a path with characters outside ASCII; a path that
# differs from it only in such characters is another file.
start D file hold "$train" -
await D held
[ -f "$dir/列车日志.lock" ] || fail "no file 列车日志.lock in $dir: $(ls "$dir")"
start E file lock "$train"
await E waiting
start F file try "$table" 20000
await F acquired
finish F 0
[ -f "$dir/列表日志.lock" ] || fail "no file 列表日志.lock in $dir: $(ls "$dir")"
absent E acquired
kill9 D
await E acquired
finish E 0
echo "E took the lock of a killed holder: $got"

# A holder that ends itself.
start G file die "$plain" -
await G held
start H file lock "$plain"
await H waiting
sleep 1
absent H acquired
send G
finish G 9
await H acquired
finish H 0
echo "H took the lock of a holder that ended itself: $got"

# Threads, each with a lock object of its own.
start T file threads "$plain" 4 200 own
await T count
finish T 0
case $got in
"count 800 of 800 "*) echo "threads: $got" ;;
*) fail "threads were not kept apart: $got" ;;
esac

# Locking one path, then another and then one that cannot be opened, on one
# object, and destroying it, leaves no handle.
start L file handles "$plain" 300
no_leak L
finish L 0
echo "300 rounds: $got"

# Refused at once: a path that is not UTF-8 (no file of another name is made
# in its place), and a directory.
before=$(ls "$dir")
start I file try "$(winpath "$dir")\\bad%FF.lock" 20000
await I failed
finish I 1
[ "$(ls "$dir")" = "$before" ] || fail "a path that is not UTF-8 made a file: $(ls "$dir")"
start J file try "$(winpath "$dir")" 20000
await J failed
finish J 1
echo PASS
