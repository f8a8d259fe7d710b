#!/usr/bin/env bash
# Set-up and build, then start the program on a working copy of the demo project.
# Only what the program needs is built: the program, the simulated firmware
# plug-in, the tool that reads an old .xls for it, and the command-line tools
# the README's demo uses (movra-build, movra-drivesim); the tests are built
# by scripts/test.sh.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh movra movra_simfw movra-xlsread movra-build movra-drivesim
BUILD_DIR=${MOVRA_BUILD_DIR:-build}
ROOT=$PWD
export MOVRA_HOME=${MOVRA_HOME:-$ROOT/$BUILD_DIR/home}
mkdir -p "$MOVRA_HOME"

# The demo is tried on a copy made once under the build folder, so trying it
# never rewrites the tracked files and the build output stays out of the
# sources; a rebuild leaves the copy (and the user's edits of it) alone.
WORK="$ROOT/$BUILD_DIR/demo"
[ -f examples/demo/demo.pjk ] && MOVRA_BUILD_DIR="$BUILD_DIR" scripts/demo-copy.sh >/dev/null

INI="$MOVRA_HOME/movra.ini"
if [ -f "$WORK/demo.pjk" ]; then
  if [ ! -f "$INI" ]; then
    printf '[Common]\r\nPath=%s\r\n' "$WORK/demo.pjk" > "$INI"
  elif grep -q "^Path=$ROOT/examples/demo/demo.pjk" "$INI"; then
    # An older start-up file opened the tracked demo in place: it opens the copy now.
    sed -i "s|^Path=$ROOT/examples/demo/demo.pjk|Path=$WORK/demo.pjk|" "$INI"
  fi
fi
# Large projects allocate a great many small blocks: transparent huge pages
# for the heap save most of the page faults a big build otherwise costs.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
exec "$BUILD_DIR/movra" "$@"
