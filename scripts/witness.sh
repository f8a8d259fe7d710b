#!/usr/bin/env bash
# Runs a command (CTest, in scripts/test.sh and scripts/tsan.sh) under the
# write witness (scripts/write-witness.c): every file any process of it
# opens for writing, creates, renames, links, truncates, deletes or changes
# the mode, owner or times of is recorded, and one outside the places
# scripts/witness-places.txt allows fails the run, naming the path, the
# program and the test. The kernel reports the calls (a seccomp filter hands
# those calls, and no others, to the witness), so no spelling of the call in
# the source hides it.
#
#   scripts/witness.sh BUILD_DIR COMMAND [ARG]...
#
# The command runs with TMPDIR (and TEST_TMPDIR, GoogleTest's) and HOME in a
# fresh folder of its own outside the build folder (whose programs' folder
# the tests treat as the program's own): every test's temporary folder,
# project copies and MOVRA_HOME lie there, and a program that writes to the
# home folder (a default QSettings, a cache) is caught as it would write into
# the user's. The record of every change is BUILD_DIR/witness/writes.log.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 2 ] || { echo "usage: scripts/witness.sh BUILD_DIR COMMAND [ARG]..." >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
shift
WITNESS_DIR=$BUILD/witness
mkdir -p "$WITNESS_DIR"
LOG=$WITNESS_DIR/writes.log
# The witness is a small C program; it is compiled here, not by the project
# build, so that a tree whose build is broken can still be watched.
BIN=$WITNESS_DIR/write-witness
if [ ! -x "$BIN" ] || [ "$SCRIPTS/write-witness.c" -nt "$BIN" ]; then
  cc -O2 -Wall -Wextra -Werror -o "$BIN.tmp" "$SCRIPTS/write-witness.c"
  mv "$BIN.tmp" "$BIN"
fi
RUN=$(mktemp -d "${TMPDIR:-/tmp}/movra-witness-XXXXXX")
trap 'rm -rf "$RUN"' EXIT
# (.config and .cache stand, as in any home: making them would be a change)
mkdir -p "$RUN/tmp" "$RUN/home/.config" "$RUN/home/.cache"
ROOT=$(cd "$SCRIPTS/.." && pwd)

# The places a test may write, from the list: $RUN, $BUILD and $ROOT stand
# for the run's folder, the build folder and the tree; NAME=PLACE allows a
# place to one program only.
allow=()
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%%#*}
  read -r place _ <<<"$line" || true
  [ -n "${place:-}" ] || continue
  place=${place//\$RUN/$RUN}
  place=${place//\$BUILD/$BUILD}
  place=${place//\$ROOT/$ROOT}
  if [[ $place == /* ]]; then allow+=(--allow "$place"); else allow+=(--allow-exe "$place"); fi
done <"${MOVRA_WITNESS_PLACES:-$SCRIPTS/witness-places.txt}"

# A Python version manager found through the real home keeps working.
if [ -z "${PYENV_ROOT:-}" ] && [ -d "$HOME/.pyenv" ]; then export PYENV_ROOT=$HOME/.pyenv; fi
export TMPDIR=$RUN/tmp TEST_TMPDIR=$RUN/tmp/ HOME=$RUN/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
rc=0
"$BIN" --log "$LOG" "${allow[@]}" -- "$@" || rc=$?
echo "write witness: $(grep -c '' "$LOG") change(s) of files recorded in $LOG," \
  "$(grep -c '^REFUSED' "$LOG" || true) outside the places a test may write"
exit "$rc"
