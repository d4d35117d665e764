#!/bin/bash
# The host's DPI awareness is the host's: papanel_dpiprobe.exe (dpiprobe.c)
# declares nothing, unaware, system aware and per-monitor aware in turn, and
# reads its awareness around LoadLibrary, ShowDialog, CloseDialog and
# FreeLibrary, with the Wine prefix's desktop at DPI dots per inch; it also
# checks that the panel covers its placement at that DPI. Prints the table.
#
#   dpi-wine.sh DPI PROBE.exe
#
# Wine reports every process as per-monitor aware and refuses changes, so
# here the rows show that nothing changed rather than what Windows would
# declare; the probe fails on any change all the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dpi=$1
probe=$2
. "$root/scripts/wine-session.sh"
wine_session_lock
tmp=$(mktemp -d)
desktop='HKCU\Control Panel\Desktop'
set_dpi() {
    "$root/scripts/wine-run.sh" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    # The desktop's DPI is read when the prefix's server starts.
    wineserver -w || true
}
trap 'set_dpi 96 || true; wine_end_session; rm -rf "$tmp"' EXIT
xvfb_start "$tmp" 2400x1800x24
set_dpi "$dpi"
cd "$(dirname "$probe")"
status=0
printf '%-11s %-20s %-8s %-7s\n' host stage process thread
for mode in none unaware system permonitor; do
    code=0
    "$root/scripts/wine-run.sh" "$(basename "$probe")" "$mode" >"$tmp/$mode.jsonl" \
        2>"$tmp/$mode.err" || code=$?
    while IFS= read -r line; do
        case $line in
        *'"process"'*)
            stage=$(sed -e 's/.*"stage":"\([^"]*\)".*/\1/' <<<"$line")
            process=$(sed -e 's/.*"process":\(-\{0,1\}[0-9]*\).*/\1/' <<<"$line")
            thread=$(sed -e 's/.*"thread":\(-\{0,1\}[0-9]*\).*/\1/' <<<"$line")
            printf '%-11s %-20s %-8s %-7s\n' "$mode" "$stage" "$process" "$thread"
            ;;
        *'"panel"'*) echo "$mode panel: $line" ;;
        esac
    done <"$tmp/$mode.jsonl"
    if [ "$code" -ne 0 ]; then
        echo "FAIL: $mode: exit $code: $(cat "$tmp/$mode.err")" >&2
        status=1
    fi
done
exit "$status"
