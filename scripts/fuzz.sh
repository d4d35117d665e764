#!/bin/bash
# The libFuzzer target: clang-14, AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzer coverage of the plug-in, Debian's Qt, in build-fuzz/.
#
#   scripts/fuzz.sh build             configure and build build-fuzz/
#   scripts/fuzz.sh run [RUNS]        a fixed number of runs (default 500) from
#                                     the seed corpus; fails on any crash, leak,
#                                     sanitizer report or broken invariant
#   scripts/fuzz.sh long [SECONDS] [JOBS]
#                                     fuzz for hours on many cores (default 4 h,
#                                     one job per core); the corpus grows in
#                                     build-fuzz/corpus, crashes go to
#                                     build-fuzz/artifacts/
#
# A crash or broken invariant prints the input's last actions; the input file
# replays it: build-fuzz/tests/fuzz/papanel_fuzz FILE, or against the release
# build: build/tests/fuzz/papanel_fuzz_replay FILE (PAPANEL_FUZZ_TRACE=1 prints
# every action).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
fuzzer=$build/tests/fuzz/papanel_fuzz
seeds=$root/tests/fuzz/corpus

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export QT_QPA_PLATFORM=offscreen
unset PAPANEL_PLUGIN

build() {
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAPANEL_FUZZ=ON -DPAPANEL_SANITIZE=ON \
        -DPAPANEL_BUILD_TESTS=OFF -DPAPANEL_BUILD_BENCH=OFF -DPAPANEL_BUILD_HOST=OFF
    cmake --build "$build" -j "$(nproc)" --target papanel_fuzz
}

common=(-max_len=16384 -timeout=120 -rss_limit_mb=4096 -print_final_stats=1)

case "${1:-run}" in
build)
    build
    ;;
run)
    runs=${2:-500}
    [ -x "$fuzzer" ] || build
    work=$build/run-corpus
    rm -rf "$work" "$build/run-artifacts"
    mkdir -p "$work" "$build/run-artifacts"
    "$fuzzer" "${common[@]}" -runs="$runs" -seed=1 \
        -artifact_prefix="$build/run-artifacts/" "$work" "$seeds"
    ;;
long)
    seconds=${2:-14400}
    jobs=${3:-$(nproc)}
    [ -x "$fuzzer" ] || build
    mkdir -p "$build/corpus" "$build/artifacts"
    cd "$build/artifacts"
    "$fuzzer" "${common[@]}" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
        -artifact_prefix="$build/artifacts/" "$build/corpus" "$seeds"
    ;;
*)
    sed -n '2,19p' "$0"
    exit 2
    ;;
esac
