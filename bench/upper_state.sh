#!/usr/bin/env bash
# Times benchmarks of the real program with Qt's string hash as it is (it
# leaves the upper halves of the vector registers in use on processors with
# VAES and AVX512VL: bench/upper_state.cpp) against the same run with
# QT_HASH_SEED=0, under which Qt hashes strings without vector code and the
# upper state is never left in use. The runs alternate (as is, seed 0, seed 0,
# as is, ...) and each side reports its median; the ratio above 1 is what the
# upper state costs. QT_HASH_SEED=0 also changes the hash function itself, so
# a benchmark dominated by hashing may differ a little for that reason alone.
#
#   bench/upper_state.sh [-n RUNS] BENCH_PROGRAM[:FILTER] ...
#
# e.g. bench/upper_state.sh build-bench/bench_quick_graph:'BM_Redraw32Series'
set -euo pipefail
runs=3
if [[ ${1:-} == -n ]]; then runs=$2; shift 2; fi
if [[ $# -eq 0 || ${1:-} == -h ]]; then sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for spec in "$@"; do
  prog=${spec%%:*}
  filter=.
  [[ $spec == *:* ]] && filter=${spec#*:}
  for ((r = 0; r < runs; ++r)); do
    for side in asis seed0; do
      [[ $((r % 2)) -eq 1 ]] && side=$([[ $side == asis ]] && echo seed0 || echo asis)
      env $([[ $side == seed0 ]] && echo QT_HASH_SEED=0) "$prog" --benchmark_filter="$filter" \
        --benchmark_format=json --benchmark_out_format=json \
        --benchmark_out="$out/$(basename "$prog").$side.$r.json" >/dev/null 2>&1
    done
  done
done
python3 - "$out" <<'PY'
import json, os, statistics, sys
from collections import defaultdict
times = defaultdict(lambda: defaultdict(list))
units = {}
for f in sorted(os.listdir(sys.argv[1])):
    prog, side, _, _ = f.split(".")
    for b in json.load(open(os.path.join(sys.argv[1], f)))["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or "error_occurred" in b: continue
        key = prog + " " + b["name"]
        times[key][side].append(b["real_time"]); units[key] = b["time_unit"]
print(f"{'benchmark':70} {'as is':>10} {'seed 0':>10} {'ratio':>6}")
for key, s in times.items():
    if not s["asis"] or not s["seed0"]: continue
    a, z = statistics.median(s["asis"]), statistics.median(s["seed0"])
    print(f"{key:70} {a:9.2f}{units[key][0:2]:>1} {z:9.2f}{units[key][0:2]:>1} {a / z:6.2f}")
PY
