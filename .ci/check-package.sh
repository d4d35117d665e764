#!/bin/bash
# What an integrator gets, checked from the installed side:
#   1. `cmake --install` into a staging folder: the library with its SONAME
#      links, the header, pa-host, the CMake and pkg-config packages;
#   2. examples/host-c built out of tree against the staged package with
#      find_package, and run on Xvfb: it loads the library, shows the panel in
#      its window, closes it and unloads the library, writing nothing to stderr;
#   3. the pkg-config route: the header and the plug-in path from papanel.pc,
#      and a link against -lpapanel that records libpapanel.so.1;
#   4. the Debian package from `cpack -G DEB`: its file list and control
#      fields, its Depends line from the libraries the binaries link;
#   5. the package installed with apt-get, the installed pa-host run once
#      headless with the installed library, and the example built against
#      /usr; the package is removed again at the end if it was not installed
#      before.
#
# Usage: .ci/check-package.sh [build directory]   (default: build)
# The build is configured with the install prefix /usr, which a Debian package
# needs; its build type is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
jobs=$(nproc)
work=$root/$build/package-check

step() { printf -- '--- %s\n' "$*"; }
fail() {
    echo "check-package: $*" >&2
    exit 1
}

. scripts/as-root.sh
. scripts/xdrive.sh
xd_fail() { fail "$@"; }

scripts/install-deps.sh

installed_here=
cleanup() {
    xvfb_stop
    if [ -n "$installed_here" ]; then
        as_root dpkg --purge papanel >/dev/null || true
    fi
    return 0
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset PAPANEL_PLUGIN

step "Building with the install prefix /usr in $build"
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$jobs" --target papanel pa-host

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]')

step "Staged install"
DESTDIR=$work/stage cmake --install "$build" >/dev/null
stage=$work/stage/usr
libdir=$stage/lib/$multiarch
[ "$(readlink "$libdir/libpapanel.so")" = libpapanel.so.1 ] || fail "libpapanel.so is no link to libpapanel.so.1"
[ "$(readlink "$libdir/libpapanel.so.1")" = libpapanel.so.1.0.0 ] \
    || fail "libpapanel.so.1 is no link to libpapanel.so.1.0.0"
[ -f "$libdir/libpapanel.so.1.0.0" ] && [ ! -L "$libdir/libpapanel.so.1.0.0" ] \
    || fail "libpapanel.so.1.0.0 is not a file"
soname=$(objdump -p "$libdir/libpapanel.so.1.0.0" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libpapanel.so.1 ] || fail "SONAME is '$soname'"
exports=$(nm -D --defined-only "$libdir/libpapanel.so.1.0.0" | awk '$2 == "T" { print $3 }' | sort | tr '\n' ' ')
[ "$exports" = "CloseDialog MoveDialog RegisterHostPointer SetStatus ShowDialog UnregisterHostPointer " ] \
    || fail "exports: $exports"
for f in include/papanel/hostinterface.h bin/pa-host share/doc/papanel/copyright \
    "lib/$multiarch/pkgconfig/papanel.pc" "lib/$multiarch/cmake/papanel/papanel-config.cmake" \
    "lib/$multiarch/cmake/papanel/papanel-config-version.cmake" \
    "lib/$multiarch/cmake/papanel/papanel-targets.cmake"; do
    [ -f "$stage/$f" ] || fail "not installed: $f"
done

# An X server for the runs below.
xd_start_xvfb "$work"

# Runs the C example host for 2 seconds and checks what it reports.
run_example() { # EXECUTABLE EXPECTED-LIBRARY
    "$1" 2 >"$work/example.out" 2>"$work/example.err" || {
        cat "$work/example.out" "$work/example.err" >&2
        fail "$1 failed"
    }
    grep -qxF "loaded $2" "$work/example.out" || fail "$1 loaded: $(head -1 "$work/example.out")"
    for line in "ShowDialog: true" "CloseDialog" "unloaded"; do
        grep -qxF "$line" "$work/example.out" || fail "$1 did not report '$line'"
    done
    grep -q "^the panel was in window" "$work/example.out" || fail "the panel was not in the window"
    [ ! -s "$work/example.err" ] || fail "$1 wrote to stderr: $(cat "$work/example.err")"
}

step "examples/host-c against the staged package (find_package)"
cmake -S examples/host-c -B "$work/host-c" -G Ninja -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$work/host-c" >/dev/null
run_example "$work/host-c/papanel-host-c" "$libdir/libpapanel.so.1"

