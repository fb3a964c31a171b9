#!/bin/sh
# The real monitor on an X server: --minimized shows the window when there is
# no tray, and keeps it hidden when a tray host (trayer) holds the icon; a
# second start then shows the first one's window and ends with 0.
#   tray-start.sh MONITOR_EXE BOARD_EXE
# Exits 77 (skip) when Xvfb, trayer or xwininfo is missing.

set -u
monitor=$1
board=$2
skip=77

for program in Xvfb trayer xwininfo; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "SKIP: $program is not installed"
        exit $skip
    fi
done

work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    for pid in $pids; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "FAIL: $1"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

# wait_for SECONDS COMMAND...: polls the command every 0.1 s.
wait_for() {
    tries=$(($1 * 10))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids="$pids $!"
wait_for 10 grep -q '^[0-9]' "$work/display" || fail "Xvfb did not report a display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

"$board" --link "$work/board" --log "$work/board.log" >/dev/null 2>&1 &
pids="$pids $!"
wait_for 10 test -L "$work/board" || fail "the virtual board did not start"

# Throw-away settings naming the board, and a private runtime folder for the
# instance's socket. No session bus: the icon goes to trayer, not to a
# StatusNotifier host.
mkdir -p "$work/config/Brumholt" "$work/run"
chmod 700 "$work/run"
printf '[General]\nPort=%s\n' "$work/board" >"$work/config/Brumholt/Tarvelle Monitor.conf"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" QT_QPA_PLATFORM=xcb

# Map state of the monitor's window: IsViewable, IsUnMapped, or none.
window_state() {
    id=$(xwininfo -root -tree 2>/dev/null | grep '"Tarvelle Monitor":' | awk '{ print $1 }' | head -n 1)
    if [ -z "$id" ]; then
        echo none
    else
        xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: *//p'
    fi
}
window_shown() { [ "$(window_state)" = IsViewable ]; }
# Period requests: each monitor that builds its window sends one.
periods() { grep -c 'RX req="~W' "$work/board.log"; }
periods_at_least() { [ "$(periods)" -ge "$1" ]; }

# No tray: --minimized would leave no way back to the window, so it shows.
"$monitor" --minimized >"$work/monitor1.log" 2>&1 &
first=$!
pids="$pids $first"
wait_for 15 periods_at_least 1 || fail "the monitor sent no period request"
wait_for 10 window_shown || fail "without a tray, --minimized hid the window ($(window_state))"
kill "$first"
wait "$first" 2>/dev/null

trayer >"$work/trayer.log" 2>&1 &
pids="$pids $!"
wait_for 30 sh -c 'xwininfo -root -tree | grep -q "\"panel\" \"trayer\""' ||
    fail "trayer's panel did not appear"

before=$(periods)
"$monitor" --minimized >"$work/monitor2.log" 2>&1 &
first=$!
pids="$pids $first"
wait_for 15 periods_at_least $((before + 1)) || fail "the monitor sent no period request"
# Give a wrongly shown window time to map.
sleep 2
window_shown && fail "with a tray, --minimized showed the window"

before=$(periods)
"$monitor" >"$work/monitor3.log" 2>&1 &
second=$!
wait_for 15 sh -c "! kill -0 $second 2>/dev/null" || { kill "$second"; fail "the second start did not end"; }
wait "$second"
status=$?
[ $status -eq 0 ] || fail "the second start ended with $status"
wait_for 10 window_shown || fail "the second start did not show the first one's window ($(window_state))"
[ "$(periods)" -eq "$before" ] || fail "the second start talked to the board"
kill -0 "$first" 2>/dev/null || fail "the first monitor ended"
echo "PASS"
exit 0
