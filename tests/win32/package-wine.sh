#!/bin/bash
# The Windows package as an integrator gets it:
#
#   package-wine.sh [--no-run] BUILD-DIR VERSION SUFFIX GCC-RUNTIME-DLL CPACK CMAKE OBJDUMP
#                   OBJCOPY CC
#
# cpack -G ZIP makes papanel-VERSION-SUFFIX.zip (win32 or win64, with gcc's
# run-time library GCC-RUNTIME-DLL), which is unpacked into an
# empty folder and checked: its file list; every binary in it stripped, its
# debug information beside the build's copy (named by the debug link) and not
# in the package; a C host built against the package's include/ and lib/,
# once linked with papanel.lib and once loading the DLL with LoadLibrary; and
# that host and the reference host run from the package's bin/ under Wine,
# each showing the panel and closing it cleanly. With --no-run everything but
# running them: for a machine whose Wine cannot run the architecture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
run=1
if [ "${1:-}" = --no-run ]; then
    run=
    shift
fi
build=$(cd "$1" && pwd)
version=$2
suffix=$3
gcc_runtime=$4
cpack=$5
cmake=$6
objdump=$7
objcopy=$8
cc=$9

. "$root/scripts/wine-session.sh"
[ -n "$run" ] && wine_session_lock
tmp=$(mktemp -d)
cleanup() {
    [ -n "$run" ] && wine_end_session
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

name=papanel-$version-$suffix
(cd "$tmp" && "$cpack" -G ZIP -B "$tmp/out" --config "$build/CPackConfig.cmake" >cpack.txt) ||
    { cat "$tmp/cpack.txt"; echo "FAIL: cpack"; exit 1; }
zip=$tmp/out/$name.zip
[ -f "$zip" ] || { echo "FAIL: no $name.zip"; ls "$tmp/out"; exit 1; }
echo "$name.zip: $(stat -c %s "$zip") bytes"
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && "$cmake" -E tar xf "$zip")
kit=$tmp/unpacked/$name
[ -d "$kit" ] || { echo "FAIL: the zip has no folder $name"; exit 1; }

expected=(README.txt
    bin/Qt5Core.dll bin/Qt5Gui.dll bin/Qt5Widgets.dll
    "bin/$gcc_runtime" bin/libstdc++-6.dll bin/libwinpthread-1.dll
    bin/pa-host-win32.exe bin/papanel.dll bin/platforms/qwindows.dll
    include/papanel/hostinterface.h
    lib/libpapanel.dll.a lib/papanel.def lib/papanel.lib
    licences/README.txt licences/gcc-runtime.txt licences/glibc-locales.txt
    licences/mingw-w64.txt licences/nlohmann-json.txt licences/papanel.txt licences/qt.txt)
[ -f "$build/styles/qwindowsvistastyle.dll" ] && expected+=(bin/styles/qwindowsvistastyle.dll)
actual=$(cd "$kit" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" = "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]; then
    echo "ok: the files of the package:"
    (cd "$kit" && find . -type f -printf '%10s %P\n' | LC_ALL=C sort -k2)
else
    fail "the files of the package"
    diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) <(echo "$actual") || true
fi

# Stripped; what was split off stays beside the build's copy.
for file in "$kit"/bin/*.dll "$kit"/bin/*.exe "$kit"/bin/*/*.dll; do
    relative=${file#"$kit/bin/"}
    sections=$("$objdump" -h "$file")
    grep -q ' \.debug_' <<<"$sections" && fail "$relative has debug information"
    if grep -q ' \.gnu_debuglink' <<<"$sections"; then
        "$objcopy" --dump-section .gnu_debuglink="$tmp/link" "$file" "$tmp/discard"
        link=$(head -z -n 1 "$tmp/link" | tr -d '\0')
        [ "$link" = "$(basename "$relative").debug" ] || fail "$relative links to \"$link\""
        debug=$([ -f "$build/$relative.debug" ] && "$objdump" -h "$build/$relative.debug" || true)
        grep -q ' \.debug_info' <<<"$debug" ||
            fail "$relative: no debug information in $build/$relative.debug"
        cmp -s "$file" "$build/$relative" || fail "$relative is not the build's"
    fi
done
for split in papanel.dll pa-host-win32.exe libstdc++-6.dll "$gcc_runtime" libwinpthread-1.dll; do
    grep -q ' \.gnu_debuglink' <<<"$("$objdump" -h "$kit/bin/$split")" || fail "$split has no debug link"
done
[ "$failures" -eq 0 ] && echo "ok: every binary stripped; the debug information beside the build"

# A host of an integrator, in C: linked with papanel.lib, and with LoadLibrary.
"$cc" -std=c11 -Wall -Wextra -Werror -I"$kit/include" "$root/examples/host-win32/host.c" \
    "$kit/lib/papanel.lib" -o "$kit/bin/host-linked.exe" || fail "the host does not link with papanel.lib"
"$cc" -std=c11 -Wall -Wextra -Werror -DHOST_LOADS_LIBRARY -I"$kit/include" \
    "$root/examples/host-win32/host.c" -o "$kit/bin/host-loaded.exe" || fail "the LoadLibrary host"
# (Each dump whole before grep looks at it: grep -q would end the pipe early.)
grep -q 'DLL Name: papanel.dll' <<<"$("$objdump" -p "$kit/bin/host-linked.exe")" ||
    fail "host-linked.exe does not import papanel.dll"
grep -q 'DLL Name: papanel.dll' <<<"$("$objdump" -p "$kit/bin/host-loaded.exe")" &&
    fail "host-loaded.exe imports papanel.dll"

if [ -z "$run" ]; then
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed (the hosts not run: --no-run)"
    exit 0
fi

# From the package's bin/ under Wine, which holds everything they need.
xvfb_start "$tmp"
unset QT_QPA_PLATFORM PAPANEL_PLUGIN
cd "$kit/bin"
for host in host-linked host-loaded; do
    status=0
    timeout 120 "$root/scripts/wine-run.sh" "$host.exe" 3 >"$tmp/$host.txt" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && [ "$(tr -d '\r' <"$tmp/$host.txt" | grep -c '^panel \(shown\|closed\)$')" -eq 2 ]; then
        echo "ok: $host.exe shows the panel from the package and closes it"
    else
        fail "$host.exe (status $status): $(cat "$tmp/$host.txt")"
    fi
done
status=0
timeout 120 "$root/scripts/wine-run.sh" pa-host-win32.exe --exit-after 3000 </dev/null \
    >"$tmp/host.jsonl" 2>"$tmp/host.txt" || status=$?
if [ "$status" -eq 0 ] &&
    jq -e -s --arg dll "$(wine_path "$kit/bin/papanel.dll")" '
        any(.[]; .call == "load" and .plugin == $dll)
        and any(.[]; .event == "shown" and .ok)
        and any(.[]; .call == "unload") and .[-1] == {"event":"exit","code":0}' \
        "$tmp/host.jsonl" >/dev/null; then
    echo "ok: pa-host-win32.exe shows the panel from the package and ends cleanly"
else
    fail "pa-host-win32.exe (status $status): $(cat "$tmp/host.jsonl" "$tmp/host.txt")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
