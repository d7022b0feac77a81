#!/usr/bin/env bash
# The shipped executable carries no test code: none of the drivers of what a
# user does (tests/toolkit/User.h), their key table, or the in-memory toolkit.
# Usage: no_test_code.sh NM EXECUTABLE
set -euo pipefail
nm=$1 exe=$2
command -v "$nm" >/dev/null || { echo "FAIL: $nm is missing (binutils-mingw-w64-i686)"; exit 1; }
symbols=$("$nm" -C "$exe")
# A stripped executable would pass for the wrong reason.
grep -q 'tk::Window::Show' <<<"$symbols" || { echo "FAIL: $exe has no symbols to read"; exit 1; }
found=$(grep -E '(^|[ (,*&])user::|::User(Click|Key|Pick|Select|SelectAll|Type|Paste|Close)\(|tk::memory::|tk::keys::' \
    <<<"$symbols" || true)
if [ -n "$found" ]; then
    echo "FAIL: test code in $(basename "$exe"):"
    echo "$found"
    exit 1
fi
echo "no test code in $(basename "$exe") ($(wc -l <<<"$symbols") symbols read)"
