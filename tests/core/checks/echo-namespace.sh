#!/bin/sh
# Runs a test in a user and network namespace of its own, where it is root
# and may make further network namespaces (the test makes one for each case:
# only loopback, and a network routed into it where requests go unanswered).
# Nothing leaves the namespace. Exits 77 (skipped) where no such namespace
# can be made.
set -eu
if ! unshare --user --map-root-user --net true 2>/dev/null; then
    echo "no user and network namespace can be made here (unshare --user --net)" >&2
    exit 77
fi
TARVELLE_IN_ECHO_NAMESPACE=1 exec unshare --user --map-root-user --net "$@"
