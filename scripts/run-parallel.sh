#!/usr/bin/env bash
# Runs each argument (a command line, split at blanks) side by side, at most
# as many at once as there are processors (MOVRA_JOBS to choose). Each one's
# output is printed whole, under its command line and time, when it ends; the
# exit code is 1 when any of them failed, once all have ended, the failed named.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -uo pipefail
jobs=${MOVRA_JOBS:-$(nproc)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmds=("$@")
n=${#cmds[@]}
next=0 running=0 ended=0
declare -a started printed
failed=()
while [ "$ended" -lt "$n" ]; do
  while [ "$running" -lt "$jobs" ] && [ "$next" -lt "$n" ]; do
    started[$next]=$(date +%s)
    # shellcheck disable=SC2086  # a command line, split at its blanks
    ( ${cmds[$next]} >"$out/$next" 2>&1; echo $? >"$out/$next.rc" ) &
    next=$((next + 1)) running=$((running + 1))
  done
  for ((i = 0; i < next; i++)); do
    [ -n "${printed[$i]-}" ] || [ ! -s "$out/$i.rc" ] && continue
    printed[$i]=1
    rc=$(cat "$out/$i.rc")
    echo "=== ${cmds[$i]} (exit $rc, $(($(date +%s) - started[i])) s)"
    cat "$out/$i"
    [ "$rc" -eq 0 ] || failed+=("${cmds[$i]}")
    ended=$((ended + 1)) running=$((running - 1))
  done
  [ "$ended" -lt "$n" ] && sleep 0.5
done
wait
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
