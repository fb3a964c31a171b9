#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# only those that are missing; uses sudo when not run as root. With
# --windows, also those that cross-build the Windows program and run it under
# Wine (tools/windows/, ctest -L windows). With --sanitize, also those that
# tools/sanitize.sh tsan needs to build QtCore with
# ThreadSanitizer from Debian's source (tools/sanitize/build-qt-tsan.sh).
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    qtbase5-dev libqt5serialport5-dev
    iputils-ping
    dbus-daemon python3-dbus python3-gi python3-systemd
    python3-jinja2 # renders the Home Assistant templates the MQTT tests check
    xvfb xauth trayer x11-utils xdotool desktop-file-utils
    appstream # appstreamcli validate: the software centres' metadata
    bash-completion zsh # the command line's completions, tried in a real shell
    qttools5-dev qttools5-dev-tools qttranslations5-l10n # lrelease, Qt5LinguistTools, Qt's own translations
    libsystemd-dev systemd procps
    dpkg-dev debhelper lintian
    dbus util-linux mount # unshare and mount: the service tests' private boot
    udev # udevadm: the rule tarvelle-monitorctl pin writes, parsed
    libmosquitto-dev mosquitto mosquitto-clients prometheus-node-exporter prometheus
    valgrind # tools/benchmark.sh: instructions per tick
    strace # tools/benchmark.sh: system calls per tick
    nodejs # the package's polkit rule, run as polkitd runs it
    openssl dnsmasq-base iproute2 # the checks' tests: a certificate, a resolver on loopback
)
if [ "${1:-}" = "--windows" ]; then
    packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip xvfb wixl msitools)
fi
if [ "${1:-}" = "--sanitize" ]; then
    packages+=(dpkg-dev debian-archive-keyring libglib2.0-dev libicu-dev libpcre2-dev
        libdouble-conversion-dev libzstd-dev zlib1g-dev libssl-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
