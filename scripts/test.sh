#!/usr/bin/env bash
# Set-up and build, then every test through CTest. The exit code is CTest's.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Includes against the layer order, and a file opened or a number taken
# around the platform's door, and a save question asked around its door,
# fail before any test runs.
scripts/check-layers.sh
scripts/check-file-access.sh
scripts/check-close-questions.sh
BUILD_DIR=${MOVRA_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
