#!/usr/bin/env bash
# Runs the Windows build under Wine, with no way to reach a real serial port.
#
#   tools/windows/wine-test.sh unit  WINDOWS_BUILD_DIR
#   tools/windows/wine-test.sh smoke WINDOWS_BUILD_DIR VIRTUAL_BOARD
#   tools/windows/wine-test.sh service WINDOWS_BUILD_DIR VIRTUAL_BOARD
#   tools/windows/wine-test.sh doctor WINDOWS_BUILD_DIR VIRTUAL_BOARD
#   tools/windows/wine-test.sh all   WINDOWS_BUILD_DIR VIRTUAL_BOARD  (all of them, one prefix)
#
# unit:    every Windows test program (WINDOWS_BUILD_DIR/wine-tests/tst_*.exe),
#          from a folder whose name holds a space, as "Program Files" does.
# smoke:   the release folder's tarvelle-monitor.exe against the virtual board,
#          which Wine sees as COM5.
# doctor:  tarvelle-monitorctl doctor against the virtual board on COM5 with
#          no owner, and against a COM port that is not there.
# service: the MSI (tools/windows/package.sh) installed, its service feeding
#          the virtual board on COM5, the tray program as its front end
#          through the system pipe, its power events, Event Log lines,
#          upgrade and uninstall.
#
# Wine maps the machine's serial devices to COM ports by itself, so all of
# this runs in a private mount namespace in which every serial device node is
# covered by /dev/null; that needs root. Each run has a fresh Wine prefix in a
# temporary folder and its own Xvfb, and ends both. Exits 77 (skipped) when
# Wine, Xvfb, unshare or root are missing, or the build is not there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mode=${1:-}
build=${2:-}
board_exe=${3:-}
case "$mode" in
unit | smoke | service | doctor | all) ;;
*)
    echo "usage: $0 unit|smoke|service|doctor|all WINDOWS_BUILD_DIR [VIRTUAL_BOARD]" >&2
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
    if [ "$mode" = service ]; then
        compgen -G "$build/tarvelle-monitor-*-x64.msi" >/dev/null || skip "no MSI in $build (wixl)"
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
keeper_pid=""
stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$monitor_pid"
    stop "$keeper_pid"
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
# Judges a board log of a program feeding the board: LOG EXPECTED_PERIOD.
judge_feed() {
    # The period requests of the start come before the first heartbeat, the
    # last of them the stored one, and the first heartbeat no sooner than 3 s
    # after the first of them. The first heartbeat may reach the board late:
    # under Wine, closing the port after the unanswered start-up requests can
    # take seconds, and the heartbeat waits behind it. From the second on, one
    # every 3 s (+-300 ms). A heartbeat whose request went unanswered (under
    # Wine, all of them) is followed by the period again, directly ahead of
    # the next heartbeat and never anywhere else.
    awk -v want="$2" '
        / RX req=/ && ahead && !/ RX req="~U"/ {
            print "period request not ahead of a heartbeat: " ahead_line; bad = 1; ahead = 0 }
        / RX req="~W[1-9]"/ { match($0, /~W[1-9]/); period = substr($0, RSTART, 3); periods++
                              if (!first_at) first_at = $1
                              if (beats) { ahead = 1; ahead_at = $1; ahead_line = $0
                                           if (period != "~W" want) {
                                               print "another period after a heartbeat: " $0; bad = 1 } }
                              next }
        / RX req="~U"/ { if (!beats && $1 - first_at < 2700) {
                             print "first heartbeat " $1 - first_at " ms after the period"; bad = 1 }
                         if (ahead && $1 - ahead_at > 300) {
                             print "period " $1 - ahead_at " ms ahead of the heartbeat"; bad = 1 }
                         ahead = 0
                         if (beats > 1 && ($1 - last < 2700 || $1 - last > 3300)) {
                             print "heartbeat " $1 - last " ms after the previous one"; bad = 1 }
                         if (beats) intervals = intervals " " $1 - last
                         last = $1; beats++ }
        END {
            print "period requests: " periods ", last " period "; heartbeats: " beats ";" \
                  " intervals (ms):" intervals
            if (periods < 1 || period != "~W" want) { print "no period request ~W" want " at start-up"; bad = 1 }
            if (beats < 5) { print "fewer than 5 heartbeats"; bad = 1 }
            exit bad
        }' "$1"
}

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

    judge_feed "$log" 7
}

