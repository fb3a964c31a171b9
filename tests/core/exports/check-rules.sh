#!/bin/sh
# The shipped alert rules: valid, and doing what their unit tests say.
set -eu
command -v promtool >/dev/null 2>&1 || { echo "promtool not installed: skipped"; exit 77; }
cd "$1"
promtool check rules alerts.yml
promtool test rules alerts_test.yml
