#!/bin/bash
# Compile check of the host interface header with Debian's mingw-w64 i686 and
# x86_64 cross compilers, in the ways the Windows builds themselves do not
# compile it: include/papanel/hostinterface.h with its layout static_asserts
# as C99, C11 and C++17, on its own and (i686) through a host-side probe that
# writes typed pointers into the slots, both with the host's (dllimport) and
# the library's (dllexport) declarations. Nothing is linked. Everything else
# of the Windows targets (the platform code, the DLL, the hosts) is built and
# tested by .ci/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh g++-mingw-w64-i686 g++-mingw-w64-x86-64

common=(-Wall -Wextra -Werror -I"$root/include" -D_WIN32_WINNT=0x0601)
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

for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
    cc=$triplet-gcc
    cxx=$triplet-g++
    arch=${triplet%%-*}
    for building in "" "-DPAPANEL_BUILDING"; do
        side=${building:+library}
        side="$arch, ${side:-host}"
        # C99 as a strict compiler takes it: mingw-w64's headers, unlike
        # glibc's, define no _Static_assert for C99.
        compile "include/papanel/hostinterface.h as C99, pedantic errors ($side)" \
            "$cc" -std=c99 -pedantic-errors "${common[@]}" $building -x c -c include/papanel/hostinterface.h
        compile "include/papanel/hostinterface.h as C11, pedantic ($side)" \
            "$cc" -std=c11 -pedantic "${common[@]}" $building -x c -c include/papanel/hostinterface.h
        compile "include/papanel/hostinterface.h as C++17, pedantic ($side)" \
            "$cxx" -std=c++17 -pedantic "${common[@]}" $building -x c++ -c include/papanel/hostinterface.h
        # The probe writes pointers into the slots, as only a 32-bit host may.
        [ "$arch" = i686 ] || continue
        compile "host probe as C11 ($side)" \
            "$cc" -std=c11 -pedantic "${common[@]}" $building -x c -c .ci/windows/hostprobe.c
        compile "host probe as C++17 ($side)" \
            "$cxx" -std=c++17 -pedantic "${common[@]}" $building -x c++ -c .ci/windows/hostprobe.c
    done
done

if [ "$failed" -ne 0 ]; then
    echo "Windows header check: $failed of $checked compiles failed"
    exit 1
fi
echo "Windows header check: all $checked compiles succeeded"
