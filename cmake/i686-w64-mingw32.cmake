# Toolchain file for the Windows target: a 32-bit papanel.dll for Win32 hosts,
# cross-compiled with Debian's mingw-w64 (i686, posix threads) against the
# toolkit that scripts/build-qt-windows.sh builds:
#
#   qt=$(scripts/build-qt-windows.sh | tail -n 1)
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
#         -DPAPANEL_QT_WINDOWS_PREFIX="$qt"
#
# Test programs are run through Wine (scripts/wine-run.sh), which ctest uses as
# the emulator of every test whose command is a target of this build.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB i686-w64-mingw32-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump CACHE FILEPATH "")

# Windows 7 is the oldest system the toolkit supports.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601")

set(PAPANEL_QT_WINDOWS_PREFIX "" CACHE PATH
    "The Windows toolkit (the prefix scripts/build-qt-windows.sh prints)")
# Also known to try_compile() projects, which see only what is passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PAPANEL_QT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
if(PAPANEL_QT_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${PAPANEL_QT_WINDOWS_PREFIX})
    set(Qt5_DIR ${PAPANEL_QT_WINDOWS_PREFIX}/lib/cmake/Qt5 CACHE PATH "Qt 5 for Windows")
endif()
# Programs (the toolkit's code generators, which run here) from the build
# machine; libraries, headers and packages only from the target's directories.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

# The binary tools of the same toolchain: import libraries from a .def
# (dlltool), split debug information (objcopy).
set(CMAKE_DLLTOOL i686-w64-mingw32-dlltool CACHE FILEPATH "")
set(CMAKE_OBJCOPY i686-w64-mingw32-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP i686-w64-mingw32-strip CACHE FILEPATH "")
