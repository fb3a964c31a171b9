#!/usr/bin/env bash
# Builds Tarvelle Monitor, the virtual board and the benchmark's programs in
# build-bench (RelWithDebInfo), then measures the real programs (the tray
# program and the service) against the virtual board, beside the limit (a C
# feeder) and two bare Qt references, in every state.
# Prints the tables and writes build-bench/benchmark.json. Takes about 10
# minutes (the per-state instructions under callgrind need valgrind);
# --quick, the per-state figures alone, about 90 s.
# Extra arguments go to tools/benchmark/bench.py (see its --help).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$jobs" --target tarvelle-monitor tarvelle-monitord tarvelle-virtual-board \
    tarvelle-bench-bare-window tarvelle-bench-inprocess \
    tarvelle-bench-limit tarvelle-bench-qt-loop tarvelle-bench-qt-floor

# Other work on the machine disturbs every figure here: keep the load with them.
echo "load before: $(uptime)"
python3 tools/benchmark/bench.py --build-dir build-bench "$@"
echo "load after:  $(uptime)"
