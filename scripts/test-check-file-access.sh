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
mkdir -p "$scratch/src/sub/ui" "$scratch/src/platform" "$scratch/tools/t" "$scratch/plugin" "$scratch/scripts"
: > "$scratch/scripts/file-access-allowlist.txt"

# Each planted line ends with a marker naming the form ("// form: ..."); the
# check must name every line that has one.
cat > "$scratch/src/sub/planted.cpp" <<'CPP'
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
}
CPP
cat > "$scratch/src/sub/header.hpp" <<'CPP'
inline int g(const QString& t) { return t.toInt(); } // form: .hpp
CPP
cat > "$scratch/src/sub/other.cc" <<'CPP'
int h(const char* s) { return std::atoi(s); } // form: .cc
CPP
cat > "$scratch/plugin/firmware.cpp" <<'CPP'
void cfg() { std::ifstream in(path); } // form: the plug-in's folder
CPP
cat > "$scratch/tools/t/main.cpp" <<'CPP'
int main(int, char** argv) { return std::strtol(argv[1], nullptr, 10); } // form: a tool
CPP
# What passes: the door, the platform's own files, window code's lenient
# stored values, comments.
cat > "$scratch/src/sub/fine.cpp" <<'CPP'
void fine() {
    openUserFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
    // file.open(QIODevice::WriteOnly) in a comment
    /* std::ifstream in a block comment */
    const QString s = QStringLiteral("toInt(");
}
CPP
cat > "$scratch/src/sub/ui/window.cpp" <<'CPP'
void w() { const int x = readOwnStoredInteger(ini, s, k, 0); }
CPP
cat > "$scratch/src/platform/file_access.cpp" <<'CPP'
void door() { std::ofstream o(p); file.open(QIODevice::WriteOnly); }
CPP

fail=0
out=$(MOVRA_CHECK_ROOT="$scratch" "$here/scripts/check-file-access.sh" 2>&1) && {
  echo "check-file-access: the planted tree passed"
  fail=1
}
# Every line holding a form must be named, by file and line.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  form=${hit##*// form: }
  if ! grep -q "^$file:$line: " <<<"$out"; then
    echo "check-file-access: $form ($file:$line) passed"
    fail=1
  fi
done < <(cd "$scratch" && grep -rn "// form: " src tools plugin)
if grep -q "fine.cpp\|ui/window.cpp\|platform/file_access.cpp" <<<"$out"; then
  echo "check-file-access: a line that may pass was named:"
  grep "fine.cpp\|ui/window.cpp\|platform/file_access.cpp" <<<"$out"
  fail=1
fi

# An entry lets its own whole line through, not another line of its file
# holding the same code; a stale entry fails on its own.
cat > "$scratch/src/sub/planted.cpp" <<'CPP'
const int a = t.toInt(&ok);
const int b = t.toInt(&ok) + 1;
CPP
rm -f "$scratch/src/sub/header.hpp" "$scratch/src/sub/other.cc" "$scratch/plugin/firmware.cpp" "$scratch/tools/t/main.cpp"
echo 'src/sub/planted.cpp | const int a = t.toInt(&ok); | a test line' > "$scratch/scripts/file-access-allowlist.txt"
out=$(MOVRA_CHECK_ROOT="$scratch" "$here/scripts/check-file-access.sh" 2>&1) || true
if grep -q "planted.cpp:1:" <<<"$out" || ! grep -q "planted.cpp:2:" <<<"$out"; then
  echo "check-file-access: a whole-line entry did not allow exactly its line:"
  echo "$out"
  fail=1
fi
echo 'const int b = 1;' > "$scratch/src/sub/planted.cpp"
if out=$(MOVRA_CHECK_ROOT="$scratch" "$here/scripts/check-file-access.sh" 2>&1) || ! grep -q "any more" <<<"$out"; then
  echo "check-file-access: a stale entry did not fail the check:"
  echo "$out"
  fail=1
fi

if [ "$fail" -ne 0 ]; then
  echo "--- what the check said:"
  echo "$out"
  exit 1
fi
echo "check-file-access: every planted spelling fails the check; an entry allows its own line and goes stale"
