#!/bin/sh
# Runs a test binary against a real system tray: a virtual X server with
# trayer as the tray host. Exits 77 (the test's skip code) when either
# program is missing.
#   run-with-tray.sh TEST_BINARY [ARGS...]

set -u
skip=77

for program in Xvfb trayer; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "SKIP: $program is not installed"
        exit $skip
    fi
done

workdir=$(mktemp -d)
xvfb_pid=
trayer_pid=
test_pid=

cleanup() {
    for pid in $test_pid $trayer_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $test_pid $trayer_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "FAIL: $1"
    for log in "$workdir"/*.log; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

# -displayfd picks a free display and reports it once the server accepts
# connections, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" \
    >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
while ! grep -q '^[0-9]' "$workdir/display" 2>/dev/null; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    tries=$((tries + 1))
    [ $tries -le 100 ] || fail "Xvfb did not report a display"
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$workdir/display")
export DISPLAY

trayer >"$workdir/trayer.log" 2>&1 &
trayer_pid=$!
# trayer's panel window appears once it holds the tray; without xwininfo
# the test's own wait for the tray covers the start-up.
if command -v xwininfo >/dev/null 2>&1; then
    tries=0
    while ! xwininfo -root -tree 2>/dev/null | grep -q '"panel" "trayer"'; do
        kill -0 "$trayer_pid" 2>/dev/null || fail "trayer did not start"
        tries=$((tries + 1))
        [ $tries -le 100 ] || fail "trayer's panel did not appear"
        sleep 0.1
    done
    # The panel's screen area as "x y width height", so that the test can
    # check that the icon landed inside it.
    TRAY_HOST_AREA=$(xwininfo -root -tree | grep '"panel" "trayer"' | head -n 1 |
        sed -n 's/.* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\3 \4 \1 \2/p')
    export TRAY_HOST_AREA
fi

# A session bus with a StatusNotifier host would take the icon away from
# trayer; point the test at no bus at all, which also stops autolaunching one.
DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/no-bus" QT_QPA_PLATFORM=xcb "$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=
exit $status
