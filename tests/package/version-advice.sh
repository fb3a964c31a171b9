#!/bin/sh
# tools/package.sh refuses a changelog whose version is not the project's and
# says which of the two to change: run on a scratch tree with the changelog
# ahead of CMakeLists.txt, then behind it.
#   version-advice.sh SOURCE_DIR
set -u
src=$1
for tool in dpkg-buildpackage dh dh_installsysusers dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tools" "$scratch/debian"
cp "$src/tools/package.sh" "$scratch/tools/"

# advice PROJECT_VERSION CHANGELOG_VERSION EXPECTED_TEXT
advice() {
    echo "project(TarvelleMonitor VERSION $1 LANGUAGES CXX)" >"$scratch/CMakeLists.txt"
    cat >"$scratch/debian/changelog" <<END
tarvelle-monitor ($2) unstable; urgency=medium

  * A release.

 -- Test <test@localhost>  Wed, 16 Dec 2026 12:00:00 +0000
END
    out=$(bash "$scratch/tools/package.sh" "$scratch/out" 2>&1)
    status=$?
    if [ "$status" -ne 1 ] || ! printf '%s\n' "$out" | grep -qF "$3"; then
        echo "FAIL: project $1, changelog $2: status $status, said: $out"
        exit 1
    fi
    [ ! -e "$scratch/out" ] || { echo "FAIL: project $1, changelog $2: built anyway"; exit 1; }
    echo "ok: project $1, changelog $2: $out"
}

advice 1.0.0 1.0.1 "raise the version in CMakeLists.txt's project() to 1.0.1"
advice 1.1.0 1.0.0 "add a debian/changelog entry for 1.1.0"
