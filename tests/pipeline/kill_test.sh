#!/usr/bin/env bash
# A set of files written together is whole or named as not, whatever rename
# a kill interrupts. strace kills the writer at its Nth rename, for every N:
#   - movra-build rebuilding the console demo after a netlist change: the
#     outputs are then the old build's whole, the new build's whole, or
#     named as mixed by movra-drivesim --check-outputs, which refuses to
#     serve them;
#   - "Сохранить как" of the console demo with its console files (run by
#     test_pipeline's SaveAsTest.SaveAsForTheKillTest): the target then holds
#     no project file, or a project file with every companion, which builds
#     the images of a whole copy.
# A copy that loses a console file afterwards refuses to build, naming it.
#   - the language editor's save (LangReadBackTest.LangSaveForTheKillTest)
#     of a changed set of languages: the language files and the project file
#     are the old save's, the new save's, or named and not built.
# Usage: kill_test.sh BUILD_TOOL DRIVESIM TEST_PIPELINE LIBRARY DEMO_DIR WORK_DIR
set -euo pipefail
tool=$1 drivesim=$2 testbin=$3 library=$4 demo=$5 work=$6
command -v strace >/dev/null || { echo "strace is not installed (scripts/setup.sh installs it)"; exit 1; }
rm -rf "$work"
mkdir -p "$work/home"
export MOVRA_HOME=$work/home QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*"; exit 1; }

# The console demo with its library, console files and a watch list.
make_demo() {
  local d=$1
  mkdir -p "$d"
  cp "$demo/demo_console.net" "$demo/demo_console.ini" "$demo/demo_consoleTroublShuting.ini" "$d/"
  printf 'demo_console.net\r\n%s\r\n' "$library" >"$d/demo_console.pjk"
  printf '[MassTrend_type]\r\ncount=0\r\n[FiltrMexSPO]\r\nValue=0\r\n' >"$d/demo_console_Trend.ini"
  printf 'X1\r\n' >"$d/demo_console.wt"
}
build() { "$tool" "$1" >"$2" 2>&1; }
outputs() { (cd "$1" && ls "${2:-demo_console}"*.mem "${2:-demo_console}"*_Mem.h 2>/dev/null | sort); }
renames() { grep -c 'rename(' "$1" || true; }
# The kill counts renames of the traced process tree: the run is killed when
# it made its Nth; a run that ended before reports so.
run_killed_at() {
  local n=$1; shift
  (strace -f -qq -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when="$n" "$@" >/dev/null 2>&1 || true) 2>/dev/null
}

# ---- movra-build ----
make_demo "$work/a"
build "$work/a/demo_console.pjk" "$work/a.out" || fail "the demo does not build: $(cat "$work/a.out")"
grep -q 'Проект собран' "$work/a.out" || fail "no 'Проект собран'"
# The netlist changed: a setpoint's default, so the image and its header differ.
cp -a "$work/a" "$work/changed"
sed -i '0,/(attr "DEFAULTSET" "300"/s//(attr "DEFAULTSET" "301"/' "$work/changed/demo_console.net"
cmp -s "$work/a/demo_console.net" "$work/changed/demo_console.net" && fail "the netlist change did not apply"
cp -a "$work/changed" "$work/b"
strace -f -qq -o "$work/b.strace" -e trace=rename "$tool" "$work/b/demo_console.pjk" >"$work/b.out" 2>&1 ||
  fail "the changed demo does not build: $(cat "$work/b.out")"
