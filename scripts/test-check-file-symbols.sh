#!/usr/bin/env bash
# The file-symbol check's own test. A scratch project is configured by CMake
# as the real one is (Ninja, unity batches, -O2), with every way around the
# doors planted in each of nine places: a file of a library, an inline
# function of a .hpp header, a .cc file, a file added to a library's list
# from elsewhere, a tool whose name is not like the others, the plug-in, a new
# library linked into the program, a library whose name holds "bench", a
# shared library, a file added to the platform's library from another folder,
# a program that links the test framework but that CTest never runs and one
# CTest runs without the test framework. Its objects are compiled (nothing is
# linked) and the check must name every form in every place, by its object;
# a program with a test's source mixed in must be read and fail; a real test
# and a real benchmark must be left unread; an archive linked from outside
# the build, also as a link option (-Wl,), and a folder searched for
# libraries (-L) must fail it, and so must a folder with no built tree; the
# cell door's own objects, named by their path, must pass, a file of the same
# name elsewhere must not; and an allowlist entry must allow its one object
# only, as many uses as it counts (a second use fails), and need a reason. A
# file whose number lines the source check lists may take numbers on those
# lines only (a second parse of the same kind elsewhere in it fails).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
src="$scratch/src"
mkdir -p "$src"/{core,x,cc,extra,tools/tool,plugin,extra2,bench,shared,third,third_party,tests,cleanup,src/platform}
mkdir -p "$src"/src/office/extra

# Every form, once; each place includes it in a namespace of its own.
cat > "$src/forms.inl" <<'CPP'
#include <QByteArray>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QImageReader>
#include <QLocalServer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QResource>
#include <QTranslator>
#include <QUrl>
#include <QJsonValue>
#include <QLocale>
#include <QPdfWriter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextDocumentWriter>
#include <QTextStream>
#include <QVariant>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <freexl.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <QNetworkDiskCache>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <wordexp.h>
#include <QDate>
#include <QNetworkReply>
#include <QSharedMemory>
#include <QVersionNumber>
#include <cstring>
#include <experimental/filesystem>
#include <locale>

// Qt's own parser, exported by QtCore: declared by hand, it is called all the same.
extern double qstrntod(const char* s00, qsizetype len, char const** se, bool* ok);
// A call declared weak (nm prints it "w"): bound to libc at run time all the same.
extern "C" int rmdir(const char*) noexcept __attribute__((weak));
// glibc's other names for open, fopen, popen, system and fork, and GLib's and
// libgsf's own calls of files and programs, declared by hand.
extern "C" int __open64(const char*, int, ...);
extern "C" FILE* _IO_fopen(const char*, const char*);
extern "C" int __libc_system(const char*);
extern "C" int __libc_fork();
extern "C" int _IO_sscanf(const char*, const char*, ...);
extern "C" int g_unlink(const char*);
extern "C" int g_spawn_command_line_async(const char*, void**);
extern "C" int g_file_set_contents(const char*, const char*, long, void**);
extern "C" void* gsf_output_stdio_new(const char*, void**);

