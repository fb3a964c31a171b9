#!/bin/sh
# Has systemd-analyze check the service's units:
#   verify-units.sh <system unit> <user unit> [<service binary> [<ctl binary>]]
# systemd-analyze wants ExecStart= and ExecReload= to name executable files,
# so each unit is checked as a copy whose ExecStart= runs <service binary> and
# whose ExecReload= runs <ctl binary>, or stand-in scripts when none is
# given. Any complaint about the units fails the test.
set -u
system_unit=$1
user_unit=$2
binary=${3:-}
ctl=${4:-}

if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "SKIP: systemd-analyze not found (Debian package systemd)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Documentation= is checked too: man finds the source tree's manual pages.
docs=$(cd "$(dirname "$0")/../../docs" && pwd)
for page in "$docs"/*.[1-8]; do
    section=${page##*.}
    mkdir -p "$work/man/man$section"
    ln -s "$page" "$work/man/man$section/"
done
export MANPATH="$work/man"
if [ -z "$binary" ]; then
    binary=$work/tarvelle-monitord
    printf '#!/bin/sh\nexit 0\n' >"$binary"
    chmod +x "$binary"
fi
if [ -z "$ctl" ]; then
    ctl=$work/tarvelle-monitorctl
    printf '#!/bin/sh\nexit 0\n' >"$ctl"
    chmod +x "$ctl"
fi

failed=0
check() { # <mode> <unit>
    mode=$1
    mkdir -p "$work/$mode"
    copy=$work/$mode/tarvelle-monitord.service
    sed -e "s|^ExecStart=[^ ]*|ExecStart=$binary|" -e "s|^ExecReload=[^ ]*|ExecReload=$ctl|" \
        "$2" >"$copy"
    if [ "$mode" = user ]; then
        # The user manager needs a runtime folder even to verify.
        mkdir -p -m 700 "$work/runtime"
        output=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify "$copy" 2>&1)
    else
        output=$(systemd-analyze verify "$copy" 2>&1)
    fi
    status=$?
    # Complaints about other units on this machine are not ours to judge.
    ours=$(printf '%s\n' "$output" | grep 'tarvelle-monitord')
    if [ $status -ne 0 ] || [ -n "$ours" ]; then
        echo "FAIL: $mode unit (exit $status):"
        printf '%s\n' "$output"
        failed=1
    else
        echo "PASS: $mode unit"
    fi
}
check system "$system_unit"
check user "$user_unit"
exit $failed
