#!/usr/bin/env bash
# Builds the project with AddressSanitizer + UndefinedBehaviorSanitizer in
# build-asan and with ThreadSanitizer in build-tsan, and runs the ctest suite
# in each, offscreen. Not run by CI: a full run takes a long while.
#
#   tools/sanitize.sh                   both builds, every test
#   tools/sanitize.sh tsan              one build only (asan or tsan)
#   tools/sanitize.sh asan -R tst_serial  further arguments go to ctest
#   SANITIZE_TARGETS="tst_serialthread tst_pulsescheduler" tools/sanitize.sh ...
#                                       build only these targets
#
# Debian's Qt is not instrumented: reports whose stacks lie inside Qt alone
# are suppressed in tools/sanitize/*.supp; any report in our own code fails
# the test that shows it. The end-to-end tests (label e2e) are left out of the
# TSan run: under TSan they run several times slower than their time bounds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

kinds=(asan tsan)
if [[ $# -gt 0 && ( $1 == asan || $1 == tsan ) ]]; then
    kinds=("$1")
    shift
fi

build() {
    local dir=$1 flags=$2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
    local targets=()
    for t in ${SANITIZE_TARGETS:-}; do
        targets+=(--target "$t")
    done
    cmake --build "$dir" -j2 "${targets[@]}"
}

status=0
for kind in "${kinds[@]}"; do
    case $kind in
    asan)
        build build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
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
        build build-tsan "-fsanitize=thread"
        (
            cd build-tsan
            export TSAN_OPTIONS="suppressions=$root/tools/sanitize/tsan.supp:print_suppressions=0:second_deadlock_stack=1"
            # TSan needs the address space laid out as it expects: no ASLR.
            QT_QPA_PLATFORM=offscreen setarch "$(uname -m)" -R \
                ctest --output-on-failure -LE e2e "$@"
        ) || status=1
        ;;
    esac
done
exit $status
