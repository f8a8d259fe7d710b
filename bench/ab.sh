#!/usr/bin/env bash
# Times a program of an older revision against the same program of the
# current tree, side by side on the same machine in one run: both are built
# in Release, the runs alternate (old, new, new, old, ...) so a change in the
# machine's load falls on both, and each side reports the median of its runs.
#
#   bench/ab.sh [options] REV -- PROGRAM [ARGS...]
#
#   REV       any revision git knows (a commit, a branch, HEAD~3)
#   PROGRAM   the name of an executable target (movra-build, bench_net_compiler);
#             it is built in both trees and started with ARGS
#
# Options:
#   -n RUNS   timed runs per side (default 5; at least 5 for a figure to report)
#   -w WARM   untimed runs per side before the timed ones (default 1): the
#             first build of a project writes its files, later ones rebuild
#   -s FILE   also print the peak resident size as a multiple of FILE's size
#   -t TARGET a further target to build in both trees (may be repeated);
#             movra_simfw is always built when the tree has it
#   -j JOBS   build jobs (default 4)
#
# Processor time (user + system) and peak resident size come from
# /usr/bin/time for the whole process. Every "name=number" a program prints
# (the counters of a Google benchmark, e.g. "x_plain=4.2") is gathered too and
# reported as a median per side. The older tree is a detached work tree under
# build/ab/ (ccache makes its build quick); the current tree, uncommitted
# changes included, is built in build/ab/current. `git worktree prune` after
# deleting build/ab forgets the work trees.
set -euo pipefail

runs=5 warm=1 sizefile="" jobs=4
targets=()
while getopts "n:w:s:t:j:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    w) warm=$OPTARG ;;
    s) sizefile=$OPTARG ;;
    t) targets+=("$OPTARG") ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 3 ] || [ "$2" != "--" ]; then
  echo "usage: bench/ab.sh [-n RUNS] [-w WARM] [-s FILE] [-t TARGET] [-j JOBS] REV -- PROGRAM [ARGS...]" >&2
  exit 2
fi
rev=$1 program=$3
shift 3
args=("$@")

repo=$(cd "$(dirname "$0")/.." && pwd)
sha=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
ab="$repo/build/ab"
mkdir -p "$ab"
oldsrc="$ab/tree-${sha:0:12}"
oldbuild="$ab/build-${sha:0:12}"
newbuild="$ab/current"

if [ ! -d "$oldsrc" ]; then
  git -C "$repo" worktree prune
  git -C "$repo" worktree add --detach "$oldsrc" "$sha" >/dev/null
fi

build_tree() {  # source dir, build dir
  local src=$1 bld=$2
  if [ ! -f "$bld/build.ninja" ]; then
    cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVRA_BENCH=ON \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  local want=("$program" "${targets[@]}")
  local all
  all=$(ninja -C "$bld" -t targets all 2>/dev/null || true)
  if grep -q '^movra_simfw:' <<<"$all"; then want+=(movra_simfw); fi
  echo "building ${want[*]} in $bld" >&2
  cmake --build "$bld" --parallel "$jobs" --target "${want[@]}" >"$bld/ab-build.log" 2>&1 ||
    { tail -30 "$bld/ab-build.log" >&2; echo "build failed in $bld" >&2; exit 1; }
}
build_tree "$oldsrc" "$oldbuild"
build_tree "$repo" "$newbuild"

