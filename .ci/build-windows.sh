#!/bin/bash
# A Windows target for real: the toolkit for Windows from Debian's qtbase
# source package (built once per machine and architecture and cached,
# scripts/build-qt-windows.sh), then papanel.dll, the Win32 host and the tests
# of the Windows build, which run under Wine on a display of their own; last
# the package, <build>/papanel-<version>-win32.zip (i686) or -win64.zip
# (x86_64).
#
# Usage: .ci/build-windows.sh [--configure | --no-test | --static] [ARCH [build directory]]
#   ARCH    i686 (the default: papanel.dll for 32-bit hosts) or x86_64
#           (for 64-bit hosts)
#   build directory   default build-windows (i686), build-windows64 (x86_64)
#   --configure       the packages (no Wine), the toolkit and the configured
#                     build directory, nothing built
#   --no-test         configure and build only (scripts/test-all.sh runs the
#                     tests and makes the package itself)
#   --static          build what a host gets (the DLL, the Win32 host, the
#                     run-time tree), check it without running it (ctest -L
#                     static: exports, version resource, import libraries,
#                     package) and make the package: for a machine whose Wine
#                     cannot run ARCH
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1
static=
configure_only=
case ${1:-} in
--no-test) run_tests= && shift ;;
--configure) configure_only=1 && shift ;;
--static) static=1 && shift ;;
esac
arch=${1:-i686}
case $arch in
i686) build=${2:-build-windows} mingw=i686 ;;
x86_64) build=${2:-build-windows64} mingw=x86-64 ;;
*) echo "usage: $0 [--configure | --no-test | --static] [i686|x86_64 [build directory]]" >&2; exit 2 ;;
esac
jobs=$(nproc)

. scripts/as-root.sh

# Wine runs the programs: for i686 its 32-bit half, from the i386
# architecture; for x86_64 the wine64 loader. Nothing is run with --static or
# --configure, which install no Wine. python3-pefile reads the DLL's version
# resource back.
wine_packages=()
if [ -z "$static$configure_only" ]; then
    wine_packages=(wine wine64)
    if [ "$arch" = i686 ]; then
        add_i386_architecture
        wine_packages=(wine wine32:i386)
    fi
fi
scripts/install-deps.sh "${wine_packages[@]}" "g++-mingw-w64-$mingw-posix" \
    "gcc-mingw-w64-$mingw-posix" "binutils-mingw-w64-$mingw" python3-pefile

qt=$(scripts/build-qt-windows.sh --arch "$arch" | tail -n 1)
echo "Windows toolkit ($arch): $qt"

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$arch-w64-mingw32.cmake" \
    -DPAPANEL_QT_WINDOWS_PREFIX="$qt" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ -n "$configure_only" ] && exit 0
# What a host gets: the DLL, the Win32 host and the run-time tree beside them.
host_targets=(papanel papanel_deploy pa-host-win32)
if [ -n "$static" ]; then
    # The test programs run only under Wine: not built.
    cmake --build "$build" -j "$jobs" --target "${host_targets[@]}"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -L static
    (cd "$build" && cpack -G ZIP)
    exit 0
fi
cmake --build "$build" -j "$jobs"
if [ -n "$run_tests" ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
    (cd "$build" && cpack -G ZIP)
fi
