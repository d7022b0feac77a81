#!/usr/bin/env bash
# Runs a Windows test program under Wine with the screen at another DPI, in a
# prefix of its own (made once, then reused), so the other tests keep 96 DPI.
# The program learns the DPI it should find from QUORVEL_TEST_DPI.
# Usage: at-dpi.sh PREFIX DPI PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1 dpi=$2
shift 2
export QUORVEL_WINEPREFIX=$prefix WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
command -v wine >/dev/null || { echo "FAIL: wine is missing"; exit 1; }
if [ ! -f "$prefix/.quorvel-dpi-$dpi" ]; then
    mkdir -p "$prefix"
    [ -f "$prefix/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; }
    settings=$(mktemp --suffix=.reg)
    trap 'rm -f "$settings"' EXIT
    hex=$(printf '%08x' "$dpi")
    {
        cat "$here/scripts/wine-prefix.reg"
        # The test display has no window manager: Wine draws the frames.
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="N"\n'
        printf '\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%s\n' "$hex"
        printf '\n[HKEY_CURRENT_CONFIG\\Software\\Fonts]\n"LogPixels"=dword:%s\n' "$hex"
    } >"$settings"
    wine regedit /S "$(winepath -w "$settings")" >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.quorvel-dpi-$dpi"
fi
export QUORVEL_TEST_DPI=$dpi
# A server of this prefix's own, ended afterwards; one already running is not ours to end.
started=
if wineserver -p >/dev/null 2>&1; then started=1; fi
status=0
"$here/cmake/wine-run.sh" "$@" || status=$?
if [ -n "$started" ]; then wineserver -k >/dev/null 2>&1 || true; fi
exit $status
