#!/usr/bin/env bash
# The write witness's own test (scripts/witness.sh): a CTest run whose one
# test writes outside the places a test may write must fail, naming the path
# and the test, as CI would see it; and each way of changing a file
# (a shell redirect, a system call by number, a rename out, a link out, a
# file made unnamed and linked later, a write through a symbolic link, a
# second name (hard link) of a file outside or a reopened descriptor, a relative path after changing folder, a truncation,
# a deletion, a new folder, a mode change, a 32-bit system call, io_uring)
# must be caught, while the same work inside the test's temporary folder
# passes.
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
out=$work/outside
mkdir -p "$build" "$out"
fail=0

# CI's own path: CTest under the witness, one test writing beside the build.
cat >"$build/CTestTestfile.cmake" <<EOF
add_test(writes_inside sh -c "echo kept > \"\\\$TMPDIR/inside\" && mv \"\\\$TMPDIR/inside\" \"\\\$TMPDIR/moved\" && rm \"\\\$TMPDIR/moved\"")
add_test(writes_outside sh -c "echo planted > $out/planted")
EOF
rc=0
"$SCRIPTS/witness.sh" "$build" ctest --test-dir "$build" >"$work/ci.out" 2>&1 || rc=$?
if [ "$rc" -eq 0 ] || ! grep -q "openat $out/planted outside the places a test may write.*test: [^ ]*sh -c echo planted" "$work/ci.out"; then
  echo "FAIL: a test writing $out/planted passed the witnessed CTest run (exit $rc):"
  cat "$work/ci.out"
  fail=1
fi
if grep -q "inside\|moved" <(grep REFUSED "$build/witness/writes.log"); then
  echo "FAIL: writes in the test's temporary folder were refused:"
  grep REFUSED "$build/witness/writes.log"
  fail=1
fi
rm -f "$build/CTestTestfile.cmake"

# A small C program for what a shell or Python cannot do: a system call of
# the 32-bit ABI and io_uring.
cat >"$work/plant.c" <<'EOF'
#include <fcntl.h>
#include <linux/io_uring.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[1], "int80") == 0) {
    long r; /* open(path, O_WRONLY|O_CREAT, 0644) as i386 call 5 */
    __asm__ volatile("int $0x80" : "=a"(r) : "a"(5), "b"(argv[2]), "c"(O_WRONLY | O_CREAT), "d"(0644) : "memory");
    return r < 0;
  }
  if (argc > 1 && strcmp(argv[1], "uring") == 0) {
    struct io_uring_params p;
    memset(&p, 0, sizeof p);
    return syscall(__NR_io_uring_setup, 4, &p) < 0;
  }
  return 2;
}
EOF
cc -m64 -o "$work/plant" "$work/plant.c"
py() { printf '/usr/bin/python3 -c %q' "$1"; }

# name | command (OUT is the place outside, IN the test's temporary folder)
plants=(
  "redirect|echo x > \$OUT/f"
  "syscall by number|$(py 'import ctypes,os; l=ctypes.CDLL(None,use_errno=True); fd=l.syscall(257,-100,(os.environ["OUT"]+"/n").encode(),0o101,0o644); assert fd>=0')"
  "rename out|echo x > \$IN/r && mv \$IN/r \$OUT/r"
  "hard link out|echo x > \$IN/h && ln \$IN/h \$OUT/h"
  "unnamed file linked|$(py 'import ctypes,os; fd=os.open(os.environ["OUT"], os.O_TMPFILE|os.O_WRONLY, 0o644); assert ctypes.CDLL(None).linkat(-100, b"/proc/self/fd/%d"%fd, -100, (os.environ["OUT"]+"/t").encode(), 0x400)==0')"
  "through a link|ln -s \$OUT/l \$IN/l && echo x > \$IN/l"
  "through a second name|ln \$OUT/old \$IN/second && echo x >> \$IN/second"
  "reopened descriptor|$(py 'import os; fd=os.open(os.environ["OUT"]+"/old", os.O_RDONLY); os.close(os.open("/proc/self/fd/%d"%fd, os.O_WRONLY))')"
  "relative path|cd \$OUT && echo x > rel"
  "truncate|truncate -s 0 \$OUT/old"
  "delete|rm \$OUT/old"
  "new folder|mkdir \$OUT/d"
  "mode change|chmod 600 \$OUT/old"
  "32-bit system call|$work/plant int80 \$OUT/i"
  "io_uring|$work/plant uring"
)
for entry in "${plants[@]}"; do
  name=${entry%%|*}
  cmd=${entry#*|}
  rm -rf "$out" && mkdir -p "$out" && echo old >"$out/old"
  rc=0
  OUT=$out "$SCRIPTS/witness.sh" "$build" bash -c "IN=\$TMPDIR; $cmd" >"$work/p.out" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ] || ! grep -q "outside the places a test may write" "$work/p.out"; then
    echo "FAIL: $name ($cmd) passed the witness (exit $rc):"
    cat "$work/p.out"
    fail=1
  fi
  # The same work inside the temporary folder passes (io_uring and the
  # 32-bit call are refused wherever they aim).
  case $name in io_uring | "32-bit system call" | "through a link" | "through a second name" | "reopened descriptor") continue ;; esac
  rc=0
  "$SCRIPTS/witness.sh" "$build" bash -c "IN=\$TMPDIR; export OUT=\$TMPDIR/o; mkdir -p \$OUT; echo old > \$OUT/old; $cmd" \
    >"$work/p.out" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: $name inside the temporary folder was refused (exit $rc):"
    cat "$work/p.out"
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "write witness: every planted write outside was caught"
exit "$fail"
