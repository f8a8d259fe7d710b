#!/usr/bin/env bash
# Set-up and build, then start the program on the demo project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${MOVRA_BUILD_DIR:-build}
export MOVRA_HOME=${MOVRA_HOME:-$PWD/$BUILD_DIR/home}
mkdir -p "$MOVRA_HOME"
INI="$MOVRA_HOME/movra.ini"
if [ ! -f "$INI" ] && [ -f examples/demo/demo.pjk ]; then
  printf '[Common]\r\nPath=%s\r\n' "$PWD/examples/demo/demo.pjk" > "$INI"
fi
exec "$BUILD_DIR/movra" "$@"
