#!/bin/sh
# Runs a test in a network and mount namespace of its own: only loopback,
# up, and /etc/resolv.conf naming a resolver on 127.0.0.1 that the test
# starts itself. No query can leave the machine. Exits 77 (skipped) where no
# such namespace can be made.
set -eu
if [ "${TARVELLE_IN_DNS_NAMESPACE:-}" != 1 ]; then
    if ! unshare --net --mount --propagation private true 2>/dev/null; then
        echo "no network namespace can be made here (unshare --net --mount)" >&2
        exit 77
    fi
    TARVELLE_IN_DNS_NAMESPACE=1 exec unshare --net --mount --propagation private sh "$0" "$@"
fi
ip link set lo up
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:5 attempts:1\n' > "$conf"
mount --bind "$conf" /etc/resolv.conf
"$@"