total=$(renames "$work/b.strace")
[ "$total" -ge 4 ] || fail "only $total renames in a build"
differing=()
for f in $(outputs "$work/b"); do cmp -s "$work/a/$f" "$work/b/$f" || differing+=("$f"); done
[ ${#differing[@]} -ge 2 ] || fail "the netlist change changed fewer than two outputs: ${differing[*]}"
"$drivesim" "$work/a/demo_console.pjk" --check-outputs 2>/dev/null || fail "set A is not whole"
"$drivesim" "$work/b/demo_console.pjk" --check-outputs 2>/dev/null || fail "set B is not whole"
# A stamp deleted, made a FIFO, cut short by a line or copied from another
# project never lets the set pass as whole.
for how in deleted fifo trimmed foreign; do
  rm -rf "$work/tb"
  cp -a "$work/b" "$work/tb"
  case $how in
    deleted) rm "$work/tb/demo_console.built" ;;
    fifo) rm "$work/tb/demo_console.built"; mkfifo "$work/tb/demo_console.built" ;;
    trimmed) sed -i '/demo_console_Mem.h$/d' "$work/tb/demo_console.built" ;;
    foreign) sed -i 's/^project=.*/project=demo.pjk/' "$work/tb/demo_console.built" ;;
  esac
  set +e
  said=$(timeout 20 "$drivesim" "$work/tb/demo_console.pjk" --check-outputs 2>&1)
  rc=$?
  set -e
  [ $rc -eq 3 ] || fail "a stamp $how: the set passed the check (rc $rc): $said"
