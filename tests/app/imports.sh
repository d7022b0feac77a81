#!/usr/bin/env bash
# Every function the executable imports must exist on Windows 7 SP1: its
# platform in the Windows API metadata is Windows 7 (6.1) or older. The C
# runtime (msvcrt.dll, part of every Windows since 2000) is not in the metadata;
# a function the metadata holds without a platform passes only when it is named
# below, with the version its documentation gives.
# The functions the program loads on first use instead (LATE_BOUND_SOURCE,
# read from its calls of Bound) are held to the same, and their DLLs must not
# be imported: the start-up would load them again.
# Usage: imports.sh OBJDUMP EXECUTABLE METADATA_API_DIR LATE_BOUND_SOURCE
set -euo pipefail
objdump=$1 exe=$2 api=$3 late_source=$4
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump is missing (binutils-mingw-w64-i686)"; exit 1; }
[ -f "$exe" ] || { echo "FAIL: no executable $exe"; exit 1; }
ls "$api"/*.json >/dev/null 2>&1 || { echo "FAIL: no Windows API metadata in $api"; exit 1; }
[ -f "$late_source" ] || { echo "FAIL: no source of the functions loaded on first use: $late_source"; exit 1; }

imports=$(mktemp) platforms=$(mktemp) late=$(mktemp)
trap 'rm -f "$imports" "$platforms" "$late"' EXIT
# "dll function" for each import, the DLL in lower case.
"$objdump" -p "$exe" | awk '
    /DLL Name:/ { dll = tolower($3); next }
    /^\tvma:/ { next }
    dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }
    /^$/ { dll = "" }' | sort -u >"$imports"
[ -s "$imports" ] || { echo "FAIL: no imports read from $exe"; exit 1; }
# "dll function" for each function loaded on first use.
grep -o 'Bound<[^>]*>(L"[^"]*", "[^"]*")' "$late_source" |
    sed -E 's/.*\(L"([^"]*)", "([^"]*)"\)$/\1 \2/' | awk '{ print tolower($1), $2 }' | sort -u >"$late"
[ -s "$late" ] || { echo "FAIL: no functions loaded on first use read from $late_source"; exit 1; }
status=0
while read -r dll fn; do
    if awk -v d="$dll" '$1 == d { found = 1 } END { exit !found }' "$imports"; then
        echo "FAIL: $dll is loaded on first use ($(basename "$late_source")), yet $(basename "$exe") imports it"
        status=1
    fi
    # As the string the program hands to GetProcAddress (the catalogue's
    # texts name these functions too, never between two NULs).
    if ! LC_ALL=C grep -qaP "\x00$fn\x00" "$exe"; then
        echo "FAIL: $dll!$fn is loaded on first use by its source, but its name is not in $(basename "$exe")"
        status=1
    fi
done <"$late"
late_count=$(wc -l <"$late")
sort -u "$imports" "$late" -o "$imports"
# "dll function platform" for each function of the metadata.
awk '
    /^\t"Name":"/ { split($0, q, "\""); name = q[4]; dll = ""; function_ = 0; next }
    /^\t,"SetLastError":/ { function_ = 1; next }
    function_ && /^\t,"DllImport":"/ { split($0, q, "\""); dll = tolower(q[4]); next }
    function_ && /^\t,"Platform":/ {
        split($0, q, "\""); platform = (q[4] == "" ? "none" : q[4])
        print dll, name, platform; function_ = 0 }' "$api"/*.json | sort -u >"$platforms"

# Imported functions whose metadata carries no platform: all of Windows 2000.
untagged="kernel32.dll!FindResourceW"

old_enough() {
    case $1 in
    windows5.* | windows6.0.* | windows6.1 | windowsServer2000 | windowsServer2003 | windowsServer2008) return 0 ;;
    *) return 1 ;;
    esac
}

count=0
while read -r dll fn; do
    count=$((count + 1))
    found=$(awk -v d="$dll" -v f="$fn" '$1 == d && $2 == f { print $3; exit }' "$platforms")
    if [ -z "$found" ]; then
        if [ "$dll" != msvcrt.dll ]; then
            echo "FAIL: $dll!$fn is not in the metadata, so its Windows version is unknown"
            status=1
        fi
    elif [ "$found" = none ]; then
        case " $untagged " in
        *" $dll!$fn "*) ;;
        *) echo "FAIL: $dll!$fn has no platform in the metadata; check its version and list it"; status=1 ;;
        esac
    elif ! old_enough "$found"; then
        echo "FAIL: $dll!$fn needs $found, newer than Windows 7 SP1"
        status=1
    fi
done <"$imports"
[ $status = 0 ] && echo "all $count functions of $(basename "$exe") exist on Windows 7 SP1" \
    "($((count - late_count)) imported, $late_count loaded on first use)"
exit $status
