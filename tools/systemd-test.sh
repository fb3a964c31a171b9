#!/usr/bin/env bash
# The Debian package and its service under a real systemd: the installed
# /lib/systemd/systemd runs as PID 1 of private pid, mount, uts, ipc, net and
# cgroup namespaces, on an overlay of / whose changes live in a tmpfs and
# vanish with it. In there the test installs the package, gives the service a
# board (the virtual board on a pseudo-terminal behind /dev/ttyUSB0, a node of
# the private /dev: the machine's own devices are never seen), and checks:
#   - install: the system user, the unit enabled and started, idle quietly
#     while no port is set;
#   - the board fed; logind's delay lock held; ~P1 before sleep, ~P0 after
#     (a fake logind on the system bus sends PrepareForSleep);
#   - the control endpoint: nobody may check but not pulse; systemctl reload
#     returns once the board has the new period;
#   - a reload of a configuration that cannot be read, or that would drop
#     the port, fails and keeps the board fed;
#   - a sleep that stays prepared longer than WatchdogSec= does not get the
#     service killed;
#   - the system's own shutdown gives the board its longest period first; a
#     check that keeps failing makes the service ask logind for an orderly
#     reboot, after its intent record and ~W9 at the board;
#   - a unit check watches a unit of this systemd over the system bus: it
#     passes while the unit is active, and once the unit is stopped its two
#     failed runs of three withhold the heartbeat at the board; a unit that
#     does not exist is reported as not found;
#   - a node the unit's device policy refuses is named as refused;
#   - upgrade: the service restarted, the configuration and both journals kept;
#   - ping mode to 127.0.0.1: the echo requests sent by the service itself,
#     on the raw ICMP socket the unit's CAP_NET_RAW allows, the board fed;
#   - a stop pauses the board's timer (the package's Stop_action=pause) and
#     says so at warning; the next start resumes it;
#   - remove: the service stopped, prerm saying what the board does; purge:
#     its state, links and settings gone;
#   - reinstalled, with a check that keeps failing, the service asks the real
#     logind for an orderly reboot, polkit lets its user by the package's
#     rule, and systemd reboots; the board got ~W9 first and is left counting.
# Needs root; exits 77 (skip) where the namespaces cannot be made here.
#   tools/systemd-test.sh [DEB [BOARD_EXE]]
# DEB defaults to build-package/tarvelle-monitor_*.deb, BOARD_EXE to
# build/tools/virtual-board/tarvelle-virtual-board.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0

