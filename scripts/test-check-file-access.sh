#!/usr/bin/env bash
# The source check's own test: every spelling of a file open or a number
# parse the check must catch is planted in a scratch tree, one a line, in
# every kind of source file and folder it reads; each must be named. Then an
# allowlist entry lets exactly its own line through, and a stale one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/sub/ui" "$scratch/src/platform" "$scratch/scripts"
: > "$scratch/scripts/file-access-allowlist.txt"

# Each planted line ends with a marker naming the form ("// form: ..."); the
# check must name every line that has one, in each of nine places.
cat > "$scratch/forms.txt" <<'CPP'
void f() {
    file.open(QIODeviceBase::WriteOnly); // form: QIODeviceBase::WriteOnly
    file.open(QIODevice::NewOnly); // form: NewOnly
    file.open(QFile::WriteOnly); // form: QFile::WriteOnly
    file.open(QFile::ReadOnly); // form: QFile::ReadOnly
    std::FILE* a = fopen(p, "rb"); // form: fopen rb
    std::freopen(p, "w", stdout); // form: freopen
    std::ofstream o(p); // form: ofstream
    std::ifstream i(p); // form: ifstream
    std::filebuf b; // form: filebuf
    int fd = ::open(p, O_CREAT | O_TRUNC); // form: O_CREAT
    openUserFile(a, QIODevice::ReadOnly); fopen(p, "r"); // form: a second open after the door on its line
    const int n = StrToIntDef(t, 0); // form: StrToIntDef
    TryStrToInt(t, v); // form: TryStrToInt
    const int c = ::atoi(s); // form: ::atoi
    auto m = std::strtoimax(s, nullptr, 10); // form: strtoimax
    const int q = settings.value<int>(); // form: value<int>
    QTextStream ts(&bytes); // form: QTextStream
    std::istringstream is(s); // form: istringstream
    const int k = text. // form: a call split over two lines
        toInt(&ok);
    const double d = std::stod(s); // form: stod
    const int own = readOwnStoredInteger(ini, s, k, 0); // form: a lenient stored value outside window code
    const int ptr = t->toInt(); // form: t->toInt()
    auto member = &QString::toInt; // form: &QString::toInt
    const int cast = qvariant_cast<int>(v); // form: qvariant_cast<int>
    const qreal r = v.value<qreal>(); // form: value<qreal>
    const qreal real = v.toReal(); // form: toReal
    const qint64 big = json.toInteger(); // form: QJsonValue::toInteger
    const long w = wcstol(ws, nullptr, 10); // form: wcstol
    std::basic_istringstream<char> bis(s); // form: std::basic_istringstream<char>
    const int fake = data(text).toInt(); // form: a function named data()
    const char* raw = R"(" /* )"; // a raw string that looks like a comment's start
    const int hidden = t.toInt(); // form: a line between raw strings
    const char* raw2 = R"( */ )"; // a raw string that looks like a comment's end
    std::FILE* wf = fopen(p, "w"); // form: fopen w
    // Parses that leave no symbol of their own in the object (a template of
    // Qt or the C++ library, inlined): this check alone sees them.
    const int qm = v.QVariant::value<int>(); // form: v.QVariant::value<int>()
    auto vp = &QVariant::value<int>; // form: &QVariant::value<int>
    const int tv = v.template value<int>(); // form: v.template value<int>()
    const auto al = v.value<Alias>(); // form: value<an alias of a number>
    const auto gt = v.value<T>(); // form: value<a template's parameter>
    const uint ucast = qvariant_cast<uint>(v); // form: qvariant_cast<uint>
    const auto i32 = qvariant_cast<std::int32_t>(v); // form: qvariant_cast<std::int32_t>
    QMetaType::convert(v.metaType(), v.constData(), QMetaType::fromType<int>(), &x); // form: QMetaType::convert
    v.convert(QMetaType::fromType<int>()); // form: QVariant::convert
    std::from_chars(a, b, i); // form: from_chars into an integer
    std::from_chars<int>(a, b, i); // form: from_chars<int>
    (std::from_chars)(a, b, i); // form: from_chars in parentheses
    using std::from_chars; // form: using std::from_chars
    auto sp = &std::strtol; // form: the address of strtol
    const auto inv = std::invoke(&QByteArray::toInt, bytes, nullptr, 10); // form: std::invoke(&QByteArray::toInt)
    const int viaptr = (t.*static_cast<int (QString::*)(bool*, int) const>(&QString::toInt))(nullptr, 10); // form: a cast pointer to member
    #define PARSE_IT(s) (s).toInt() // form: a macro's member call
    #define MEMBER toInt // form: a macro naming the member
    #define CAST qvariant_cast // form: a macro naming qvariant_cast
    #define PASTE(s, k) (s).to##k() // form: a name pasted in a macro
    std::cin >> count; // form: std::cin >> a number
    asm volatile("syscall" : "=a"(r) : "a"(87), "D"(p) : "rcx", "r11", "memory"); // form: inline assembly
    __asm__("int $0x80"); // form: __asm__
    const double f64 = strtof64(s, nullptr); // form: strtof64
    const double qd = qstrntod(s, n, nullptr, &ok); // form: qstrntod (Qt's own, declared by hand)
    std::basic_ofstream<char, OwnTraits> bo(p); // form: basic_ofstream of its own traits
    std::basic_filebuf<char, OwnTraits> bf; // form: basic_filebuf
    std::basic_ifstream<char, OwnTraits> bi(p); // form: basic_ifstream
    struct NG : std::num_get<char, const char*> {}; // form: num_get of its own
}
CPP
# The nine places: a file of a library, a .hpp header, a .cc file, an
# included .inl file, a file added to a library's list from another folder,
# a tool, the plug-in, a new library in a folder of its own, a library whose
# name holds "bench", a shared library.
# a hidden folder, a folder holding a file named CMakeCache.txt (no build
# tree for that), a .def file and a file of any name an #include names.
for place in src/sub/planted.cpp src/sub/header.hpp src/sub/other.cc src/sub/parse.inl src/sub/extra/added.cpp \
    tools/t/main.cpp plugin/firmware.cpp lib2/e.cpp src/movra_bench_x/b.cpp src/shared/s.cpp \
    src/sub/.detail/count.h src/sub/vendor/count.h src/sub/table.def src/sub/rows.tbl \
    src/sub/mod.mpp src/sub/unit.ccm src/sub/unit.cxxm src/sub/upper.CC src/sub/upper.HPP tests/support/adv_sys.h; do
  mkdir -p "$scratch/$(dirname "$place")"
  cp "$scratch/forms.txt" "$scratch/$place"
