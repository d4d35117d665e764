#!/bin/bash
# The 32-bit (i386) build: installs what it needs (Debian multiarch packages,
# idempotently), configures with cmake/i386-linux-gnu.cmake, builds and runs the
# test suite. In this build the seven pointer slots of the host blocks hold real
# 4-byte pointers, as they do for the host application.
#
# Where the kernel cannot execute 32-bit programs, scripts/test-all.sh has
# them run under qemu-user first (scripts/machine.sh); the suite is the same.
#
# Usage: .ci/build-i386.sh [build directory [--no-test]]   (default: build-i386)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-i386}
run_tests=1
[ "${2:-}" = --no-test ] && run_tests=
jobs=$(nproc)

. scripts/as-root.sh

add_i386_architecture

# gcc/g++ -m32 with the 32-bit C and C++ runtimes; Qt, GLib and X11 for i386
# (Multi-Arch: same, so they install beside the 64-bit ones); the code
# generators moc, uic and rcc of the 64-bit qtbase5-dev-tools serve both.
scripts/install-deps.sh \
    gcc-multilib g++-multilib \
    qtbase5-dev:i386 libqt5test5:i386 libgl-dev:i386 \
    libglib2.0-dev:i386 libx11-dev:i386 libxcb1-dev:i386

# The host interface header on its own, as a 32-bit host compiles it: its
# static_asserts check every size and offset with 4-byte pointers.
gcc -m32 -std=c99 -pedantic-errors -Wall -Wextra -Werror -Iinclude -x c -fsyntax-only include/papanel/hostinterface.h
gcc -m32 -std=c11 -pedantic -Wall -Wextra -Werror -Iinclude -x c -fsyntax-only include/papanel/hostinterface.h
g++ -m32 -std=c++17 -pedantic -Wall -Wextra -Werror -Iinclude -x c++ -fsyntax-only include/papanel/hostinterface.h

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPAPANEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

# Every binary of this build must really be 32-bit.
file_class() { od -An -j4 -N1 -tu1 "$1" | tr -d ' '; }
if [ "$(file_class "$build/libpapanel.so")" != 1 ]; then
    echo "error: $build/libpapanel.so is not a 32-bit ELF object" >&2
    exit 1
fi

if [ -n "$run_tests" ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
