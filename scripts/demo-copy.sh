#!/usr/bin/env bash
# Makes the working copy of the demo project, <build>/demo (build/ unless
# MOVRA_BUILD_DIR names another build folder), once, and prints the path of
# its demo.pjk. The demo is tried, built and served from this copy, so that
# nothing run by hand writes into the tracked examples/demo (whose files the
# tests compare against). A copy that exists is left as it is, the user's
# edits with it; only a library line that names no file any more is pointed
# at this build's simulated firmware.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${MOVRA_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
WORK="$BUILD_DIR/demo"
LIB="$BUILD_DIR/plugin/movra_simfw.so"

if [ ! -f "$WORK/demo.pjk" ]; then
  mkdir -p "$WORK"
  cp -R "$ROOT/examples/demo/." "$WORK/"
fi
# Every project file's library member (line 2) names the simulated firmware
# of this build when the one it names is not there.
for pjk in "$WORK"/*.pjk; do
  lib=$(sed -n '2p' "$pjk" | tr -d '\r')
  case "$lib" in /*) ;; *) lib="$WORK/$lib" ;; esac
  if [ ! -f "$lib" ]; then
    sed -i "2s|.*|$LIB\r|" "$pjk"
  fi
done
echo "$WORK/demo.pjk"