done
rm "$scratch/forms.txt"
: > "$scratch/src/sub/vendor/CMakeCache.txt"
printf '#include "table.def"\n#include "rows.tbl"\n#include TABLE_HEADER // form: a file a macro names\n#include "../../tests/support/adv_sys.h"\n' \
  > "$scratch/src/sub/uses.cpp"
# A test's own file is not read.
printf 'int own_test(const QString& t) { return t.toInt(); } // a test may\n' > "$scratch/tests/own_test.cpp"
# What the build compiles, whatever its name or folder: a header of tests/
# found by the include path, a file compiled as C++ by its property, a file
# forced in by a compile option, and a file git does not track.
mkdir -p "$scratch/src/b"
printf '#include <charconv>\ninline int via(const char* s) { int v = 0; std::from_chars(s, s + 3, v); return v; } // form: a header of tests/ by the include path\n' \
  > "$scratch/tests/support/via_path.h"
printf '#include "via_path.h"\nint lib_use(const char* s) { return via(s); }\n' > "$scratch/src/b/lib.cpp"
printf '#include <charconv>\nint rules(const char* s) { int v = 0; std::from_chars(s, s + 3, v); return v; } // form: LANGUAGE CXX\n' \
  > "$scratch/src/b/rules.txt"
printf '#pragma once\n#include <charconv>\ninline int forced(const char* s) { int v = 0; std::from_chars(s, s + 3, v); return v; } // form: -include\n' \
  > "$scratch/src/b/forced.cfg"
