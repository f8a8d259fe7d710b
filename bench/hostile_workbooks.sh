#!/bin/sh
# Runs each case of bench_hostile_workbooks in a process of its own and prints
# its time, peak memory and whether the file was read; with a second binary
# (the same benchmark built from another revision) the two side by side, with
# this build's processor time and peak memory as a ratio of the other's.
#
#   bench/hostile_workbooks.sh build/bench_hostile_workbooks [OTHER_BUILD/bench_hostile_workbooks]
#
# The files are made once into MOVRA_HOSTILE_DIR (default: build/hostile-workbooks).
set -eu
case "${1:-}" in
  -h|--help) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
  '') sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
esac
new=$1
old=${2:-}
cases="BM_BlanksSheet BM_CellBlanks BM_StringBlanks BM_StringRuns BM_InlineRuns BM_StringEntityBomb BM_MillionStrings BM_SheetsLateStrings BM_ThreeMillionStrings BM_UnderstatedSize BM_MillionMessageRows BM_ParamMillionRows BM_XlsFullRows BM_XlsCodepageOverread"
export MOVRA_HOSTILE_DIR="${MOVRA_HOSTILE_DIR:-$(dirname "$new")/hostile-workbooks}"
/usr/bin/python3 "$(dirname "$0")/make_hostile_workbooks.py" "$MOVRA_HOSTILE_DIR" >/dev/null
one() {  # binary case -> "seconds cpu_seconds peak_MB read" ("- - - -" when it did not end)
    "$1" --benchmark_filter="^$2/" --benchmark_format=json 2>/dev/null | /usr/bin/python3 -c '
import json, sys
try:
    b = json.load(sys.stdin)["benchmarks"][0]
except Exception:
    print("- - - -")
    sys.exit()
unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b.get("time_unit", "ns")]
read = "skipped" if b.get("error_occurred") else "yes" if b.get("read", 1) else "refused"
print("%.2f %.2f %.0f %s" % (b["real_time"] * unit, b["cpu_time"] * unit, b.get("peak_MB", 0), read))'
}
# This build's figure over the other's ("-" where either did not end).
ratio() {  # this other -> "cpu MB"
    echo "$1 $2" | awk '{ if ($2 == "-" || $6 == "-" || $6 == 0 || $7 == 0) print "- -";
                          else printf "%.3f %.3f\n", $2 / $6, $3 / $7 }'
}
printf '%-24s %30s' case "this build: s cpu-s MB read"
[ -n "$old" ] && printf ' %32s %16s' "other build: s cpu-s MB read" "this/other: cpu MB"
echo
for c in $cases; do
    this=$(one "$new" "$c")
    printf '%-24s %30s' "$c" "$this"
    if [ -n "$old" ]; then
        other=$(one "$old" "$c")
        printf ' %32s %16s' "$other" "$(ratio "$this" "$other")"
    fi
    echo
done
