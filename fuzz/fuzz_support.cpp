/*
 * Gives every harness one process-wide set-up, made on the first call to any function here and
 * never torn down. That set-up brings a core application, temporary home and scratch folders, and
 * scripted dialogs and a null sink installed as the program's own. The scratch and dialog helpers
 * sit on top of it, and walkWorkbook reads a workbook while checking the cell ranges it gets.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "office/workbook_reader.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/workstation.h"

namespace movra::fuzz {
namespace {

// Member order matters: argc and argv come before app because QCoreApplication keeps references to
// them, and both must outlive it.
struct Process {
    int argc = 1;
    char name[16] = "movra_fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir home;
    QTemporaryDir scratch;
    ScriptedDialogs dialogs;
    NullSink sink;
    Process() {
        qputenv("MOVRA_HOME", home.path().toLocal8Bit());
        setWorkstation(Workstation::pinned());
        setDialogs(&dialogs);
        setMainSink(&sink);
    }
};

Process& process() {
    static Process* p = new Process;  // never destroyed: harnesses exit without tearing down
    return *p;
}

}  // namespace

void init() { process(); }

void clearRecords() { process().dialogs.clear(); }

QStringList messages() { return process().dialogs.texts(); }

QString scratchDir() { return process().scratch.path(); }

QString writeScratch(const QString& name, const QByteArray& bytes) {
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    // A failed open or a short write aborts, so no caller gets a path to a missing or partial
    // file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("scratch write");
    return path;
}

void walkWorkbook(const QString& path, int row0, int col0) {
    SheetCells cells;
    // The first sheet is read as at most 65002 rows by 3 columns, and every cell returned must lie
    // inside that range.
    if (readFirstSheet(path, 65002, 3, cells)) {
        for (const auto& [at, cell] : cells) {
            FUZZ_CHECK(at.first >= 1 && at.first <= 65002 && at.second >= 1 && at.second <= 3);
            long long v = 0;
            sheetCellToInt(cell, v);
            sheetCellText(cell);
        }
    }
    WorkbookReader book;
    QString why;
    if (!book.open(path, &why)) {
        FUZZ_CHECK(book.sheetCount() == 0 && !why.isEmpty());
        return;
    }
    for (int i = 1; i <= book.sheetCount() && i <= 20; ++i) {
        // Two sheets may share a name, so a lookup by name may return an earlier sheet, but never
        // a later one.
        const int found = book.findSheet(book.sheetName(i));
        FUZZ_CHECK(found >= 1 && found <= i);
        SheetBlock block;
        if (!book.readBlock(found, row0, col0, 6500, 100, block)) {
            FUZZ_CHECK(block.cells().empty());
            continue;
        }
        for (const auto& [at, cell] : block.cells()) {
            FUZZ_CHECK(at.first >= 1 && at.first <= 6500 && at.second >= 1 && at.second <= 100);
            FUZZ_CHECK(cell.kind != SheetCell::Empty);
            FUZZ_CHECK(!block.isEmpty(at.first, at.second));
        }
    }
    SheetBlock none;
    // A sheet number one past the last must be refused.
    FUZZ_CHECK(!book.readBlock(book.sheetCount() + 1, 1, 1, 1, 1, none));
}

void fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace movra::fuzz
