# Toolchain file for the Windows target: a 32-bit papanel.dll for Win32 hosts,
# cross-compiled with Debian's mingw-w64 (i686, posix threads) against the
# toolkit that scripts/build-qt-windows.sh builds for i686:
#
#   qt=$(scripts/build-qt-windows.sh | tail -n 1)
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
#         -DPAPANEL_QT_WINDOWS_PREFIX="$qt"
#
# What both share is in cmake/mingw-w64.cmake.

set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
