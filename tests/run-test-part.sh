#!/bin/sh
# run-test-part.sh K N PROGRAM [ARGUMENT...]
# Runs every Nth test function of a QtTest program, from the Kth on (K in
# 1..N), so that ctest can run a long program's parts side by side. The
# functions are asked of the program itself: one added later is never left
# out.
set -eu
part=$1
parts=$2
shift 2
functions=$("$@" -functions)
selected=$(printf '%s\n' "$functions" | sed -n 's/()$//p' | awk -v k="$part" -v n="$parts" '(NR - k) % n == 0')
if [ -z "$selected" ]; then
    echo "part $part of $parts: no test function" >&2
    exit 1
fi
# shellcheck disable=SC2086 # one word per function name
exec "$@" $selected
