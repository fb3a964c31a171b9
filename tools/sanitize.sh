#!/usr/bin/env bash
# Builds the project with AddressSanitizer + UndefinedBehaviorSanitizer in
# build-asan and with ThreadSanitizer in build-tsan, and runs the ctest suite
# in each, offscreen. Not run by CI: a full run takes a long while.
#
#   tools/sanitize.sh                   both builds, every test
#   tools/sanitize.sh tsan              one build only (asan or tsan)
#   tools/sanitize.sh asan -R tst_serial  further arguments go to ctest
#   tools/sanitize.sh canary            proves the TSan run sees a race: a
#                                       copy of the tree with its seeded
#                                       races (tools/sanitize/seeded-races)
#                                       must have each reported
#   SANITIZE_TARGETS="tst_serialthread tst_pulsescheduler" tools/sanitize.sh ...
#                                       build only these targets
#   SANITIZE_JOBS=6 tools/sanitize.sh   parallel build jobs (default 2)
#
# ThreadSanitizer runs against a QtCore built with TSan from
# Debian's own source (tools/sanitize/build-qt-tsan.sh, LD_LIBRARY_PATH): with
# Debian's uninstrumented QtCore the hand-over of every queued signal and
# event is invisible to TSan. The first tsan run builds them once, in about
# 40-60 minutes; later runs reuse them. The few suppressions left
# (tools/sanitize/tsan.supp) name code inside Qt or in uninstrumented
# libraries, never our own files. Every process's report (the tests', and the
# programs they start: the service, the tray program, the virtual board) is
# written under build-tsan/tsan-reports; any report fails the run. The
# end-to-end tests run too, with their waits stretched by
# TARVELLE_TEST_TIME_SCALE: TSan slows the programs several times.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

kinds=(asan tsan)
if [[ $# -gt 0 && ( $1 == asan || $1 == tsan || $1 == canary ) ]]; then
    kinds=("$1")
    shift
fi

build() {
    local src=$1 dir=$2 flags=$3
    shift 3
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" "$@"
    local targets=()
    for t in ${SANITIZE_TARGETS:-}; do
        targets+=(--target "$t")
    done
    nice -n 10 cmake --build "$dir" -j"${SANITIZE_JOBS:-2}" "${targets[@]}"
}

# Copies the working tree (tracked and untracked files, not the ignored
# build folders) to $1 and plants the seeded races there. Each patch is named
# after the one file it changes and is applied wherever that file lies under
# src/, so a file moved to another folder keeps its patch.
seeded_copy() {
    local dest=$1 patchfile name found
    rm -rf "$dest"
    mkdir -p "$dest"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$dest"
    for patchfile in tools/sanitize/seeded-races/*.patch; do
        name=$(basename "$patchfile" .patch)
        mapfile -t found < <(find "$dest/src" -name "$name" -type f)
        if [[ ${#found[@]} -ne 1 ]]; then
            echo "sanitize.sh: $name is not found once under src/ (${#found[@]} times)" >&2
            return 1
        fi
        patch --no-backup-if-mismatch --forward --fuzz=0 "${found[0]}" "$patchfile" >&2 || {
            echo "sanitize.sh: $patchfile no longer applies to ${found[0]#"$dest"/}" >&2
            return 1
        }
    done
}

# Runs ctest in a TSan build against the instrumented Qt, every process's
# reports going to files under reports/. Fails when ctest fails.
run_tsan() {
    local dir=$1 qtlib=$2
    shift 2
    rm -rf "$dir/tsan-reports"
    mkdir -p "$dir/tsan-reports"
    (
        cd "$dir"
        export LD_LIBRARY_PATH=$qtlib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
        # A run against Debian's QtCore would hide every hand-over again.
        probe=$(find tests -name 'tst_*' -type f -perm -u+x -print -quit)
        if ! ldd "$probe" | grep -F "libQt5Core.so.5 => $qtlib/" >/dev/null; then
            echo "sanitize.sh: $probe does not load the instrumented QtCore" >&2
            exit 1
        fi
        export TSAN_OPTIONS="suppressions=$root/tools/sanitize/tsan.supp:print_suppressions=0:second_deadlock_stack=1:history_size=4:log_path=$PWD/tsan-reports/report"
        export TARVELLE_TEST_TIME_SCALE=${TARVELLE_TEST_TIME_SCALE:-4}
        # TSan needs the address space laid out as it expects: no ASLR.
        QT_QPA_PLATFORM=offscreen setarch "$(uname -m)" -R \
            ctest --output-on-failure "$@"
    )
}

reports_in() {
    find "$1/tsan-reports" -type f -name 'report.*' | sort
}

status=0
for kind in "${kinds[@]}"; do
    case $kind in
    asan)
        build . build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
        (
            cd build-asan
            # Full stacks through Qt's frames, so that the suppressions can match them.
            export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0
            export LSAN_OPTIONS=suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0
            export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
            QT_QPA_PLATFORM=offscreen ctest --output-on-failure "$@"
        ) || status=1
        ;;
    tsan)
        qtlib=$(tools/sanitize/build-qt-tsan.sh)
        build . build-tsan "-fsanitize=thread"
        run_tsan build-tsan "$qtlib" "$@" || status=1
        mapfile -t found < <(reports_in build-tsan)
        if [[ ${#found[@]} -gt 0 ]]; then
            cat "${found[@]}"
            echo "sanitize.sh: ThreadSanitizer reports in: ${found[*]}" >&2
            status=1
        fi
        ;;
    canary)
        # Every seeded race must be reported, each by the test that runs it.
        # They are planted in a copy, so the product's sources never hold them.
        qtlib=$(tools/sanitize/build-qt-tsan.sh)
        seeded_copy build-tsan-canary-source
        if [[ -f build-tsan-canary/CMakeCache.txt ]] &&
            ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root/build-tsan-canary-source" \
                build-tsan-canary/CMakeCache.txt; then
            rm -rf build-tsan-canary # configured from another source folder
        fi
        SANITIZE_TARGETS="tst_serialthread" \
            build build-tsan-canary-source build-tsan-canary "-fsanitize=thread"
        run_tsan build-tsan-canary "$qtlib" -R '^tst_serialthread$' "$@" || true
        mapfile -t found < <(reports_in build-tsan-canary)
        for seeded in 'SerialThread::submit'; do
            if [[ ${#found[@]} -gt 0 ]] &&
                grep -l 'WARNING: ThreadSanitizer: data race' "${found[@]}" |
                xargs -r grep -l "$seeded" | grep -q .; then
                echo "sanitize.sh: the seeded race in $seeded is reported"
            else
                echo "sanitize.sh: the seeded race in $seeded is NOT reported" >&2
                status=1
            fi
        done
        ;;
    esac
done
exit $status
