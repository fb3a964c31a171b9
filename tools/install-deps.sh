#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# only those that are missing; uses sudo when not run as root.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    qtbase5-dev libqt5serialport5-dev
    iputils-ping
    dbus-daemon python3-dbus python3-gi
    xvfb xauth trayer x11-utils desktop-file-utils
    libsystemd-dev systemd procps
    dpkg-dev lintian
)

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
