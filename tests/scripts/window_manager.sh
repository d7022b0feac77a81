#!/usr/bin/env bash
# The program under a window manager (Openbox on a private Xvfb, Wine set up
# by scripts/wine-env as for a user): the window
# manager frames the main window (its caption and buttons, not Wine's), and
# when the About window closes the main window is the active one again.
#   window_manager.sh REPO QUORVEL_EXE
set -uo pipefail
repo=$(cd "$1" && pwd)
exe=$2
for tool in Xvfb openbox xdotool xprop xwininfo wine; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

xvfb= wm= program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    declare -F quorvel_stop >/dev/null && quorvel_stop
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
failures=0
check() { # what, then the command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# Polls `condition` (a command) every 0.1 s for up to `seconds`.
wait_for() {
    local seconds=$1 i
    shift
    for i in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

for n in $(seq 121 160); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:$n
    break
done
[ -n "$xvfb" ] && wait_for 10 xdpyinfo >/dev/null 2>&1 || { echo "FAIL: no Xvfb"; exit 1; }
openbox >/dev/null 2>&1 &
wm=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 10 wm_running || { echo "FAIL: Openbox did not start"; exit 1; }

# The end-to-end tests' prefix (one at a time, by ctest's lock): its Managed
# setting follows the display each time the scripts start Wine.
export QUORVEL_WINEPREFIX=$repo/build/wineprefix-e2e
. "$repo/scripts/wine-env"
quorvel_start_wine
check "the prefix's windows are managed" [ "$(cat "$WINEPREFIX/.quorvel-managed")" = Y ]

wine "$exe" >/dev/null 2>&1 &
program=$!
main=
find_main() { main=$(xdotool search --onlyvisible --name '^API$' 2>/dev/null | head -1); [ -n "$main" ]; }
wait_for 30 find_main || { echo "FAIL: the main window did not show"; exit 1; }

framed() { xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
check "the window manager frames the main window" wait_for 5 framed
check "the main window is not override-redirect (unmanaged)" \
    bash -c "xwininfo -id $main | grep -q 'Override Redirect State: no'"
# Active for the window manager, and the X keyboard focus on its window: an
# unmanaged window that closes leaves the focus to no window of the program.
active_is_main() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ]
}
check "the main window is active" wait_for 5 active_is_main

# About by its access key, closed with Esc.
xdotool key alt+b
about=
find_about() { about=$(xdotool search --onlyvisible --name '^About ' 2>/dev/null | head -1); [ -n "$about" ]; }
if check "About opens" wait_for 10 find_about; then
    wait_for 5 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $about ]"
    # The slide in runs inside the program's one thread: the key waits for it.
    xdotool key Escape
    gone() { ! xdotool search --onlyvisible --name '^About ' >/dev/null 2>&1; }
    check "About closes" wait_for 10 gone
    check "the main window is active again, with the keyboard focus" wait_for 5 active_is_main
fi

[ $failures -eq 0 ] || exit 1
