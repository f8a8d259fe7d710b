#!/bin/sh
# Runs each case of bench_hostile_workbooks in a process of its own and prints
# its time, peak memory, whether the file was read and how many lines the log
# got; with a second binary (the same benchmark built from another revision)
# the two side by side, with this build's processor time and peak memory as a
# ratio of the other's. Then each console message workbook goes through a
# whole build of a small multilingual project (movra-build of the binary's
# build folder): the build's time, peak memory, printed lines and outcome.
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
cases="BM_BlanksSheet BM_CellBlanks BM_StringBlanks BM_StringRuns BM_InlineRuns BM_StringEntityBomb BM_MillionStrings BM_SheetsLateStrings BM_ThreeMillionStrings BM_UnderstatedSize BM_MillionMessageRows BM_MessageNotes BM_MessageOneLongString BM_DopFlagRefusedRows BM_DopFlagOneLongString BM_DopFlagDocumentType BM_ParamMillionRows BM_XlsFullRows BM_XlsCodepageOverread"
MOVRA_HOSTILE_DIR="${MOVRA_HOSTILE_DIR:-$(dirname "$new")/hostile-workbooks}"
export MOVRA_HOSTILE_DIR="$(realpath "$MOVRA_HOSTILE_DIR")"
/usr/bin/python3 "$(dirname "$0")/make_hostile_workbooks.py" "$MOVRA_HOSTILE_DIR" >/dev/null
one() {  # binary case -> "seconds cpu_seconds peak_MB read log_lines" ("- - - - -" when it did not end)
    # A reader that makes a text once per cell would take all memory: 4 GB is the end.
    # (an inner shell, so that a run killed on the limit is not announced)
    sh -c 'ulimit -v 4194304; "$0" --benchmark_filter="^$1/" --benchmark_format=json; exit $?' "$1" "$2" 2>/dev/null | /usr/bin/python3 -c '
import json, sys
try:
    b = json.load(sys.stdin)["benchmarks"][0]
except Exception:
    print("- - - - -")
    sys.exit()
unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b.get("time_unit", "ns")]
read = "skipped" if b.get("error_occurred") else "yes" if b.get("read", 1) else "refused"
print("%.2f %.2f %.0f %s %s" % (b["real_time"] * unit, b["cpu_time"] * unit, b.get("peak_MB", 0), read,
                             "%d" % b["log_lines"] if "log_lines" in b else "-"))'
}
# This build's figure over the other's ("-" where either did not end).
ratio() {  # this other -> "cpu MB"
    echo "$1 $2" | awk '{ if ($2 == "-" || $7 == "-" || $7 == 0 || $8 == 0) print "- -";
                          else printf "%.3f %.3f\n", $2 / $7, $3 / $8 }'
}
printf '%-24s %36s' case "this build: s cpu-s MB read log"
[ -n "$old" ] && printf ' %38s %16s' "other build: s cpu-s MB read log" "this/other: cpu MB"
echo
for c in $cases; do
    this=$(one "$new" "$c")
    printf '%-24s %36s' "$c" "$this"
    if [ -n "$old" ]; then
        other=$(one "$old" "$c")
        printf ' %38s %16s' "$other" "$(ratio "$this" "$other")"
    fi
    echo
done

# A whole build with a message workbook: "seconds cpu_seconds peak_MB lines outcome".
fixture="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/consoleimage/multilang"
build_with() {  # bench_binary book -> figures ("- - - - -" without movra-build)
    tree=$(dirname "$1")
    tool="$tree/tools/movra-build/movra-build"
    [ -x "$tool" ] || { echo "- - - - -"; return; }
    work=$(mktemp -d)
    cp "$fixture/ml.net" "$fixture/LanguageRUS.lng" "$fixture/LanguageENU.lng" "$work/"
    sed 's/^\[Nastr\]\r$/[Nastr]\r\nYesMessPult=1\r/' "$fixture/ml.ini" >"$work/ml.ini"
    printf 'ml.net\r\n%s\r\n\r\nLanguageRUS.lng\r\nLanguageENU.lng\r\n' "$(realpath "$tree/plugin/movra_simfw.so")" >"$work/ml.pjk"
    [ "$2" = none ] || cp "$MOVRA_HOSTILE_DIR/$2" "$work/mlMessagePult.xlsx"
    rc=0
    sh -c 'ulimit -v 4194304; /usr/bin/time -f "%e %U %S %M" -o "$0" "$1" "$2"; exit $?' "$work/time" "$tool" "$work/ml.pjk" \
        >"$work/out" 2>&1 || rc=$?
    outcome=$([ $rc = 0 ] && echo built || echo "not-built")
    awk -v lines="$(wc -l <"$work/out")" -v outcome="$outcome" \
        'END { printf "%.2f %.2f %.0f %d %s\n", $1, $2 + $3, $4 / 1024, lines, outcome }' "$work/time"
    rm -rf "$work"
}
echo
printf '%-32s %36s' "build with message book" "this build: s cpu-s MB lines outcome"
[ -n "$old" ] && printf ' %38s' "other build: s cpu-s MB lines outcome"
echo
for book in none message_notes_2mb.xlsx message_one_long_string.xlsx messages_million_rows.xlsx; do
    printf '%-32s %36s' "$book" "$(build_with "$new" "$book")"
    [ -n "$old" ] && printf ' %38s' "$(build_with "$old" "$book")"
    echo
done
