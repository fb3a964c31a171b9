#!/usr/bin/env bash
# Installs the Debian package, runs the installed program against the virtual
# board for one heartbeat, and purges the package, checking that nothing it
# installed is left behind. Needs root (apt-get); exits 77 (skip) otherwise.
#   tools/package-test.sh [DEB [BOARD_EXE]]
# DEB defaults to build-package/tarvelle-monitor_*.deb, BOARD_EXE to
# build/tools/virtual-board/tarvelle-virtual-board.
# It runs in a private mount namespace on an overlay of / whose changes live
# in a tmpfs: the system user the package makes, its files and the package
# database change there only, never on this machine. (The service under a
# real systemd: tools/systemd-test.sh.)
set -euo pipefail
cd "$(dirname "$0")/.." 2>/dev/null || true

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi

deb=${1:-$(ls build-package/tarvelle-monitor_*.deb 2>/dev/null | head -n 1)}
board=${2:-build/tools/virtual-board/tarvelle-virtual-board}
if [ -z "${TARVELLE_PACKAGE_TEST_ROOT:-}" ]; then
    [ -f "$deb" ] || { echo "FAIL: no package (run tools/package.sh)"; exit 1; }
    [ -x "$board" ] || { echo "FAIL: no virtual board at $board"; exit 1; }
    grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null || true
    if ! grep -qw overlay /proc/filesystems || ! unshare --mount --propagation private true 2>/dev/null; then
        # A container that may not make mount namespaces: the package goes
        # onto this system itself, as CI's throw-away machine allows.
        echo "(no private overlay here: installing on this system)"
        TARVELLE_PACKAGE_TEST_ROOT=/
    fi
fi
if [ -z "${TARVELLE_PACKAGE_TEST_ROOT:-}" ]; then
    share=$(mktemp -d /tmp/tarvelle-package-test.XXXXXX)
    trap 'rm -rf "$share"' EXIT
    mkdir "$share/files" "$share/root"
    cp "$deb" "$share/files/package.deb"
    cp "$board" "$share/files/virtual-board"
    cp "$0" "$share/files/package-test.sh"
    # The new namespace: the overlay mounted, the system's file systems and
    # the files above passed in, then this script again inside it.
    status=0
    unshare --mount --pid --fork --propagation private /bin/sh -euc '
        share=$1
        mount -t tmpfs -o mode=755 tmpfs "$share/root"
        mkdir "$share/root/upper" "$share/root/work" "$share/root/merged"
        r=$share/root/merged
        mount -t overlay overlay -o "lowerdir=/,upperdir=$share/root/upper,workdir=$share/root/work" "$r"
        mount -t proc proc "$r/proc"
        mount --rbind /sys "$r/sys"
        mount --rbind /dev "$r/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$r/run"
        mkdir -p "$r/run/lock" "$r/srv/tarvelle-test"
        mount --bind "$share/files" "$r/srv/tarvelle-test"
        exec chroot "$r" env TARVELLE_PACKAGE_TEST_ROOT=/srv/tarvelle-test /bin/bash \
            /srv/tarvelle-test/package-test.sh /srv/tarvelle-test/package.deb \
            /srv/tarvelle-test/virtual-board
    ' sh "$share" || status=$?
    exit $status
fi

# From here on inside the namespace (or on this system).
case $deb in /*) ;; *) deb=$PWD/$deb ;; esac
if dpkg-query -W -f='${Status}' tarvelle-monitor 2>/dev/null | grep -q "installed"; then
    echo "FAIL: tarvelle-monitor is already installed; this test installs and purges its own"
    exit 1
fi

work=$(mktemp -d)
pids=""
installed=0
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    if [ $installed -eq 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tarvelle-monitor >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "FAIL: $1"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -n 40 "$log"; }
    done
    exit 1
}

apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"
}

echo "== install $deb"
installed=1
apt_get install "$deb" >"$work/apt-install.log" 2>&1 || fail "apt-get install failed"
dpkg -L tarvelle-monitor | sort >"$work/files"

version=$(dpkg-deb -f "$deb" Version)
for program in tarvelle-monitor tarvelle-monitord tarvelle-monitorctl; do
    if [ "$program" = tarvelle-monitord ] && [ ! -e /usr/bin/tarvelle-monitord ]; then
        echo "(no tarvelle-monitord in this package yet)"
        continue
    fi
    # No display: the version answers before any GUI starts.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$program" --version) ||
        fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version said '$out', not '$program $version'"
    echo "$out"
done

echo "== run the installed monitor against the virtual board"
"$board" --link "$work/board" --log "$work/board.log" >/dev/null 2>&1 &
pids="$pids $!"
for _ in $(seq 100); do [ -L "$work/board" ] && break; sleep 0.1; done
[ -L "$work/board" ] || fail "the virtual board did not start"
mkdir -p "$work/config/Brumholt" "$work/run"
chmod 700 "$work/run"
printf '[General]\nPort=%s\n' "$work/board" >"$work/config/Brumholt/Tarvelle Monitor.conf"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    /usr/bin/tarvelle-monitor >"$work/monitor.log" 2>&1 &
monitor=$!
pids="$pids $monitor"
# The first heartbeat comes 3 s after the start.
for _ in $(seq 150); do grep -q 'RX req="~U"' "$work/board.log" && break; sleep 0.1; done
grep -q 'RX req="~U"' "$work/board.log" || fail "no heartbeat reached the board"
kill -0 "$monitor" 2>/dev/null || fail "the monitor ended"
echo "heartbeat received"
kill "$monitor"
wait "$monitor" 2>/dev/null || true

echo "== purge"
# A rule as "tarvelle-monitorctl pin" writes it goes with the purge; one of
# the same name that pin did not write stays.
mkdir -p /etc/udev/rules.d
pinned=/etc/udev/rules.d/70-tarvelle-board-PACKAGETEST.rules
foreign=/etc/udev/rules.d/70-tarvelle-board-foreign-PACKAGETEST.rules
printf '# Written by tarvelle-monitorctl pin.\nSUBSYSTEM=="tty", TAG+="systemd"\n' >"$pinned"
printf '# Mine.\n' >"$foreign"
apt_get purge tarvelle-monitor >"$work/apt-purge.log" 2>&1 || fail "apt-get purge failed"
installed=0
dpkg-query -W -f='${Status}' tarvelle-monitor 2>/dev/null | grep -q "installed" &&
    fail "still installed after the purge"
# Files are gone; a directory may stay only while another package uses it or
# it holds files of others. A directory reached through the system's own
# link (/lib -> usr/lib on a merged /usr) is such a directory too.
left=0
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -d "$path" ]; then
        if [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
            echo "left behind: empty directory $path"
            left=1
        fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path"
        left=1
    fi
done <"$work/files"
[ $left -eq 0 ] || fail "the purge left files behind"
[ ! -e "$pinned" ] || fail "the purge left pin's udev rule behind"
[ -e "$foreign" ] || fail "the purge removed a udev rule pin did not write"
rm -f "$foreign"
echo "PASS: installed, ran, purged; none of the $(wc -l <"$work/files") listed paths left behind"
