#!/usr/bin/env bash
# The layer check on small trees written here: each case a tree, whether the
# check passes, and a line its report must hold.
set -uo pipefail
check=$(dirname "$0")/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# tree NAME FILE=INCLUDE... : writes the tree; FILE=- is a file that includes nothing.
tree() {
    local dir=$work/$1
    shift
    mkdir -p "$dir"
    printf '[lib]\nlib/Low\nlib/Mid lib/Side\nlib/top/\n' >"$dir/layers.txt"
    for pair in "$@"; do
        local file=${pair%%=*} included=${pair#*=}
        mkdir -p "$dir/$(dirname "$file")"
        if [[ $included == - ]]; then
            : >"$dir/$file"
        else
            printf '#pragma once\n#include <vector>\n  #  include "%s" // a comment\n' "$included" >>"$dir/$file"
        fi
    done
}

# expect NAME pass|fail LINE
expect() {
    local out rc
    out=$(bash "$check" "$work/$1" "$work/$1/layers.txt" 2>&1)
    rc=$?
    if [[ $2 == pass && $rc -ne 0 || $2 == fail && $rc -ne 1 ]] || ! grep -qF -- "$3" <<<"$out"; then
        echo "FAILED: $1: expected to $2 with \"$3\", got (exit $rc):"
        echo "$out"
        failed=1
    fi
}

tree downwards lib/Low.h=- lib/Mid.h=lib/Low.h lib/Mid.cpp=Mid.h lib/top/Form.cpp=../Side.h lib/Side.h=lib/Low.h
expect downwards pass "no include runs upwards in: lib"

tree upwards lib/Low.h=- lib/Mid.h=- lib/Low.cpp=lib/Mid.h
expect upwards fail "lib/Low.cpp (layer 1 of [lib]) includes lib/Mid.h (layer 2)"

tree relative lib/Side.h=- lib/top/View.h=- lib/Side.cpp=top/View.h
expect relative fail "lib/Side.cpp (layer 2 of [lib]) includes lib/top/View.h (layer 3)"

tree siblings lib/Mid.h=lib/Side.h lib/Side.h=-
expect siblings pass "no include runs upwards"

tree stray lib/Low.h=- lib/Stray.cpp=lib/Low.h
expect stray fail "lib/Stray.cpp stands in no layer of [lib]"

tree outside lib/Low.h=other/High.h other/High.h=- lib/Mid.h=missing.h
expect outside pass "no include runs upwards"

exit $failed
