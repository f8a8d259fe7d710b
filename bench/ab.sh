#!/usr/bin/env bash
# Times a program of an older revision against the same program of the
# current tree, side by side on the same machine in one run: both are built
# in Release, the runs go in pairs whose order alternates (old-new, new-old,
# ...) so a change in the machine's load falls on both, and each side reports
# the median of its runs. The second process of a pair tends to run faster
# (caches and pages the first left warm: about 6 % of a large build's
# processor time on a loaded machine), so the first pair's order is drawn at
# random and printed (-f repeats it), and every pair's new/old ratio is
# reported too: the median over all pairs and over each order apart.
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
#   -f FIRST  which side runs first in the first pair: old, new or random
#             (default random; the output names the one drawn)
#   -p DIR    a project folder the program works in: each side runs on its own
#             copy (made afresh for each call), and every ARG naming DIR or a
#             path under it names that side's copy instead. An ARG that is a
#             project file (*.pjk) brings its folder in the same way, so the
#             outputs of one side never stand in the other's folder (a
#             rebuild stays a rebuild for both). In each copy, every project
#             file's library member names the simulated firmware that side
#             built (movra_simfw.so of its build folder)
#
# Processor time (user + system) and peak resident size come from
# /usr/bin/time for the whole process. A Google benchmark also writes its
# results as JSON (--benchmark_out): each benchmark's real and processor time
# per iteration and its counters are reported as a median per side. Any other
# program's "name=number" lines are gathered the same way. A run that ends
# with a code other than 0 is named with its last lines as it happens, and
# again under the figures; its figures still count when it printed them, and
# the script then ends with code 3. The benchmarks are built only on demand:
# both trees are configured with -DMOVRA_BENCH=ON (an older tree that built
# them by default ignores it). The compiler cache ccache is used when the
# machine has it. The older tree is a detached work tree under build/ab/; the
# current tree, uncommitted changes included, is built in build/ab/current.
# `git worktree prune` after deleting build/ab forgets the work trees.
set -euo pipefail

runs=5 warm=1 sizefile="" jobs=4 first=random
targets=() projects=()
usage() { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
case "${1:-}" in -h|--help) usage; exit 0 ;; esac
while getopts "n:w:s:t:j:p:f:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    w) warm=$OPTARG ;;
    s) sizefile=$OPTARG ;;
    t) targets+=("$OPTARG") ;;
    j) jobs=$OPTARG ;;
    p) projects+=("$(realpath "$OPTARG")") ;;
    f) first=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 3 ] || [ "$2" != "--" ]; then
  echo "usage: bench/ab.sh [-n RUNS] [-w WARM] [-s FILE] [-t TARGET] [-j JOBS] [-p DIR] [-f old|new|random] REV -- PROGRAM [ARGS...]" >&2
  exit 2
fi
case $first in
  old|new) ;;
  random) first=$( ((RANDOM % 2)) && echo new || echo old) ;;
  *) echo "bench/ab.sh: -f takes old, new or random, not '$first'" >&2; exit 2 ;;
esac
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

# Through ccache only when the machine has it; a folder configured with it on
# a machine that no longer has it is configured again without.
. "$repo/scripts/compiler-launcher.sh"
launcher=$(compiler_launcher)

build_tree() {  # source dir, build dir
  local src=$1 bld=$2
  # An older tree that has no such option keeps it in its cache as
  # UNINITIALIZED: it is on all the same, and the folder needs no new configure.
  if [ ! -f "$bld/build.ninja" ] || ! grep -qE '^MOVRA_BENCH:(BOOL|UNINITIALIZED)=ON$' "$bld/CMakeCache.txt" ||
     launcher_stale "$bld"; then
    cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVRA_BENCH=ON \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" >"$bld.configure.log" 2>&1 ||
      { tail -n 30 "$bld.configure.log" >&2; echo "configuring $bld failed" >&2; exit 1; }
  fi
  local want=("$program" "${targets[@]}")
  local all
  all=$(ninja -C "$bld" -t targets all 2>/dev/null || true)
  if grep -q '^movra_simfw:' <<<"$all"; then want+=(movra_simfw); fi
  echo "building ${want[*]} in $bld" >&2
  cmake --build "$bld" --parallel "$jobs" --target "${want[@]}" >"$bld/ab-build.log" 2>&1 ||
    { tail -n 30 "$bld/ab-build.log" >&2; echo "build failed in $bld" >&2; exit 1; }
}
build_tree "$oldsrc" "$oldbuild"
build_tree "$repo" "$newbuild"