printf '#include <cstdlib>\nint untracked(const char* s) { return std::atoi(s); } // form: untracked, in the build\n' \
  > "$scratch/src/b/untracked.cpp"
cat > "$scratch/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Scratch CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(core STATIC src/b/lib.cpp src/b/rules.txt src/b/untracked.cpp)
set_source_files_properties(src/b/rules.txt PROPERTIES LANGUAGE CXX)
target_include_directories(core PRIVATE tests/support)
target_compile_options(core PRIVATE -include ${CMAKE_SOURCE_DIR}/src/b/forced.cfg)
CMAKE
# A build tree CMake configured (its cache names it) is no source.
mkdir -p "$scratch/src/sub/build-x"
printf 'CMAKE_CACHEFILE_DIR:INTERNAL=%s\n' "$scratch/src/sub/build-x" > "$scratch/src/sub/build-x/CMakeCache.txt"
printf 'int generated(const QString& t) { return t.toInt(); }\n' > "$scratch/src/sub/build-x/gen.cpp"
# What passes: the door, the platform's own files, window code's lenient
# stored values, comments.
cat > "$scratch/src/sub/fine.cpp" <<'CPP'
void fine() {
    openUserFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
    // file.open(QIODevice::WriteOnly) in a comment
    /* std::ifstream in a block comment */
    const QString s = QStringLiteral("toInt(");
    const QString text = v.value<QString>(); const bool b = v.value<bool>(); auto* o = v.value<QObject*>();
    const auto list = qvariant_cast<QList<int>>(v); auto* w = qvariant_cast<const QWidget*>(v);
    const char* msg = "##"; const char* msg2 = "from_chars and strtol(";
    if (value < minValue) value = minValue;
    if (e.value < 0 || it->value > 3) return;
}
CPP
cat > "$scratch/src/sub/ui/window.cpp" <<'CPP'
void w() { const int x = readOwnStoredInteger(ini, s, k, 0); }
CPP
cat > "$scratch/src/platform/file_access.cpp" <<'CPP'
void door() { std::ofstream o(p); file.open(QIODevice::WriteOnly); }
CPP
# The tree is what git tracks (and what the build names): folders git
# ignores, as a local Python environment, out/ and .cache/ are, are no source.
printf '/build/\n.venv/\nout/\n.cache/\n' > "$scratch/.gitignore"
mkdir -p "$scratch/.venv/lib/site-packages/numpy" "$scratch/out/gen" "$scratch/.cache/clangd"
for f in .venv/lib/site-packages/numpy/npy_common.h out/gen/gen.h .cache/clangd/x.h; do
  printf 'static inline long npy_parse(const char* s) { return strtol(s, 0, 10); }\n' > "$scratch/$f"
done
git -C "$scratch" init -q
git -C "$scratch" add -A
git -C "$scratch" rm -q --cached src/b/untracked.cpp
git -C "$scratch" rm -rq --cached src/sub/build-x
. scripts/compiler-launcher.sh
# shellcheck disable=SC2046
cmake -S "$scratch" -B "$scratch/build" -G Ninja $(launcher_args) >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; exit 1; }
ninja -C "$scratch/build" >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log"; exit 1; }

fail=0
out=$(MOVRA_CHECK_ROOT="$scratch" "$here/scripts/check-file-access.sh" 2>&1) && {
  echo "check-file-access: the planted tree passed"
  fail=1
}
# Every line holding a form must be named, by file and line (the places the
# check named gathered once: some fourteen hundred lines are looked up).
declare -A named=()
while IFS= read -r said; do
  [[ "$said" =~ ^([^:]+:[0-9]+):\  ]] && named["${BASH_REMATCH[1]}"]=1
