#!/bin/sh
# The AppStream file as the build made it: valid to appstreamcli (offline,
# pedantic issues shown but not failing), one release for each changelog
# entry, and a launchable that names the desktop file installed beside it.
#   metainfo.sh METAINFO CHANGELOG DESKTOP_FILE
set -u
metainfo=$1 changelog=$2 desktop=$3

command -v appstreamcli >/dev/null 2>&1 || { echo "SKIP: appstreamcli is not installed"; exit 77; }
status=0
fail() { echo "FAIL: $1"; status=1; }

appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"

versions=$(sed -n 's/^[a-z0-9][a-z0-9.+-]* (\([^)]*\)).*/\1/p' "$changelog")
[ -n "$versions" ] || fail "no entry in $changelog"
for version in $versions; do
    grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" ||
        fail "no dated release $version"
done
releases=$(grep -c '<release ' "$metainfo")
[ "$releases" -eq "$(echo "$versions" | wc -w)" ] || fail "$releases releases for the changelog's $(echo "$versions" | wc -w)"

launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$desktop")" ] || fail "launchable \"$launchable\" is not $(basename "$desktop")"
exit $status