# Starts a virtual board on a pty of its own, LINK and LOG in $work.
start_board() {
    local link=$1 log=$2
    stop "$board_pid"
    "$board_exe" --link "$link" --log "$log" >/dev/null &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$link" ] && break
        sleep 0.05
    done
    [ -L "$link" ] || { echo "the virtual board did not start" >&2; return 1; }
}

# Waits up to SECONDS for COMMAND to succeed.
wait_for() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

count_in() { grep -c "$2" "$1" || true; }
service_state() {
    wine sc query TarvelleMonitor >"$work/sc.out" 2>/dev/null || true
    tr -d '\r' <"$work/sc.out" | sed -n 's/^ *STATE *: *//p'
}
service_running() { [[ "$(service_state)" == *RUNNING* ]]; }
requests_at_least() { [ "$(count_in "$1" "req=\"$2\"")" -ge "$3" ]; }
# Succeeds when the registry KEY (and VALUE, if named) exists.
reg_has() {
    local args=("$1")
    [ -z "${2:-}" ] || args+=(/v "$2")
    wine reg query "${args[@]}" >"$work/reg.out" 2>&1
}
# The product's entries in the list of installed programs, as text.
uninstall_entries() {
    rm -f "$work/uninstall.reg"
    wine reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
        "$work/uninstall.reg" /y >/dev/null 2>&1 || true
    iconv -f UTF-16LE -t UTF-8 "$work/uninstall.reg" 2>/dev/null | tr -d '\r' || true
}
# The test's hand on the service. Its output goes through a file: a process
# Wine starts beside a console program may hold a pipe open long after.
# Leaves its output in $work/servicecontrol.out.
service_control() {
    (cd "$work/Service Tools" && wine tarvelle-test-servicecontrol.exe "$@" \
        >"$work/servicecontrol.out" 2>&1)
}

# The MSI as a Windows administrator would use it, and the service it
# installs feeding the board on COM5 with no tray program running. Wine
# ends a service once no Windows user process is left (Windows would not),
# so a console stays open for the whole test. Wine on a pty never learns that
# reply bytes arrived: this checks what reaches the board and when, and the
# service's states, not replies.
run_service() {
    local link=$work/service-board log=$work/service-board.log rc=0
    local tools="$work/Service Tools" eventlog=$work/wine-stderr.log
    local msi installed="$WINEPREFIX/drive_c/Program Files/Tarvelle Monitor"
    # Wine's msiexec puts a per-machine shortcut into the installing user's
    # menu; Windows puts it into the menu of all users.
    local shortcut="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarvelle Monitor.lnk"
    msi=$(compgen -G "$build/tarvelle-monitor-*-x64.msi" | head -n 1)
    cp -r "$build/wine-tests" "$tools"
    start_board "$link" "$log" || return 1
    fail() { echo "FAIL: $*"; rc=1; }

    # The machine's settings, as an administrator writes them before
    # installing: the service reads HKEY_LOCAL_MACHINE, not a user's key.
    cat >"$work/service.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM5"="$link"

[HKEY_LOCAL_MACHINE\\Software\\Brumholt\\Tarvelle Monitor]
"Port"="COM5"
"Time"=dword:00000006
REG
    wine regedit /S "$work/service.reg"
    wineserver -k || true
    wineserver -w

    # The first process starts Wine's service manager, which starts the
    # service: its Event Log lines reach this process's stderr.
    (cd "$tools" && WINEDEBUG=err+all,warn-all,fixme-all,+eventlog \
        exec wine tarvelle-test-servicecontrol.exe wait >"$work/keeper.out" 2>"$eventlog") &
    keeper_pid=$!
    # Only once it runs is Wine's service manager its child.
    wait_for 120 grep -q waiting "$work/keeper.out" || fail "the waiting process did not start"

    # A tray program that feeds the board before the service is there, from
    # the user's own port and period: once the service answers it hands the
    # board over, and the board hears one feeder.
    local dist="$work/Tarvelle Monitor"
    cp -r "$build/dist/tarvelle-monitor" "$dist"
    cat >"$work/tray.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Brumholt\\Tarvelle Monitor]
"Port"="COM5"
"Time"=dword:00000007
REG
    wine regedit /S "$work/tray.reg"
    wine "$dist/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    wait_for 60 requests_at_least "$log" "~W7" 1 || fail "the tray program did not feed the board"
    local from_install
    from_install=$(wc -l <"$log")

    echo "--- install"
    local install_rc=0
    timeout 300 wine msiexec /i "$msi" /qn || install_rc=$?
    if [ "$install_rc" -ne 0 ]; then
        fail "msiexec /i exited $install_rc"
        return 1
    fi
    [ -f "$installed/tarvelle-monitord.exe" ] || fail "no service program in Program Files"
    [ -f "$installed/tarvelle-monitor.exe" ] || fail "no tray program in Program Files"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut"
    reg_has 'HKLM\System\CurrentControlSet\Services\EventLog\Application\Tarvelle Monitor' \
        EventMessageFile || fail "no event source"
    uninstall_entries | grep -q '"DisplayName"="Tarvelle Monitor"' || fail "no uninstall entry"
    wait_for 30 service_running || fail "service not running: $(service_state)"
    echo "sc query: $(service_state)"
    # The MSI's step that sets them ran: the install checks its exit code.
    # Wine accepts them but cannot read them back (QueryServiceConfig2 knows
    # no SERVICE_CONFIG_FAILURE_ACTIONS there, error 124).
    if service_control failure; then
        echo "recovery actions: $(tr -d '\r' <"$work/servicecontrol.out")"
        grep -q "restart 5000 ms; restart 5000 ms; restart 30000 ms;" "$work/servicecontrol.out" ||
            fail "no restart on failure"
    else
        echo "recovery actions not readable under Wine: $(tr -d '\r' <"$work/servicecontrol.out")"
    fi

    # The stored period, then a heartbeat every 3 s: judged on the log as it
    # stands before the power events.
    # From the service's period on: the tray program's last heartbeat may
    # fall within its first tick, none after, and it never sends its period.
    service_feed() {
        tail -n +"$((from_install + 1))" "$log" | awk '
            / RX req="~W6"/ && !t0 { t0 = $1 }
            !t0 { next }
            / RX req="~U"/ && $1 - t0 < 2700 { next }
            { print }'
    }
    service_beats() { [ "$(service_feed | grep -c 'req="~U"')" -ge "$1" ]; }
    wait_for 60 service_beats 5 || fail "fewer than 5 heartbeats within 60 s"
    service_feed >"$work/feed.log"
    judge_feed "$work/feed.log" 6 || fail "the service's feed, with the tray program handing over"
    if grep -q 'req="~W7"' "$work/feed.log"; then
        fail "the tray program fed the board beside the service"
    fi
    kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program ended instead of handing over"
    stop "$monitor_pid"
    monitor_pid=""

    # The tray program beside the service. Its window, found through the
    # system pipe as the program finds it at start, shows the service's state,
    # and a Power pulse from its menu reaches the board through the service.
    echo "--- the tray program as the service's front end"
    local journal="$WINEPREFIX/drive_c/ProgramData/Tarvelle Monitor/events.log"
    local from front_rc=0
    from=$(wc -l <"$log")
    rm -f "$tools/frontend.txt"
    (cd "$tools" && TARVELLE_TEST_SERVICE_FRONTEND=1 timeout 120 \
        wine tst_windowsfrontend.exe -o frontend.txt,txt >/dev/null 2>&1) || front_rc=$?
    if [ -f "$tools/frontend.txt" ]; then
        tr -d '\r' <"$tools/frontend.txt"
    else
        echo "no result file"
        [ "$front_rc" -ne 0 ] || front_rc=1
    fi
    [ "$front_rc" -eq 0 ] || fail "the window as the service's front end (exit $front_rc)"
    # One set, its release 5 s later: sent by the service, the one program
    # with the port open (the window has no port of its own).
    tail -n +"$((from + 1))" "$log" | awk '
        / RX req="~S4"/ { sets++; set_at = $1 }
        / RX req="~R4"/ { releases++; if (set_at) width = $1 - set_at }
        END {
            print "through the service: " sets + 0 " ~S4, " releases + 0 " ~R4, " width + 0 " ms apart"
            if (sets != 1 || releases != 1 || width < 4700 || width > 5300) exit 1
        }' || fail "the menu's Power pulse on the wire"
    tr -d '\r' <"$journal" 2>/dev/null | grep 'through the control endpoint: pulse 4 power' ||
        fail "the pulse is not in the service's journal"

    # The installed tray program, given a port and a period of its own: as
    # the service's front end it never sends them to the board.
    from=$(wc -l <"$log")
    wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    sleep 12
    kill -0 "$monitor_pid" 2>/dev/null || fail "the installed tray program ended by itself"
    stop "$monitor_pid"
    monitor_pid=""
    if tail -n +"$((from + 1))" "$log" | grep -q 'req="~W7"'; then
        fail "the installed tray program fed the board beside the service"
    else
        echo "the installed tray program sent nothing to the board in 12 s"
    fi

    # --- The doctor beside the running service: it holds COM5 and answers
    # at the system pipe, so the doctor asks it and never opens the port; told
    # to look for an owner elsewhere, it finds the port held.
    echo "--- the doctor beside the service"
    from=$(wc -l <"$log")
    run_doctor_cli service "$tools" COM5 --json
    doctor_found service owner warning "system service feeds it" ||
        doctor_found service owner ok "system service feeds it" ||
        fail "the doctor did not find the service feeding COM5"
    doctor_found service service ok "set to feed COM5" ||
        fail "the doctor did not find the service set for COM5"
    doctor_found service holder ok "Held by its owner, the service TarvelleMonitor" ||
        fail "the doctor did not find the service holding COM5 as its owner"
    # Told to look for an owner where none answers, it still leaves the port
    # the running service is set to feed alone: no firmware query of its own.
    local queries_before
    queries_before=$(count_in "$log" 'req="~I"')
    run_doctor_cli elsewhere "$tools" COM5 --json --endpoint '\\.\pipe\tarvelle-test-nobody'
    doctor_found elsewhere holder warning "the service TarvelleMonitor" ||
        fail "the port the running service holds was not found held"
    doctor_found elsewhere board warning "Not asked" || fail "the doctor asked the board beside the service"
    [ "$(count_in "$log" 'req="~I"')" -eq "$queries_before" ] ||
        fail "the doctor opened the service's port beside it"
    run_doctor_cli other "$tools" COM7 --json
    doctor_found other service warning "set to feed COM5, not COM7" ||
        fail "the doctor did not say that the service is set for another port"
    # Through the service, the firmware query at most; nothing of the doctor's own.
    tail -n +"$((from + 1))" "$log" | grep 'RX req=' | grep -v 'req="~U"\|req="~W6"\|req="~I"' &&
        fail "the doctor's runs sent the board something besides the firmware query"
    # --- end: the doctor beside the service

    # Wine's service manager sends no power events, and ControlService cannot
    # send one: the user-defined controls the service maps to suspend and
    # resume take their place.
    echo "--- power events"
    local before
    before=$(wc -l <"$log")
    service_control control 128 || fail "suspend control refused"
    wait_for 10 requests_at_least "$log" "~P1" 1 || fail "no ~P1 on suspend"
    # Asleep: no heartbeat for two tick periods.
    sleep 6.5
    service_control control 129 || fail "resume control refused"
    wait_for 10 requests_at_least "$log" "~P0" 1 || fail "no ~P0 on resume"
    sleep 4
    tail -n +"$((before + 1))" "$log" | awk '
        / RX req=/ { match($0, /req="[^"]*"/); req = substr($0, RSTART + 5, RLENGTH - 6)
                     seq = seq " " req; at[++n] = $1; what[n] = req }
        END {
            print "after the power events:" seq
            for (i = 1; i <= n; i++) if (what[i] == "~P1") p1 = i
            if (!p1) { print "no ~P1"; exit 1 }
            if (what[p1 + 1] != "~P0" || what[p1 + 2] != "~W6" || what[p1 + 3] != "~U") {
                print "not ~P1 then ~P0 ~W6 ~U"; exit 1 }
            if (at[p1 + 3] - at[p1 + 1] > 1000) { print "resume took " at[p1 + 3] - at[p1 + 1] " ms"; exit 1 }
            if (at[p1 + 1] - at[p1] < 6000) { print "woke after " at[p1 + 1] - at[p1] " ms"; exit 1 }
        }' || fail "sleep pause on the wire"

    echo "--- Event Log (WINEDEBUG=+eventlog)"
    grep eventlog "$eventlog" | tr -d '\r' | sed 's/^[0-9a-f]*://' | head -n 20 || true
    grep -q 'trace:eventlog:.*Tarvelle Monitor [0-9.]* started' "$eventlog" ||
        fail "no start in the Event Log"
    # The wait for the first answer is no fault until it is late (under Wine
    # the board is counted as not answering before that).
    ! grep -q 'warn:eventlog:.*Waiting for the board' "$eventlog" ||
        fail "the wait for the first answer is a warning in the Event Log"
    # Without replies the board counts as not answering: a warning.
    grep -q 'warn:eventlog:.*Board not answering on COM5' "$eventlog" ||
        fail "no loss of protection in the Event Log"

    # The service installed but not answering (its restart, an upgrade's
    # gap): the tray program started then waits for it and feeds nothing,
    # and stays its front end once it is back.
    echo "--- the tray program while the service is stopped"
    service_stopped() { [[ "$(service_state)" == *STOPPED* ]]; }
    wine sc stop TarvelleMonitor >/dev/null 2>&1 || fail "sc stop refused"
    wait_for 30 service_stopped || fail "service not stopped: $(service_state)"
    # Stop_action=count, the default: the stop says when the board resets.
    grep -q 'warn:eventlog:.*The board will reset this computer at' "$eventlog" ||
        fail "the stop does not say in the Event Log when the board resets the computer"
    from=$(wc -l <"$log")
    wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    sleep 10
    wine sc start TarvelleMonitor >/dev/null 2>&1 || fail "sc start refused"
    wait_for 30 service_running || fail "service not running again: $(service_state)"
    sleep 8
    kill -0 "$monitor_pid" 2>/dev/null || fail "the waiting tray program ended by itself"
    stop "$monitor_pid"
    monitor_pid=""
    if tail -n +"$((from + 1))" "$log" | grep -q 'req="~W7"'; then
        fail "the tray program fed the board while the service was stopped"
    else
        echo "the tray program waited for the service and sent nothing to the board"
    fi

    # A program holding the system pipe's name while the service is stopped
    # (here the service's own program from a console, with a port that does
    # not exist): the tray program refuses it, and the service, started then,
    # says in the Event Log that it cannot serve its pipe.
    echo "--- a program holding the system pipe"
    local impostor_pid impostor_rc=0
    # Stop_action=pause, and a stop that is no shutdown (sc stop): the
    # board's timer is paused, and the Event Log says so.
    wine reg add 'HKLM\Software\Brumholt\Tarvelle Monitor' /v Stop_action /d pause /f >/dev/null 2>&1
    from=$(wc -l <"$log")
    wine sc stop TarvelleMonitor >/dev/null 2>&1 || fail "sc stop refused"
    wait_for 30 service_stopped || fail "service not stopped: $(service_state)"
    tail -n +"$((from + 1))" "$log" | grep -q 'req="~P1"' ||
        fail "Stop_action=pause, but sc stop left the board counting"
    grep -q 'trace:eventlog:.*timer is paused' "$eventlog" ||
        fail "the paused timer is not in the Event Log"
    wine reg delete 'HKLM\Software\Brumholt\Tarvelle Monitor' /v Stop_action /f >/dev/null 2>&1
    printf 'Port=COM9\nTime=3\n' >"$work/impostor.ini"
    wine "$installed/tarvelle-monitord.exe" --control system --config "$(winepath -w "$work/impostor.ini")" \
        >/dev/null 2>&1 &
    impostor_pid=$!
    sleep 5
    rm -f "$tools/impostor.txt"
    (cd "$tools" && TARVELLE_TEST_IMPOSTOR=1 timeout 120 \
        wine tst_windowsfrontend.exe -o impostor.txt,txt >/dev/null 2>&1) || impostor_rc=$?
    tr -d '\r' <"$tools/impostor.txt" 2>/dev/null || echo "no result file"
    [ "$impostor_rc" -eq 0 ] && [ -f "$tools/impostor.txt" ] ||
        fail "the program holding the system pipe was not refused (exit $impostor_rc)"
    wine sc start TarvelleMonitor >/dev/null 2>&1 || fail "sc start refused"
    wait_for 30 service_running || fail "service not running again: $(service_state)"
    wait_for 20 grep -q 'err:eventlog:.*Control endpoint not served' "$eventlog" ||
        fail "the unserved pipe is not in the Event Log"
    grep 'eventlog:.*Control endpoint not served' "$eventlog" | tr -d '\r' | head -n 1
    stop "$impostor_pid"

    # --- A check that withholds: a Windows service that is not installed,
    # asked of the service manager once a second; with no hold-off after
    # boot the board hears no heartbeat while it fails, and the journal
    # names it. Then the check goes and the heartbeats come back.
    echo "--- a withholding check"
    local checkkey='HKLM\Software\Brumholt\Tarvelle Monitor\check.gone'
    wine reg add 'HKLM\Software\Brumholt\Tarvelle Monitor' /v Hold_off_min /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add "$checkkey" /v Kind /d unit /f >/dev/null 2>&1
    wine reg add "$checkkey" /v Unit /d TarvelleNoSuchService /f >/dev/null 2>&1
    wine reg add "$checkkey" /v Interval_s /t REG_DWORD /d 1 /f >/dev/null 2>&1
    wine reg add "$checkkey" /v Failures /t REG_DWORD /d 1 /f >/dev/null 2>&1
    wine reg add "$checkkey" /v Runs /t REG_DWORD /d 1 /f >/dev/null 2>&1
    restart_service() {
        wine sc stop TarvelleMonitor >/dev/null 2>&1 || fail "sc stop refused"
        wait_for 30 service_stopped || fail "service not stopped: $(service_state)"
        wine sc start TarvelleMonitor >/dev/null 2>&1 || fail "sc start refused"
        wait_for 30 service_running || fail "service not running again: $(service_state)"
    }
    restart_service
    from=$(wc -l <"$log")
    sleep 15
    local withheld
    withheld=$(tail -n +"$((from + 1))" "$log" | grep -c 'req="~U"' || true)
    echo "heartbeats in 15 s while the check fails: $withheld"
    [ "$withheld" -eq 0 ] || fail "$withheld heartbeats while a withholding check failed"
    tr -d '\r' <"$journal" | grep 'Check gone (unit, withhold): fail' | tail -n 1 ||
        fail "the failing check is not in the journal"
    tr -d '\r' <"$journal" | grep -q 'TarvelleNoSuchService: not installed\|TarvelleNoSuchService is not installed' ||
        fail "the journal lacks what the check saw"
    wine reg delete "$checkkey" /f >/dev/null 2>&1
    wine reg delete 'HKLM\Software\Brumholt\Tarvelle Monitor' /v Hold_off_min /f >/dev/null 2>&1
    restart_service
    from=$(wc -l <"$log")
    beats_since() { [ "$(tail -n +"$((from + 1))" "$log" | grep -c 'req="~U"')" -ge "$1" ]; }
    wait_for 30 beats_since 2 || fail "no heartbeats once the check is gone"
    # --- end: a withholding check

    # The same program as a later version: what an update does.
    echo "--- upgrade"
    if TARVELLE_MSI_VERSION=9.9.9 "$here/package.sh" "$build" "$work/upgrade" >/dev/null; then
        # A user's tray program open during the upgrade: asked to end before
        # its files are replaced (Wine replaces files in use, Windows queues
        # them for the reboot; the test sees the program end).
        wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
        monitor_pid=$!
        sleep 8
        kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program did not start before the upgrade"
        local upgrade_rc=0
        timeout 300 wine msiexec /i "$work/upgrade/tarvelle-monitor-9.9.9-x64.msi" /qn ||
            upgrade_rc=$?
        echo "upgrade: msiexec exited $upgrade_rc"
        [ "$upgrade_rc" -eq 0 ] || fail "upgrade exited $upgrade_rc"
        ! kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program still runs after the upgrade"
        stop "$monitor_pid"
        monitor_pid=""
        wait_for 30 service_running || fail "service not running after the upgrade"
        local entries
        entries=$(uninstall_entries | grep -c '"DisplayName"="Tarvelle Monitor"' || true)
        [ "$entries" -eq 1 ] || fail "$entries uninstall entries after the upgrade"
        uninstall_entries | grep -q '"DisplayVersion"="9.9.9"' ||
            fail "the upgrade's version is not installed"
        reg_has 'HKLM\Software\Brumholt\Tarvelle Monitor' Port && grep -q COM5 "$work/reg.out" ||
            fail "the settings did not survive the upgrade"
        msi=$work/upgrade/tarvelle-monitor-9.9.9-x64.msi
        # The File table gives each program its version, as the .exe's own
        # version information does.
        command -v msiinfo >/dev/null || fail "msiinfo (msitools) is missing"
        msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' '
            $1 == "TrayExe" || $1 == "ServiceExe" { print $1 " " $5; if ($5 == "1.0.0.0" || $5 ~ /^[0-9]+\.[0-9]+\.[0-9]+\.0$/) ok++ }
            $3 ~ /Qt5Core.dll/ { print $3 " " $5; if ($5 ~ /^5\.15\./) ok++ }
            END { exit ok != 3 }' || fail "the MSI's File table lacks the programs' versions"
        # The same version packed again: the same product, one entry.
        TARVELLE_MSI_VERSION=9.9.9 "$here/package.sh" "$build" "$work/again" >/dev/null ||
            fail "no second 9.9.9 MSI"
        local again_rc=0
        timeout 300 wine msiexec /i "$work/again/tarvelle-monitor-9.9.9-x64.msi" /qn || again_rc=$?
        echo "the same version again: msiexec exited $again_rc"
        entries=$(uninstall_entries | grep -c '"DisplayName"="Tarvelle Monitor"' || true)
        [ "$entries" -eq 1 ] || fail "$entries uninstall entries after the same version again"
        wait_for 30 service_running || fail "service not running after the same version again"
    else
        fail "no upgrade MSI"
    fi

    echo "--- uninstall"
    # The tray program's start at log-on, as its menu writes it: it would
    # start a program that is gone.
    cat >"$work/run.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"Tarvelle Monitor"="\"C:\\Program Files\\Tarvelle Monitor\\tarvelle-monitor.exe\""
REG
    wine regedit /S "$work/run.reg"
    reg_has 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' "Tarvelle Monitor" ||
        fail "the test's Run value was not written"
    timeout 300 wine msiexec /x "$msi" /qn || fail "msiexec /x exited $?"
    ! reg_has 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' "Tarvelle Monitor" ||
        fail "the Run value into the removed folder stays: $(tr -d '\r' <"$work/reg.out")"
    [ -z "$(service_state)" ] || fail "service still there: $(service_state)"
    [ ! -e "$installed" ] || fail "left in Program Files: $(ls "$installed")"
    [ ! -e "$shortcut" ] || fail "Start-menu shortcut left"
    ! reg_has 'HKLM\System\CurrentControlSet\Services\EventLog\Application\Tarvelle Monitor' ||
        fail "event source left"
    ! reg_has 'HKLM\Software\Brumholt\Tarvelle Monitor Installer' || fail "installer's key left"
    ! uninstall_entries | grep -q '"DisplayName"="Tarvelle Monitor"' || fail "uninstall entry left"
    reg_has 'HKLM\Software\Brumholt\Tarvelle Monitor' Port ||
        fail "the machine's settings went with the program"
    # Both stops, the upgrade's and the uninstall's, were orderly ones: the
    # service went through "stop pending" to "stopped" by itself.
    if [ -f "$journal" ]; then
        echo "journal: $(grep -c 'Stopped in order' "$journal") orderly stop(s); last: $(tail -n 1 "$journal" | tr -d '\r')"
        [ "$(grep -c 'Stopped in order' "$journal")" -ge 2 ] && tail -n 1 "$journal" | grep -q 'Stopped in order' ||
            fail "the service did not stop in order"
    else
        fail "no journal under ProgramData"
    fi
    grep -q 'trace:eventlog:.*Tarvelle Monitor stopped in order' "$eventlog" ||
        fail "no orderly stop in the Event Log"

    stop "$keeper_pid"
    keeper_pid=""
    wineserver -k || true
    echo "--- board log"
    cat "$log"
    echo "---"
    return $rc
}

# --- The doctor under Wine -------------------------------------------------
# Runs tarvelle-monitorctl doctor from FOLDER: NAME FOLDER ARGUMENTS...
# Leaves its output in $work/doctor-NAME.out and its exit code in
# $doctor_rc. The output goes through a file, as a Windows console's may not
# reach a pipe.
run_doctor_cli() {
    local name=$1 folder=$2
    shift 2
    doctor_rc=0
    (cd "$folder" && timeout 120 wine tarvelle-monitorctl.exe doctor "$@" \
        >"$work/doctor-$name.out" 2>&1) || doctor_rc=$?
    tr -d '\r' <"$work/doctor-$name.out" >"$work/doctor-$name.txt"
    echo "doctor $*: exit $doctor_rc"
    cat "$work/doctor-$name.txt"
}
# Succeeds when the doctor's JSON (NAME) has a finding of TOPIC at LEVEL whose
# text holds WORDS.
doctor_found() {
    python3 - "$work/doctor-$1.txt" "$2" "$3" "$4" <<'PY'
import json, sys
path, topic, level, words = sys.argv[1:]
text = open(path).read()
answer = json.loads(text[text.index("{"):])
sys.exit(0 if any(f["topic"] == topic and f["level"] == level and words in f["text"]
                  for f in answer["findings"]) else 1)
PY
}

# No owner runs: the doctor opens COM5 (the virtual board) itself and sends
# the firmware query and nothing else; a COM port that is not there is named
# with the ports there are instead, and nothing is opened.
run_doctor() {
    local link=$work/doctor-board log=$work/doctor-board.log rc=0
    local dir="$work/Doctor Tools"
    fail() { echo "FAIL: $*"; rc=1; }
    echo "--- the doctor"
    cp -r "$build/wine-tests" "$dir"
    start_board "$link" "$log" || return 1
    cat >"$work/doctor.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM5"="$link"
REG
    wine regedit /S "$work/doctor.reg"
    wineserver -k || true
    wineserver -w

    run_doctor_cli alone "$dir" COM5 --json
    # Wine never hands a reply on a pty to the program: the board is silent.
    [ "$doctor_rc" -eq 2 ] || fail "doctor COM5 exited $doctor_rc, not 2 (critical)"
    doctor_found alone identity warning "COM5" || fail "no identity finding for COM5"
    doctor_found alone owner warning "No Tarvelle Monitor feeds the board" ||
        fail "no finding of the missing owner"
    doctor_found alone board critical "silent" || fail "no finding of the board's silence"
    local requests
    requests=$(grep -o 'RX req="[^"]*"' "$log" | sort | uniq -c | tr -s ' ' | tr '\n' ';')
    echo "the board heard: $requests"
    [ "$requests" = ' 1 RX req="~I";' ] || fail "the doctor sent the board more than one firmware query"

    run_doctor_cli missing "$dir" com9 --json
    [ "$doctor_rc" -eq 2 ] || fail "doctor com9 exited $doctor_rc, not 2 (critical)"
    doctor_found missing port critical "COM9 is not there" || fail "COM9 not said to be missing"
    grep -q 'choose one of: [^"]*COM5' "$work/doctor-missing.txt" ||
        fail "the missing port's fix does not offer COM5"
    run_doctor_cli text "$dir" COM9
    grep -q '^CRITICAL port: COM9 is not there' "$work/doctor-text.txt" ||
        fail "the human text lacks the missing port"
    [ "$(grep -c 'RX req=' "$log")" -eq 1 ] || fail "a missing port's doctor reached the board"
    stop "$board_pid"
    board_pid=""
    return $rc
}
# --- end: the doctor under Wine ---------------------------------------------

run_all() {
    local rc=0
    run_unit || rc=1
    run_smoke || rc=1
    run_doctor || rc=1
    if compgen -G "$build/tarvelle-monitor-*-x64.msi" >/dev/null; then
        run_service || rc=1
    else
        echo "service test skipped: no MSI in $build (wixl is missing)"
    fi
    return $rc
}

"run_$mode"