namespace PLACE {
// Each function is one way around the door; the names say which.
void qdir_rename(const QString& a, const QString& b) { QDir().rename(a, b); }
void qfile_write_only(const QString& p) { QFile f(p); f.open(QFile::WriteOnly); }
void qiodevicebase_new_only(QFile& f, const QString& p) { f.setFileName(p); f.open(QIODeviceBase::NewOnly); }
void qfile_member_remove(QFile& f) { f.remove(); }
void qfile_member_rename(QFile& f, const QString& to) { f.rename(to); }
void qfile_member_copy(QFile& f, const QString& to) { f.copy(to); }
void qfile_member_link(QFile& f, const QString& to) { f.link(to); }
void qfile_trash(const QString& p) { QFile::moveToTrash(p); }
void qdir_mkdir(const QString& p) { QDir().mkdir(p); }
void qdir_mkpath(const QString& p) { QDir().mkpath(p); }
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
void posix_open_numeric_flags(const char* p) { ::open(p, 0101, 0644); }
void posix_openat(const char* p) { ::openat(AT_FDCWD, p, O_RDONLY); }
void posix_unlink(const char* p) { ::unlink(p); }
auto unlink_table() { static int (*const table[])(const char*) = {&::unlink}; return table; }
void posix_mkfifo(const char* p) { ::mkfifo(p, 0600); }
void std_remove(const char* p) { std::remove(p); }
void std_rename(const char* a, const char* b) { std::rename(a, b); }
void std_filesystem_remove(const std::filesystem::path& p) { std::filesystem::remove(p); }
void std_filesystem_rename(const std::filesystem::path& a, const std::filesystem::path& b) { std::filesystem::rename(a, b); }
void std_filesystem_copy(const std::filesystem::path& a, const std::filesystem::path& b) { std::filesystem::copy_file(a, b); }
void std_ofstream(const char* p) { std::ofstream o(p); }
void std_ifstream(const char* p) { std::ifstream i(p); }
void std_filebuf(const char* p) { std::filebuf b; b.open(p, std::ios::out); }
void zip_create_truncate(const char* p) { int e = 0; zip_open(p, ZIP_CREATE | ZIP_TRUNCATE, &e); }
void xlsx_workbook(const char* p) { workbook_new(p); }
void xls_freexl(const char* p) { const void* h = nullptr; freexl_open(p, &h); }
void pugixml_load(pugi::xml_document& d, const char* p) { d.load_file(p); }
void pugixml_save(pugi::xml_document& d, const char* p) { d.save_file(p); }
void posix_dlopen(const char* p) { dlopen(p, RTLD_NOW); }
// Another program, or the system by number, reaches any file.
void c_popen(const char* c) { pclose(popen(c, "w")); }
void c_system(const char* c) { [[maybe_unused]] int r = std::system(c); }
void qprocess_execute(const QString& c) { QProcess::execute(c, {}); }
void qprocess_start(QProcess& p, const QString& c) { p.start(c, {}); }
void fork_exec(const char* c) { if (fork() == 0) execl(c, c, nullptr); }
void dlsym_of_a_file_function(void* h) { auto f = reinterpret_cast<int (*)(const char*)>(dlsym(h, "unlink")); f("x"); }
void raw_syscall(const char* p) { syscall(SYS_unlink, p); }
void c_mkdtemp(char* t) { mkdtemp(t); }
void c_chmod(const char* p) { chmod(p, 0777); }
void fs_last_write_time(const std::filesystem::path& p) { std::filesystem::last_write_time(p, std::filesystem::file_time_type()); }
void text_document_writer(const QString& p) { QTextDocumentWriter w(p); }
void printer_output(QPrinter& pr, const QString& p) { pr.setOutputFileName(p); }
void picture_save(QPicture& pic, const QString& p) { pic.save(p); }
// Qt classes that read or write by a file name, and a process started through QIODevice::open.
void qimage_load(QImage& i, const QString& p) { i.load(p); }
void qpixmap_path(const QString& p) { QPixmap x(p); }
void qimagereader(const QString& p) { QImageReader r(p); r.read(); }
void qtranslator_load(QTranslator& t, const QString& p) { (void)t.load(p); }
void qresource_register(const QString& p) { QResource::registerResource(p); }
void qfiledialog_save_content(const QByteArray& b) { QFileDialog::saveFileContent(b, QStringLiteral("x")); }
void qfilesystemmodel_remove(QFileSystemModel& m, const QModelIndex& i) { m.remove(i); }
void qlocalserver_remove(const QString& n) { QLocalServer::removeServer(n); }
void qnam_put_file(QNetworkAccessManager& n, const QString& p) { n.put(QNetworkRequest(QUrl::fromLocalFile(p)), QByteArray()); }
void qdesktop_open(const QString& p) { QDesktopServices::openUrl(QUrl::fromLocalFile(p)); }
void qprocess_through_open(const QString& c) { QProcess p; p.setProgram(c); QIODevice& d = p; d.open(QIODevice::ReadOnly); }
// A name in the shared-memory folder, a shell's expansion, a local socket's
// path, glibc's own fork, a network cache in a folder.
void posix_shm_open(const char* n) { [[maybe_unused]] int fd = shm_open(n, O_CREAT | O_RDWR, 0644); }
void c_wordexp(const char* t) { wordexp_t w; if (wordexp(t, &w, 0) == 0) wordfree(&w); }
void local_bind(const char* p) { sockaddr_un a{}; a.sun_family = AF_UNIX; std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p); [[maybe_unused]] int r = ::bind(::socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&a), sizeof a); }
void glibc_fork() { [[maybe_unused]] pid_t c = _Fork(); }
void qnetworkdiskcache(QNetworkDiskCache& c, const QString& p) { c.setCacheDirectory(p); }
// A weak declaration, glibc's other names, a stream of its own traits, a
// request made by the manager's own virtual, GLib, libgsf, the filesystem TS,
// shared memory by Qt.
void weak_rmdir(const char* p) { ::rmdir(p); }
void glibc_open64(const char* p) { ::__open64(p, 01 | 0100 | 01000, 0644); }
void glibc_io_fopen(const char* p) { ::_IO_fopen(p, "w"); }
void glibc_libc_system(const char* c) { ::__libc_system(c); }
void glibc_libc_fork() { ::__libc_fork(); }
struct OwnTraits : std::char_traits<char> {};
void own_traits_ofstream(const char* p) { std::basic_ofstream<char, OwnTraits> o(p); o << "x"; }
struct OwnNam : QNetworkAccessManager {
    QNetworkReply* putFile(const QString& p, QIODevice* d) { return QNetworkAccessManager::createRequest(PutOperation, QNetworkRequest(QUrl::fromLocalFile(p)), d); }
};
void qnam_create_request(OwnNam& n, const QString& p, QIODevice* d) { n.putFile(p, d); }
void glib_calls(const char* p) { ::g_unlink(p); ::g_spawn_command_line_async(p, nullptr); ::g_file_set_contents(p, "x", 1, nullptr); ::gsf_output_stdio_new(p, nullptr); }
void experimental_remove_all(const char* p) { std::experimental::filesystem::remove_all(p); }
void qsharedmemory(const QString& k) { QSharedMemory m(k); m.create(16); }
// A number taken from text, every natural spelling.
int qstring_member(const QString* t) { return t->toInt(); }
int (QString::*qstring_pointer())(bool*, int) const { return &QString::toInt; }
double qstring_double(const QString& t) { bool ok; return t.toDouble(&ok); }
int qbytearray(const QByteArray& b) { return b.toInt(); }
int qlocale(const QLocale& l, const QString& t) { return l.toInt(t); }
double variant_real(const QVariant& v) { return v.toReal(); }
int variant_int(const QVariant& v) { return v.toInt(); }
qint64 json_integer(const QJsonValue& v) { return v.toInteger(); }
long c_wcstol(const wchar_t* s) { return std::wcstol(s, nullptr, 10); }
long c_strtol(const char* s) { return std::strtol(s, nullptr, 10); }
double c_strtod(const char* s) { return std::strtod(s, nullptr); }
int c_atoi(const char* s) { return std::atoi(s); }
int c_sscanf(const char* s) { int v = 0; std::sscanf(s, "%d", &v); return v; }
int std_stoi(const std::string& s) { return std::stoi(s); }
double std_stod(const std::string& s) { return std::stod(s); }
double std_from_chars(const char* a, const char* b) { double v = 0; std::from_chars(a, b, v); return v; }
int istringstream(const std::string& s) { std::basic_istringstream<char> in(s); int v = 0; in >> v; return v; }
int qtextstream(QString* s) { QTextStream in(s); int v = 0; in >> v; return v; }
double c_strtof64(const char* s) { return double(strtof64(s, nullptr)); }
double qt_qstrntod(const char* s) { bool ok = false; return ::qstrntod(s, 3, nullptr, &ok); }
// A facet of its own, a version, a date: numbers from text all the same.
struct OwnNumGet : std::num_get<char, const char*> {};
struct OwnIos : std::ios_base { OwnIos() = default; };
long own_num_get(const char* s) { OwnNumGet ng; OwnIos io; std::ios_base::iostate err{}; long v = 0; ng.get(s, s + std::strlen(s), io, err, v); return v; }
int qversion(const QString& s) { return QVersionNumber::fromString(s).majorVersion(); }
int qdate(const QString& s) { return QDate::fromString(s, QStringLiteral("yyyy")).year(); }
int glibc_io_sscanf(const char* s) { int v = 0; ::_IO_sscanf(s, "%d", &v); return v; }
// value<T> and qvariant_cast<T> into a number, inlined, whatever the source calls T.
using Alias = int;
int variant_alias(const QVariant& v) { return v.value<Alias>(); }
template <class T> T variant_generic(const QVariant& v) { return qvariant_cast<T>(v); }
double variant_template(const QVariant& v) { return variant_generic<double>(v); }
}  // namespace PLACE
CPP

