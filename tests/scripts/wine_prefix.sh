#!/usr/bin/env bash
# The scripts and a user's own Wine: with the user's everyday prefix exported
# as WINEPREFIX, scripts/wine-env and cmake/wine-run.sh run in the project's
# prefix (or QUORVEL_WINEPREFIX) and leave the user's untouched; and
# quorvel_stop ends no Wine server it did not start.
#   wine_prefix.sh REPO
set -uo pipefail
repo=$(cd "$1" && pwd)
own=${QUORVEL_WINEPREFIX:-$repo/build/wineprefix}
work=$(mktemp -d)
server_ours=
user_server=
cleanup() {
    [ -n "$server_ours" ] && WINEPREFIX=$own wineserver -k >/dev/null 2>&1
    [ -n "$user_server" ] && WINEPREFIX=$user wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # what, then the command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# The user's prefix, as they keep it: a file of theirs and nothing the
# scripts made, and its server running for the user's other programs.
user=$work/everyday-prefix
mkdir -p "$user"
echo "the user's own" >"$user/keep.txt"
WINEPREFIX=$user wineserver -p >/dev/null 2>&1 && user_server=1
listing() { (cd "$user" && find . -path ./wineserver -prune -o -printf '%p %s\n' | sort); }
before=$(listing)

# The project's prefix is made once, as the scripts make it.
if [ ! -f "$own/system.reg" ]; then
    (
        . "$repo/scripts/wine-env"
        quorvel_start_display && quorvel_start_wine
        quorvel_stop
    ) >/dev/null
fi

# A server of the project's prefix that someone else started (another
# script's run, or a test run beside this one).
WINEPREFIX=$own wineserver -p >/dev/null 2>&1
case $? in
0) server_ours=1 ;;
2) ;; # running already
*) echo "FAIL: no Wine server starts in $own"; exit 1 ;;
esac

(
    export WINEPREFIX=$user
    . "$repo/scripts/wine-env"
    check "wine-env takes the project's prefix, not the exported one" [ "$WINEPREFIX" = "$own" ]
    quorvel_start_display && quorvel_start_wine
    # A program run as ctest runs them, with the user's prefix exported again.
    WINEPREFIX=$user "$repo/cmake/wine-run.sh" cmd /c exit >/dev/null
    quorvel_stop
)

check "the exported prefix is left as it was" [ "$(listing)" = "$before" ]
WINEPREFIX=$user wineserver -p >/dev/null 2>&1
check "the server of the exported prefix still runs" [ $? -eq 2 ]
WINEPREFIX=$own wineserver -p >/dev/null 2>&1
still=$?
[ $still -eq 0 ] && server_ours=1 # it had been ended, and now runs again as ours
check "the server the scripts did not start still runs" [ $still -eq 2 ]

# A server the scripts started themselves is theirs to end.
if [ -n "$server_ours" ]; then
    WINEPREFIX=$own wineserver -k >/dev/null 2>&1
    server_ours=
    (
        . "$repo/scripts/wine-env"
        quorvel_start_display && quorvel_start_wine
        quorvel_stop
    )
    WINEPREFIX=$own wineserver -p >/dev/null 2>&1
    ended=$?
    [ $ended -eq 0 ] && server_ours=1
    check "the server the scripts started is ended by quorvel_stop" [ $ended -eq 0 ]
fi

[ $failures -eq 0 ] || exit 1
