# Toolchain file for the Windows target: a 64-bit papanel.dll for 64-bit Windows hosts,
# cross-compiled with Debian's mingw-w64 (x86_64, posix threads) against the
# toolkit that scripts/build-qt-windows.sh builds for x86_64:
#
#   qt=$(scripts/build-qt-windows.sh --arch x86_64 | tail -n 1)
#   cmake -S . -B build-windows64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DPAPANEL_QT_WINDOWS_PREFIX="$qt"
#
# What both share is in cmake/mingw-w64.cmake.

set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
