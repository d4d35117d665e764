# Toolchain file for a 32-bit (i386) build on a 64-bit Debian machine:
#
#   cmake -S . -B build-i386 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake
#
# The compiler is the host's gcc/g++ with -m32 (packages gcc-multilib and
# g++-multilib); Qt, GLib and the other libraries are Debian's i386 multiarch
# packages (qtbase5-dev:i386 and friends, see .ci/build-i386.sh). The code
# generators moc, uic and rcc are the 64-bit ones: the i386 Qt configuration
# already refers to /usr/lib/qt5/bin, which qtbase5-dev-tools provides for
# every architecture.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Debian's multiarch directories: /usr/lib/i386-linux-gnu, /usr/include/i386-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_LIBRARY_PATH /usr/lib/i386-linux-gnu /lib/i386-linux-gnu)

# Libraries and packages come only from the i386 directories; programs from the
# build machine. The 64-bit package directories are not searched at all.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH
    /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake /usr/lib/x86_64-linux-gnu/pkgconfig)
set(Qt5_DIR /usr/lib/i386-linux-gnu/cmake/Qt5 CACHE PATH "Qt 5 for i386")

# pkg-config looks only at the i386 .pc files (and the architecture-free ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
