#!/usr/bin/env bash
# The file-symbol check's own test: every way a library could reach a file
# by itself is planted in a scratch library compiled here, and the check must
# name each one; a library that only asks about files (exists, entryList,
# path arithmetic) must pass it.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
CXX=${CXX:-c++}
flags="-std=c++20 -fPIC -O0 $(pkg-config --cflags Qt6Core Qt6Gui libzip xlsxwriter freexl pugixml)"

cat > "$scratch/planted.cpp" <<'CPP'
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <freexl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

// Each function is one way around the door; the names say which.
void qdir_rename(const QString& a, const QString& b) { QDir().rename(a, b); }
void qfile_write_only(const QString& p) { QFile f(p); f.open(QFile::WriteOnly); }
void qiodevicebase_new_only(QFile& f, const QString& p) { f.setFileName(p); f.open(QIODeviceBase::NewOnly); }
void qfile_member_remove(QFile& f) { f.remove(); }
void qfile_member_rename(QFile& f, const QString& to) { f.rename(to); }
void qfile_member_copy(QFile& f, const QString& to) { f.copy(to); }
void qfile_member_link(QFile& f, const QString& to) { f.link(to); }
void qfile_static_remove(const QString& p) { QFile::remove(p); }
void qfile_trash(const QString& p) { QFile::moveToTrash(p); }
void qdir_mkdir(const QString& p) { QDir().mkdir(p); }
void qdir_rmdir(const QString& p) { QDir().rmdir(p); }
void qdir_remove_recursively(const QString& p) { QDir(p).removeRecursively(); }
void qsavefile(const QString& p) { QSaveFile s(p); }
void qtemporaryfile() { QTemporaryFile t; }
void qimage_save(const QImage& i, const QString& p) { i.save(p); }
void qpixmap_save(const QPixmap& i, const QString& p) { i.save(p); }
void qsettings(const QString& p) { QSettings s(p, QSettings::IniFormat); }
void qpdfwriter(const QString& p) { QPdfWriter w(p); }
void qprocess_output(QProcess& p, const QString& f) { p.setStandardOutputFile(f); }
void fopen_rb(const char* p) { std::fclose(std::fopen(p, "rb")); }
void freopen_w(const char* p) { std::freopen(p, "w", stdout); }
void posix_creat(const char* p) { ::creat(p, 0644); }
void posix_truncate(const char* p) { [[maybe_unused]] int r = ::truncate(p, 0); }
void posix_open(const char* p) { ::open(p, O_WRONLY); }
void posix_openat(const char* p) { ::openat(AT_FDCWD, p, O_RDONLY); }
void posix_unlink(const char* p) { ::unlink(p); }
void posix_mkfifo(const char* p) { ::mkfifo(p, 0600); }
void std_remove(const char* p) { std::remove(p); }
void std_rename(const char* a, const char* b) { std::rename(a, b); }
void std_filesystem_remove(const std::filesystem::path& p) { std::filesystem::remove(p); }
void std_filesystem_rename(const std::filesystem::path& a, const std::filesystem::path& b) { std::filesystem::rename(a, b); }
void std_filesystem_copy(const std::filesystem::path& a, const std::filesystem::path& b) { std::filesystem::copy_file(a, b); }
void std_ofstream(const char* p) { std::ofstream o(p); }
void std_ifstream(const char* p) { std::ifstream i(p); }
void std_filebuf(const char* p) { std::filebuf b; b.open(p, std::ios::out); }
void zip_truncate(const char* p) { int e = 0; zip_open(p, ZIP_TRUNCATE, &e); }
void zip_zero(const char* p) { int e = 0; zip_open(p, 0, &e); }
void xlsx_workbook(const char* p) { workbook_new(p); }
void xls_freexl(const char* p) { const void* h = nullptr; freexl_open(p, &h); }
void pugixml_load(pugi::xml_document& d, const char* p) { d.load_file(p); }
void pugixml_save(pugi::xml_document& d, const char* p) { d.save_file(p); }
void posix_dlopen(const char* p) { dlopen(p, RTLD_NOW); }
CPP