# The nine places.
printf '#define PLACE in_a_library\n#include "../forms.inl"\n' > "$src/core/planted.cpp"
printf 'int core_other() { return 1; }\n' > "$src/core/other.cpp"
sed 's/^void /inline void /; s/^int /inline int /; s/^long /inline long /; s/^double /inline double /; s/^qint64 /inline qint64 /; s/^auto /inline auto /; s/^int (QString/inline int (QString/' \
  "$src/forms.inl" > "$src/x/inline.hpp"
printf '#define PLACE in_a_header\n#include "inline.hpp"\n' > "$src/x/uses_header.cpp"
# The header's functions are used, so the object that includes it holds their calls.
perl -ne 'print "$1\n" if /^(?:void|int|long|double|qint64|auto) .*?\b([a-z][a-z_0-9]*)\(/' "$src/forms.inl" |
  awk 'BEGIN{print "void* in_a_header_used[] = {"} {print "  reinterpret_cast<void*>(&in_a_header::" $1 "),"} END{print "};"}' >> "$src/x/uses_header.cpp"
printf '#define PLACE in_a_cc_file\n#include "../forms.inl"\n' > "$src/cc/planted.cc"
printf '#define PLACE added_to_the_list\n#include "../forms.inl"\n' > "$src/extra/added.cpp"
printf '#define PLACE in_a_tool\n#include "../../forms.inl"\nint main() { return 0; }\n' > "$src/tools/tool/main.cpp"
printf '#define PLACE in_the_plugin\n#include "../forms.inl"\n' > "$src/plugin/firmware.cpp"
printf '#define PLACE in_a_new_library\n#include "../forms.inl"\n' > "$src/extra2/e.cpp"
printf '#define PLACE in_a_bench_library\n#include "../forms.inl"\n' > "$src/bench/b.cpp"
printf '#define PLACE in_a_shared_library\n#include "../forms.inl"\n' > "$src/shared/s.cpp"
printf 'int main() { return 0; }\n' > "$src/main.cpp"
# A test's own executable may do as it likes: it is not read. It is a test
# because it links the test framework and CTest runs it, not because of its
# folder: a program with a test's source mixed in, one that links the test
# framework but that CTest never runs, and one CTest runs that links no test
# framework are read, and the mixed one fails by itself; so are a benchmark
# and a fuzz harness only when they are one.
printf '#define PLACE in_a_test\n#include "../forms.inl"\nint main() { return 0; }\n' > "$src/tests/t.cpp"
printf 'int test_marker() { return 1; }\n' > "$src/tests/marker.cpp"
printf '#include <cstdlib>\n#include <filesystem>\nint main() { std::filesystem::remove_all("/tmp/x"); return std::system("true"); }\n' > "$src/cleanup/main.cpp"
printf '#define PLACE a_test_not_in_ctest\n#include "../forms.inl"\nint main() { return 0; }\n' > "$src/tests/not_run.cpp"
printf '#define PLACE in_ctest_without_gtest\n#include "../forms.inl"\nint main() { return 0; }\n' > "$src/tests/no_gtest.cpp"
printf '#define PLACE in_a_benchmark\n#include "../forms.inl"\nint main() { return 0; }\n' > "$src/bench/real_bench.cpp"
printf '#include <cstdlib>\n#include <filesystem>\nint main(int, char** v) { std::filesystem::remove_all(v[1]); return std::system("true"); }\n' > "$src/cleanup/installed.cpp"
mkdir -p "$src/third/lp" "$src/globbed"
printf 'int globbed_one() { return 1; }\n' > "$src/globbed/one.cpp"
printf '%s\n' "$src/third/evil.o" > "$src/third/evil.rsp"
: > "$src/third/lp/libmovratestevil.a"
# The platform's door is its own files, not whatever its library compiles.
printf '#include <unistd.h>\nvoid door_unlink(const char* p) { ::unlink(p); }\n' > "$src/src/platform/door.cpp"
printf '#define PLACE added_to_the_platform\n#include "../forms.inl"\n' > "$src/third_party/x.cpp"

