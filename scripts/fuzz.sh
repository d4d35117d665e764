#!/bin/bash
# The libFuzzer targets: clang-14, AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzer coverage of the plug-in, Debian's Qt, in build-fuzz/. Two targets:
# papanel_fuzz plays a random host against the loaded library (its widgets and
# the toolkit; a few inputs a second), papanel_fuzz_core the same host and
# operator against the panel's core alone (thousands of inputs a second).
#
#   scripts/fuzz.sh build             configure and build build-fuzz/
#   scripts/fuzz.sh run [RUNS]        the library: a fixed number of runs
#                                     (default 500) from the seed corpus; fails
#                                     on any crash, leak, sanitizer report or
#                                     broken invariant
#   scripts/fuzz.sh long [SECONDS] [JOBS]
#                                     the library for hours on many cores
#                                     (default 4 h, one job per core); the corpus
#                                     grows in build-fuzz/corpus, crashes go to
#                                     build-fuzz/artifacts/
#   scripts/fuzz.sh core run [RUNS]   the core: a fixed number of runs (default
#                                     200000) from its seed corpus, with
#                                     libFuzzer's final statistics
#   scripts/fuzz.sh core long [SECONDS] [JOBS]
#                                     the core for long runs (default 1 h, one job
#                                     per core); corpus in build-fuzz/corpus-core,
#                                     crashes in build-fuzz/artifacts-core/
#
# A crash or broken invariant prints the input's last actions; the input file
# replays it: build-fuzz/tests/fuzz/papanel_fuzz[_core] FILE, or against the
# release build: build/tests/fuzz/papanel_fuzz[_core]_replay FILE
# (PAPANEL_FUZZ_TRACE=1 prints every action).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz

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
    cmake --build "$build" -j "$(nproc)" --target papanel_fuzz papanel_fuzz_core
}

common=(-max_len=16384 -timeout=120 -rss_limit_mb=4096 -print_final_stats=1)

# fuzz TARGET SEEDS CORPUS ARTIFACTS MODE [ARGS]: a fixed run (MODE run RUNS),
# with a corpus of its own that starts empty, or a long one (MODE long SECONDS
# JOBS) that keeps its corpus.
fuzz() {
    local fuzzer=$build/tests/fuzz/$1 seeds=$2 corpus=$3 artifacts=$4 mode=$5
    shift 5
    [ -x "$fuzzer" ] || build
    case "$mode" in
    run)
        rm -rf "$corpus" "$artifacts"
        mkdir -p "$corpus" "$artifacts"
        "$fuzzer" "${common[@]}" -runs="$1" -seed=1 -artifact_prefix="$artifacts/" \
            "$corpus" "$seeds"
        ;;
    long)
        mkdir -p "$corpus" "$artifacts"
        cd "$artifacts"
        "$fuzzer" "${common[@]}" -max_total_time="$1" -jobs="$2" -workers="$2" \
            -artifact_prefix="$artifacts/" "$corpus" "$seeds"
        ;;
    esac
}

library=(papanel_fuzz "$root/tests/fuzz/corpus")
core=(papanel_fuzz_core "$root/tests/fuzz/corpus-core")

case "${1:-run}" in
build)
    build
    ;;
run)
    fuzz "${library[@]}" "$build/run-corpus" "$build/run-artifacts" run "${2:-500}"
    ;;
long)
    fuzz "${library[@]}" "$build/corpus" "$build/artifacts" long "${2:-14400}" "${3:-$(nproc)}"
    ;;
core)
    case "${2:-run}" in
    run)
        fuzz "${core[@]}" "$build/run-corpus-core" "$build/run-artifacts-core" run \
            "${3:-200000}"
        ;;
    long)
        fuzz "${core[@]}" "$build/corpus-core" "$build/artifacts-core" long "${3:-3600}" \
            "${4:-$(nproc)}"
        ;;
    *)
        sed -n '2,30p' "$0"
        exit 2
        ;;
    esac
    ;;
*)
    sed -n '2,30p' "$0"
    exit 2
    ;;
esac
