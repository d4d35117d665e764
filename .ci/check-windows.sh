#!/bin/bash
# Compile check of the Windows code with Debian's mingw-w64 i686 cross compiler
# (the plug-in's real target is a 32-bit Windows DLL):
#   - every platform/ source that builds without the toolkit, with _WIN32 set,
#     so its Windows half cannot rot unseen (the POSIX halves, *_posix.cpp,
#     are not for Windows);
#   - core/hostpointers.cpp, whose 32-bit branch keeps pointers in the slots;
#   - include/papanel/hostinterface.h with its layout static_asserts, as C and as C++,
#     on its own and through a host-side probe that writes typed pointers into
#     the slots; both with the host's (dllimport) and the library's (dllexport)
#     declarations.
# Nothing is linked: this is the quick check, without the toolkit. The Windows
# DLL itself is built and tested under Wine by .ci/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Sources of platform/ that need the toolkit (and so a Windows Qt) to compile.
# Any other platform/*.cpp is compiled; a new toolkit-based file must be listed.
needs_qt=(platform/qwinwidget.cpp platform/qmfcapp.cpp platform/platformcheck.cpp)

scripts/install-deps.sh g++-mingw-w64-i686

cxx=i686-w64-mingw32-g++
cc=i686-w64-mingw32-gcc
common=(-Wall -Wextra -Werror -I"$root" -I"$root/include" -D_WIN32_WINNT=0x0601)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failed=0
checked=0
compile() {
    local label=$1
    shift
    checked=$((checked + 1))
    if "$@" -o "$out/probe.o"; then
        echo "ok      $label"
    else
        echo "FAILED  $label"
        failed=$((failed + 1))
    fi
}

is_qt_file() {
    local f
    for f in "${needs_qt[@]}"; do
        [ "$1" = "$f" ] && return 0
    done
    return 1
}

for src in platform/*.cpp core/hostpointers.cpp; do
    case $src in *_posix.cpp) continue ;; esac
    if is_qt_file "$src"; then
        echo "skip    $src (needs the toolkit)"
        continue
    fi
    compile "$src (C++17)" "$cxx" -std=c++17 "${common[@]}" -c "$src"
done

for building in "" "-DPAPANEL_BUILDING"; do
    side=${building:+library}
    side=${side:-host}
    compile "include/papanel/hostinterface.h as C99 ($side)" \
        "$cc" -std=c99 "${common[@]}" $building -x c -c include/papanel/hostinterface.h
    compile "include/papanel/hostinterface.h as C11, pedantic ($side)" \
        "$cc" -std=c11 -pedantic "${common[@]}" $building -x c -c include/papanel/hostinterface.h
    compile "include/papanel/hostinterface.h as C++17, pedantic ($side)" \
        "$cxx" -std=c++17 -pedantic "${common[@]}" $building -x c++ -c include/papanel/hostinterface.h
    compile "host probe as C11 ($side)" \
        "$cc" -std=c11 -pedantic "${common[@]}" $building -x c -c .ci/windows/hostprobe.c
    compile "host probe as C++17 ($side)" \
        "$cxx" -std=c++17 -pedantic "${common[@]}" $building -x c++ -c .ci/windows/hostprobe.c
done

if [ "$failed" -ne 0 ]; then
    echo "Windows compile check: $failed of $checked compiles failed"
    exit 1
fi
echo "Windows compile check: all $checked compiles succeeded"