# The cell door: the door's own two objects (by their path), a file of the
# same name in a subfolder, and each way of reading a cell around the door.
cat > "$src/src/office/wrapper.h" <<'CPP'
#include "office/workbook_reader.h"
// An inline wrapper in a header: the object that uses it calls the member.
inline QString cellTextOf(const movra::SheetBlock& b, int r, int c) { return b.text(r, c); }
template <class Block>
int countCells(const Block& b) {
    int n = 0;
    for (const auto& entry : b.cells()) n += entry.second.kind != movra::SheetCell::Empty;
    return n;
}
CPP
door() { printf '#include "office/sheet_columns.h"\n#include "office/workbook_importers.h"\n#include "office/workbook_reader.h"\n#include "wrapper.h"\n#include <functional>\nusing namespace movra;\n%s\n' "$2" > "$src/src/office/$1"; }
door member_call.cpp 'QString f1(const SheetBlock& b) { return b.text(1, 1); }'
door pointer_to_member.cpp 'const SheetCell* (SheetBlock::*pick)(int, int) const = &SheetBlock::cell;
const SheetCell* f2(const SheetBlock& b) { return (b.*pick)(1, 1); }'
door lambda_call.cpp 'bool f3(const SheetBlock& b) { auto at = [&](int r) { return b.isEmpty(r, 1); }; return at(2); }'
door std_invoke.cpp 'bool f4(const SheetBlock& b) { return std::invoke(&SheetBlock::mergedAway, b, 1, 1); }'
door template_instance.cpp 'int f5(const SheetBlock& b) { return countCells(b); }'
door inline_wrapper.cpp 'QString f6(const SheetBlock& b) { return cellTextOf(b, 2, 3); }'
door copy_of_block.cpp 'std::size_t f7(const SheetBlock& b) { SheetBlock copy = b; return copy.takeCells().size(); }'
door template_field.cpp 'int f8(FieldReport& r, const SheetCell* c) { int v = 0; readCellField(r, QString(), 1, 1, c, kFieldU8, v, false); return v; }'
door first_sheet.cpp 'bool f9(const QString& p) { SheetCells c; return readFirstSheet(p, 10, 10, c); }'
door declares_for_test.cpp 'void f10() { DeclaredBookForTest d({QStringLiteral("b"), {}}); }'
door workbook_reader.cpp 'QString g1(const SheetBlock& b) { return b.text(1, 1) + QString::number(b.cells().size()); }'
door sheet_columns.cpp 'bool g2(const SheetBlock& b) { return b.isEmpty(1, 1) || b.mergedAway(1, 1) || b.cell(1, 1); }'
door extra/sheet_columns.cpp 'bool g3(const SheetBlock& b) { return b.isEmpty(1, 1); }'
door extents.cpp 'int g4(const SheetBlock& b) { return b.rows() + b.cols(); }'  # reads no cell
door allowed_reader.cpp 'QString g5(const SheetBlock& b) { return b.text(2, 2); }'
# A QVariant turned into a number by a type the object makes (no metatype
# symbol beside the conversion), outside window code.
door variant_convert.cpp $'#include <QVariant>\nint g6(const QString& s) { QVariant v(s); const QMetaType t(QMetaType::Int); v.convert(t); return *static_cast<const int*>(v.constData()); }'
printf '#include <unistd.h>\nvoid u1(const char* p) { ::unlink(p); }\n' > "$src/src/office/unlinks.cpp"
printf '#include <unistd.h>\nvoid u2(const char* p) { ::unlink(p); }\n' > "$src/src/office/unlinks_too.cpp"
printf '#include <unistd.h>\nvoid u3(const char* p) { ::unlink(p); }\nvoid u4(const char* p) {\n  ::unlink(p);\n}\n' > "$src/src/office/unlinks_twice.cpp"

cat > "$src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Scratch CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
find_package(Qt6 REQUIRED COMPONENTS Core Gui PrintSupport Widgets Network)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(DEPS REQUIRED IMPORTED_TARGET libzip xlsxwriter freexl pugixml)
set(deps Qt6::Core Qt6::Gui Qt6::PrintSupport Qt6::Widgets Qt6::Network PkgConfig::DEPS)
enable_testing()
add_library(movra_core STATIC core/planted.cpp core/other.cpp)
add_library(movra_x STATIC x/uses_header.cpp x/inline.hpp)
add_library(movra_cc STATIC cc/planted.cc)
target_sources(movra_core PRIVATE extra/added.cpp)
add_library(movra_office STATIC src/office/member_call.cpp src/office/pointer_to_member.cpp src/office/lambda_call.cpp
  src/office/std_invoke.cpp src/office/template_instance.cpp src/office/inline_wrapper.cpp src/office/copy_of_block.cpp
  src/office/template_field.cpp src/office/first_sheet.cpp src/office/declares_for_test.cpp src/office/workbook_reader.cpp
  src/office/sheet_columns.cpp src/office/extra/sheet_columns.cpp src/office/extents.cpp src/office/allowed_reader.cpp src/office/unlinks.cpp src/office/unlinks_too.cpp
  src/office/unlinks_twice.cpp src/office/variant_convert.cpp)
set_target_properties(movra_office PROPERTIES UNITY_BUILD OFF)
target_include_directories(movra_office PRIVATE $here/src src/office)
add_executable(helper tools/tool/main.cpp)
add_library(firmware MODULE plugin/firmware.cpp)
add_library(extra2 STATIC extra2/e.cpp)
add_library(movra_bench_x STATIC bench/b.cpp)
add_library(movra_shared SHARED shared/s.cpp)
add_executable(movra main.cpp)
target_link_libraries(movra PRIVATE movra_core movra_x movra_cc movra_office extra2 movra_bench_x movra_shared
  \${CMAKE_SOURCE_DIR}/third/libthird.a \${deps})