cat > "$scratch/asks.cpp" <<'CPP'
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
// Questions about files and path arithmetic reach no file's contents.
bool asks(const QString& p) {
    const std::filesystem::path f = std::filesystem::path(p.toStdString()).parent_path() / "x";
    return QFile::exists(p) && QFileInfo(p).isFile() && !QDir(p).entryList().isEmpty() && !f.empty();
}
CPP

"$CXX" $flags -c "$scratch/planted.cpp" -o "$scratch/planted.o"
"$CXX" $flags -c "$scratch/asks.cpp" -o "$scratch/asks.o"
ar rcs "$scratch/libmovra_scratch.a" "$scratch/planted.o"
ar rcs "$scratch/libmovra_asks.a" "$scratch/asks.o"

fail=0
# Reads a table "form|what the check must say of it" and fails each form
# whose text the check's output ($out) does not hold.
each_named() {
  local form symbol
  while IFS='|' read -r form symbol; do
    [ -n "$form" ] || continue
    if ! grep -qF -- "$symbol" <<<"$out"; then
      echo "check-file-symbols: $form passed (no \"$symbol\" named)"
      fail=1
    fi
  done
}
if out=$(scripts/check-file-symbols.sh --only "$scratch/libmovra_scratch.a" 2>&1); then
  echo "check-file-symbols: the planted library passed"
  fail=1
