#!/bin/bash
# The import libraries and the .def of papanel.dll: the .def lists exactly
# the six exports, and papanel.lib (made from it by dlltool, for Microsoft's
# linker) and libpapanel.dll.a (mingw's) import exactly them, undecorated
# __cdecl, from papanel.dll: PREFIXName and __imp_PREFIXName, where PREFIX is
# the C symbol prefix of the architecture ("_" on i686, none on x86_64).
#   check-importlib.sh DLLTOOL NM papanel.def papanel.lib libpapanel.dll.a PREFIX
set -euo pipefail
dlltool=$1
nm=$2
def=$3
lib=$4
gnulib=$5
prefix=${6-_}

six=$(printf '%s\n' CloseDialog MoveDialog RegisterHostPointer SetStatus ShowDialog \
    UnregisterHostPointer)
failed=0
same() { # WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        printf '%s:\n%s\n' "$1" "$3"
    else
        echo "FAIL: $1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
        failed=1
    fi
}

same "exports of $(basename "$def")" "$six" \
    "$(sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]\+\([A-Za-z_]*\).*/\1/p' | sort)"
for library in "$lib" "$gnulib"; do
    same "DLL of $(basename "$library") (dlltool --identify)" papanel.dll "$("$dlltool" --identify "$library")"
    same "functions of $(basename "$library")" "$(sed "s/^/$prefix/" <<<"$six")" \
        "$("$nm" "$library" | sed -n 's/^[0-9a-f]* T //p' | sort)"
    same "import slots of $(basename "$library")" "$(sed "s/^/__imp_$prefix/" <<<"$six")" \
        "$("$nm" "$library" | sed -n 's/^[0-9a-f]* I \(__imp_.*\)/\1/p' | sort)"
done
exit "$failed"