done
mixed_seen=0
for n in $(seq 1 "$total"); do
  rm -rf "$work/k"
  cp -a "$work/changed" "$work/k"
  run_killed_at "$n" "$tool" "$work/k/demo_console.pjk"
  old=0 new=0 was_mixed=0
  for f in "${differing[@]}"; do
    if cmp -s "$work/k/$f" "$work/a/$f"; then old=$((old + 1)); elif cmp -s "$work/k/$f" "$work/b/$f"; then new=$((new + 1)); fi
  done
  set +e
  said=$("$drivesim" "$work/k/demo_console.pjk" --check-outputs 2>&1)
  rc=$?
  set -e
  if [ "$old" -eq ${#differing[@]} ] || [ "$new" -eq ${#differing[@]} ]; then
    # Whole: the check may still refuse a stamp cut short, never pass a mix.
    [ $rc -eq 0 ] || [ $rc -eq 3 ] || fail "rename $n: check ended $rc: $said"
  else
    [ $rc -eq 3 ] || fail "rename $n: a mixed set ($old old, $new new of ${#differing[@]}) passed the check: $said"
    grep -q 'не из одной сборки' <<<"$said" || fail "rename $n: the mix is not named: $said"
    set +e
    "$drivesim" "$work/k/demo_console.pjk" --tcp 0 >/dev/null 2>&1
    served=$?
    set -e
    [ $served -eq 1 ] || fail "rename $n: the simulator served a mixed set (exit $served)"
    mixed_seen=$((mixed_seen + 1))
    was_mixed=1
  fi
  # The next build makes the set whole again, saying first that the last one was cut short.
  build "$work/k/demo_console.pjk" "$work/k.out" || fail "rename $n: the rebuild failed: $(cat "$work/k.out")"
  if [ $was_mixed -eq 1 ]; then
    grep -q 'Прошлая сборка проекта .* была прервана при записи файлов: .*не из одной сборки' "$work/k.out" ||
      fail "rename $n: the rebuild does not say the last build was cut short: $(head -5 "$work/k.out")"
  fi
  "$drivesim" "$work/k/demo_console.pjk" --check-outputs 2>/dev/null || fail "rename $n: the rebuild is not whole"
done
[ $mixed_seen -ge 1 ] || fail "no kill left a mixed set: the test kills nothing between the outputs' renames"
echo "movra-build: $total renames, $mixed_seen kills left a mixed set, each named and refused"

# ---- "Сохранить как" ----
make_demo "$work/s"
cp "$work/a"/demo_console*.mem "$work/s/" 2>/dev/null || true
mkdir -p "$work/full"
MOVRA_KILL_SAVE_AS_FROM=$work/s/demo_console.pjk MOVRA_KILL_SAVE_AS_TO=$work/full/copy.pjk \
  strace -f -qq -o "$work/s.strace" -e trace=rename "$testbin" --gtest_filter=SaveAsTest.SaveAsForTheKillTest \
  >"$work/s.out" 2>&1 || fail "the save-as run failed: $(tail -20 "$work/s.out")"
[ -f "$work/full/copy.pjk" ] || fail "the save-as wrote no project file"
total=$(renames "$work/s.strace")
[ "$total" -ge 4 ] || fail "only $total renames in a save-as"
build "$work/full/copy.pjk" "$work/full.out" || fail "the whole copy does not build: $(cat "$work/full.out")"
companions=(copy.ini copy_Trend.ini copyTroublShuting.ini copy.wt)
for n in $(seq 1 "$total"); do
  rm -rf "$work/t"
  mkdir -p "$work/t"
  MOVRA_KILL_SAVE_AS_FROM=$work/s/demo_console.pjk MOVRA_KILL_SAVE_AS_TO=$work/t/copy.pjk \
    run_killed_at "$n" "$testbin" --gtest_filter=SaveAsTest.SaveAsForTheKillTest
  if [ ! -f "$work/t/copy.pjk" ]; then
    set +e
    "$tool" "$work/t/copy.pjk" >"$work/t.out" 2>&1
    rc=$?
    set -e
    [ $rc -ne 0 ] || fail "save-as killed at rename $n: a folder without its project file built"
    continue
  fi
  for c in "${companions[@]}"; do
    cmp -s "$work/t/$c" "$work/full/$c" || fail "save-as killed at rename $n: copy.pjk written, $c not whole"
  done
  build "$work/t/copy.pjk" "$work/t.out" || fail "save-as killed at rename $n: the copy does not build"
  # The images of a whole copy, not of one without its console data.
  for f in $(outputs "$work/full" copy); do
    cmp -s "$work/t/$f" "$work/full/$f" || fail "save-as killed at rename $n: $f differs from a whole copy's"
  done
done
# Over an older built project of the target's name: a kill leaves that
# project's own project file as it was, or the whole new copy (with the older
# build's outputs and stamp gone).
make_older() {
  mkdir -p "$1"
  cp "$demo/demo.net" "$1/copy.net"
  cp "$demo/demo.ini" "$1/copy.ini"
  printf 'copy.net\r\n%s\r\n' "$library" >"$1/copy.pjk"
}
make_older "$work/older"
build "$work/older/copy.pjk" "$work/older.out" || fail "the older project does not build: $(cat "$work/older.out")"
# A stop in the older project left its calendar's recovery there, recording
# that project (the record names the folder it is copied into).
older_recovery=copy_recovery_calendar_20261215_101010.dta
place_recovery() {
  printf 'older calendar' >"$1/$older_recovery"
  printf '%s\n' "$1/copy.pjk" >"$1/$older_recovery.project"
}
rm -rf "$work/o"
cp -a "$work/older" "$work/o"
place_recovery "$work/o"
MOVRA_KILL_SAVE_AS_OVER=1 MOVRA_KILL_SAVE_AS_FROM=$work/s/demo_console.pjk MOVRA_KILL_SAVE_AS_TO=$work/o/copy.pjk \
  strace -f -qq -o "$work/o.strace" -e trace=rename "$testbin" --gtest_filter=SaveAsTest.SaveAsForTheKillTest \
  >"$work/o.out" 2>&1 || fail "the save-as over an older project failed: $(tail -20 "$work/o.out")"
cmp -s "$work/o/copy.pjk" "$work/full/copy.pjk" || fail "the save-as over an older project wrote another project file"
[ ! -e "$work/o/copy.mem" ] && [ ! -e "$work/o/copy.built" ] || fail "the older project's build outputs were kept"
[ ! -e "$work/o/$older_recovery" ] || fail "the older project's recovery stays to be offered to the copy"
cmp -s "$work/o/${older_recovery/_recovery_/_answered_recovery_}" <(printf 'older calendar') ||
  fail "the older project's recovery was not kept under its answered name"
total=$(renames "$work/o.strace")
for n in $(seq 1 "$total"); do
  rm -rf "$work/t"
  cp -a "$work/older" "$work/t"
  place_recovery "$work/t"
  MOVRA_KILL_SAVE_AS_OVER=1 MOVRA_KILL_SAVE_AS_FROM=$work/s/demo_console.pjk MOVRA_KILL_SAVE_AS_TO=$work/t/copy.pjk \
    run_killed_at "$n" "$testbin" --gtest_filter=SaveAsTest.SaveAsForTheKillTest
  [ -f "$work/t/copy.pjk" ] || fail "save-as over an older project killed at rename $n: no project file left"
  # The older project's unsaved calendar is never lost: offered still, or
  # kept under its answered name.
  [ -e "$work/t/$older_recovery" ] || [ -e "$work/t/${older_recovery/_recovery_/_answered_recovery_}" ] ||
    fail "save-as over an older project killed at rename $n: the older project's recovery is gone"
  if cmp -s "$work/t/copy.pjk" "$work/older/copy.pjk"; then
    # The older project file with some of its files replaced or removed: the opening says so in a box.
    # (Its build outputs, removed first whatever the answer, are no part of a mix: a build writes them again.)
    mixed=0
    for c in copy.pjk copy.ini copy.net "${companions[@]}"; do
      if [ -e "$work/older/$c" ]; then cmp -s "$work/t/$c" "$work/older/$c" || mixed=1
      elif [ -e "$work/t/$c" ]; then mixed=1; fi
    done
    # movra-build refuses the mix, naming the cut-short save, and builds the older project left whole.
    # (Checked before the opening, which retires a record of a save that finished.)
    if [ $mixed -eq 1 ]; then
      ! build "$work/t/copy.pjk" "$work/t.out" || fail "save-as over an older project killed at rename $n: the mix built"
      grep -q 'было прервано' "$work/t.out" || fail "save-as over an older project killed at rename $n: the refusal does not name the cut-short save: $(tail -5 "$work/t.out")"
    fi
    MOVRA_KILL_OPEN=$work/t/copy.pjk MOVRA_KILL_OPEN_MIXED=$mixed "$testbin" --gtest_filter=SaveAsTest.OpeningAfterTheKillTest \
      >"$work/t.open" 2>&1 || fail "save-as over an older project killed at rename $n: the opening (mixed=$mixed) did not say so: $(grep -A3 Failure "$work/t.open")"
    continue
  fi
  cmp -s "$work/t/copy.pjk" "$work/full/copy.pjk" || fail "save-as over an older project killed at rename $n: a third project file"
  # The copy stands: the older project's recovery is retired, never the copy's.
  [ ! -e "$work/t/$older_recovery" ] || fail "save-as over an older project killed at rename $n: the copy would be offered the older project's recovery"
  for c in "${companions[@]}"; do
    cmp -s "$work/t/$c" "$work/full/$c" || fail "save-as over an older project killed at rename $n: copy.pjk written, $c not whole"
  done
done
echo "Сохранить как поверх проекта: $total renames, each kill left the older project file or the whole copy"
# A copy that later loses a console file the settings name refuses to build.
rm -f "$work/full/copy_Trend.ini"
set +e
"$tool" "$work/full/copy.pjk" >"$work/lost.out" 2>&1
rc=$?
set -e
[ $rc -ne 0 ] || fail "a copy without copy_Trend.ini built"
grep -q 'copy_Trend.ini' "$work/lost.out" || fail "the refusal does not name copy_Trend.ini: $(cat "$work/lost.out")"
grep -q 'Проект не собран' "$work/lost.out" || fail "no 'Проект не собран'"
echo "Сохранить как: $total renames, every kill left no project file or a whole copy"

# ---- the language editor's save ----
# Three languages saved (set A); then a text of each changed and BEL removed
# (set B). Killed at each rename of the second save, the project's language
# files and project file are A whole, B whole, or named by the build as not
# of one save, and the build refuses them.
langsave() {
  MOVRA_KILL_LANG_SAVE=$1 MOVRA_KILL_LANG_STEP=$2 "${@:3}" "$testbin" --gtest_filter=LangReadBackTest.LangSaveForTheKillTest
}
make_demo "$work/la"
sed -i 's/YesPoliLang=0/YesPoliLang=1/' "$work/la/demo_console.ini"
grep -q 'YesPoliLang=1' "$work/la/demo_console.ini" || fail "the demo's settings have no YesPoliLang"
langsave "$work/la/demo_console.pjk" first >"$work/la.out" 2>&1 || fail "the first language save failed: $(tail -20 "$work/la.out")"
grep -q 'LanguageBEL.lng' "$work/la/demo_console.pjk" || fail "the first save did not list BEL"
# The second save runs in a copy of the folder the first was made in (each
# .lng holds its own path): the reference new set is made in the very folder
# the killed saves run in, then kept aside.
rm -rf "$work/lk"
cp -a "$work/la" "$work/lk"
langsave "$work/lk/demo_console.pjk" second strace -f -qq -o "$work/lb.strace" -e trace=rename >"$work/lb.out" 2>&1 ||
  fail "the second language save failed: $(tail -20 "$work/lb.out")"
rm -rf "$work/lb"
mv "$work/lk" "$work/lb"
grep -q 'LanguageBEL.lng' "$work/lb/demo_console.pjk" && fail "the second save kept BEL in the project"
lang_set=(LanguageENU.lng LanguageBGR.lng demo_console.pjk)
for f in "${lang_set[@]}"; do cmp -s "$work/la/$f" "$work/lb/$f" && fail "the second save did not change $f"; done
total=$(renames "$work/lb.strace")
lang_mixed=0
for n in $(seq 1 "$total"); do
  rm -rf "$work/lk"
  cp -a "$work/la" "$work/lk"
  run_killed_at "$n" env MOVRA_KILL_LANG_SAVE="$work/lk/demo_console.pjk" MOVRA_KILL_LANG_STEP=second \
    "$testbin" --gtest_filter=LangReadBackTest.LangSaveForTheKillTest
  old=0 new=0
  for f in "${lang_set[@]}"; do
    if cmp -s "$work/lk/$f" "$work/la/$f"; then old=$((old + 1)); elif cmp -s "$work/lk/$f" "$work/lb/$f"; then new=$((new + 1)); fi
  done
  set +e
  "$tool" "$work/lk/demo_console.pjk" >"$work/lk.out" 2>&1
  rc=$?
  set -e
  if [ "$old" -eq ${#lang_set[@]} ] || [ "$new" -eq ${#lang_set[@]} ]; then
    # Whole, old or new (a stamp written just before its first file, or
    # the complete mark not yet written after the last): it builds.
    [ $rc -eq 0 ] ||
      fail "language save killed at rename $n: a whole set ($old old, $new new) did not build: $(tail -5 "$work/lk.out")"
  else
    [ $rc -ne 0 ] || fail "language save killed at rename $n: a mix ($old old, $new new of ${#lang_set[@]}) built"
    grep -q 'не из одного сохранения' "$work/lk.out" || fail "language save killed at rename $n: the mix is not named: $(tail -5 "$work/lk.out")"
    lang_mixed=$((lang_mixed + 1))
  fi
done
[ $lang_mixed -ge 1 ] || fail "no kill left the languages of two saves: the test kills nothing between the save's renames"
echo "Сохранение языков: $total renames, $lang_mixed kills left two saves' files, each named and not built"

# ---- single files a user edits: holidays, the console settings' Apply, the
# ECO file, the Base ID list ----
# Killed at each write, fsync and rename of the save, the file is the old
# one whole or the new one whole, and the next save goes through. The ECO
# save comes after a build in the same process: the tracer attaches only
# once the save is about to start (the test waits for it), so the kills fall
# within the save and not within the build.
single_save() {  # kind project attach [strace args...]: one save, traced by the args
  local kind=$1 project=$2 attach=$3; shift 3
  if [ -z "$attach" ]; then
    if [ $# -gt 0 ]; then
      (strace -f -qq "$@" env MOVRA_KILL_FILE_SAVE="$kind" MOVRA_KILL_FILE_PROJECT="$project" "$testbin" \
        --gtest_filter=SaveAsTest.SingleFileSaveForTheKillTest >/dev/null 2>&1 || true) 2>/dev/null
    else
      MOVRA_KILL_FILE_SAVE=$kind MOVRA_KILL_FILE_PROJECT=$project "$testbin" \
        --gtest_filter=SaveAsTest.SingleFileSaveForTheKillTest >/dev/null 2>&1
    fi
    return
  fi
  local ready=$work/sf.ready
  rm -f "$ready"
  MOVRA_KILL_FILE_SAVE=$kind MOVRA_KILL_FILE_PROJECT=$project MOVRA_KILL_READY=$([ $# -gt 0 ] && echo "$ready") \
    "$testbin" --gtest_filter=SaveAsTest.SingleFileSaveForTheKillTest >/dev/null 2>&1 &
  local pid=$!
  if [ $# -gt 0 ]; then
    local i=0
    while [ ! -e "$ready" ] && kill -0 "$pid" 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done
    [ -e "$ready" ] || { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 1; }
    strace -f -qq "$@" -p "$pid" >/dev/null 2>&1 || true
  fi
  { wait "$pid"; } 2>/dev/null
}
single_kill_round() {  # kind folder file (relative to the folder) project-in-folder [attach]
  local kind=$1 folder=$2 file=$3 project=$4 attach=${5:-}
  rm -rf "$work/sf_old" "$work/sf_new"
  cp -a "$folder" "$work/sf_old"
  cp -a "$folder" "$work/sf_new"
  local refproject=${project:+$work/sf_new/$project}
  MOVRA_HOME=$work/sf_new single_save "$kind" "$refproject" "$attach" -o "$work/sf.strace" -e trace=write,fsync,fdatasync,rename \
    || fail "$kind: the save failed"
  [ -f "$work/sf.strace" ] || fail "$kind: the save was not traced"
  cmp -s "$work/sf_old/$file" "$work/sf_new/$file" && fail "$kind: the save changed nothing in $file"
  local killed=0
  for call in rename fsync fdatasync write; do
    local total
    total=$(grep -c "^[0-9]* *$call(" "$work/sf.strace" || true)
    for n in $(seq 1 "$total"); do
      rm -rf "$work/sf"
      cp -a "$work/sf_old" "$work/sf"
      MOVRA_HOME=$work/sf single_save "$kind" "${project:+$work/sf/$project}" "$attach" \
        -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" 2>/dev/null || true
      if ! same "$work/sf/$file" "$work/sf_old/$file" && ! same "$work/sf/$file" "$work/sf_new/$file"; then
        fail "$kind killed at $call $n: $file is neither the old file nor the new one"
      fi
      MOVRA_HOME=$work/sf single_save "$kind" "${project:+$work/sf/$project}" "" || fail "$kind killed at $call $n: the next save failed"
      cmp -s "$work/sf/$file" "$work/sf_new/$file" || fail "$kind killed at $call $n: the next save wrote another file"
      killed=$((killed + 1))
    done
  done
  [ $killed -ge 3 ] || fail "$kind: only $killed kills (no write, sync or rename seen)"
  # Each rename onto the file comes after a sync made since the rename onto
  # it before (or the trace's start): the new bytes are on disk before their
  # name replaces the old file.
  local base
  base=$(basename "$file")
  awk -v f="/$base\"" '
    /^[0-9]* *(fsync|fdatasync)\(/ { synced = 1; next }
    /^[0-9]* *rename\(/ {
      if (index($0, f ", ") == 0 && index($0, f ")") > 0) { onto++; if (!synced) bad++; synced = 0 }
    }
    END { exit (onto > 0 && bad == 0) ? 0 : 1 }' "$work/sf.strace" \
    || fail "$kind: a rename onto $file comes with no sync of the new bytes before it"
  echo "$kind: $killed kills, each left the old file or the new one whole"
}
# The same bytes, or both absent.
same() { if [ -e "$2" ]; then cmp -s "$1" "$2"; else [ ! -e "$1" ]; fi; }
mkdir -p "$work/hol"
printf '[Old]\r\nDay=9\r\nMonth=5\r\n' >"$work/hol/StateHoliday.ini"
single_kill_round holidays "$work/hol" StateHoliday.ini StateHoliday.ini
make_demo "$work/con"
single_kill_round console "$work/con" demo_console_SPO.ini demo_console.pjk
# The ECO file beside the console demo: the first save writes it, the
# traced one replaces it.
make_demo "$work/eco"
MOVRA_HOME=$work/eco single_save eco "$work/eco/demo_console.pjk" "" || fail "eco: the first save failed"
[ -f "$work/eco/demo_console.eco" ] || fail "eco: the first save wrote no file"
single_kill_round eco "$work/eco" demo_console.eco demo_console.pjk attach
# The Base ID list of the project type RV57 beside the project.
make_demo "$work/bid"
MOVRA_HOME=$work/bid single_save baseid "$work/bid/demo_console.pjk" "" || fail "baseid: the first save failed"
[ -f "$work/bid/RV57_BaseID_Prm.bin" ] || fail "baseid: the first save wrote no file"
single_kill_round baseid "$work/bid" RV57_BaseID_Prm.bin demo_console.pjk attach
echo OK
