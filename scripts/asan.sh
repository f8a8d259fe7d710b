#!/usr/bin/env bash
# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, built in a
# folder of its own (build-asan, or MOVRA_ASAN_BUILD_DIR). Any report fails
# the run. Arguments go to CTest (e.g. -R params). MOVRA_JOBS sets how many
# compiles and tests run at once (all processors when unset).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${MOVRA_ASAN_BUILD_DIR:-build-asan}
. scripts/sanitizer-configure.sh
jobs=${MOVRA_JOBS:-$(nproc)}
configure_sanitizer_build "$DIR" "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake --build "$DIR" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
# Qt's own libraries are not instrumented; leaks at exit of Qt singletons are
# not the program's faults, so leak checking stays off and the rest halts.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp"
cd "$DIR"
exec ctest --output-on-failure --parallel "$jobs" "$@"
