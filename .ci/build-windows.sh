#!/bin/bash
# The Windows target for real: the toolkit for Windows from Debian's qtbase
# source package (built once per machine and cached, scripts/build-qt-windows.sh),
# then papanel.dll, the Win32 host and the tests of the Windows build, which
# run under Wine on a display of their own; last the package,
# <build>/papanel-<version>-win32.zip.
#
# Usage: .ci/build-windows.sh [build directory]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=$(nproc)

. scripts/as-root.sh

# Wine runs the 32-bit programs: its i386 half comes from the i386 architecture.
add_i386_architecture
# python3-pefile reads the DLL's version resource back.
scripts/install-deps.sh wine wine32:i386 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
    binutils-mingw-w64-i686 python3-pefile

qt=$(scripts/build-qt-windows.sh | tail -n 1)
echo "Windows toolkit: $qt"

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" \
    -DPAPANEL_QT_WINDOWS_PREFIX="$qt" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
(cd "$build" && cpack -G ZIP)
