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
#          application kicks with the installed command line and the orderly
#          reboot a miss leads to, upgrade and uninstall.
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

# === The upgrade: the tray programs closed, every file new, the service on ==
# === its own runtime =========================================================
# Called from run_service (its locals: installed, tools, fail, monitor_pid).
installed_layout() {
    local file
    for file in tarvelle-monitor.exe Qt5Widgets.dll service/tarvelle-monitord.exe \
        service/Qt5Core.dll service/Qt5SerialPort.dll bin/tarvelle-monitorctl.exe bin/Qt5Core.dll; do
        [ -f "$installed/$file" ] || fail "no $file in Program Files"
    done
    # The command line on the system's PATH.
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH \
        >"$work/path.out" 2>&1 || true
    tr -d '\r' <"$work/path.out" | grep -qi 'C:\\Program Files\\Tarvelle Monitor\\bin' ||
        fail "bin\\ is not on the system's PATH: $(tr -d '\r' <"$work/path.out" | grep -i path)"
}
path_has_bin() {
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH \
        2>/dev/null | grep -qi 'Tarvelle Monitor\\bin'
}

# A copy of the build whose every file ends in MARK (Windows loads a PE file
# with bytes after its last section): the new version's files are told from
# the old ones by it.
marked_build() {
    local into=$1 mark=$2 file
    rm -rf "$into"
    mkdir -p "$into/dist" "$into/cmake/src/installer"
    cp -r "$build/dist/tarvelle-monitor" "$into/dist/"
    cp "$build/cmake/src/installer/tarvelle-closetray.exe" "$into/cmake/src/installer/"
    while IFS= read -r file; do
        printf '%s' "$mark" >>"$file"
    done < <(find "$into/dist" -type f)
}

# The installer's word alone (its helper with no user to ask through the
# single-instance pipe) ends a tray program: what reaches the tray programs
# of other sessions.
upgrade_word_closes_tray() {
    echo "--- the installer's word closes a tray program"
    wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    sleep 8
    kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program did not start"
    (cd "$tools" && timeout 60 wine tarvelle-closetray.exe "$(winepath -w "$installed")." \
        >/dev/null 2>&1) || fail "the helper waited in vain for the tray program to end"
    if kill -0 "$monitor_pid" 2>/dev/null; then
        fail "the tray program ignored the installer's word"
    else
        echo "the tray program ended on the installer's word"
    fi
    stop "$monitor_pid"
    monitor_pid=""
    # The word is taken back: a tray program started now stays.
    wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    sleep 8
    kill -0 "$monitor_pid" 2>/dev/null || fail "a tray program started after the word ended at once"
    stop "$monitor_pid"
    monitor_pid=""
}

