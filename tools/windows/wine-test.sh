#!/usr/bin/env bash
# Runs the Windows build under Wine, with no way to reach a real serial port.
#
#   tools/windows/wine-test.sh unit  WINDOWS_BUILD_DIR
#   tools/windows/wine-test.sh smoke WINDOWS_BUILD_DIR VIRTUAL_BOARD
#   tools/windows/wine-test.sh all   WINDOWS_BUILD_DIR VIRTUAL_BOARD  (both, one prefix)
#
# unit:  every Windows test program (WINDOWS_BUILD_DIR/wine-tests/tst_*.exe),
#        from a folder whose name holds a space, as "Program Files" does.
# smoke: the release folder's tarvelle-monitor.exe against the virtual board,
#        which Wine sees as COM5.
#
# Wine maps the machine's serial devices to COM ports by itself, so all of
# this runs in a private mount namespace in which every serial device node is
# covered by /dev/null; that needs root. Each run has a fresh Wine prefix in a
# temporary folder and its own Xvfb, and ends both. Exits 77 (skipped) when
# Wine, Xvfb, unshare or root are missing, or the build is not there.
set -euo pipefail

mode=${1:-}
build=${2:-}
board_exe=${3:-}
case "$mode" in
unit | smoke | all) ;;
*)
    echo "usage: $0 unit|smoke|all WINDOWS_BUILD_DIR [VIRTUAL_BOARD]" >&2
    exit 2
    ;;
esac
build=$(realpath -m "$build")

skip() {
    echo "Wine test skipped: $*" >&2
    exit 77
}

if [ -z "${TARVELLE_WINE_NAMESPACE:-}" ]; then
    for tool in wine wineserver Xvfb unshare mount; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps.sh --windows)"
    done
    [ "$(id -u)" -eq 0 ] || skip "covering the serial devices needs root (a private mount namespace)"
    # Some containers refuse new mount namespaces even to root; without one
    # the serial devices cannot be covered, so Wine must not run at all.
    unshare --mount --propagation private true 2>/dev/null ||
        skip "this machine refuses a private mount namespace"
    if [ "$mode" != smoke ]; then
        compgen -G "$build/wine-tests/tst_*.exe" >/dev/null || skip "no Windows test programs in $build/wine-tests"
    fi
    if [ "$mode" != unit ]; then
        [ -f "$build/dist/tarvelle-monitor/tarvelle-monitor.exe" ] || skip "no Windows build in $build/dist"
        [ -x "$board_exe" ] || skip "no virtual board at '$board_exe'"
    fi
    exec unshare --mount --propagation private env TARVELLE_WINE_NAMESPACE=1 "$0" "$@"
fi

# --- From here on: inside the private mount namespace. ---

