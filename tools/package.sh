#!/usr/bin/env bash
# Builds the Debian package tarvelle-monitor_<version>_<arch>.deb the Debian
# way (debian/, dpkg-buildpackage) in build-package/ (or the folder given as
# $1) and checks it with lintian.
#   tools/package.sh [build_dir]
# The source is copied into <build_dir>/source first, so that debhelper's
# files and the .deb stay out of the working tree.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-package}
for tool in dpkg-buildpackage dh dh_installsysusers; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages dpkg-dev, debhelper)" >&2; exit 1; }
done

# The package's version is the changelog's; the programs say the project's.
project_version=$(sed -n 's/^project(TarvelleMonitor VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$project_version" != "$package_version" ]; then
    if dpkg --compare-versions "$package_version" gt "$project_version"; then
        advice="raise the version in CMakeLists.txt's project() to $package_version"
    else
        advice="add a debian/changelog entry for $project_version (dch -v $project_version)"
    fi
    echo "debian/changelog is at $package_version, CMakeLists.txt at $project_version: $advice" >&2
    exit 1
fi

mkdir -p "$build"
build=$(cd "$build" && pwd)
rm -rf "$build/source" "$build"/tarvelle-monitor_* "$build"/tarvelle-monitor-dbgsym_*
mkdir "$build/source"
# The tracked files and the new ones not ignored: what a clean clone holds,
# with the changes not yet committed.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -C "$build/source" -xf -
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -C "$build/source" -xf -
fi

# ccache, where installed, for repeated builds (CMake reads the variable).
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
(cd "$build/source" &&
    DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)
# dpkg-buildpackage leaves its results beside the source folder.
deb=$(ls "$build"/tarvelle-monitor_"$package_version"_*.deb)
echo "Built $deb"

if command -v lintian >/dev/null; then
    # Errors and warnings fail the build; information tags are shown.
    lintian --fail-on error,warning --display-info "$build"/tarvelle-monitor_"$package_version"_*.changes
else
    echo "lintian is not installed: the package was not checked" >&2
fi