fi
# Each planted form and the symbol the check must name for it.
each_named <<'TABLE'
QDir().rename|QDir::rename(
QFile made with a name and opened (QFile::WriteOnly)|QFile::QFile(QString const&
QFile named later and opened (QIODeviceBase::NewOnly)|QFile::setFileName(
QFile member remove and QFile::remove|QFile::remove(
QFile member rename|QFile::rename(
QFile member copy|QFile::copy(
QFile member link|QFile::link(
QFile::moveToTrash|QFile::moveToTrash(
QDir::mkdir|QDir::mkdir(
QDir::rmdir|QDir::rmdir(
QDir::removeRecursively|QDir::removeRecursively(
QSaveFile|QSaveFile::
QTemporaryFile|QTemporaryFile::
QImage::save|QImage::save(
QPixmap::save|QPixmap::save(
QSettings|QSettings::QSettings(
QPdfWriter|QPdfWriter::QPdfWriter(
QProcess::setStandardOutputFile|QProcess::setStandardOutputFile(
fopen "rb"|: fopen
freopen|: freopen
creat|: creat
truncate|: truncate
open|: open
openat|: openat
unlink|: unlink
mkfifo|: mkfifo
std::remove|: remove
std::rename|: rename
std::filesystem::remove|std::filesystem::remove(
std::filesystem::rename|std::filesystem::rename(
std::filesystem::copy_file|std::filesystem::copy_file(
std::ofstream|std::basic_ofstream<
std::ifstream|std::basic_ifstream<
std::filebuf::open|std::basic_filebuf<char, std::char_traits<char> >::open(
zip_open ZIP_TRUNCATE and 0|: zip_open
workbook_new|: workbook_new
freexl_open|: freexl_open
pugixml load_file|pugi::xml_document::load_file(
pugixml save_file|pugi::xml_document::save_file(
dlopen|: dlopen
TABLE

if ! asks=$(scripts/check-file-symbols.sh --only "$scratch/libmovra_asks.a" 2>&1); then
  echo "check-file-symbols: a library that only asks about files failed:"
  echo "$asks"
  fail=1
fi
if [ "$fail" -ne 0 ]; then
  echo "--- what the check said of the planted library:"
  echo "$out"
  exit 1
fi
echo "check-file-symbols: every planted way around the door fails the check"

# ---------------------------------------------------------------- the cell door
# Each way of reading a workbook cell outside the door, in an object of its
# own named as a source file would name it; the check must name each object
# with the symbol it calls, and pass the door's own two objects.
door="$scratch/door"
mkdir -p "$door"
dflags="-std=c++20 -fPIC -O2 -Isrc $(pkg-config --cflags Qt6Core)"
cat > "$door/wrapper.h" <<'CPP'
#include "office/workbook_reader.h"
// An inline wrapper in a header: the object that uses it calls the member.
inline QString cellTextOf(const movra::SheetBlock& b, int r, int c) { return b.text(r, c); }
// A template, instantiated in the file that uses it.
template <class Block>
int countCells(const Block& b) {
    int n = 0;
    for (const auto& entry : b.cells()) n += entry.second.kind != movra::SheetCell::Empty;
    return n;
}
CPP
plant() { printf '#include "office/sheet_columns.h"\n#include "office/workbook_importers.h"\n#include "office/workbook_reader.h"\n#include "wrapper.h"\n#include <functional>\nusing namespace movra;\n%s\n' "$2" > "$door/$1"; }
plant member_call.cpp 'QString f(const SheetBlock& b) { return b.text(1, 1); }'
plant pointer_to_member.cpp 'const SheetCell* (SheetBlock::*pick)(int, int) const = &SheetBlock::cell;
const SheetCell* f(const SheetBlock& b) { return (b.*pick)(1, 1); }'
plant lambda_call.cpp 'bool f(const SheetBlock& b) { auto at = [&](int r) { return b.isEmpty(r, 1); }; return at(2); }'
plant std_invoke.cpp 'bool f(const SheetBlock& b) { return std::invoke(&SheetBlock::mergedAway, b, 1, 1); }'
plant template_instance.cpp 'int f(const SheetBlock& b) { return countCells(b); }'
plant inline_wrapper.cpp 'QString f(const SheetBlock& b) { return cellTextOf(b, 2, 3); }'
plant iterates_cells.cpp 'int f(const SheetBlock& b) { int n = 0; for (const auto& [at, c] : b.cells()) n += at.first; return n; }'
plant copy_of_block.cpp 'std::size_t f(const SheetBlock& b) { SheetBlock copy = b; return copy.takeCells().size(); }'
plant template_field.cpp 'int f(FieldReport& r, const SheetCell* c) { int v = 0; readCellField(r, QString(), 1, 1, c, kFieldU8, v, false); return v; }'
plant first_sheet.cpp 'bool f(const QString& p) { SheetCells c; return readFirstSheet(p, 10, 10, c); }'
plant declares_for_test.cpp 'void f() { DeclaredBookForTest d({QStringLiteral("b"), {}}); }'
# The door's own files read cells; a file of another library named as one of them is no door.
plant workbook_reader.cpp 'QString f(const SheetBlock& b) { return b.text(1, 1) + QString::number(b.cells().size()); }'
plant sheet_columns.cpp 'bool f(const SheetBlock& b) { return b.isEmpty(1, 1) || b.mergedAway(1, 1) || b.cell(1, 1); }'
plant asu_workbook.cpp 'int f(const SheetBlock& b) { return b.rows() + b.cols(); }'  # extents only: reads no cell
for f in "$door"/*.cpp; do echo "$f"; done | xargs -P 4 -I{} sh -c "$CXX $dflags -I'$door' -c {} -o {}.o"
planted_door="member_call pointer_to_member lambda_call std_invoke template_instance inline_wrapper iterates_cells
copy_of_block template_field first_sheet declares_for_test"
mkdir -p "$door/office" "$door/second"
for o in $planted_door workbook_reader sheet_columns asu_workbook; do cp "$door/$o.cpp.o" "$door/office/"; done
ar rcs "$door/libmovra_office.a" "$door"/office/*.o
cp "$door/sheet_columns.cpp.o" "$door/second/"
ar rcs "$door/libmovra_pipeline.a" "$door/second/sheet_columns.cpp.o"

if out=$(scripts/check-file-symbols.sh --only "$door/libmovra_office.a" "$door/libmovra_pipeline.a" 2>&1); then
  echo "check-file-symbols: cells read outside the cell door passed"
  fail=1
fi
each_named <<'TABLE'
a member call|movra_office (member_call.cpp.o): movra::SheetBlock::text(int, int) const
a pointer to member|movra_office (pointer_to_member.cpp.o): movra::SheetBlock::cell(int, int) const
a call through a lambda|movra_office (lambda_call.cpp.o): movra::SheetBlock::isEmpty(int, int) const
std::invoke|movra_office (std_invoke.cpp.o): movra::SheetBlock::mergedAway(int, int) const
a template instantiated in another file|movra_office (template_instance.cpp.o): movra::SheetBlock::cells() const
an inline wrapper in a header|movra_office (inline_wrapper.cpp.o): movra::SheetBlock::text(int, int) const
iterating cells()|movra_office (iterates_cells.cpp.o): movra::SheetBlock::cells() const
a copy of the block|movra_office (copy_of_block.cpp.o): movra::SheetBlock::takeCells()
the door's number reader through its template|movra_office (template_field.cpp.o): movra::readCellField(
readFirstSheet|movra_office (first_sheet.cpp.o): movra::readFirstSheet(
a test's declared book made by the program|movra_office (declares_for_test.cpp.o): movra::DeclaredBookForTest::
a door file's name in a second library|movra_pipeline (sheet_columns.cpp.o): movra::SheetBlock::
TABLE
if grep -qE '\((workbook_reader|sheet_columns)\.cpp\.o\)' <<<"$(grep '^movra_office ' <<<"$out")"; then
  echo "check-file-symbols: the cell door's own objects were named"
  fail=1
fi
if grep -qF 'asu_workbook.cpp.o' <<<"$out"; then
  echo "check-file-symbols: an object that reads only a block's extents was named"
  fail=1
fi
ar rcs "$door/libmovra_doorsonly.a" "$door/workbook_reader.cpp.o" "$door/sheet_columns.cpp.o"
cp "$door/libmovra_doorsonly.a" "$door/second/libmovra_office.a"
if ! only=$(scripts/check-file-symbols.sh --only "$door/second/libmovra_office.a" 2>&1); then
  echo "check-file-symbols: the cell door's own objects failed:"
  echo "$only"
  fail=1
fi

# The allowlist in a built tree: an entry allows its one object; a stale
# entry, a missing one and one without its object fail.
tree="$scratch/tree"
mkdir -p "$tree/objs"
: > "$tree/build.ninja"
ar rcs "$tree/libmovra_platform.a" "$door/asu_workbook.cpp.o"
cp "$door/member_call.cpp.o" "$tree/objs/lang_workbook.cpp.o"
cp "$door/asu_workbook.cpp.o" "$door/workbook_reader.cpp.o" "$door/sheet_columns.cpp.o" "$tree/objs/"
ar rcs "$tree/libmovra_office.a" "$tree"/objs/*.o
tree_check() {  # expected outcome (pass/fail), text the output must hold, allowlist lines
  local want=$1 hold=$2 got
  shift 2
  printf '%s\n' "$@" > "$tree/allow.txt"
  rm -f "$tree/file-symbols.cache.json"
  if got=$(MOVRA_FILE_SYMBOL_ALLOWLIST="$tree/allow.txt" scripts/check-file-symbols.sh "$tree" 2>&1); then got="pass: $got"; else got="fail: $got"; fi
  if [[ "$got" != "$want"* ]] || ! grep -qF -- "$hold" <<<"$got"; then
    echo "check-file-symbols: with the allowlist $* the check should $want holding \"$hold\", it said:"
    echo "$got"
    fail=1
  fi
}
tree_check pass 'read workbook cells only through the cell door' \
  'movra_office/lang_workbook.cpp.o | cell door | being moved onto the door'
tree_check fail 'movra_office (lang_workbook.cpp.o): movra::SheetBlock::text(int, int) const' ''
tree_check fail 'movra_office/asu_workbook.cpp.o no longer uses cell door' \
  'movra_office/lang_workbook.cpp.o | cell door | being moved onto the door' \
  'movra_office/asu_workbook.cpp.o | cell door | once read cells'
tree_check fail 'movra_office/param_workbook.cpp.o no longer uses cell door' \
  'movra_office/lang_workbook.cpp.o | cell door | being moved onto the door' \
  'movra_office/param_workbook.cpp.o | cell door | an object no longer built'
tree_check fail 'a cell door entry is' 'movra_office | cell door | a library, not an object'
if [ "$fail" -ne 0 ]; then
  echo "--- what the check said of the cells read outside the door:"
  echo "$out"
  exit 1
fi
echo "check-file-symbols: every planted way around the cell door fails the check, and its door passes"