find_program() {
  local p
  # -H: the build folder may be a link to one made elsewhere.
  p=$(find -H "$1" -path "$1/CMakeFiles" -prune -o -type f -name "$program" -perm -u+x -print | head -1)
  [ -n "$p" ] || { echo "no program $program in $1" >&2; exit 1; }
  echo "$p"
}
oldprog=$(find_program "$oldbuild")
newprog=$(find_program "$newbuild")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The project folders: named by -p, or the folder of an ARG that is a .pjk file.
for a in "${args[@]}"; do
  if [[ $a == *.pjk ]] && [ -f "$a" ]; then projects+=("$(dirname "$(realpath "$a")")"); fi
done
# The simulated firmware each side built; empty when its tree has none.
side_plugin() {  # build dir
  find -H "$1" -path "$1/CMakeFiles" -prune -o -type f -name 'movra_simfw.so' -print | head -1
}
old_plugin=$(side_plugin "$oldbuild")
new_plugin=$(side_plugin "$newbuild")

# A project file's library member (its first .so or .dll line) names the
# side's own plug-in: a path relative to the project folder points nowhere
# from the copy, and each side must run the plug-in it built. CR LF and the
# other members stay as they are.
point_at_plugin() {  # project folder copy, plug-in
  local dir=$1 plugin=$2 pjk
  [ -n "$plugin" ] || return 0
  while IFS= read -r -d '' pjk; do
    python3 - "$pjk" "$plugin" <<'PY' || { echo "cannot point $pjk at $plugin" >&2; exit 1; }
import os, sys
path, plugin = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    lines = f.read().split(b"\n")
for i, line in enumerate(lines):
    text = line.rstrip(b"\r").lower()
    if text.endswith(b".so") or text.endswith(b".dll"):
        lines[i] = os.fsencode(plugin) + (b"\r" if line.endswith(b"\r") else b"")
        break
tmp = path + ".ab-tmp"
with open(tmp, "wb") as f:
    f.write(b"\n".join(lines))
os.replace(tmp, path)
PY
  done < <(find "$dir" -name '*.pjk' -type f -print0)
}

