#!/usr/bin/env bash
# The drive-link tests under ThreadSanitizer, built in a folder of their own
# (build-tsan, or MOVRA_TSAN_BUILD_DIR). A data race fails the run.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${MOVRA_TSAN_BUILD_DIR:-build-tsan}
. scripts/sanitizer-configure.sh
configure_sanitizer_build "$DIR" -fsanitize=thread
# Only what the link tests run: their executable, the simulator and the firmware library.
cmake --build "$DIR" --parallel "$(nproc)" --target test_link movra-drivesim movra_simfw
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/link/tsan.supp"
# Under the write witness too (scripts/witness.sh), as in scripts/test.sh.
exec scripts/witness.sh "$DIR" "$DIR/test_link"
