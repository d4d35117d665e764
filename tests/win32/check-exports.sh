#!/bin/bash
# The export table of papanel.dll holds exactly the six functions of the host
# interface, by their plain names (__cdecl: no underscore, no @N), at the
# entries 0 to 5 of its name table in the order of their names (as the linker
# numbers them from the .def), and the DLL is an image of the
# build's architecture (FORMAT: objdump's pei-i386 or pei-x86-64).
#   check-exports.sh OBJDUMP papanel.dll FORMAT
set -euo pipefail
objdump=$1
dll=$2
format=$3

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
ordinals=$(printf '%s\n' "$dump" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)/\1 \2/p')
if [ "$ordinals" != "$(printf '%s\n' "$expected" | awk '{ print NR - 1, $0 }')" ]; then
    echo "FAIL: the name table of $dll is not the six names in order"
    printf '%s\n' "$ordinals"
    failed=1
fi
if ! grep -q "file format $format\$" <<<"$dump"; then
    echo "FAIL: $dll is not a $format image"
    printf '%s\n' "$dump" | grep 'file format' || true
    failed=1
fi
if grep -qE 'Forwarder|DLL Name: .*papanel' <<<"$dump"; then
    echo "FAIL: $dll forwards an export"
    failed=1
fi
[ "$failed" -eq 0 ] && printf 'exports of %s (%s):\n%s\n' "$dll" "$format" \
    "$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p')"
exit "$failed"