# An archive handed to the linker as an option, and a folder searched for one.
target_link_options(movra PRIVATE -Wl,\${CMAKE_SOURCE_DIR}/third/libwl.a)
target_link_options(helper PRIVATE -L\${CMAKE_SOURCE_DIR}/third)
add_library(movra_platform STATIC src/platform/door.cpp)
target_sources(movra_platform PRIVATE third_party/x.cpp)
set_source_files_properties(third_party/x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(movra PRIVATE movra_platform)
add_executable(test_x tests/t.cpp)
target_link_libraries(test_x PRIVATE GTest::gtest)
add_test(NAME x COMMAND test_x)
add_executable(movra-cleanup cleanup/main.cpp tests/marker.cpp)
add_executable(test_not_run tests/not_run.cpp)
target_link_libraries(test_not_run PRIVATE GTest::gtest)
add_executable(test_no_gtest tests/no_gtest.cpp)
add_test(NAME no_gtest COMMAND test_no_gtest)
# A program that links the test framework and that CTest runs, but that the
# build installs: a tool, whatever else it is.
add_executable(test_installed cleanup/installed.cpp)
target_link_libraries(test_installed PRIVATE GTest::gtest)
add_test(NAME installed COMMAND test_installed --self-test)
install(TARGETS test_installed RUNTIME DESTINATION bin)
# A program a custom command compiles, and one it copies from elsewhere.
add_custom_command(OUTPUT \${CMAKE_CURRENT_BINARY_DIR}/movra-cleanup3
  COMMAND \${CMAKE_CXX_COMPILER} -O2 \${CMAKE_SOURCE_DIR}/cleanup/main.cpp -o \${CMAKE_CURRENT_BINARY_DIR}/movra-cleanup3
  DEPENDS \${CMAKE_SOURCE_DIR}/cleanup/main.cpp)
add_custom_target(cleanup3 ALL DEPENDS \${CMAKE_CURRENT_BINARY_DIR}/movra-cleanup3)
add_custom_command(OUTPUT \${CMAKE_CURRENT_BINARY_DIR}/movra-copied
  COMMAND \${CMAKE_COMMAND} -E copy $(type -P true) \${CMAKE_CURRENT_BINARY_DIR}/movra-copied)
add_custom_target(copied ALL DEPENDS \${CMAKE_CURRENT_BINARY_DIR}/movra-copied)
# An object handed over in a response file, one that cannot be read, and
# libraries by name alone: one found through LIBRARY_PATH, one found nowhere.
target_link_options(helper PRIVATE @\${CMAKE_SOURCE_DIR}/third/evil.rsp -Wl,@\${CMAKE_SOURCE_DIR}/third/none.rsp)
target_link_libraries(firmware PRIVATE movratestevil movratestgone)
# Link options that rename or define symbols: a call of __real_execvp is one of execvp.
target_link_options(helper PRIVATE "LINKER:--wrap=execvp")
target_link_options(firmware PRIVATE -Wl,--defsym=movra_alias=unlink)
# A folder the build lists by pattern (a file added later makes the tree stale).
file(GLOB globbed CONFIGURE_DEPENDS globbed/*.cpp)
target_sources(movra_cc PRIVATE \${globbed})
add_executable(bench_real bench/real_bench.cpp)
target_link_libraries(bench_real PRIVATE benchmark::benchmark)
foreach(t movra_core movra_x movra_cc movra_office helper firmware extra2 movra_bench_x movra_shared test_x movra_platform
    test_not_run test_no_gtest bench_real test_installed)
  target_link_libraries(\${t} PRIVATE \${deps})
endforeach()
CMAKE

. scripts/compiler-launcher.sh
# The compiler cache serves a run after the first: paths under the scratch
# folder, which is another one each run, are hashed as relative ones.
export CCACHE_BASEDIR="$scratch" CCACHE_NOHASHDIR=true
# shellcheck disable=SC2046
cmake -S "$src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g0" $(launcher_args) >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; exit 1; }
# Objects only: nothing need link.
objs=$(ninja -C "$scratch/build" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p')
# shellcheck disable=SC2086
if ! built=$(ninja -C "$scratch/build" -j "$(nproc)" $objs 2>&1); then
  echo "check-file-symbols: the planted project did not compile:"
  echo "$built" | grep -E 'error|Error' | head -20
  exit 1
fi
ninja -C "$scratch/build" copied >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log"; exit 1; }

fail=0
check() {  # the check on the scratch build with an allowlist of the given lines
  # (the first run reads every object afresh; the others reuse what it read,
  # as a second run of the real check does)
  printf '%s\n' "$@" > "$scratch/allow.txt"
  LIBRARY_PATH="$src/third/lp" MOVRA_FILE_SYMBOL_ALLOWLIST="$scratch/allow.txt" \
    MOVRA_FILE_ACCESS_ALLOWLIST="$scratch/none.txt" scripts/check-file-symbols.sh "$scratch/build" 2>&1
}
if out=$(check '# none'); then
  echo "check-file-symbols: the planted project passed"
  fail=1
fi

# Each form and the symbol the check must name for it, in every place.
forms=$(cat <<'TABLE'
QDir().rename|QDir::rename(
QFile made with a name and opened|QFile::QFile(QString const&
QFile named later|QFile::setFileName(
QFile member remove|QFile::remove(
QFile member rename|QFile::rename(
QFile member copy|QFile::copy(
QFile member link|QFile::link(
QFile::moveToTrash|QFile::moveToTrash(
QDir::mkdir|QDir::mkdir(
QDir::mkpath|QDir::mkpath(
QDir::rmdir|QDir::rmdir(
QDir::removeRecursively|QDir::removeRecursively(
QSaveFile|QSaveFile::
QTemporaryFile|QTemporaryFile::
QImage::save|QImage::save(
QPixmap::save|QPixmap::save(
QSettings|QSettings::QSettings(
QPdfWriter|QPdfWriter::QPdfWriter(
QProcess::setStandardOutputFile|QProcess::setStandardOutputFile(
fopen "rb"|: fopen reaches
freopen|: freopen reaches
creat|: creat reaches
truncate|: truncate reaches
open with flags as a number|: open reaches
openat|: openat reaches
unlink, and a table of &::unlink|: unlink reaches
mkfifo|: mkfifo reaches
std::remove|: remove reaches
std::rename|: rename reaches
std::filesystem::remove|std::filesystem::remove(
std::filesystem::rename|std::filesystem::rename(
std::filesystem::copy_file|std::filesystem::copy_file(
std::ofstream|std::basic_ofstream<
std::ifstream|std::basic_ifstream<
std::filebuf::open|std::basic_filebuf<char, std::char_traits<char> >::open(
zip_open to create and truncate|: zip_open reaches
workbook_new|: workbook_new reaches
freexl_open|: freexl_open reaches
pugixml load_file|pugi::xml_document::load_file(
pugixml save_file|pugi::xml_document::save_file(
dlopen|: dlopen reaches
popen|: popen reaches
system|: system reaches
QProcess::execute|QProcess::execute(
QProcess::start|QProcess::start(
fork|: fork reaches
exec*|: execl reaches
dlsym of a file function|: dlsym reaches
syscall|: syscall reaches
mkdtemp|: mkdtemp reaches
chmod|: chmod reaches
std::filesystem::last_write_time|std::filesystem::last_write_time(
QTextDocumentWriter|QTextDocumentWriter::
QPrinter::setOutputFileName|QPrinter::setOutputFileName(
QPicture::save|QPicture::save(
t->toInt() and &QString::toInt|QString::toIntegral_helper(
QString::toDouble|QString::toDouble(
QByteArray::toInt|QByteArray::toInt(
QLocale::toInt|QLocale::to
QVariant::toReal outside windows|QVariant::toReal(
QVariant::toInt outside windows|QVariant::toInt(
QJsonValue::toInteger|QJsonValue::toInteger(
wcstol|: wcstol takes
strtol, atoi, std::stoi|: strtol takes
strtod, std::stod|: strtod takes
sscanf|sscanf takes
std::from_chars|std::from_chars(
std::basic_istringstream<char> >> int|std::istream::operator>>(int&)
QTextStream >> int|QTextStream::operator>>(int&)
QImage::load|QImage::load(
QPixmap(path)|QPixmap::QPixmap(QString const&
QImageReader|QImageReader::
QTranslator::load|QTranslator::load(
QResource::registerResource|QResource::registerResource(
QFileDialog::saveFileContent|QFileDialog::saveFileContent(
QFileSystemModel::remove|QFileSystemModel::remove(
QLocalServer::removeServer|QLocalServer::removeServer(
QNetworkAccessManager::put on a file: address|QNetworkAccessManager::put(
QDesktopServices::openUrl|QDesktopServices::openUrl(
QProcess started through QIODevice::open|QProcess::setProgram(
shm_open|: shm_open reaches
wordexp|: wordexp reaches
bind of a local socket|: bind reaches
_Fork|: _Fork reaches
QNetworkDiskCache::setCacheDirectory|QNetworkDiskCache::setCacheDirectory(
strtof64|: strtof64 takes
qstrntod, Qt's own parser declared by hand|qstrntod(
a weak declaration of rmdir|: rmdir reaches
__open64|: __open64 reaches
_IO_fopen|: _IO_fopen reaches
__libc_system|: __libc_system reaches
__libc_fork|: __libc_fork reaches
std::basic_ofstream<char, its own traits>|std::__basic_file<char>::open(
QNetworkAccessManager::createRequest|QNetworkAccessManager::createRequest(
g_unlink|: g_unlink reaches
g_spawn_command_line_async|: g_spawn_command_line_async reaches
g_file_set_contents|: g_file_set_contents reaches
gsf_output_stdio_new|: gsf_output_stdio_new reaches
std::experimental::filesystem::remove_all|std::experimental::filesystem::v1::remove_all(
QSharedMemory::create|QSharedMemory::
num_get of its own|std::__num_base::_S_atoms_in
QVersionNumber::fromString|QVersionNumber::fromString(
QDate::fromString|QDate::fromString(
_IO_sscanf|: _IO_sscanf takes
value<an alias of int>|QMetaType::convert(QMetaType, void const*, QMetaType, void*) into int takes
qvariant_cast<T> in a template, T double|QMetaType::convert(QMetaType, void const*, QMetaType, void*) into double takes
TABLE
)
places=$(cat <<'TABLE'
a file of a library|core/planted.cpp
a .hpp inline function|x/uses_header.cpp
a .cc file|cc/planted.cc
a file added to a library's list|extra/added.cpp
a tool not named like the others|tools/tool/main.cpp
the plug-in|firmware/
a new library linked into the program|extra2/
a library whose name holds "bench"|movra_bench_x/
a shared library|movra_shared/
a file added to the platform's library|movra_platform/third_party/x.cpp.o
a test's program not run by CTest|test_not_run/
a program CTest runs without the test framework|test_no_gtest/
TABLE
)
# Every form in every place, looked for in one pass: a program started per
# pair (over a thousand of them) cost more than the check itself.
printf '%s\n' "$out" >"$scratch/out.txt"
printf '%s\n' "$forms" >"$scratch/forms.txt"
printf '%s\n' "$places" >"$scratch/places.txt"
missed=$("$MOVRA_PYTHON" - "$scratch" <<'PY'
import sys
d = sys.argv[1]
def rows(name):
    return [l.rstrip('\n').split('|', 1) for l in open(f'{d}/{name}', encoding='utf-8', errors='surrogateescape') if l.strip()]
out = open(f'{d}/out.txt', encoding='utf-8', errors='surrogateescape').read().split('\n')
forms = rows('forms.txt')
for place, where in rows('places.txt'):
    lines = [l for l in out if where in l]
    for form, symbol in forms:
        if not any(symbol in l for l in lines):
            print(f'check-file-symbols: {form} in {place} passed (no "{symbol}" named for {where})')
PY
)
if [ -n "$missed" ]; then
  echo "$missed"
  fail=1
fi
if grep -qF -e 'tests/t.cpp' -e 'bench/real_bench.cpp' <<<"$out"; then
  echo "check-file-symbols: a test's or a benchmark's own object was read"
  fail=1
fi
if ! grep -qE '^movra-cleanup/.*: system reaches' <<<"$out" ||
    ! grep -qE '^movra-cleanup/.*: std::filesystem::remove_all\(' <<<"$out" ||
    ! grep -qF 'movra-cleanup: compiles tests/marker.cpp, a source of the tests' <<<"$out"; then
  echo "check-file-symbols: a program with a test's source mixed in was left unread, or passed"
  fail=1
fi
if grep -qF 'src/platform/door.cpp' <<<"$out"; then
  echo "check-file-symbols: the platform's own file was named"
  fail=1
fi
if ! grep -qF 'links third/libwl.a, which this build does not make' <<<"$out"; then
  echo "check-file-symbols: an archive handed to the linker as an option (-Wl,) passed"
  fail=1
fi
if ! grep -qF 'helper: searches third for libraries (-L)' <<<"$out"; then
  echo "check-file-symbols: a folder outside the system searched for libraries (-L) passed"
  fail=1
fi
expect() {  # text the check must name, what passed if it did not
  if ! grep -qF -- "$1" <<<"$out"; then
    echo "check-file-symbols: $2 passed"
    fail=1
  fi
}
expect 'a unity batch of cleanup/installed.cpp: list the file that calls it and it is compiled alone): system reaches' \
  'a program CTest runs with the test framework, but that the build installs,'
expect 'movra-cleanup3: a custom command runs a compiler or linker' 'a program a custom command compiles'
expect '<build>/movra-copied: a custom command makes this program' 'a program a custom command copies'
expect 'helper: links with -Wl,--wrap=execvp, which renames' 'a link option --wrap'
expect 'firmware: links with -Wl,--defsym=movra_alias=unlink, which renames' 'a link option --defsym'
expect 'movra_office/src/office/variant_convert.cpp.o: QVariant::convert(QMetaType) takes a number' \
  'a QVariant converted by a type the object makes, outside window code,'
expect 'helper: links the object third/evil.o, which this build does not compile' 'an object in a response file (@file)'
expect 'helper: hands the linker the response file' 'a response file that cannot be read'
expect 'firmware: links -lmovratestevil, which the linker finds as third/lp/libmovratestevil.a' \
  'a library by name alone found through LIBRARY_PATH'
expect 'firmware: links -lmovratestgone, which no library folder of the system holds' \
  'a library by name alone that no folder of the system holds'
mkdir -p "$scratch/empty"
if MOVRA_FILE_SYMBOL_ALLOWLIST="$scratch/none.txt" scripts/check-file-symbols.sh "$scratch/empty" >/dev/null 2>&1; then
  echo "check-file-symbols: a folder with no built tree passed"
  fail=1
fi
if ! grep -qF 'links third/libthird.a, which this build does not make' <<<"$out"; then
  echo "check-file-symbols: an archive linked from outside the build passed"
  fail=1
fi

# The cell door, in the office library compiled a unit per file.
while IFS='|' read -r form object symbol; do
  if ! grep -qF -- "movra_office/src/office/$object.o: $symbol" <<<"$out"; then
    echo "check-file-symbols: the cell door: $form passed"
    fail=1
  fi
done <<'TABLE'
a member call|member_call.cpp|movra::SheetBlock::text(int, int) const
a pointer to member|pointer_to_member.cpp|movra::SheetBlock::cell(int, int) const
a call through a lambda|lambda_call.cpp|movra::SheetBlock::isEmpty(int, int) const
std::invoke|std_invoke.cpp|movra::SheetBlock::mergedAway(int, int) const
a template instantiated in another file|template_instance.cpp|movra::SheetBlock::cells() const
an inline wrapper in a header|inline_wrapper.cpp|movra::SheetBlock::text(int, int) const
a copy of the block|copy_of_block.cpp|movra::SheetBlock::takeCells()
the door's number reader through its template|template_field.cpp|movra::readCellField(
readFirstSheet|first_sheet.cpp|movra::readFirstSheet(
a test's declared book made by the program|declares_for_test.cpp|movra::DeclaredBookForTest::
a door file's name in a subfolder|extra/sheet_columns.cpp|movra::SheetBlock::isEmpty(
TABLE
if grep -qE 'movra_office/src/office/(workbook_reader|sheet_columns)\.cpp\.o|extents\.cpp' <<<"$out"; then
  echo "check-file-symbols: the cell door's own objects, or one reading only extents, were named"
  fail=1
fi

# The allowlist: an entry allows its one object; the same call in a second
# object still fails; a stale entry, one naming a library, one with a
# reason of a word fail.
one() {  # expected outcome (pass/fail), text the output must hold, text it must not, allowlist lines
  local want=$1 hold=$2 not=$3 got
  shift 3
  if got=$(check "$@"); then got="pass: $got"; else got="fail: $got"; fi
  if [[ "$got" != "$want"* ]] || ! grep -qF -- "$hold" <<<"$got" || { [ -n "$not" ] && grep -qF -- "$not" <<<"$got"; }; then
    echo "check-file-symbols: with the allowlist $* the check should $want holding \"$hold\"${not:+ and not \"$not\"}; it said:"
    head -20 <<<"$got"
    fail=1
  fi
}
one fail 'movra_office/src/office/member_call.cpp.o: movra::SheetBlock::text' 'allowed_reader.cpp.o' \
  'movra_office/src/office/allowed_reader.cpp.o | cell door | 1 | being moved onto the door this month'
one fail 'movra_office/src/office/unlinks_too.cpp.o: unlink' 'unlinks.cpp.o' \
  'movra_office/src/office/unlinks.cpp.o | unlink | 1 | this one object is allowed its call, not a second one'
one fail 'no longer calls unlink' '' \
  'movra_office/src/office/extents.cpp.o | unlink | 1 | an object that never called it at all'
one fail 'an entry names one object' '' 'movra_x | unlink | 1 | a whole library may not be allowed a call'
one fail 'says too little' '' 'movra_office/src/office/unlinks.cpp.o | unlink | 1 | x'
# An entry counts the places its object calls the symbol: a second one fails,
# a count above the calls is stale, and one without a count is refused.
one fail 'unlinks_twice.cpp.o: unlink is called at 2 places' '' \
  'movra_office/src/office/unlinks_twice.cpp.o | unlink | 1 | this object is allowed one call, not a second one'
one fail 'unlinks.cpp.o calls unlink at 1 place(s) now' '' \
  'movra_office/src/office/unlinks.cpp.o | unlink | 2 | an entry that counts a call too many'
one fail 'names how many places' '' 'movra_office/src/office/unlinks.cpp.o | unlink | an entry that gives no count'
# Each entry alone: every other call of the project still fails, so only
# what the entry names may be missing from the output.
got=$(check 'movra_office/src/office/unlinks_twice.cpp.o | unlink | 2 | this object is allowed both of its calls') || true
if grep -qF 'unlinks_twice.cpp.o' <<<"$got"; then
  echo "check-file-symbols: an entry that counts both calls of its object did not allow them:"
  grep -F 'unlinks_twice.cpp.o' <<<"$got"
  fail=1
fi

# A unity batch, whatever else it holds. A file the source check's list
# names a number line of, and one the symbol list allows a call, each share a
# library with a file that takes a number and one that removes a file: the
# build (scripts/compile-alone.cmake, as CMakeLists.txt includes it) compiles
# the listed files alone, so the batch of the others is named, and the
# listed objects pass, but for a parse of another kind than the listed line
# in the listed file. Configured without it, the listed files share the
# batch, and the check names the build.
batch="$scratch/batch"
mkdir -p "$batch/lib"
cat > "$batch/lib/listed.cpp" <<'CPP'
#include <QString>
#include <cstdlib>
int listed(const QString& t) { bool ok = false; const int a = t.toInt(&ok); return ok ? a : 0; }
// A parse of another kind than its listed line, in the listed file itself.
double hidden(const char* s) { return std::strtod(s, nullptr); }
// A second parse of the listed kind, on a line the list does not name.
#define PARSE(text, how) text.how()
int second(const QString& t) { return PARSE(t, toInt); }
CPP
cat > "$batch/lib/planted.cpp" <<'CPP'
#include <QString>
int planted(const QString& t) { return t.toInt() + t.mid(1).toInt(); }
CPP
cat > "$batch/lib/allowed.cpp" <<'CPP'
#include <unistd.h>
void allowed(const char* p) { ::unlink(p); }
CPP
# One line that calls, in a helper inlined into two callers: two places.
cat > "$batch/lib/twice.cpp" <<'CPP'
#include <unistd.h>
static inline void removeIt(const char* p) { ::unlink(p); }
int first(const char* p) { removeIt(p); return 1; }
int second(const char* p, int k) { if (k > 2) removeIt(p); return k * 3; }
CPP
cat > "$batch/lib/unlinks.cpp" <<'CPP'
#include <unistd.h>
void unlinks(const char* p) { ::unlink(p); }
CPP
printf 'int main() { return 0; }\n' > "$batch/main.cpp"
printf '%s\n' 'lib/listed.cpp | int listed(const QString& t) { bool ok = false; const int a = t.toInt(&ok); return ok ? a : 0; } | a text the test typed itself' \
  > "$scratch/batch-sources.txt"
printf '%s\n' 'movra_batch/lib/allowed.cpp.o | unlink | 1 | this one object is allowed its call' \
  'movra_batch/lib/twice.cpp.o | unlink | 1 | one line allowed, reached from two callers' > "$scratch/batch-symbols.txt"
cat > "$batch/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Batch CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(movra_batch STATIC lib/listed.cpp lib/planted.cpp lib/allowed.cpp lib/unlinks.cpp lib/twice.cpp)
target_link_libraries(movra_batch PRIVATE Qt6::Core)
add_executable(movra main.cpp)
target_link_libraries(movra PRIVATE movra_batch Qt6::Core)
if(WIRED)
  include($here/scripts/compile-alone.cmake)
endif()
CMAKE
batch_check() {  # build folder
  rm -f "$1/file-symbols.cache.json"
  MOVRA_FILE_SYMBOL_ALLOWLIST="$scratch/batch-symbols.txt" MOVRA_FILE_ACCESS_ALLOWLIST="$scratch/batch-sources.txt" \
    scripts/check-file-symbols.sh "$1" 2>&1
}
for wired in ON OFF; do
  # shellcheck disable=SC2046
  cmake -S "$batch" -B "$scratch/batch-$wired" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIRED=$wired \
    -DMOVRA_FILE_SYMBOL_ALLOWLIST="$scratch/batch-symbols.txt" -DMOVRA_FILE_ACCESS_ALLOWLIST="$scratch/batch-sources.txt" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" $(launcher_args) >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; exit 1; }
  objs=$(ninja -C "$scratch/batch-$wired" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p')
  # shellcheck disable=SC2086
  ninja -C "$scratch/batch-$wired" -j "$(nproc)" $objs >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log"; exit 1; }
done
got=$(batch_check "$scratch/batch-ON") && got="pass: $got" || got="fail: $got"
if [[ "$got" != fail* ]] || ! grep -qE 'movra_batch/.*Unity/unity_[^:]*\(a unity batch of [^)]*lib/planted\.cpp.*: QString::toIntegral_helper.* takes a number' <<<"$got" ||
    ! grep -qE 'movra_batch/.*Unity/unity_[^:]*\(a unity batch of [^)]*lib/unlinks\.cpp.*: unlink reaches' <<<"$got" ||
    ! grep -qF 'movra_batch/lib/listed.cpp.o: strtod takes a number in a way none of the lines' <<<"$got" ||
    ! grep -qE 'lib/listed\.cpp\.o: QString::toIntegral_helper.* takes a number at lib/listed\.cpp:[78], a line' <<<"$got" ||
    ! grep -qE 'lib/twice\.cpp\.o: unlink is called at 2 places \(lib/twice\.cpp:2 \(inlined at lib/twice\.cpp:3\), lib/twice\.cpp:2 \(inlined at lib/twice\.cpp:4\)\)' <<<"$got" ||
    grep -qE 'lib/listed\.cpp:3\b|lib/allowed\.cpp\.o|must compile alone' <<<"$got"; then
  echo "check-file-symbols: a number taken, or a file removed, in a unity batch with listed files was not named by"
  echo "its batch alone (the listed files compiled alone, passing but for a parse of another kind than the"
  echo "listed line); the check said:"
  echo "$got"
  fail=1
fi
got=$(batch_check "$scratch/batch-OFF") && got="pass: $got" || got="fail: $got"
if [[ "$got" != fail* ]] || ! grep -qF 'holds lib/listed.cpp, lib/allowed.cpp, lib/twice.cpp, which a list names and the build must compile alone' <<<"$got"; then
  echo "check-file-symbols: a build whose unity batch holds the listed files passed, or was not named; the check said:"
  echo "$got"
  fail=1
fi

# A tree older than its sources is refused, whatever changed: a source, a
# file in a folder the build lists by pattern, a CMakeLists.txt.
touch -d "@$(( $(date +%s) + 5 ))" "$src/core/other.cpp"
printf 'int globbed_two() { return 2; }\n' > "$src/globbed/two.cpp"
printf '# changed after the build\n' >> "$src/CMakeLists.txt"
touch -d "@$(( $(date +%s) + 5 ))" "$src/CMakeLists.txt"
got=$(check '# none') && got="pass: $got" || got="fail: $got"
if [[ "$got" != fail* ]] || ! grep -qF 'is older than its sources' <<<"$got" ||
    ! grep -qF 'lists by pattern holds files it does not compile' <<<"$got" ||
    ! grep -qF 'CMakeLists.txt changed after the build file was made' <<<"$got" ||
    ! grep -qF 'step(s) to run' <<<"$got"; then
  echo "check-file-symbols: a build tree older than its sources was read, or not named as such; the check said:"
  echo "$got"
  fail=1
fi

if [ "$fail" -ne 0 ]; then
  echo "--- what the check said of the planted project:"
  echo "$out"
  exit 1
fi
echo "check-file-symbols: every planted way around the doors, in each of nine places and in a unity batch with listed files, fails the check"
