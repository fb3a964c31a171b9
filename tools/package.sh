#!/usr/bin/env bash
# Builds the Debian package tarvelle-monitor_<version>_amd64.deb in
# build-package/ (or the folder given as $1) and checks it with lintian.
#   tools/package.sh [build_dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-package}
for tool in dpkg-shlibdeps dpkg-deb gzip; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (package dpkg-dev)" >&2; exit 1; }
done

# Debian's compiler and linker hardening (stack protector, fortify, relro,
# bind-now), as packages built on Debian get it.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# The package installs under /usr, its configuration under /etc.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/tarvelle-monitor_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/tarvelle-monitor_*.deb)
echo "Built $deb"

if command -v lintian >/dev/null; then
    # Errors fail the build; warnings and notes are shown.
    lintian --fail-on error --display-info "$deb"
else
    echo "lintian is not installed: the package was not checked" >&2
fi
