#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarvelle Monitor against the
# virtual board, with settings and journal in a throw-away folder. The board's log goes
# to this terminal; the board stops when the monitor quits.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

demo=$(mktemp -d "${TMPDIR:-/tmp}/tarvelle-demo.XXXXXX")
link="$demo/board"
board_pid=""
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null
    rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

build/tools/virtual-board/tarvelle-virtual-board --link "$link" &
board_pid=$!
for _ in $(seq 100); do
    [ -L "$link" ] && break
    sleep 0.05
done

# The monitor reads its settings from here and keeps its event journal here,
# never in the user's own folders.
mkdir -p "$demo/config/Brumholt"
printf '[General]\nPort=%s\n' "$link" >"$demo/config/Brumholt/Tarvelle Monitor.conf"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    echo "No display: the monitor runs offscreen. Press Ctrl+C to stop." >&2
fi
# Settings of its own make it an instance of its own: it never looks for the
# user's or the system's owner (which feed a real board) and serves its control
# endpoint in its own runtime folder, where no other program looks.
mkdir -m 700 "$demo/run"
echo "The demo's control endpoint: tarvelle-monitorctl --endpoint $demo/run/tarvelle-monitor-*/control" >&2
env -u TARVELLE_CONTROL_ENDPOINTS XDG_CONFIG_HOME="$demo/config" XDG_STATE_HOME="$demo/state" \
    XDG_RUNTIME_DIR="$demo/run" build/src/tarvelle-monitor || true