find_program() {
  local p
  p=$(find "$1" -path "$1/CMakeFiles" -prune -o -type f -name "$program" -perm -u+x -print | head -1)
  [ -n "$p" ] || { echo "no program $program in $1" >&2; exit 1; }
  echo "$p"
}
oldprog=$(find_program "$oldbuild")
newprog=$(find_program "$newbuild")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: appends "cpu_s rss_kb wall_s rc" and the printed counters to the side's files.
run_one() {  # side (old|new), program, record (0|1)
  local side=$1 prog=$2 record=$3 rc=0
  /usr/bin/time -f '%U %S %M %e' -o "$work/time" "$prog" "${args[@]}" >"$work/out" 2>"$work/err" || rc=$?
  if [ "$record" = 1 ]; then
    awk -v rc="$rc" 'END {printf "%.3f %d %.3f %s\n", $1 + $2, $3, $4, rc}' "$work/time" >>"$work/$side.runs"
    # A Google benchmark prints large and small counters with a suffix (20k, 1.5M, 3m).
    grep -oE '\b[A-Za-z_][A-Za-z0-9_]*=[-+0-9.eE]+[kMGTmunp]?\b' "$work/out" |
      awk -F= '{v = $2; s = substr(v, length(v)); m = 1
        if (s ~ /[kMGTmunp]/) { v = substr(v, 1, length(v) - 1)
          m = s == "k" ? 1e3 : s == "M" ? 1e6 : s == "G" ? 1e9 : s == "T" ? 1e12 : s == "m" ? 1e-3 : s == "u" ? 1e-6 : s == "n" ? 1e-9 : 1e-12 }
        printf "%s=%.6g\n", $1, v * m}' >>"$work/$side.counters" || true
  fi
  if [ "$rc" != 0 ]; then
    echo "$side run ended with code $rc; its last lines:" >&2
    tail -3 "$work/out" "$work/err" >&2
  fi
}

for ((i = 0; i < warm; i++)); do
  run_one old "$oldprog" 0
  run_one new "$newprog" 0
done
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    run_one old "$oldprog" 1
    run_one new "$newprog" 1
  else
    run_one new "$newprog" 1
    run_one old "$oldprog" 1
  fi
  printf '.' >&2
done
echo >&2

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
col() { awk -v c="$2" '{print $c}' "$work/$1.runs" | median; }

echo "ab: ${rev} (${sha:0:12}) against the current tree, $runs runs each, medians"
echo "command: $program ${args[*]}"
oc=$(col old 1) nc=$(col new 1) om=$(col old 2) nm=$(col new 2) ow=$(col old 3) nw=$(col new 3)
printf '%-22s %12s %12s %10s\n' "" "old" "new" "new/old"
printf '%-22s %12.3f %12.3f %10.3f\n' "cpu_s" "$oc" "$nc" "$(echo "$nc / $oc" | bc -l)"
printf '%-22s %12.1f %12.1f %10.3f\n' "peak_rss_MB" "$(echo "$om / 1024" | bc -l)" "$(echo "$nm / 1024" | bc -l)" "$(echo "$nm / $om" | bc -l)"
printf '%-22s %12.3f %12.3f %10.3f\n' "wall_s" "$ow" "$nw" "$(echo "$nw / $ow" | bc -l)"
if [ -n "$sizefile" ]; then
  size=$(stat -c %s "$sizefile")
  printf '%-22s %12.2f %12.2f\n' "peak_rss_x_$(basename "$sizefile")" "$(echo "$om * 1024 / $size" | bc -l)" "$(echo "$nm * 1024 / $size" | bc -l)"
fi
# Counters in the order they were first printed; a name printed several times
# in one run (one per benchmark) is kept apart by its position.
if [ -s "$work/old.counters" ] || [ -s "$work/new.counters" ]; then
  keys=$(cat "$work/old.counters" "$work/new.counters" 2>/dev/null | cut -d= -f1 | awk '!seen[$0]++')
  for k in $keys; do
    per_run=$(( $(cat "$work/old.counters" "$work/new.counters" | grep -c "^$k=" || true) / (2 * runs) ))
    ((per_run >= 1)) || per_run=1
    for ((p = 0; p < per_run; p++)); do
      # A counter only one side prints shows "-" on the other.
      ov=$( (grep "^$k=" "$work/old.counters" || true) | awk -F= -v n="$per_run" -v p="$p" '(NR - 1) % n == p {print $2}' | median)
      nv=$( (grep "^$k=" "$work/new.counters" || true) | awk -F= -v n="$per_run" -v p="$p" '(NR - 1) % n == p {print $2}' | median)
      label=$k
      ((per_run == 1)) || label="$k#$((p + 1))"
      ratio=$(awk -v o="${ov:-0}" -v n="${nv:-0}" 'BEGIN {if (o != 0) printf "%.3f", n / o; else print "-"}')
      printf '%-22s %12s %12s %10s\n' "$label" "${ov:--}" "${nv:--}" "$ratio"
    done
  done
fi
if awk '$4 != 0 {bad = 1} END {exit !bad}' "$work/old.runs" "$work/new.runs"; then
  echo "note: some runs ended with a non-zero exit code" >&2
fi
