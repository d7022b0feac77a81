#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (or the one
# QUORVEL_WINEPREFIX names; never an exported WINEPREFIX), quietly.
# Used as the cross build's emulator, so ctest runs the Windows tests through it.
# The program's output goes through a file: Wine's own helpers (its services,
# the desktop process) keep the output of the program that started them, and a
# pipe they held would leave ctest waiting after the program itself has ended.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${QUORVEL_WINEPREFIX:-$here/build/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=${WINEARCH:-win32}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@" >"$out" 2>&1 </dev/null || status=$?
else
    wine "$@" >"$out" 2>&1 </dev/null || status=$?
fi
cat "$out"
exit $status
