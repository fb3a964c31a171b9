#!/bin/sh
# Runs a test in a user, network and mount namespace of its own, where it is
# root and may make further network namespaces (the test makes one for each
# case: only loopback, and a network routed into it where requests go
# unanswered). /etc/hosts names loopback.tarvelle.test, and /etc/resolv.conf
# a resolver on 127.0.0.1 that is not there. Nothing leaves the namespace.
# Exits 77 (skipped) where no such namespace can be made.
set -eu
if [ "${TARVELLE_IN_ECHO_NAMESPACE:-}" != 1 ]; then
    if ! unshare --user --map-root-user --net --mount true 2>/dev/null; then
        echo "no user, network and mount namespace can be made here (unshare)" >&2
        exit 77
    fi
    TARVELLE_IN_ECHO_NAMESPACE=1 exec unshare --user --map-root-user --net --mount \
        --propagation private sh "$0" "$@"
fi
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
printf '127.0.0.1 localhost\n127.0.0.1 loopback.tarvelle.test\n' >"$files/hosts"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$files/resolv.conf"
mount --bind "$files/hosts" /etc/hosts
mount --bind "$files/resolv.conf" /etc/resolv.conf
"$@"
