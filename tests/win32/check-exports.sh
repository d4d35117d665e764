#!/bin/bash
# The export table of papanel.dll holds exactly the six functions of the host
# interface, by their plain names (__cdecl: no underscore, no @N), and the DLL
# is a 32-bit (i386) image.
#   check-exports.sh OBJDUMP papanel.dll
set -euo pipefail
objdump=$1
dll=$2

dump=$("$objdump" -p "$dll")
expected=$(printf '%s\n' CloseDialog MoveDialog RegisterHostPointer SetStatus ShowDialog \
    UnregisterHostPointer)
actual=$(printf '%s\n' "$dump" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)

failed=0
if [ "$actual" != "$expected" ]; then
    echo "FAIL: the export table of $dll is not the six functions"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
    failed=1
fi
if ! grep -q 'file format pei-i386' <<<"$dump"; then
    echo "FAIL: $dll is not a 32-bit i386 image"
    printf '%s\n' "$dump" | grep 'file format' || true
    failed=1
fi
if grep -qE 'Forwarder|DLL Name: .*papanel' <<<"$dump"; then
    echo "FAIL: $dll forwards an export"
    failed=1
fi
[ "$failed" -eq 0 ] && printf 'exports of %s:\n%s\n' "$dll" "$actual"
exit "$failed"
