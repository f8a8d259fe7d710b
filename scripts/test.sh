#!/usr/bin/env bash
# Set-up and build, then every test through CTest. The exit code is CTest's.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Includes against the layer order (as spelled, and as the compiler read
# them), a file opened, another program run or a number taken around the
# platform's door (in the source, and in what every built object of the
# programs and plug-ins calls),
# and a save question asked around its door (or without storing the open
# editor first), fail before any test runs.
BUILD_DIR=${MOVRA_BUILD_DIR:-build}
# The checks and their own tests read the tree and the build, each in a
# scratch folder of its own: they run side by side, as many at once as there
# are processors, each one's output printed whole when it ends, and the run
# fails after all of them when any failed.
checks=(
  "scripts/check-layers.sh $BUILD_DIR"
  "scripts/check-file-access.sh"
  "scripts/check-file-symbols.sh $BUILD_DIR"
  "scripts/check-close-questions.sh"
  # A key a build reader reads that its file's declaration lacks.
  "scripts/check-key-decls.sh"
  # The checks' own tests: every way around each door, planted, must fail them.
  "scripts/test-check-file-access.sh"
  "scripts/test-check-file-symbols.sh"
  "scripts/check-close-questions.sh --self-test"
  "scripts/check-layers.sh --self-test"
  "scripts/check-key-decls.sh --self-test"
  # The checks above read how the code is spelled; the witness watches what it
  # does: every file the tests' programs write, create, rename or delete, by
  # whatever means, must lie in a place a test may write (its temporary
  # folder, its project copy, MOVRA_HOME), or the run fails naming it.
  "scripts/test-witness.sh"
)
scripts/run-parallel.sh "${checks[@]}"
export QT_QPA_PLATFORM=offscreen
scripts/witness.sh "$BUILD_DIR" ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" "$@"