done <<<"$out"
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  form=${hit##*// form: }
  if [ -z "${named["$file:$line"]-}" ]; then
    echo "check-file-access: $form ($file:$line) passed"
    fail=1
  fi
done < <(cd "$scratch" && grep -rn "// form: " src tools plugin lib2 tests/support)
if grep -q "fine.cpp\|ui/window.cpp\|platform/file_access.cpp\|build-x/\|own_test.cpp\|npy_common.h\|out/gen\|clangd" <<<"$out"; then
  echo "check-file-access: a line that may pass (or a build tree's, a test's own, a file git ignores) was named:"
  grep "fine.cpp\|ui/window.cpp\|platform/file_access.cpp\|build-x/\|own_test.cpp\|npy_common.h\|out/gen\|clangd" <<<"$out"
  fail=1
fi

if ! grep -q "^src/sub/planted.cpp:[0-9]*: opens a file for writing: std::FILE\* wf" <<<"$out" ||
    grep -q "opens a file for reading: std::FILE\* wf" <<<"$out"; then
  echo "check-file-access: a write-mode fopen was not named as opening a file for writing (alone)"
  fail=1
fi

# An entry lets its own whole line through once: a copy of the line, or a
# parse split so that its tail reads like the listed line, fails; so do a
# stale entry and a reason of a word.
rm -rf "$scratch/src/sub/header.hpp" "$scratch/src/sub/other.cc" "$scratch/src/sub/parse.inl" "$scratch/src/sub/extra" \
  "$scratch/src/sub/.detail" "$scratch/src/sub/vendor" "$scratch/src/sub/table.def" "$scratch/src/sub/rows.tbl" \
  "$scratch/src/sub/uses.cpp" "$scratch/src/sub/"{mod.mpp,unit.ccm,unit.cxxm,upper.CC,upper.HPP} "$scratch/src/b" \
  "$scratch/build" "$scratch/tests" \
  "$scratch/plugin" "$scratch/tools" "$scratch/lib2" "$scratch/src/movra_bench_x" "$scratch/src/shared"
entry() {  # file text, allowlist text, line that must be named ("" for a pass), text the output must hold
  printf '%s\n' "$1" > "$scratch/src/sub/planted.cpp"
  printf '%s\n' "$2" > "$scratch/scripts/file-access-allowlist.txt"
  local got
  got=$(MOVRA_CHECK_ROOT="$scratch" "$here/scripts/check-file-access.sh" 2>&1) && got="pass: $got" || got="fail: $got"
  if { [ -z "$3" ] && [[ "$got" != pass* ]]; } || { [ -n "$3" ] && ! grep -qF -- "$3" <<<"$got"; } ||
      { [ -n "${4:-}" ] && ! grep -qF -- "$4" <<<"$got"; }; then
    echo "check-file-access: with the file"; echo "$1"; echo "and the list $2 the check said:"; echo "$got"
    fail=1
  fi
}
entry 'const int a = t.toInt(&ok);' 'src/sub/planted.cpp | const int a = t.toInt(&ok); | a text the test typed itself' ''
entry $'const int a = t.toInt(&ok);\nconst int b = t.toInt(&ok) + 1;' \
  'src/sub/planted.cpp | const int a = t.toInt(&ok); | a text the test typed itself' 'planted.cpp:2:'
entry $'    const int a = t.toInt(&ok);\nconst int a = t.toInt(&ok);' \
  'src/sub/planted.cpp | const int a = t.toInt(&ok); | a text the test typed itself' 'planted.cpp:2:' 'each entry allows one line'
entry $'    t.toDouble(&ok);\nconst double v =\n    t.toDouble(&ok);' \
  'src/sub/planted.cpp | t.toDouble(&ok); | a text the test typed itself' 'planted.cpp:3:'
entry 'const int b = 1;' 'src/sub/planted.cpp | const int a = t.toInt(&ok); | a text the test typed itself' 'any more'
entry 'const int a = t.toInt(&ok);' 'src/sub/planted.cpp | const int a = t.toInt(&ok); | x' 'says too little'

if [ "$fail" -ne 0 ]; then
  echo "--- what the check said:"
  echo "$out"
  exit 1
fi
echo "check-file-access: every planted spelling fails the check; an entry allows its own line and goes stale"
