#!/bin/bash
# Installs what is missing, builds papanel and runs every test:
#   0. what this machine runs, found with tiny programs (scripts/machine.sh)
#      and said in one line: 32-bit Linux programs natively or under qemu-user,
#      32-bit Windows programs under Wine or not;
#   1. the 64-bit build and its test suite; its install, the Debian package
#      and the C example host built against them,
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      then the libFuzzer targets built with clang and run for a fixed number of
#      inputs: the library (500) and the panel's core (200,000),
#   3. the 32-bit (i386) build and its test suite, under qemu-user where the
#      kernel cannot execute 32-bit programs,
#   4. a compile check of the host interface header as C and C++ with the
#      mingw-w64 cross compilers,
#   5. the two Windows targets: the toolkit for each (built once and cached),
#      papanel.dll and the Win32 host for 32-bit and for 64-bit hosts, and their
#      packages. The suite of one of them runs under Wine: the 32-bit one where
#      Wine runs 32-bit programs, else the 64-bit one; the other is checked
#      without running it (its exports, version resource, import libraries and
#      package).
# The last lines name the suites that ran and their counts.
#
# PAPANEL_ASSUME_NO_32BIT=1 takes the path of a machine that runs no 32-bit
# programs on one that does (scripts/machine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

summary=()
# run_ctest NAME BUILD-DIR [CTEST ARGS...]: the suite, its count for the summary.
run_ctest() {
    local name=$1 dir=$2 log
    shift 2
    log=$(mktemp)
    local status=0
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
    summary+=("$name: $(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)")
    rm -f "$log"
    return "$status"
}

step "Installing missing packages"
scripts/install-deps.sh

step "What this machine runs"
# shellcheck source=SCRIPTDIR/machine.sh
. scripts/machine.sh
probes=$(mktemp -d)
trap 'machine_unregister_i386; rm -rf "$probes"' EXIT
linux32=$(machine_linux32 "$probes")
case $linux32 in
native) linux32_text="natively" ;;
*)
    linux32=emulated
    linux32_text="only under qemu-user (this kernel does not execute them)"
    # qemu itself now, its registration for the i386 stage alone: while it
    # is registered, every i386 program of the machine runs under it.
    machine_install_qemu
    ;;
esac
windows32=no
if [ "$linux32" = native ]; then
    . scripts/as-root.sh
    add_i386_architecture
    scripts/install-deps.sh wine wine32:i386 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
    windows32=$(machine_windows i686 "$probes")
fi
if [ "$windows32" = yes ]; then
    windows_arch=i686
    windows32_text="32-bit Windows programs run under Wine"
else
    windows_arch=x86_64
    windows32_text="32-bit Windows programs do not run (Wine's 32-bit half needs native 32-bit Linux programs)"
    scripts/install-deps.sh wine wine64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    if [ "$(machine_windows x86_64 "$probes")" != yes ]; then
        echo "error: Wine runs neither 32-bit nor 64-bit Windows programs here" >&2
        exit 1
    fi
    windows32_text+="; 64-bit Windows programs run under Wine"
fi
echo "This machine: 32-bit Linux programs run $linux32_text; $windows32_text."

step "64-bit build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$jobs"
step "64-bit tests"
run_ctest "64-bit Linux" build
step "Install, Debian package and the C example host"
.ci/check-package.sh build
summary+=("Install, Debian package and the C example host: passed")

step "Sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAPANEL_SANITIZE=ON \
    -DPAPANEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
step "Sanitizer tests"
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    run_ctest "64-bit Linux, sanitizers" build-asan

step "Fuzz build (clang-14, libFuzzer, sanitizers)"
scripts/fuzz.sh build
step "Fuzz run: a fixed number of inputs from the seed corpus"
scripts/fuzz.sh run
step "Fuzz run of the panel's core: 200,000 inputs, with libFuzzer's statistics"
scripts/fuzz.sh core run 200000
summary+=("Fuzzers: the library (500 inputs) and the core (200,000 inputs) passed")

step "32-bit (i386) build and tests ($linux32)"
if [ "$linux32" = emulated ] && [ "$(machine_emulate_i386 "$probes")" != emulated ]; then
    echo "error: this machine runs no 32-bit Linux programs, not even under qemu-user" >&2
    exit 1
fi
.ci/build-i386.sh build-i386 --no-test
run_ctest "i386 Linux ($linux32)" build-i386
machine_unregister_i386

step "Windows host interface header, compile check"
.ci/check-windows.sh
summary+=("Windows header compile checks: passed")

# The suite that can run first, then the other target's checks.
if [ "$windows_arch" = i686 ]; then
    other_arch=x86_64
else
    other_arch=i686
fi
for arch in "$windows_arch" "$other_arch"; do
    if [ "$arch" = i686 ]; then dir=build-windows; else dir=build-windows64; fi
    if [ "$arch" = "$windows_arch" ]; then
        step "Windows target $arch: toolkit, papanel.dll, Win32 host, tests under Wine, package"
        .ci/build-windows.sh --no-test "$arch" "$dir"
        run_ctest "Windows $arch under Wine" "$dir"
        (cd "$dir" && cpack -G ZIP)
    else
        step "Windows target $arch: toolkit, papanel.dll, Win32 host, package; checked without Wine"
        .ci/build-windows.sh --configure "$arch" "$dir"
        # The test programs run only under Wine: not built.
        cmake --build "$dir" -j "$jobs" --target papanel papanel_deploy pa-host-win32
        run_ctest "Windows $arch, checked without running (no Wine for it here)" "$dir" -L static
        (cd "$dir" && cpack -G ZIP)
    fi
done

step "Done: every build and test passed"
echo "This machine: 32-bit Linux programs run $linux32_text; $windows32_text."
echo "Suites that ran on this machine:"
printf '  %s\n' "${summary[@]}"
