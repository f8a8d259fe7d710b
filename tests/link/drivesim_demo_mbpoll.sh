#!/usr/bin/env bash
# The built demo served by movra-drivesim, checked with mbpoll, an independent
# Modbus client: the README's own mbpoll lines run as written (with this
# test's port and terminal), a based setpoint starts within its limits, and
# the drive runs its logic, so its current values change between two reads
# and follow a setpoint written over Modbus. Everything stays on 127.0.0.1.
# The README's lines that copy and build the demo run too, and must leave the
# tracked demo folder as it was.
# Arguments: movra-drivesim, movra-build, the simulated firmware library, the
# demo folder, the README.
set -u
SIM="$1" BUILD="$2" LIB="$3" DEMO="$4" README="$5"
command -v mbpoll >/dev/null || { echo "mbpoll not installed"; exit 77; }
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/sim.err" ] && cat "$work/sim.err"; exit 1; }
values() { grep -E '^\[[0-9]+\]:' | awk '{print $2}' | tr '\n' ' '; }
# One read with mbpoll (registers counted from 1, as the README counts them).
read_regs() { timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -r "$1" -c "$2" -1 127.0.0.1 | values; }

# The README's lines that make and build the demo leave the tracked demo as
# it is: none names examples/demo, and run as written (this test's folders
# for build/) they change none of its files and add none.
tracked() { (cd "$DEMO" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(tracked)
if grep -En '^    .*movra-(build|drivesim)[^ ]* +examples/' "$README"; then fail "a README line builds or serves the tracked demo"; fi
ROOT=$(cd "$(dirname "$README")" && pwd)
mkdir -p "$work/readme-build"
ln -s "$(dirname "$LIB")" "$work/readme-build/plugin"
n=0
while IFS= read -r line; do
  cmd=${line%%#*}
  cmd=${cmd//scripts\/demo-copy.sh/env MOVRA_BUILD_DIR=$work/readme-build $ROOT/scripts/demo-copy.sh}
  cmd=${cmd//build\/tools\/movra-build\/movra-build/$BUILD}
  cmd=${cmd//build\/demo/$work/readme-build/demo}
  out=$(cd "$ROOT" && eval "timeout 60 $cmd" 2>&1) || fail "README line failed: $line
$out"
  n=$((n + 1))
done < <(grep -E '^    (scripts/demo-copy\.sh|build/tools/movra-build/)' "$README")
[ "$n" -ge 2 ] || fail "the README has $n lines that copy and build the demo"
[ -f "$work/readme-build/demo/demo.mem" ] || fail "the README's build wrote no image into the copy"
[ "$(tracked)" = "$before" ] || fail "the README's lines changed examples/demo"

cp -r "$DEMO" "$work/demo"
# Member line 1 names this build's library.
sed -i "2s#.*#$LIB\r#" "$work/demo/demo.pjk"
out=$(cd "$work/demo" && "$BUILD" demo.pjk 2>&1) || fail "the demo did not build: $out"

"$SIM" "$work/demo/demo.pjk" --tcp 0 --pty "$work/pty" --port-file "$work/ports" >"$work/sim.out" 2>"$work/sim.err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
[ -s "$work/ports" ] || fail "drivesim did not start"
tcp=$(awk '$1=="tcp"{print $2}' "$work/ports")
grep -q "runs the function table (9 blocks)" "$work/sim.err" || fail "no function table run"

# Setpoints 1..8 as the drive starts: UST4 (the second) is based on base 2,
# 200 in the simulated drive's base table; its image default 100 and limits
# 0..200 (4096 = the base) are 5 (4.9) and 0..10 (9.8) in its register.
[ "$(read_regs 16385 8)" = "300 5 50 0 4000 0 4464 1 " ] || fail "setpoints at start: $(read_regs 16385 8)"
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -r 16386 -1 127.0.0.1 10 2>&1) || fail "UST4 at its high limit refused: $out"
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -r 16386 -1 127.0.0.1 11 2>&1)
echo "$out" | grep -qi "illegal data value" || fail "UST4 past its high limit taken: $out"

# The logic runs: N_SUM (group 2 number 1) = UST1 300 + 10, N_SUM_F's high
# word (number 8) that of 310.0, and N_COUNT (numbers 2, 3) climbs.
first=$(read_regs 258 8)
set -- $first
[ "$1" = 310 ] || fail "N_SUM is not 310: $first"
[ "$8" = 17307 ] || fail "N_SUM_F is not 310.0 (0x439B0000): $first"
count=$2
for _ in $(seq 50); do
  now=$(read_regs 259 1)
  [ "${now% }" -gt "$count" ] && break
  sleep 0.1
done
[ "${now% }" -gt "$count" ] || fail "N_COUNT stays at $count"

# The README's lines, as written there, with this drive's port and terminal.
n=0
while IFS= read -r line; do
  cmd=${line%%#*}
  cmd=${cmd//1502/$tcp}
  cmd=${cmd//\/tmp\/drive-tty/$work/pty}
  out=$(eval "timeout 20 $cmd" 2>&1) || fail "README line failed: $line
$out"
  n=$((n + 1))
done < <(grep -E '^    mbpoll ' "$README")
[ "$n" -ge 4 ] || fail "the README has $n mbpoll lines"

# The README writes 120 to UST5, the delay's preset: N_ELAPSED (number 4),
# which ran 0..50, now climbs past 50.
for _ in $(seq 100); do
  e=$(read_regs 261 1)
  [ "${e% }" -gt 50 ] && break
  sleep 0.05
done
[ "${e% }" -gt 50 ] || fail "N_ELAPSED does not follow the new preset: $e"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# A block that fails stops the pass: said once, not at every cycle, while
# the drive goes on answering.
rm -f "$work/ports"
MOVRA_SIMFW_CALL_FAIL=num:20 "$SIM" "$work/demo/demo.pjk" --tcp 0 --port-file "$work/ports" \
  >"$work/sim.out" 2>"$work/sim.err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
[ -s "$work/ports" ] || fail "drivesim with a failing block did not start"
tcp=$(awk '$1=="tcp"{print $2}' "$work/ports")
sleep 0.5
[ "$(read_regs 258 1)" = "0 " ] || fail "N_SUM computed by a failing table"
[ "$(grep -c "Ошибка вычисления" "$work/sim.err")" = 1 ] || fail "the block's failure not said once"
[ "$(grep -c "the function table stopped: block 0 failed" "$work/sim.err")" = 1 ] || fail "the stop not said once"
echo "PASS"