# The upgrade with the installed tray program open as the service's front
# end: no reboot asked (3010), the tray program ended, every file the new
# one, and the service started again on the new executable and its own Qt.
# (Wine replaces files in use, where Windows would queue them for the reboot:
# the test sees the tray program end and every file new.)
upgrade_with_front_end() {
    local msi=$1 dist=$2 upgrade_rc=0 file rel stale=0 old_pid new_pid
    service_control modules && old_pid=$(sed -n 's/^pid //p' "$work/servicecontrol.out" | tr -d '\r')
    wine "$installed/tarvelle-monitor.exe" >/dev/null 2>&1 &
    monitor_pid=$!
    sleep 8
    kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program did not start before the upgrade"
    timeout 300 wine msiexec /i "$msi" /qn || upgrade_rc=$?
    echo "upgrade: msiexec exited $upgrade_rc"
    [ "$upgrade_rc" -ne 3010 ] || fail "the upgrade asks for a reboot (3010)"
    [ "$upgrade_rc" -eq 0 ] || fail "upgrade exited $upgrade_rc"
    ! kill -0 "$monitor_pid" 2>/dev/null || fail "the tray program still runs after the upgrade"
    stop "$monitor_pid"
    monitor_pid=""
    while IFS= read -r file; do
        rel=${file#"$dist"/}
        cmp -s "$file" "$installed/$rel" || { echo "not the new version: $rel"; stale=$((stale + 1)); }
    done < <(find "$dist" -type f)
    [ "$stale" -eq 0 ] || fail "$stale file(s) not replaced by the upgrade"
    echo "every one of $(find "$dist" -type f | wc -l) files is the new version"
    wait_for 30 service_running || fail "service not running after the upgrade"
    if service_control modules; then
        new_pid=$(sed -n 's/^pid //p' "$work/servicecontrol.out" | tr -d '\r')
        tr -d '\r' <"$work/servicecontrol.out" | grep -i 'tarvelle\|qt5' | sed 's/^/  /' || true
        [ "$new_pid" != "$old_pid" ] || fail "the service was not started again"
        tr -d '\r' <"$work/servicecontrol.out" |
            grep -qix 'C:\\Program Files\\Tarvelle Monitor\\service\\tarvelle-monitord.exe' ||
            fail "the service does not run service\\tarvelle-monitord.exe"
        [ "$(tr -d '\r' <"$work/servicecontrol.out" | grep -ci '\\Qt5Core.dll$')" -eq 1 ] &&
            tr -d '\r' <"$work/servicecontrol.out" |
            grep -qix 'C:\\Program Files\\Tarvelle Monitor\\service\\Qt5Core.dll' ||
            fail "the service does not run on the Qt of its own folder"
    else
        fail "the service's modules: $(tr -d '\r' <"$work/servicecontrol.out")"
    fi
}
# === end of the upgrade ======================================================

# === Applications and the orderly reboot over the installed service =========
# Called from run_service with the service running and feeding the board on
# COM5 (its board log $1, the keeper's stderr with Wine's FIXME lines $2).
# The installed command line kicks over the system pipe; a registered
# application that stops kicking is a failing check which, as withhold, stops
# the heartbeats; with Orderly_reboot on, the same miss ends in the orderly
# reboot: the intent record, ~W9 at the board, then InitiateSystemShutdownExW.
# Wine's InitiateSystemShutdownExW is a stub that logs its arguments as a
# FIXME and returns TRUE: it never shuts anything down, so the call is seen in
# that line, reason and message included.
ctl_run() {
    (cd "$work" && timeout 60 wine "$installed/bin/tarvelle-monitorctl.exe" "$@" \
        >"$work/ctl.out" 2>&1)
}
machine_set() {
    wine reg add 'HKLM\Software\Brumholt\Tarvelle Monitor' /v "$1" /t REG_DWORD /d "$2" /f \
        >/dev/null 2>&1
}
machine_unset() {
    wine reg delete 'HKLM\Software\Brumholt\Tarvelle Monitor' /v "$1" /f >/dev/null 2>&1 || true
}
beats_after() { tail -n +"$(($1 + 1))" "$2" | grep -c 'req="~U"' || true; }
journal_has() { tr -d '\r' <"$journal" 2>/dev/null | grep -q "$1"; }

restart_service() {
    wine sc stop TarvelleMonitor >/dev/null 2>&1 || fail "sc stop refused"
    wait_for 30 service_stopped || fail "service not stopped: $(service_state)"
    wine sc start TarvelleMonitor >/dev/null 2>&1 || fail "sc start refused"
    wait_for 30 service_running || fail "service not running again: $(service_state)"
    # Its pipe, before the first request.
    wait_for 30 ctl_run status || fail "the service does not answer: $(tr -d '\r' <"$work/ctl.out")"
}

app_kicks_and_reboot() {
    local log=$1 eventlog=$2 from kicks=0
    echo "--- application kicks over the system pipe (the installed tarvelle-monitorctl)"
    # No hold-off: the test passes on a machine booted a minute ago. Started
    # afresh: the service before held no pipe (another program had it).
    machine_set Hold_off_min 0
    restart_service
    ctl_run app register signage 5 withhold ||
        fail "app register: $(tr -d '\r' <"$work/ctl.out")"
    ctl_run app list || fail "app list: $(tr -d '\r' <"$work/ctl.out")"
    tr -d '\r' <"$work/ctl.out"
    grep -q '^signage: ' "$work/ctl.out" || fail "the registered application is not listed"
    # Kicked well within its timeout, the board is fed on.
    from=$(wc -l <"$log")
    for _ in 1 2 3 4; do
        ctl_run app kick signage --note "rendered item 42" && kicks=$((kicks + 1))
        sleep 2
    done
    [ "$kicks" -eq 4 ] || fail "$((4 - kicks)) of 4 kicks refused: $(tr -d '\r' <"$work/ctl.out")"
    [ "$(beats_after "$from" "$log")" -ge 2 ] || fail "no heartbeats while the application kicked"
    # It stops kicking: missed after 5 s, and the heartbeats stop.
    wait_for 30 journal_has 'signage missed its 5 s deadline' ||
        fail "the miss is not in the service's journal"
    tr -d '\r' <"$journal" | grep -m 1 'signage missed its 5 s deadline' || true
    journal_has "last note 'rendered item 42'" || fail "the miss does not name the last note"
    sleep 1
    from=$(wc -l <"$log")
    sleep 10
    if [ "$(beats_after "$from" "$log")" -eq 0 ]; then
        echo "no heartbeat for 10 s after the miss"
    else
        fail "heartbeats went on after the withholding application missed"
    fi
    # Meanwhile a job under app exec: registered, run, and its status
    # passed on; a status other than 0 fails the application (reported only).
    local exec_rc=0
    ctl_run app exec nightly --timeout 30 -- cmd.exe /c exit 3 || exec_rc=$?
    tr -d '\r' <"$work/ctl.out"
    [ "$exec_rc" -eq 3 ] || fail "app exec passed on $exec_rc, not the command's 3"
    grep -q 'app exec nightly: cmd.exe exited with status 3' "$work/ctl.out" ||
        fail "app exec does not report the command's status"
    wait_for 10 journal_has 'nightly failed at .*cmd.exe exited with status 3' ||
        fail "the failed job is not in the service's journal"
    ctl_run app unregister nightly || fail "app unregister nightly: $(tr -d '\r' <"$work/ctl.out")"

    # A kick brings it back, and the heartbeat with it.
    ctl_run app kick signage || fail "the kick after the miss was refused"
    from=$(wc -l <"$log")
    wait_for 15 eval '[ "$(beats_after "$from" "$log")" -ge 1 ]' ||
        fail "no heartbeat after the application kicked again"

    echo "--- the orderly reboot a miss leads to"
    # The state folder's intent record, as the service writes it.
    local record="$WINEPREFIX/drive_c/ProgramData/Tarvelle Monitor/withholding.json"
    machine_set Orderly_reboot 1
    ctl_run reload || true
    from=$(wc -l <"$log")
    ctl_run app kick signage --note "rendered item 43" || fail "kick refused"
    wait_for 60 grep -q 'fixme:advapi:InitiateSystemShutdownExW' "$eventlog" ||
        fail "InitiateSystemShutdownExW was not called"
    local call
    call=$(grep -m 1 'fixme:advapi:InitiateSystemShutdownExW' "$eventlog" | tr -d '\r' || true)
    echo "the call: ${call#*:}"
    # Local machine, the evidence as the message, no delay, no forced close,
    # a reboot, and SHTDN_REASON_FLAG_PLANNED | MAJOR_APPLICATION |
    # MINOR_MAINTENANCE.
    [[ "$call" == *'(null) L"Tarvelle Monitor: '*'signage missed its 5 s deadline'*'" 0 0 1 0x80040001'* ]] ||
        fail "not the planned reboot with the evidence as its message"
    # First the intent record, then the board's longest period, then the call.
    [ -f "$record" ] && grep -q '"reboot_asked": *true' "$record" ||
        fail "no intent record of the reboot: $(cat "$record" 2>/dev/null)"
    local written_ms w9_ms
    written_ms=$(($(stat -c %.9Y "$record" 2>/dev/null | tr -d . || echo 0) / 1000000))
    w9_ms=$(tail -n +"$((from + 1))" "$log" | awk '/ RX req="~W9"/ { sub(/^t=/, "", $NF); print $NF; exit }')
    if [ -z "$w9_ms" ]; then
        fail "no ~W9 at the board before the reboot"
    else
        echo "intent record written $((w9_ms - written_ms)) ms before ~W9 reached the board"
        [ "$written_ms" -le "$w9_ms" ] || fail "~W9 reached the board before the intent record"
    fi
    tr -d '\r' <"$journal" | grep 'Orderly reboot' | tail -n 3 || true
    tr -d '\r' <"$journal" | awk '
        /Orderly reboot: intent recorded/ && !intent { intent = NR }
        /Orderly reboot: the system accepted/ && intent { accepted = NR }
        END { exit !(intent && accepted > intent) }' ||
        fail "the journal does not show the intent, then the accepted reboot"

    # Back as it was: no application, no reboot, the hold-off.
    ctl_run app unregister signage || fail "app unregister: $(tr -d '\r' <"$work/ctl.out")"
    machine_unset Orderly_reboot
    machine_unset Hold_off_min
    restart_service
}
# === end of applications and the orderly reboot =============================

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
    # fixme+advapi: the orderly reboot's call, which Wine only logs.
    (cd "$tools" && WINEDEBUG=err+all,warn-all,fixme-all,+eventlog,fixme+advapi \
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
    installed_layout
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
    wine "$installed/service/tarvelle-monitord.exe" --control system --config "$(winepath -w "$work/impostor.ini")" \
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

    app_kicks_and_reboot "$log" "$eventlog"

    # The same program as a later version: what an update does.
    echo "--- upgrade"
    upgrade_word_closes_tray
    marked_build "$work/upgrade-build" "tarvelle-upgrade-9.9.9"
    if TARVELLE_MSI_VERSION=9.9.9 "$here/package.sh" "$work/upgrade-build" "$work/upgrade" >/dev/null; then
        upgrade_with_front_end "$work/upgrade/tarvelle-monitor-9.9.9-x64.msi" \
            "$work/upgrade-build/dist/tarvelle-monitor"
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
            $1 == "TrayExe" || $1 == "ServiceExe" || $1 == "CtlExe" {
                print $1 " " $5; if ($5 ~ /^[0-9]+\.[0-9]+\.[0-9]+\.0$/) programs++ }
            # Each of the three runtimes has its own Qt5Core.dll.
            $3 ~ /Qt5Core.dll/ { print $1 " " $5; if ($5 ~ /^5\.15\./) qt++ }
            END { exit programs != 3 || qt != 3 }' || fail "the MSI's File table lacks the programs' versions"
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
    ! path_has_bin || fail "bin\\ is still on the system's PATH"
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
