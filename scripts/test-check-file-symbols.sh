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
if out=$(scripts/check-file-symbols.sh --only "$scratch/libmovra_scratch.a" 2>&1); then
  echo "check-file-symbols: the planted library passed"
  fail=1
fi
# Each planted form and the symbol the check must name for it.
while IFS='|' read -r form symbol; do
  [ -n "$form" ] || continue
  if ! grep -qF -- "$symbol" <<<"$out"; then
    echo "check-file-symbols: $form passed (no \"$symbol\" named)"
    fail=1
  fi
done <<'TABLE'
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
