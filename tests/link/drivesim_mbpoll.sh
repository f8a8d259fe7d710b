#!/usr/bin/env bash
# movra-drivesim against mbpoll, an independent Modbus client: registers are
# read and written over Modbus TCP, through a socat pseudo-terminal as RTU
# frames over TCP, and as RTU frames on the simulator's own pseudo-terminal;
# the fault switches are seen by the client. Everything stays on 127.0.0.1.
set -u
SIM="$1"
command -v mbpoll >/dev/null || { echo "mbpoll not installed"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$SIM" --tcp 0 --rtu-tcp 0 --pty "$work/pty" --port-file "$work/ports" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
[ -s "$work/ports" ] || { cat "$work/sim.out"; fail "drivesim did not start"; }
tcp=$(awk '$1=="tcp"{print $2}' "$work/ports")
rtu=$(awk '$1=="rtu-tcp"{print $2}' "$work/ports")

# The built-in image's setpoints 0..7 (1000, 2000, ... 8000) answer at the linear
# registers 0x4000 + index (16384 + index) and, as numbers 0..7 of group 1, at
# 128 + number; -0 gives mbpoll 0-based register numbers, without it they are 1-based.
values() { grep -E '^\[[0-9]+\]:' | awk '{print $2}' | tr '\n' ' '; }
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 16384 -c 4 -1 127.0.0.1) || fail "mbpoll read: $out"
[ "$(echo "$out" | values)" = "1000 2000 3000 4000 " ] || fail "read gave: $out"
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -r 130 -c 3 -1 127.0.0.1) || fail "mbpoll group read: $out"
[ "$(echo "$out" | values)" = "2000 3000 4000 " ] || fail "group read gave: $out"

timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 16386 -1 127.0.0.1 4321 >/dev/null || fail "mbpoll write"
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 130 -c 1 -1 127.0.0.1) || fail "read back: $out"
[ "$(echo "$out" | values)" = "4321 " ] || fail "read back gave: $out"
# A write by group lands on the same setpoint.
timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 131 -1 127.0.0.1 4444 >/dev/null || fail "mbpoll group write"
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 16387 -c 1 -1 127.0.0.1) || fail "read back: $out"
[ "$(echo "$out" | values)" = "4444 " ] || fail "group write read back gave: $out"
# A current value is read-only: exception 2.
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 16392 -1 127.0.0.1 5 2>&1)
echo "$out" | grep -qi "illegal data address" || fail "no exception for a current value: $out"

# A setpoint value beyond its limits (the built-in image: -20000..20000): exception 3.
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 16386 -1 127.0.0.1 30000 2>&1)
echo "$out" | grep -qi "illegal data value" || fail "no exception for a value out of limits: $out"
# Unit 255, the default of many clients, is the drive itself.
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 255 -0 -r 16384 -c 1 -1 127.0.0.1) || fail "unit 255: $out"
[ "$(echo "$out" | values)" = "1000 " ] || fail "unit 255 gave: $out"

# A register the drive does not have: exception 2 (illegal data address).
out=$(timeout 20 mbpoll -m tcp -p "$tcp" -a 1 -0 -r 5000 -c 1 -1 127.0.0.1 2>&1)
echo "$out" | grep -qi "illegal data address" || fail "no exception for a missing register: $out"

if command -v socat >/dev/null; then
  socat pty,link="$work/tty",raw,echo=0 tcp:127.0.0.1:"$rtu" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
  out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 16384 -c 3 -1 "$work/tty") || fail "RTU read: $out"
  [ "$(echo "$out" | values)" = "1000 2000 4321 " ] || fail "RTU read gave: $out"
fi
# RTU straight on the simulator's pseudo-terminal, with an exception answer for a missing register.
out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 129 -c 2 -1 "$work/pty") || fail "pty read: $out"
[ "$(echo "$out" | values)" = "2000 4321 " ] || fail "pty read gave: $out"
out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 5000 -c 1 -1 "$work/pty" 2>&1)
echo "$out" | grep -qi "illegal data address" || fail "pty: no exception for a missing register: $out"
# Fault switches: answers split in two pieces still arrive whole; a wrong CRC
# is refused by the client; silence gives a time-out.
start_faulty() {
  rm -f "$work/fports"
  "$SIM" --pty "$work/fpty" --port-file "$work/fports" "$@" >"$work/fsim.out" 2>&1 &
  fpid=$!
  pids+=($fpid)
  for _ in $(seq 100); do [ -s "$work/fports" ] && break; sleep 0.05; done
  [ -s "$work/fports" ] || fail "faulty drivesim did not start"
}
stop_faulty() { kill "$fpid"; wait "$fpid" 2>/dev/null; }
start_faulty --split --split-pause 5 --delay 10
out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 16384 -c 2 -1 "$work/fpty") || fail "split read: $out"
[ "$(echo "$out" | values)" = "1000 2000 " ] || fail "split read gave: $out"
stop_faulty
start_faulty --bad-crc
out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 16384 -c 1 -1 -t 4 -o 0.5 "$work/fpty" 2>&1)
echo "$out" | grep -qi "crc" || fail "bad CRC not seen: $out"
stop_faulty
start_faulty --silence
out=$(timeout 20 mbpoll -m rtu -b 115200 -P none -a 1 -0 -r 16384 -c 1 -1 -o 0.3 "$work/fpty" 2>&1)
echo "$out" | grep -qi "timed out" || fail "silence not seen: $out"
stop_faulty
echo "PASS"
