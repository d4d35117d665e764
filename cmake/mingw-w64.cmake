# The part of the two Windows toolchain files that they share
# (cmake/i686-w64-mingw32.cmake, cmake/x86_64-w64-mingw32.cmake): Debian's
# mingw-w64 cross compiler for CMAKE_SYSTEM_PROCESSOR, posix threads, against
# the toolkit that scripts/build-qt-windows.sh builds for the same
# architecture. Test programs are run through Wine (scripts/wine-run.sh),
# which ctest uses as the emulator of every test whose command is a target of
# the build; the build's tests tell it the architecture (PAPANEL_WINE_ARCH).

set(CMAKE_SYSTEM_NAME Windows)
set(_triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_AR ${_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_triplet}-objdump CACHE FILEPATH "")

# Windows 7 is the oldest system the toolkit supports.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601")

set(PAPANEL_QT_WINDOWS_PREFIX "" CACHE PATH
    "The Windows toolkit (the prefix scripts/build-qt-windows.sh prints)")
# Also known to try_compile() projects, which see only what is passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PAPANEL_QT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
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

get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
                       ABSOLUTE)

# The binary tools of the same toolchain: import libraries from a .def
# (dlltool), split debug information (objcopy).
set(CMAKE_DLLTOOL ${_triplet}-dlltool CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${_triplet}-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP ${_triplet}-strip CACHE FILEPATH "")
