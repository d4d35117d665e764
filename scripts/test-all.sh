#!/bin/bash
# Installs what is missing, builds papanel and runs every test:
#   1. the 64-bit build and its test suite; its install, the Debian package
#      and the C example host built against them,
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      then the libFuzzer targets built with clang and run for a fixed number of
#      inputs: the library (500) and the panel's core (200,000),
#   3. the 32-bit (i386) build and its test suite,
#   4. a compile check of the host interface header as C and C++ with the
#      mingw-w64 cross compiler,
#   5. the Windows target: the toolkit for Windows (built once and cached),
#      papanel.dll and the Win32 host, their tests under Wine, and the package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "Installing missing packages"
scripts/install-deps.sh

step "64-bit build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$jobs"
step "64-bit tests"
ctest --test-dir build --output-on-failure -j "$jobs"
step "Install, Debian package and the C example host"
.ci/check-package.sh build

step "Sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAPANEL_SANITIZE=ON \
    -DPAPANEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
step "Sanitizer tests"
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

step "Fuzz build (clang-14, libFuzzer, sanitizers)"
scripts/fuzz.sh build
step "Fuzz run: a fixed number of inputs from the seed corpus"
scripts/fuzz.sh run
step "Fuzz run of the panel's core: 200,000 inputs, with libFuzzer's statistics"
scripts/fuzz.sh core run 200000

step "32-bit (i386) build and tests"
.ci/build-i386.sh build-i386

step "Windows host interface header, compile check"
.ci/check-windows.sh

step "Windows target: toolkit, papanel.dll, Win32 host, tests under Wine, package"
.ci/build-windows.sh build-windows

step "Done: every build and test passed"
