#!/bin/bash
# Builds the toolkit for the Windows target from Debian's own qtbase source
# package: a 32-bit (i686) release Qt for the win32-g++ mkspec, cross-compiled
# with Debian's mingw-w64 (posix threads). Only what the panel needs is built:
# Core, Gui, Widgets, the Windows platform plug-in and the Windows style, with
# PNG read and written by QtGui itself (bundled libpng and zlib), and the test
# library, with which the random host of tests/fuzz drives the panel.
#
# The result is installed into a cache directory outside the clone, keyed by
# the architecture, the Qt source version and a hash of what decides the build
# (the configure options, the cross compiler's version), so a second run on the
# same machine reuses it; the two architectures are cached side by side:
#   ${PAPANEL_QT_WINDOWS_CACHE:-/var/cache/papanel/qt-windows}/<arch>-<version>-<hash>
# The last line printed is the prefix, for the caller to capture:
#   qt=$(scripts/build-qt-windows.sh --arch x86_64 | tail -n 1)
#
# Usage: scripts/build-qt-windows.sh [--arch i686|x86_64] [--jobs N]
#   PAPANEL_QT_WINDOWS_CACHE  cache directory (default /var/cache/papanel/qt-windows)
#   PAPANEL_QT_WINDOWS_JOBS   parallel jobs (default: the processors this process may use)
# The architecture defaults to i686.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

jobs=${PAPANEL_QT_WINDOWS_JOBS:-$(nproc)}
arch=i686
while [ $# -gt 0 ]; do
    case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    *) echo "usage: $0 [--arch i686|x86_64] [--jobs N]" >&2; exit 2 ;;
    esac
done
case $arch in
i686) mingw_package=i686 ;;
x86_64) mingw_package=x86-64 ;;
*) echo "build-qt-windows: unknown architecture $arch (i686 or x86_64)" >&2; exit 2 ;;
esac
triplet=$arch-w64-mingw32

log() { printf '[qt-windows %s %s] %s\n' "$arch" "$(date +%H:%M:%S)" "$*" >&2; }

# shellcheck source=SCRIPTDIR/as-root.sh
. "$here/as-root.sh"

# The cross compilers, the source tools and the host compiler for qmake and the
# code generators (which run here, during the build).
"$here/install-deps.sh" "g++-mingw-w64-$mingw_package-posix" "gcc-mingw-w64-$mingw_package-posix" \
    "binutils-mingw-w64-$mingw_package" dpkg-dev xz-utils perl python3 >&2

# Source packages need deb-src entries for the suites the binary packages come
# from. Added once, beside the system's own sources, if none is there.
have_deb_src() {
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! have_deb_src; then
    log "adding deb-src entries for the configured Debian suites"
    src_list=/etc/apt/sources.list.d/papanel-deb-src.sources
    tmp=$(mktemp)
    # Copy each deb822 stanza of type deb, as deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /debian/ {
                 gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
        [ -s "$tmp.list" ] && as_root cp "$tmp.list" /etc/apt/sources.list.d/papanel-deb-src.list
        rm -f "$tmp.list"
    fi
    [ -s "$tmp" ] && as_root cp "$tmp" "$src_list"
    rm -f "$tmp"
    as_root apt-get update >&2
fi

version=$(apt-cache showsrc qtbase-opensource-src | sed -n 's/^Version: //p' | sort -V | tail -n 1)
if [ -z "$version" ]; then
    echo "build-qt-windows: no qtbase-opensource-src source package is known to apt" >&2
    exit 1
fi
# What the panel uses, and the test library for the random host, nothing more.
# The tablet events need the Wintab header, which Debian's source leaves out;
# OpenGL, D-Bus, networking and SQL are not used by the panel.
options=(
    -xplatform win32-g++ -device-option "CROSS_COMPILE=$triplet-"
    -platform linux-g++
    -opensource -confirm-license
    -release -shared -strip
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-openssl -no-vulkan -no-direct2d
    -no-freetype -no-harfbuzz -no-fontconfig
    -qt-zlib -qt-libpng -qt-pcre -no-libjpeg -no-gif -no-ico
    -no-feature-tabletevent
    -no-feature-network -no-feature-sql
    -no-feature-concurrent -no-feature-xml -no-feature-printer
)

# The cache key: what decides the toolkit's binaries.
compiler_version=$("$triplet-g++-posix" --version | head -n 1)
hash=$(printf '%s\n' "$arch" "$compiler_version" "${options[@]}" | sha256sum | cut -c1-12)
cache=${PAPANEL_QT_WINDOWS_CACHE:-/var/cache/papanel/qt-windows}
prefix="$cache/$arch-$version-$hash"

if [ -f "$prefix/.complete" ]; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

as_root mkdir -p "$cache"
[ -w "$cache" ] || as_root chown "$(id -u):$(id -g)" "$cache"
work=$(mktemp -d "$cache/build-$arch.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)

log "fetching qtbase-opensource-src $version"
(cd "$work" && apt-get source --download-only "qtbase-opensource-src=$version" >&2)
log "unpacking and applying Debian's patches"
dpkg-source --no-check -x "$work"/qtbase-opensource-src_*.dsc "$work/src" >/dev/null

# The posix-thread flavour of the cross compilers, without changing the system's
# alternatives: the mkspec calls ${CROSS_COMPILE}gcc and ${CROSS_COMPILE}g++.
bin="$work/bin"
mkdir -p "$bin"
for tool in gcc g++; do
    ln -s "$(command -v "$triplet-$tool-posix")" "$bin/$triplet-$tool"
done
export PATH="$bin:$PATH"
options+=(-prefix "$prefix")

log "configuring: ${options[*]}"
mkdir -p "$work/build"
(cd "$work/build" && MAKEFLAGS="-j$jobs" "$work/src/configure" "${options[@]}" >"$work/configure.log" 2>&1) || {
    tail -n 60 "$work/configure.log" >&2
    exit 1
}
log "configured in $(($(date +%s) - start)) s; building with $jobs jobs"

# Progress: one line a minute with the number of objects built so far, as the
# build itself is quiet (its output goes to a log, shown on failure).
(
    while sleep 60; do
        log "still building: $(find "$work/build" -name '*.o' | wc -l) objects"
    done
) &
ticker=$!
trap 'kill $ticker 2>/dev/null || true; rm -rf "$work"' EXIT

build_ok=0
make -C "$work/build" -j "$jobs" >"$work/build.log" 2>&1 && build_ok=1
if [ "$build_ok" -ne 1 ]; then
    kill $ticker 2>/dev/null || true
    grep -E 'error|Error' "$work/build.log" | head -n 30 >&2
    tail -n 30 "$work/build.log" >&2
    exit 1
fi
log "built in $(($(date +%s) - start)) s; installing into $prefix"
make -C "$work/build" install >"$work/install.log" 2>&1 || {
    kill $ticker 2>/dev/null || true
    tail -n 30 "$work/install.log" >&2
    exit 1
}
kill $ticker 2>/dev/null || true

seconds=$(($(date +%s) - start))
printf 'arch=%s\nversion=%s\nhash=%s\njobs=%s\nseconds=%s\n' "$arch" "$version" "$hash" "$jobs" "$seconds" \
    >"$prefix/.complete"
log "done in $seconds s with $jobs jobs: $prefix"
echo "$prefix"