# Each side's arguments, with the project folders replaced by its copies.
side_args() {  # side -> fills the array named <side>_args
  local side=$1 a r i dir
  local -n out="${side}_args"
  local -n plugin="${side}_plugin"
  out=()
  for ((i = 0; i < ${#projects[@]}; i++)); do
    dir="$work/$side-project-$i"
    rm -rf "$dir"
    cp -a "${projects[$i]}" "$dir"
    point_at_plugin "$dir" "$plugin"
  done
  for a in "${args[@]}"; do
    r=""
    [ -e "$a" ] && r=$(realpath "$a")
    for ((i = 0; i < ${#projects[@]}; i++)); do
      if [ -n "$r" ] && { [ "$r" = "${projects[$i]}" ] || [[ $r == "${projects[$i]}"/* ]]; }; then
        a="$work/$side-project-$i${r#"${projects[$i]}"}"
        break
      fi
    done
    out+=("$a")
  done
}
old_args=() new_args=()
side_args old
side_args new
for ((i = 0; i < ${#projects[@]}; i++)); do echo "project ${projects[$i]}: each side on its own copy" >&2; done

# A Google benchmark (linked with the library, statically or not) writes its
# results as JSON too.
is_gbench() { grep -qa -- 'benchmark_out_format' "$1" || ldd "$1" 2>/dev/null | grep -q 'libbenchmark'; }
old_gbench=0 new_gbench=0
is_gbench "$oldprog" && old_gbench=1
is_gbench "$newprog" && new_gbench=1

# The JSON of one run as "name=number" lines: per benchmark its real and
# processor time per iteration in its own unit, then its counters.
json_figures() {
  python3 - "$1" <<'PY'
import json, sys
try:
    with open(sys.argv[1]) as f:
        data = json.load(f)
except (OSError, ValueError):
    sys.exit(0)
std = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
       "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
       "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}
for b in data.get("benchmarks", []):
    if b.get("error_occurred"):
        continue
    name = b.get("name", "?").replace(" ", "_").replace("=", ":")
    unit = b.get("time_unit", "ns")
    for key in ("real_time", "cpu_time"):
        if isinstance(b.get(key), (int, float)):
            print("%s.%s_%s=%.6g" % (name, key.split("_")[0], unit, b[key]))
    for key, value in b.items():
        if key not in std and isinstance(value, (int, float)) and not isinstance(value, bool):
            print("%s.%s=%.6g" % (name, key.replace(" ", "_").replace("=", ":"), value))
PY
}

# One run: appends "cpu_s rss_kb wall_s rc" and the figures to the side's files.
run_one() {  # side (old|new), program, record (0|1)
  local side=$1 prog=$2 record=$3 rc=0 gbench=0 extra=()
  local -n sargs="${side}_args"
  [ "$side" = old ] && gbench=$old_gbench || gbench=$new_gbench
  rm -f "$work/json"
  if [ "$gbench" = 1 ]; then extra=(--benchmark_out="$work/json" --benchmark_out_format=json); fi
  /usr/bin/time -f '%U %S %M %e' -o "$work/time" "$prog" "${sargs[@]}" "${extra[@]}" >"$work/out" 2>"$work/err" || rc=$?
  if [ "$record" = 1 ]; then
    # /usr/bin/time adds a line of its own when the program ends with a code or a signal.
    tail -n 1 "$work/time" | awk -v rc="$rc" '{printf "%.3f %d %.3f %s\n", $1 + $2, $3, $4, rc}' >>"$work/$side.runs"
    if [ "$gbench" = 1 ]; then
      json_figures "$work/json" >>"$work/$side.counters"
    else
      # A Google benchmark prints large and small counters with a suffix (20k, 1.5M, 3m).
      grep -oE '\b[A-Za-z_][A-Za-z0-9_]*=[-+0-9.eE]+[kMGTmunp]?\b' "$work/out" |
        awk -F= '{v = $2; s = substr(v, length(v)); m = 1
          if (s ~ /[kMGTmunp]/) { v = substr(v, 1, length(v) - 1)
            m = s == "k" ? 1e3 : s == "M" ? 1e6 : s == "G" ? 1e9 : s == "T" ? 1e12 : s == "m" ? 1e-3 : s == "u" ? 1e-6 : s == "n" ? 1e-9 : 1e-12 }
          printf "%s=%.6g\n", $1, v * m}' >>"$work/$side.counters" || true
    fi
  fi
  cat "$work/out" "$work/err" >"$work/$side.last"
  if [ "$rc" != 0 ]; then
    echo >&2
    echo "$side run ended with code $rc$( ((rc > 128)) && echo " (signal $((rc - 128)))"); its last lines:" >&2
    for f in out err; do
      [ -s "$work/$f" ] && { echo "  std$f:" >&2; tail -n 3 "$work/$f" | sed 's/^/    /' >&2; }
    done
    echo "$side $rc" >>"$work/failed"
  fi
  return 0
}

# Pair k runs the side `first` names first when k is even, the other side
# first when it is odd; the warm-up pairs and the timed ones each from k = 0.
pair_order() {  # k -> "old new" or "new old"
  local other=old
  [ "$first" = old ] && other=new
  if (($1 % 2 == 0)); then echo "$first $other"; else echo "$other $first"; fi
}
k=0
for ((i = 0; i < warm; i++, k++)); do
  for side in $(pair_order "$k"); do p=${side}prog; run_one "$side" "${!p}" 0; done
done
: >"$work/orders"
k=0
for ((i = 0; i < runs; i++, k++)); do
  order=$(pair_order "$k")
  for side in $order; do p=${side}prog; run_one "$side" "${!p}" 1; done
  echo "${order%% *}" >>"$work/orders"
  printf '.' >&2
done
echo >&2

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
col() { awk -v c="$2" '{print $c}' "$work/$1.runs" | median; }

echo "ab: ${rev} (${sha:0:12}) against the current tree, $runs runs each, medians"
echo "command: $program ${args[*]}"
echo "order: $first side first in the first pair, alternating after (-f $first repeats it)"
w=$(cat "$work/old.counters" "$work/new.counters" 2>/dev/null | awk -F= 'length($1) > w {w = length($1)} END {print (w > 22 ? w + 4 : 22)}')
oc=$(col old 1) nc=$(col new 1) om=$(col old 2) nm=$(col new 2) ow=$(col old 3) nw=$(col new 3)
printf '%-*s %12s %12s %10s\n' "$w" "" "old" "new" "new/old"
printf '%-*s %12.3f %12.3f %10.3f\n' "$w" "cpu_s" "$oc" "$nc" "$(echo "$nc / $oc" | bc -l)"
printf '%-*s %12.1f %12.1f %10.3f\n' "$w" "peak_rss_MB" "$(echo "$om / 1024" | bc -l)" "$(echo "$nm / 1024" | bc -l)" "$(echo "$nm / $om" | bc -l)"
printf '%-*s %12.3f %12.3f %10.3f\n' "$w" "wall_s" "$ow" "$nw" "$(echo "$nw / $ow" | bc -l)"
if [ -n "$sizefile" ]; then
  size=$(stat -c %s "$sizefile")
  printf '%-*s %12.2f %12.2f\n' "$w" "peak_rss_x_$(basename "$sizefile")" "$(echo "$om * 1024 / $size" | bc -l)" "$(echo "$nm * 1024 / $size" | bc -l)"
fi
# Figures in the order they were first printed; a name printed several times
# in one run (one per benchmark) is kept apart by its position.
touch "$work/old.counters" "$work/new.counters"
values() { awk -F= -v k="$1" '$1 == k {print $2}' "$work/$2.counters"; }
if [ -s "$work/old.counters" ] || [ -s "$work/new.counters" ]; then
  cat "$work/old.counters" "$work/new.counters" | cut -d= -f1 | awk '!seen[$0]++' >"$work/keys"
  while IFS= read -r k; do
    oN=$(values "$k" old | wc -l) nN=$(values "$k" new | wc -l)
    per_run=$(( (oN > nN ? oN : nN) / runs ))
    ((per_run >= 1)) || per_run=1
    for ((p = 0; p < per_run; p++)); do
      # A figure only one side prints shows "-" on the other.
      ov=$(values "$k" old | awk -v n="$per_run" -v p="$p" '(NR - 1) % n == p' | median)
      nv=$(values "$k" new | awk -v n="$per_run" -v p="$p" '(NR - 1) % n == p' | median)
      label=$k
      ((per_run == 1)) || label="$k#$((p + 1))"
      ratio=$(awk -v o="${ov:-0}" -v n="${nv:-0}" 'BEGIN {if (o != 0 && n != "") printf "%.3f", n / o; else print "-"}')
      printf '%-*s %12s %12s %10s\n' "$w" "$label" "${ov:--}" "${nv:--}" "$ratio"
    done
  done <"$work/keys"
fi
# Each pair's own new/old ratio (the two runs of a pair share the machine's
# load): the median over all pairs, and over the pairs of each order apart.
pair_ratios() {  # column of the runs files, label
  paste -d' ' "$work/orders" <(awk -v c="$1" '{print $c}' "$work/old.runs") <(awk -v c="$1" '{print $c}' "$work/new.runs") |
    awk -v w="$w" -v label="$2" '
      function med(a, n,   i, j, t) {
        if (n == 0) return "-"
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return sprintf("%.3f", n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2)
      }
      $2 > 0 { r = $3 / $2; all[++na] = r; if ($1 == "old") of[++no] = r; else nf[++nn] = r
               if (na == 1 || r < lo) lo = r; if (na == 1 || r > hi) hi = r }
      END { printf "%-*s %12s %12s %12s %15s\n", w, label, med(all, na), med(of, no), med(nf, nn),
              na ? sprintf("%.3f-%.3f", lo, hi) : "-" }'
}
if [ -s "$work/orders" ]; then
  echo "pairs: new/old of each pair, median (n: $(grep -c '^old' "$work/orders") old first, $(grep -c '^new' "$work/orders") new first)"
  printf '%-*s %12s %12s %12s %15s\n' "$w" "" "all" "old first" "new first" "range"
  pair_ratios 1 cpu_s
  pair_ratios 2 peak_rss_MB
  pair_ratios 3 wall_s
fi
# A side that printed no figures at all (a filter that matches no benchmark
# of that revision, say) says what it printed instead.
for side in old new; do
  if [ ! -s "$work/$side.counters" ] && { [ -s "$work/old.counters" ] || [ -s "$work/new.counters" ]; }; then
    echo "note: the $side side printed no figures; the last lines of its last run:" >&2
    tail -n 3 "$work/$side.last" | sed 's/^/    /' >&2
  fi
done
# Failed runs, said again under the figures they may have distorted.
status=0
if [ -s "$work/failed" ]; then
  for side in old new; do
    codes=$(awk -v s="$side" '$1 == s {print $2}' "$work/failed" | sort -n | uniq -c | awk '{printf "%s%s x%d", (NR > 1 ? ", " : ""), $2, $1}')
    n=$(awk -v s="$side" '$1 == s' "$work/failed" | wc -l)
    [ "$n" = 0 ] && continue
    echo "FAILED: $n of $((runs + warm)) $side runs ended with a code other than 0 (code $codes; above 128 a signal: 139 is SIGSEGV);" \
      "the figures above include what those runs printed before they ended" >&2
  done
  status=3
fi
exit "$status"
