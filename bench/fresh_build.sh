#!/bin/sh
# The whole headless build of a large generated project in a fresh process:
# wall and processor time, page faults and peak resident size (also per byte
# of netlist), as /usr/bin/time -v reports them for movra-build.
#
#   bench/fresh_build.sh [COMPONENTS] [ADR32(0|1)] [BUILD_DIR]
# The default is 100000 components with 32-bit addresses (the 16-bit layout
# cannot hold that many nets), in build/. A build that fails prints its last
# lines and no figures, and the script ends with movra-build's code.
set -e
case "${1:-}" in -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;; esac
repo=$(cd "$(dirname "$0")/.." && pwd)
comps=${1:-100000}
adr32=${2:-1}
build=$(cd "${3:-$repo/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$repo/bench/make_big_project.py" "$comps" "$adr32" "$work" "$build/plugin/movra_simfw.so"
net=$(stat -c %s "$work/big.net")
rc=0
/usr/bin/time -v "$build/tools/movra-build/movra-build" "$work/big.pjk" >"$work/out.txt" 2>"$work/time.txt" || rc=$?
tail -1 "$work/out.txt"
# Figures of a build that failed would time something else: none are printed.
if [ "$rc" -ne 0 ]; then
  echo "fresh_build: movra-build failed (code $rc); its last lines:" >&2
  tail -n 20 "$work/out.txt" >&2
  grep -v -e '^\s' -e '^Command being timed' "$work/time.txt" | tail -n 5 >&2 || true
  exit "$rc"
fi
awk -v net="$net" -F': ' '
  /User time/ {u=$2} /System time/ {s=$2} /Elapsed/ {w=$2}
  /Maximum resident/ {rss=$2} /Minor/ {minor=$2} /Major/ {major=$2}
  END {
    printf "netlist_MB %.1f\n", net/1e6
    printf "wall %s  cpu_s %.2f (user %.2f sys %.2f)\n", w, u+s, u, s
    printf "page_faults %d  peak_RSS_MB %.1f  peak_RSS_x_netlist %.2f\n", minor+major, rss/1024, rss*1024/net
  }' "$work/time.txt"