step "pkg-config papanel against the staged package"
pc() { PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$work/stage pkg-config "$@"; }
[ "$(pc --modversion papanel)" = 1.0.0 ] || fail "pkg-config version: $(pc --modversion papanel)"
plugin=$(pc --variable=plugin papanel)
[ "$plugin" = "$libdir/libpapanel.so.1" ] || fail "plugin variable: $plugin"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -o "$work/host-c-pc" examples/host-c/main.c \
    $(pc --cflags papanel) $(pkg-config --cflags --libs glib-2.0 x11) \
    -DPAPANEL_PLUGIN_PATH="\"$plugin\"" -ldl
printf '#include <papanel/hostinterface.h>\nint main(void) { CloseDialog(0); return 0; }\n' \
    >"$work/link-probe.c"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/link-probe" "$work/link-probe.c" $(pc --cflags --libs papanel)
objdump -p "$work/link-probe" | grep -q 'NEEDED *libpapanel\.so\.1$' \
    || fail "a program linked with -lpapanel does not need libpapanel.so.1"

step "Debian package"
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/papanel_*.deb)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "papanel_1.0.0-1_$arch.deb" ] || fail "package file $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }' | sed 's|^\./|/|' \
    | grep -v '/$' | sort >"$work/deb-files.txt"
cat >"$work/deb-files.expected" <<EOF
/usr/bin/pa-host
/usr/include/papanel/hostinterface.h
/usr/lib/$multiarch/cmake/papanel/papanel-config-version.cmake
/usr/lib/$multiarch/cmake/papanel/papanel-config.cmake
/usr/lib/$multiarch/cmake/papanel/papanel-targets-$build_type.cmake
/usr/lib/$multiarch/cmake/papanel/papanel-targets.cmake
/usr/lib/$multiarch/libpapanel.so -> libpapanel.so.1
/usr/lib/$multiarch/libpapanel.so.1 -> libpapanel.so.1.0.0
/usr/lib/$multiarch/libpapanel.so.1.0.0
/usr/lib/$multiarch/pkgconfig/papanel.pc
/usr/share/doc/papanel/copyright
EOF
sort -o "$work/deb-files.expected" "$work/deb-files.expected"
diff -u "$work/deb-files.expected" "$work/deb-files.txt" || fail "unexpected file list"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = papanel ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0.0-1 ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for dep in libc6 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5 libglib2.0-0 libx11-6; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] \
        || fail "Depends lacks $dep: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -q '^libpapanel 1 papanel' \
    || fail "no shlibs entry for libpapanel.so.1"
echo "Depends: $depends"

step "Installing the package and running the installed pa-host"
dpkg-query -W -f='${Status}' papanel 2>/dev/null | grep -q "install ok installed" || installed_here=1
as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "$deb" >"$work/apt.txt" 2>&1 || {
    cat "$work/apt.txt" >&2
    fail "apt-get could not install $deb"
}
installed_lib=/usr/lib/$multiarch/libpapanel.so.1
[ "$(readlink -f "$installed_lib")" = "/usr/lib/$multiarch/libpapanel.so.1.0.0" ] \
    || fail "$installed_lib is not installed"
/usr/bin/pa-host --exit-after 1500 >"$work/pa-host.jsonl" 2>"$work/pa-host.err" || {
    cat "$work/pa-host.jsonl" "$work/pa-host.err" >&2
    fail "the installed pa-host failed"
}
loaded=$(jq -r -R 'fromjson? | select(.call == "load") | .plugin' "$work/pa-host.jsonl")
[ "$(readlink -f "$loaded")" = "/usr/lib/$multiarch/libpapanel.so.1.0.0" ] \
    || fail "the installed pa-host loaded '$loaded'"
[ "$(jq -r -R 'fromjson? | select(.call == "ShowDialog") | .result' "$work/pa-host.jsonl")" = true ] \
    || fail "ShowDialog failed in the installed pa-host"
jq -e -R 'fromjson? | select(.call == "unload")' "$work/pa-host.jsonl" >/dev/null \
    || fail "the installed pa-host did not unload the library"
[ ! -s "$work/pa-host.err" ] || fail "the installed pa-host wrote to stderr: $(cat "$work/pa-host.err")"
[ "$(pkg-config --variable=plugin papanel)" = "$installed_lib" ] || fail "installed papanel.pc"
cmake -S examples/host-c -B "$work/host-c-usr" -G Ninja >/dev/null
cmake --build "$work/host-c-usr" >/dev/null
run_example "$work/host-c-usr/papanel-host-c" "$installed_lib"

echo "check-package: the staged install, the example host, pkg-config and the Debian package are fine"
