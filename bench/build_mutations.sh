#!/bin/sh
# The build mutation shards as CI runs them, on two cores (taskset -c 0,1,
# ctest -j2): wall time of the four shards and the processor time they took,
# for the shape shards and for the value shards.
#
#   bench/build_mutations.sh [BUILD_DIR...]
# Each build folder (default build/) is measured in turn, so two trees (one
# before a change, one after) are compared side by side on the same machine:
# run it when the machine is otherwise idle, since other work on cores 0 and
# 1 lengthens the wall time (the processor time much less).
#
# Measured side by side on an 8-core VM (load 3 to 8 from other work), two
# runs in either order; "before" is the tree where the simulated firmware
# worked out its 400,000 graph samples at each load and Init, slowed some
# fifteen times by the vector registers a Qt GUI process leaves in use, and
# the cases built on the disk:
#                  shape shards                value shards
#   before         128-142 s wall, 184-191 s cpu   156-175 s wall, 226-235 s cpu
#   after           16 s wall,      30 s cpu         23-24 s wall,   29-30 s cpu
# The firmware's samples alone took the shape shards to 29 s wall (40 s
# cpu); building in a RAM folder and pointing the channels at the samples
# instead of copying them did the rest.
#
# How the shape cases ended, per file and kind, is printed by one run of
# every part in a single process:
#   MOVRA_BUILD_MUTATIONS=1 QT_QPA_PLATFORM=offscreen build/test_pipeline \
#     --gtest_filter='Projects/BuildMutationTest.EveryLineOfTheBuild/*'
set -e
case "${1:-}" in -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;; esac
repo=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 0 ] && set -- "$repo/build"
for build in "$@"; do
  build=$(cd "$build" && pwd)
  echo "== $build (load $(cut -d' ' -f1-3 /proc/loadavg))"
  for kind in shape value; do
    case $kind in shape) regex=pipeline_build_shape_mutations_ ;; value) regex=pipeline_build_mutations_ ;; esac
    out=$(mktemp)
    rc=0
    /usr/bin/time -f "%e %U %S" -o "$out.time" \
      taskset -c 0,1 ctest --test-dir "$build" -R "$regex" -j2 --output-on-failure >"$out" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "$kind: a shard failed, no figures" >&2
      tail -n 30 "$out" >&2
    else
      read -r wall user sys <"$out.time"
      awk -v k="$kind" -v w="$wall" -v u="$user" -v s="$sys" \
        'BEGIN { printf "%-6s shards: wall %6.1f s  cpu %6.1f s (user %.1f, sys %.1f)\n", k, w, u + s, u, s }'
    fi
    rm -f "$out" "$out.time"
  done
done