skip() { echo "SKIP: $1"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "a private systemd needs root"
deb=${1:-$(ls build-package/tarvelle-monitor_*.deb 2>/dev/null | head -n 1)}
board=${2:-build/tools/virtual-board/tarvelle-virtual-board}
[ -f "$deb" ] || { echo "FAIL: no package (run tools/package.sh)"; exit 1; }
[ -x "$board" ] || { echo "FAIL: no virtual board at $board"; exit 1; }
for tool in unshare nsenter setpriv dpkg-deb /lib/systemd/systemd /usr/bin/dbus-daemon; do
    command -v "$tool" >/dev/null || skip "$tool is missing (packages util-linux, systemd, dbus)"
done
grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null || true
grep -qw overlay /proc/filesystems || skip "no overlay file system"

# A cgroup2 tree to give systemd a part of: the whole hierarchy on a unified
# host, its cgroup2 part on a hybrid one.
cgroot=
for dir in /sys/fs/cgroup /sys/fs/cgroup/unified; do
    if [ "$(stat -fc %T "$dir" 2>/dev/null)" = cgroup2fs ]; then
        cgroot=$dir
        break
    fi
done
[ -n "$cgroot" ] || skip "no cgroup2 hierarchy"

work=$(mktemp -d /tmp/tarvelle-systemd.XXXXXX)
chmod 755 "$work"
cg=$cgroot/tarvelle-systemd-test.$$
pid1=
unshare_pid=

# Removes a cgroup and what systemd made below it, deepest first.
remove_cgroup() {
    [ -d "$1" ] || return 0
    find "$1" -depth -type d -exec rmdir {} + 2>/dev/null || true
}

cleanup() {
    # Killing PID 1 of the namespace ends every process in it; systemd never
    # runs a shutdown of its own here.
    if [ -n "$pid1" ]; then
        kill -KILL "$pid1" 2>/dev/null || true
    fi
    if [ -n "$unshare_pid" ]; then
        wait "$unshare_pid" 2>/dev/null || true
    fi
    for _ in $(seq 50); do
        [ -d "$cg" ] || break
        remove_cgroup "$cg"
        [ -d "$cg" ] && sleep 0.1
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# What the package test leaves in the namespace's /srv/tarvelle-test.
mkdir -p "$work/share" "$work/root"
cp "$deb" "$work/share/new.deb"
cp "$board" "$work/share/virtual-board"
cp tests/support/fake_logind.py "$work/share/"
# The previous build: the same package, one version lower.
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -R "$deb" "$work/previous"
sed -i "s/^Version: .*/Version: ${version}~previous/" "$work/previous/DEBIAN/control"
dpkg-deb -b -Zxz "$work/previous" "$work/share/previous.deb" >/dev/null
rm -rf "$work/previous"

# PID 1's first steps, as root of the new namespaces: the overlay root, fresh
# /proc, read-only /sys, a tmpfs /dev with a private devpts and the few nodes
# a system needs, tmpfs /run and /tmp, the cgroup2 subtree; the host's
# timers, gettys and services masked; then systemd.
cat >"$work/init.sh" <<'EOF'
set -eu
work=$1
mount --make-rprivate /
mkdir -p "$work/layer"
mount -t tmpfs -o mode=755 tmpfs "$work/layer"
mkdir "$work/layer/upper" "$work/layer/work"
r=$work/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/layer/upper,workdir=$work/layer/work" "$r"
mount -t proc proc "$r/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$r/sys"
mount -t cgroup2 -o nosuid,nodev,noexec cgroup2 "$r/sys/fs/cgroup"
mount -t tmpfs -o mode=755,nosuid tmpfs "$r/dev"
mkdir "$r/dev/pts" "$r/dev/shm" "$r/dev/net"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$r/dev/pts"
ln -s pts/ptmx "$r/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$r/dev/shm"
mknod -m 666 "$r/dev/null" c 1 3
mknod -m 666 "$r/dev/zero" c 1 5
mknod -m 666 "$r/dev/full" c 1 7
mknod -m 666 "$r/dev/random" c 1 8
mknod -m 666 "$r/dev/urandom" c 1 9
mknod -m 666 "$r/dev/tty" c 5 0
ln -s /proc/self/fd "$r/dev/fd"
ln -s /proc/self/fd/0 "$r/dev/stdin"
ln -s /proc/self/fd/1 "$r/dev/stdout"
ln -s /proc/self/fd/2 "$r/dev/stderr"
mount -t tmpfs -o mode=755,nosuid,nodev tmpfs "$r/run"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$r/tmp"
mkdir -p "$r/srv/tarvelle-test"
mount --bind "$work/share" "$r/srv/tarvelle-test"

# Only what the test needs starts: no host services, timers, gettys or mounts.
rm -f "$r"/etc/systemd/system/*.wants/*
for unit in getty.target console-getty.service timers.target systemd-timesyncd.service \
    systemd-pstore.service remote-fs.target; do
    ln -sf /dev/null "$r/etc/systemd/system/$unit"
done
# The host's init scripts would come back through the SysV generator.
mkdir -p "$r/etc/systemd/system-generators"
ln -sf /dev/null "$r/etc/systemd/system-generators/systemd-sysv-generator"
ln -sf /dev/null "$r/etc/systemd/system-generators/systemd-rc-local-generator"
: >"$r/etc/fstab"
# A container image's policy-rc.d (exit 101) would keep the package's
# scripts from starting and restarting the service, as no real system does.
rm -f "$r/usr/sbin/policy-rc.d"
echo tarvelle-test >"$r/etc/hostname"
hostname tarvelle-test

cd "$r"
mkdir -p .oldroot
pivot_root . .oldroot
umount -l /.oldroot
rmdir /.oldroot
exec /lib/systemd/systemd --system --log-target=journal-or-kmsg
EOF

mkdir "$cg" || skip "cannot make the cgroup $cg"
(
    echo "$BASHPID" >"$cg/cgroup.procs"
    # systemd in here must not load modules, set the clock or touch hardware.
    exec setpriv --bounding-set -sys_module,-sys_time,-sys_rawio \
        unshare --fork --pid --mount --uts --ipc --net --cgroup --propagation private \
        env -i container=tarvelle-test PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/sh "$work/init.sh" "$work"
) >"$work/init.log" 2>&1 </dev/null &
unshare_pid=$!
for _ in $(seq 100); do
    pid1=$(cat "/proc/$unshare_pid/task/$unshare_pid/children" 2>/dev/null | awk '{print $1}')
    [ -n "$pid1" ] && break
    sleep 0.05
done
[ -n "$pid1" ] || { cat "$work/init.log"; skip "the namespaces could not be made"; }
grep -q "tarvelle-systemd-test.$$" "/proc/$pid1/cgroup" || {
    cat "$work/init.log"
    skip "systemd could not be given a cgroup of its own"
}
# Left in systemd's root cgroup, the unshare process would be a member it
# cannot see from its pid namespace: GetUnitProcesses fails with EIO.
echo "$unshare_pid" >"$cgroot/cgroup.procs"

inside() {
    nsenter --target "$pid1" --mount --uts --ipc --net --pid --cgroup --root --wd \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb SYSTEMD_PAGER= "$@"
}

fail() {
    echo "FAIL: $1"
    echo "--- init"
    tail -n 20 "$work/init.log" || true
    if [ -n "$pid1" ] && kill -0 "$pid1" 2>/dev/null; then
        echo "--- systemctl --failed"
        inside systemctl --failed --no-legend 2>&1 | head -n 20 || true
        echo "--- journal of the service"
        inside journalctl -u tarvelle-monitord --no-pager -n 40 2>&1 || true
        echo "--- board"
        inside tail -n 20 /srv/tarvelle-test/board.log 2>&1 || true
    fi
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND every 0.2 s.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local tries=$((seconds * 5))
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    fail "$what (waited $seconds s)"
}

echo "== systemd as PID 1 of its own namespaces"
booted() {
    local state
    state=$(inside systemctl is-system-running 2>/dev/null) || true
    [ "$state" = running ] || [ "$state" = degraded ]
}
wait_for 60 "systemd did not finish starting" booted
state=$(inside systemctl is-system-running 2>/dev/null) || true
if [ "$state" != running ]; then
    # Units of this machine that cannot start in here are not the package's
    # business; the checks below look at its own.
    echo "(the system is $state: $(inside systemctl --failed --no-legend --plain | awk '{print $1}' | xargs))"
fi
echo "running after ${SECONDS} s"

apt_get() {
    inside env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 -y -q \
        --no-install-recommends "$@" >>"$work/apt.log" 2>&1 || {
        tail -n 30 "$work/apt.log"
        fail "apt-get $*"
    }
}
unit_property() { inside systemctl show -P "$1" tarvelle-monitord; }
# The service's own lines in the journal (not systemd's about it).
service_lines() { inside journalctl --no-pager -q -o cat _SYSTEMD_UNIT=tarvelle-monitord.service "$@"; }
board_count() { grep -c "RX req=\"$1\"" "$work/share/board.log" 2>/dev/null || true; }

echo "== install the previous build"
apt_get install /srv/tarvelle-test/previous.deb
inside getent passwd tarvelle-monitord >/dev/null || fail "no system user tarvelle-monitord"
inside id -nG tarvelle-monitord | grep -qw dialout || fail "tarvelle-monitord is not in dialout"
[ "$(inside systemctl is-enabled tarvelle-monitord)" = enabled ] || fail "the unit is not enabled"
wait_for 20 "the service did not start" inside systemctl is-active -q tarvelle-monitord
[ "$(unit_property User)" = tarvelle-monitord ] || fail "the unit runs as $(unit_property User)"
started() { service_lines | grep -q 'Started Tarvelle Monitor'; }
wait_for 10 "no start line" started
# A fresh install has no port: one line at information, no error, nothing
# sent anywhere.
sleep 4
idle=$(service_lines)
[ "$(printf '%s\n' "$idle" | grep -c .)" -eq 1 ] || fail "the idle service wrote more than one line: $idle"
printf '%s\n' "$idle" | grep -q "without a port: idle, nothing is sent. Set Port= in /etc/tarvelle-monitor.conf" ||
    fail "the idle line does not say how to give a port: $idle"
[ -z "$(service_lines -p warning)" ] || fail "the idle service warned: $(service_lines -p warning)"
inside systemctl show -P StatusText tarvelle-monitord | grep -q "^No port chosen" ||
    fail "status: $(unit_property StatusText)"
echo "installed: enabled, running as tarvelle-monitord, idle: $idle"

echo "== a board on /dev/ttyUSB0"
# Ordered before the service, so that a shutdown stops the service first and
# the board still logs what the service's stop sends.
inside systemd-run -q --unit=tarvelle-board --property=KillSignal=SIGTERM \
    --property=Before=tarvelle-monitord.service \
    /srv/tarvelle-test/virtual-board --link /dev/ttyUSB0 --log /srv/tarvelle-test/board.log
wait_for 10 "the virtual board did not start" inside test -L /dev/ttyUSB0
# As a USB serial node: root:dialout, 0660.
inside sh -c 'chgrp dialout "$(readlink -f /dev/ttyUSB0)" && chmod 660 "$(readlink -f /dev/ttyUSB0)"'
# The shipped file holds the port as an example to uncomment, once.
inside sed -i 's|^;Port=.*|Port=/dev/ttyUSB0|' /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
wait_for 15 "no heartbeat reached the board" inside grep -q 'RX req="~U"' /srv/tarvelle-test/board.log
answering() { unit_property StatusText | grep -q '^Board answering on /dev/ttyUSB0'; }
wait_for 10 "the status does not say the board answers" answering
[ -z "$(service_lines -p err)" ] || fail "errors: $(service_lines -p err)"
echo "fed: $(unit_property StatusText)"

echo "== the control endpoint"
as_nobody() { inside setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
check=$(as_nobody tarvelle-monitorctl check) || fail "check as nobody: $check"
printf '%s\n' "$check" | grep -q '^TARVELLE OK - Board answering on /dev/ttyUSB0' || fail "check: $check"
if refusal=$(as_nobody tarvelle-monitorctl pulse 4 power 2>&1); then
    fail "nobody could pulse: $refusal"
fi
sleep 1
[ "$(board_count "~S4")" -eq 0 ] || fail "a refused pulse reached the board"
echo "nobody: $check; pulse refused: $refusal"
# systemctl reload returns once the board has the period: no waiting here.
inside sh -c 'sed -i "/^Time=/d" /etc/tarvelle-monitor.conf && echo Time=3 >>/etc/tarvelle-monitor.conf'
inside systemctl reload tarvelle-monitord
[ "$(board_count "~W3")" -ge 1 ] || fail "systemctl reload returned before ~W3 reached the board"
echo "reload: ~W3 at the board when systemctl reload returned"

echo "== a reload that would stop the feeding"
inside cp -p /etc/tarvelle-monitor.conf /root/good.conf
# refused_reload WHAT REASON: systemctl reload fails, the reason at err, and
# heartbeats go on; then the good file is put back.
refused_reload() {
    local what=$1 reason=$2 beats
    errors=$(service_lines -p err | grep -c "Reload refused" || true)
    if inside systemctl reload tarvelle-monitord 2>/dev/null; then
        fail "systemctl reload succeeded with $what"
    fi
    refusal_logged() { [ "$(service_lines -p err | grep -c "Reload refused")" -gt "$errors" ]; }
    wait_for 5 "no refusal at err for $what" refusal_logged
    service_lines -p err | grep "Reload refused" | tail -n 1 | grep -qF "$reason" ||
        fail "the refusal for $what does not say \"$reason\": $(service_lines -p err | tail -n 1)"
    beats=$(board_count "~U")
    more() { [ "$(board_count "~U")" -ge $((beats + 2)) ]; }
    wait_for 10 "no heartbeat after the refused reload ($what)" more
    inside rm -rf /etc/tarvelle-monitor.conf
    inside cp -p /root/good.conf /etc/tarvelle-monitor.conf
    echo "refused ($what): $(service_lines -p err | grep "Reload refused" | tail -n 1)"
}
inside sed -i 's|^Port=|Prot=|' /etc/tarvelle-monitor.conf
refused_reload "Prot=" "did you mean Port=?"
inside sed -i 's|^Port=.*|&\nPort=|' /etc/tarvelle-monitor.conf
refused_reload "a second, empty Port=" "Port= is empty in /etc/tarvelle-monitor.conf"
inside chmod 600 /etc/tarvelle-monitor.conf
refused_reload "a file of mode 0600, root's" "Cannot read /etc/tarvelle-monitor.conf"
inside sh -c 'rm /etc/tarvelle-monitor.conf && mkdir /etc/tarvelle-monitor.conf'
refused_reload "a folder" "is a folder, not a settings file"
inside rm /etc/tarvelle-monitor.conf
refused_reload "no file" "does not exist"
check_out=$(inside tarvelle-monitord --check-config /etc/tarvelle-monitor.conf) ||
    fail "--check-config found problems in the good file: $check_out"
inside systemctl reload tarvelle-monitord || fail "the mended file's reload failed"

echo "== sleep"
if inside systemctl is-active -q systemd-logind; then
    inhibits() { inside systemd-inhibit --list --no-pager | grep 'Tarvelle Monitor' | grep -q 'sleep.*delay'; }
    wait_for 10 "logind shows no delay lock of the service" inhibits
    echo "logind: $(inside systemd-inhibit --list --no-pager | grep 'Tarvelle Monitor' | tr -s ' ')"
else
    fail "systemd-logind does not run: $(inside systemctl status --no-pager systemd-logind 2>&1 | tail -n 5)"
fi
[ -z "$(service_lines -p warning | grep -i sleep)" ] || fail "$(service_lines -p warning | grep -i sleep)"
# Real sleep is out of reach here; a fake logind takes the real one's name and
# sends PrepareForSleep. The service takes a lock from it as it appears.
inside systemctl mask -q --runtime systemd-logind
inside systemctl stop systemd-logind
inside systemd-run -q --unit=tarvelle-fake-logind \
    /usr/bin/python3 /srv/tarvelle-test/fake_logind.py unix:path=/run/dbus/system_bus_socket
fake() {
    inside busctl --system call org.freedesktop.login1 /org/freedesktop/login1 \
        org.tarvelle.test.FakeLogind "$@"
}
locked() { fake OpenLocks | grep -q '^u [1-9]'; }
wait_for 15 "the service took no lock from the new logind" locked
fake EmitPrepareForSleep b true >/dev/null
wait_for 5 "no ~P1 before sleep" grep -q 'RX req="~P1"' "$work/share/board.log"
released() { ! locked; }
wait_for 5 "the lock was not let go for the sleep" released
# A sleep that stays prepared past WatchdogSec= (30 s): the service still
# tells the manager it is alive, and is not killed.
invocation=$(unit_property InvocationID)
sleep 35
[ "$(unit_property InvocationID)" = "$invocation" ] ||
    fail "the service was restarted during the sleep: $(service_lines | tail -n 5)"
inside systemctl is-active -q tarvelle-monitord || fail "the service died during the sleep"
fake EmitPrepareForSleep b false >/dev/null
wait_for 5 "no ~P0 after waking" grep -q 'RX req="~P0"' "$work/share/board.log"
wait_for 10 "no lock taken again after waking" locked
echo "sleep: ~P1 before, lock released, ~P0 after, lock taken again"

echo "== the system's shutdown and the orderly reboot"
# A shutdown the system begins by itself: the board's longest period first.
longest=$(board_count "~W9")
fake EmitPrepareForShutdown b true >/dev/null
more_longest() { [ "$(board_count "~W9")" -gt "$longest" ]; }
wait_for 5 "no ~W9 when the system began to shut down" more_longest
periods=$(board_count "~W3")
fake EmitPrepareForShutdown b false >/dev/null
period_back() { [ "$(board_count "~W3")" -gt "$periods" ]; }
wait_for 5 "the period did not come back when the shutdown was called off" period_back
# A check that keeps failing: the package's configuration reboots in order,
# the board's longest period first. The fake logind only records the call.
inside cp -p /etc/tarvelle-monitor.conf /root/before-reboot.conf
inside sh -c 'sed -i "/^Ping_mode=/d" /etc/tarvelle-monitor.conf &&
    printf "Ping_mode=yes\nPing_mode_Addr=tcp:127.0.0.1:9\nHold_off_min=0\n" >>/etc/tarvelle-monitor.conf'
inside systemctl reload tarvelle-monitord
asked() { fake RebootCalls | grep -q '^a(xb) [1-9]'; }
wait_for 30 "logind was not asked to reboot: $(service_lines | tail -n 3)" asked
asked_at=$(fake RebootCalls | awk '{print $3}')
longest_at=$(grep 'RX req="~W9"' "$work/share/board.log" | tail -n 1 | sed 's/.* t=//')
[ "$longest_at" -le "$asked_at" ] || fail "~W9 reached the board after the reboot was asked"
inside grep -q '"reboot_asked": true' /var/lib/tarvelle-monitor/withholding.json ||
    fail "no intent record before the reboot"
inside grep -q "rebooting in order" /var/lib/tarvelle-monitor/events.log ||
    fail "the event journal does not say the reboot"
echo "reboot: intent recorded, ~W9 at the board, then logind asked"
inside rm -f /etc/tarvelle-monitor.conf
inside cp -p /root/before-reboot.conf /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
inside systemctl stop tarvelle-fake-logind
inside systemctl unmask -q --runtime systemd-logind

echo "== a unit check against this systemd's own units"
# A unit of this box that the service's check watches over the system bus,
# asked as the service's own user; and one that does not exist, reported only.
inside sh -c 'printf "[Service]\nExecStart=/bin/sleep infinity\n" >/etc/systemd/system/tarvelle-watched.service'
inside systemctl daemon-reload
inside systemctl start tarvelle-watched
inside cp -p /etc/tarvelle-monitor.conf /root/before-unit.conf
# Two failed runs of the last three withhold; nothing gentler is taken first
# (no repair command, no NetworkManager here, no reboot).
inside sh -c 'sed -i "/^Hold_off_min=/d; s/^Orderly_reboot=.*/Orderly_reboot=no/" /etc/tarvelle-monitor.conf &&
    printf "Hold_off_min=0\n[check.watched]\nKind=unit\nUnit=tarvelle-watched.service\nInterval_s=1\nFailures=2\nRuns=3\n[check.missing]\nKind=unit\nUnit=tarvelle-nosuch.service\nAction=report\nInterval_s=1\n" >>/etc/tarvelle-monitor.conf'
inside systemctl reload tarvelle-monitord
check_line() { inside tarvelle-monitorctl checks "$1" 2>&1; }
watched_passes() { check_line watched | grep -q '^watched unit withhold: pass .*: tarvelle-watched.service is active (running), loaded$'; }
wait_for 10 "the watched unit's check does not pass: $(check_line watched)" watched_passes
missing_fails() { check_line missing | grep -q '^missing unit report: fail .*: tarvelle-nosuch.service is inactive (dead), not-found$'; }
wait_for 10 "the missing unit is not reported as such: $(check_line missing)" missing_fails
# A report-only failure never withholds.
beats=$(board_count "~U")
beats_after() { [ "$(board_count "~U")" -gt "$beats" ]; }
wait_for 10 "no heartbeat while a report-only check fails" beats_after
answering || fail "not answering while a report-only check fails: $(unit_property StatusText)"
echo "unit: $(check_line watched); $(check_line missing)"
inside systemctl stop tarvelle-watched
withheld() { unit_property StatusText | grep -q '^Heartbeats withheld: watched (unit) tarvelle-watched.service is inactive (dead), loaded for [23] of 3 runs'; }
wait_for 15 "the stopped unit did not withhold the heartbeat: $(unit_property StatusText)" withheld
beats=$(board_count "~U")
sleep 7 # two heartbeats' time
[ "$(board_count "~U")" -eq "$beats" ] || fail "heartbeats reached the board while the unit was stopped"
inside grep -q 'Check watched (unit, withhold): fail: tarvelle-watched.service is inactive (dead)' \
    /var/lib/tarvelle-monitor/events.log || fail "the event journal does not say the check failed"
echo "stopped: $(unit_property StatusText); no ~U for 7 s"
inside systemctl start tarvelle-watched
wait_for 15 "heartbeats did not resume with the unit active again" beats_after
inside rm -f /etc/tarvelle-monitor.conf
inside cp -p /root/before-unit.conf /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
inside systemctl stop tarvelle-watched
echo "started again: the board fed"

echo "== a node the device policy refuses"
# A character device of a major number no driver has, named as a serial port
# of a kind the unit does not list.
inside mknod -m 660 /dev/ttyAMA0 c 240 0
inside chgrp dialout /dev/ttyAMA0
inside sed -i 's|^Port=.*|Port=/dev/ttyAMA0|' /etc/tarvelle-monitor.conf
# No board takes the period there: the reload says so, and fails.
if inside systemctl reload tarvelle-monitord 2>/dev/null; then
    fail "a reload whose period no board took succeeded"
fi
refused="Port /dev/ttyAMA0 refused by the service's device policy (Operation not permitted)"
refusal_said() { service_lines -p err | grep -qF "$refused"; }
wait_for 10 "no refusal in the journal" refusal_said
service_lines -p err | grep -F "$refused" | grep -q "DeviceAllow=" || fail "the refusal names no setting"
echo "refused: $(service_lines -p err | grep -F "$refused" | tail -n 1)"
inside sed -i 's|^Port=.*|Port=/dev/ttyUSB0|' /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
wait_for 10 "the board is not fed again" answering

echo "== stop and start"
pauses=$(board_count "~P1")
inside systemctl stop tarvelle-monitord
stop_warning="The board's timer is paused: the board will not reset this computer"
service_lines -p warning | grep -qF "$stop_warning" ||
    fail "the stop did not say what the board does: $(service_lines | tail -n 3)"
[ "$(board_count "~P1")" -gt "$pauses" ] || fail "the stop did not pause the board's timer"
resumes=$(board_count "~P0")
inside systemctl start tarvelle-monitord
resumed() { [ "$(board_count "~P0")" -gt "$resumes" ]; }
wait_for 10 "the start did not resume the board's timer" resumed
wait_for 10 "the board is not fed after the start" answering
echo "stop: $(service_lines -p warning | grep -F "$stop_warning" | tail -n 1); start: ~P0"

echo "== upgrade to $version"
invocation=$(unit_property InvocationID)
journal_lines=$(inside sh -c 'wc -l </var/lib/tarvelle-monitor/events.log')
beats=$(board_count "~U")
apt_get install /srv/tarvelle-test/new.deb
[ "$(inside dpkg-query -W -f='${Version}' tarvelle-monitor)" = "$version" ] || fail "not upgraded"
wait_for 20 "the service is not running after the upgrade" inside systemctl is-active -q tarvelle-monitord
[ "$(unit_property InvocationID)" != "$invocation" ] || fail "the upgrade did not restart the service"
inside grep -qx 'Port=/dev/ttyUSB0' /etc/tarvelle-monitor.conf || fail "the upgrade lost the configuration"
after=$(inside sh -c 'wc -l </var/lib/tarvelle-monitor/events.log')
[ "$after" -gt "$journal_lines" ] || fail "the event journal did not survive the upgrade ($journal_lines, then $after lines)"
service_lines | grep -qF "$refused" || fail "the system journal lost the lines before the upgrade"
more_beats() { [ "$(board_count "~U")" -gt "$beats" ]; }
wait_for 15 "no heartbeat after the upgrade" more_beats
echo "upgraded: restarted, configuration and journals kept, the board fed again"

echo "== ping mode's echo requests, sent by the service itself"
# The unit's ambient CAP_NET_RAW gives the service a raw ICMP socket of its
# own under the unit's sandbox: no ping(8) runs on the tick.
inside cp -p /etc/tarvelle-monitor.conf /root/before-ping.conf
inside sh -c 'sed -i "/^Ping_mode/d" /etc/tarvelle-monitor.conf &&
    printf "Ping_mode=yes\nPing_mode_Addr=127.0.0.1\n" >>/etc/tarvelle-monitor.conf'
inside systemctl reload tarvelle-monitord
echoing() { service_lines | grep -qF "Ping mode sends its IPv4 echo requests itself"; }
wait_for 10 "the service does not send its echo requests itself: $(service_lines | grep 'Ping mode' | tail -n 1)" echoing
beats=$(board_count "~U")
wait_for 10 "no heartbeat while 127.0.0.1 answers the service's echo requests" more_beats
inside rm -f /etc/tarvelle-monitor.conf
inside cp -p /root/before-ping.conf /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
echo "ping mode: $(service_lines | grep -F 'Ping mode sends' | tail -n 1), the board fed"

echo "== remove"
apt_get remove tarvelle-monitor
grep -q "tarvelle-monitord stops: it pauses the watchdog board's timer" "$work/apt.log" ||
    fail "the removal did not say what the board does: $(tail -n 10 "$work/apt.log")"
inside systemctl is-active -q tarvelle-monitord && fail "the service still runs after removal"
inside pgrep -f "^/usr/bin/tarvelle-monitord" >/dev/null && fail "a tarvelle-monitord process is left"
inside test -e /usr/bin/tarvelle-monitord && fail "the program is still installed"
inside test -f /etc/tarvelle-monitor.conf || fail "removal took the configuration (only a purge may)"
service_lines | tail -n 1 | grep -q "Stopped in order" || fail "the service did not stop in order: $(service_lines | tail -n 1)"
service_lines -p warning | tail -n 1 | grep -qF "$stop_warning" ||
    fail "the removal's stop did not say what the board does: $(service_lines -p warning | tail -n 1)"
echo "removed: stopped in order, configuration kept"

echo "== purge"
apt_get purge tarvelle-monitor
left=$(inside sh -c 'ls -d /etc/tarvelle-monitor.conf /etc/systemd/system/tarvelle-monitord.service \
    /etc/systemd/system/*.wants/tarvelle-monitord.service /var/lib/private/tarvelle-monitor \
    /var/lib/tarvelle-monitor /var/lib/systemd/deb-systemd-helper-enabled/tarvelle-monitord.service.dsh-also \
    /var/lib/systemd/deb-systemd-helper-enabled/*.wants/tarvelle-monitord.service \
    /var/lib/systemd/deb-systemd-helper-masked/tarvelle-monitord.service 2>/dev/null' || true)
[ -z "$left" ] || fail "the purge left: $(echo $left)"
[ -z "$(inside systemctl list-unit-files --no-legend 'tarvelle-monitord*')" ] ||
    fail "systemd still knows the unit: $(inside systemctl list-unit-files --no-legend 'tarvelle-monitord*')"
echo "purged: no configuration, state, unit links or helper records left"

echo "== an orderly reboot the service asks for, performed by systemd"
apt_get install /srv/tarvelle-test/new.deb
inside sed -i 's|^;Port=.*|Port=/dev/ttyUSB0|' /etc/tarvelle-monitor.conf
inside systemctl reload tarvelle-monitord
wait_for 15 "the reinstalled service does not feed the board" answering
systemd_version=$(inside systemctl --version | awk 'NR==1{print $2}')
pauses=$(board_count "~P1")
longest=$(board_count "~W9")
# A check that keeps failing. The real logind asks polkit, which lets the
# service's user reboot by the package's rule alone (without it the user
# would need an administrator's password); systemd then reboots the box.
inside sh -c 'sed -i "/^Ping_mode=/d" /etc/tarvelle-monitor.conf &&
    printf "Ping_mode=yes\nPing_mode_Addr=tcp:127.0.0.1:9\nHold_off_min=0\n" >>/etc/tarvelle-monitor.conf'
inside systemctl reload tarvelle-monitord
for _ in $(seq 300); do
    kill -0 "$pid1" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid1" 2>/dev/null &&
    fail "systemd did not reboot: $(service_lines | tail -n 3); $(inside journalctl --no-pager -q -o cat -u systemd-logind -u polkit | tail -n 3)"
pid1=
ending=0
wait "$unshare_pid" || ending=$?
unshare_pid=
grep -q 'RX req="~U"' "$work/share/board.log" || fail "no heartbeat at all"
[ "$(board_count "~W9")" -gt "$longest" ] || fail "the board did not get its longest period first"
# A reboot is the system's shutdown too: the board is left counting.
[ "$(board_count "~P1")" -eq "$pauses" ] || fail "the reboot paused the board's timer"
# PID 1 of a pid namespace that reboots ends by SIGHUP (a power-off: SIGINT).
[ "$ending" -eq 129 ] || fail "PID 1 ended with $ending, not as a reboot ends it (129)"
echo "reboot: ~W9 at the board, logind let the service's user reboot, systemd rebooted"

echo "PASS: the package under systemd $systemd_version in ${SECONDS} s"