# Every serial device node: the usual names, whatever /dev/serial points at,
# and any other character device called tty<letters><digits> (ttyAMA, ttyO,
# ttymxc, ...). Virtual consoles (tty<digits>) and /dev/tty itself are no
# serial ports.
covered=0
cover() {
    local node
    node=$(realpath -e "$1" 2>/dev/null) || return 0
    [ -c "$node" ] || return 0
    [ "$(stat -c '%t:%T' "$node")" = "1:3" ] && return 0 # already /dev/null
    mount --bind /dev/null "$node"
    covered=$((covered + 1))
}
shopt -s nullglob
for node in /dev/tty[A-Za-z]* /dev/rfcomm* /dev/serial/*/* /dev/cu.*; do
    cover "$node"
done
shopt -u nullglob
for node in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA*; do
    if [ -c "$node" ] && [ "$(stat -c '%t:%T' "$node")" != "1:3" ]; then
        echo "$node is still a serial device: refusing to start Wine" >&2
        exit 1
    fi
done
echo "Covered $covered serial device node(s) with /dev/null."

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelle-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
board_pid=""
monitor_pid=""
stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$monitor_pid"
    # Ends every Windows process of this prefix, and its wineserver.
    [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
    stop "$board_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    read -r -t 0.1 -u "$display_fd" display && break
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

start=$(date +%s%N)
wineboot --init >/dev/null 2>&1
wineserver -w
echo "Wine prefix ready in $((($(date +%s%N) - start) / 1000000)) ms."

run_unit() {
    # A space in the folder: the Run value must survive it.
    local dir="$work/Tarvelle Tests" failed=0 exe name rc
    cp -r "$build/wine-tests" "$dir"
    for exe in "$dir"/tst_*.exe; do
        name=$(basename "$exe" .exe)
        rm -f "$dir/result.txt"
        # The console of a Windows program may not reach a pipe: the results
        # go to a file.
        rc=0
        (cd "$dir" && timeout 300 wine "$exe" -o result.txt,txt >/dev/null 2>&1) || rc=$?
        echo "=== $name (exit $rc)"
        if [ -f "$dir/result.txt" ]; then
            cat "$dir/result.txt"
        else
            echo "no result file"
            rc=${rc:-1}
            [ "$rc" -eq 0 ] && rc=1
        fi
        [ "$rc" -eq 0 ] || failed=$((failed + 1))
    done
    [ "$failed" -eq 0 ] || { echo "$failed Windows test program(s) failed" >&2; return 1; }
}

# The release folder's program against the virtual board on COM5. Wine on a
# pty never learns that reply bytes arrived (it cancels WaitCommEvent there),
# so every request looks unanswered to the program: this checks what reaches
# the board and when, and claims nothing about replies.
run_smoke() {
    local dir="$work/Tarvelle Monitor" link=$work/board log=$work/board.log
    cp -r "$build/dist/tarvelle-monitor" "$dir"
    "$board_exe" --link "$link" --log "$log" >/dev/null &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$link" ] && break
        sleep 0.05
    done
    [ -L "$link" ] || { echo "the virtual board did not start" >&2; return 1; }

    # COM5 is the board's pty; the stored settings in the kinds the program
    # itself writes (a text port, a number period). Wine reads its port map
    # when wineserver starts.
    cat >"$work/smoke.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM5"="$link"

[-HKEY_CURRENT_USER\\Software\\Brumholt\\Tarvelle Monitor]

[HKEY_CURRENT_USER\\Software\\Brumholt\\Tarvelle Monitor]
"Port"="COM5"
"Time"=dword:00000007
REG
    wine regedit /S "$work/smoke.reg"
    wineserver -k
    wineserver -w

    wine "$dir/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    # The period requests and five heartbeats: about 15 s once it runs.
    for _ in $(seq 900); do
        [ "$(grep -c 'req="~U"' "$log")" -ge 5 ] && break
        kill -0 "$monitor_pid" 2>/dev/null || break
        sleep 0.1
    done
    stop "$monitor_pid"
    monitor_pid=""
    wineserver -k || true
    echo "--- board log"
    cat "$log"
    echo "---"

    # Every period request comes before the first heartbeat, the last of them
    # the stored 7, and the first heartbeat no sooner than 3 s after it. The
    # first heartbeat may reach the board late: under Wine, closing the port
    # after the unanswered start-up requests can take seconds, and the
    # heartbeat waits behind it. From the second on, one every 3 s (+-300 ms).
    awk '
        / RX req="~W[1-9]"/ { if (beats) { print "period request after a heartbeat: " $0; bad = 1 }
                              match($0, /~W[1-9]/); period = substr($0, RSTART, 3)
                              periods++; period_at = $1 }
        / RX req="~U"/ { if (!beats && $1 - period_at < 2700) {
                             print "first heartbeat " $1 - period_at " ms after the period"; bad = 1 }
                         if (beats > 1 && ($1 - last < 2700 || $1 - last > 3300)) {
                             print "heartbeat " $1 - last " ms after the previous one"; bad = 1 }
                         if (beats) intervals = intervals " " $1 - last
                         last = $1; beats++ }
        END {
            print "period requests: " periods ", last " period "; heartbeats: " beats ";" \
                  " intervals (ms):" intervals
            if (periods < 1 || period != "~W7") { print "no period request ~W7 at start-up"; bad = 1 }
            if (beats < 5) { print "fewer than 5 heartbeats"; bad = 1 }
            exit bad
        }' "$log"
}

run_all() {
    local rc=0
    run_unit || rc=1
    run_smoke || rc=1
    return $rc
}

"run_$mode"
