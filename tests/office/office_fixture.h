#pragma once
// Independent peers for the workbook tests: Debian's python3 with openpyxl
// (and xlwt) writes and reads workbooks, LibreOffice headless converts them.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "core/console_tables.h"
#include "core/project_session.h"
#include "test_support.h"

namespace movra::test {


// Runs a python3 script that has openpyxl and xlwt; its standard output, or a
// failure added to the test (with the reason) and a null string.
QString runPython(const QString& script, const QStringList& args = {});
// A Python string literal of a text (for paths and names put into scripts).
QString pyText(const QString& text);

// A workbook as openpyxl reads it: the sheet names in order, and each sheet's
// rows from row 1 with every value as text ("" for an empty cell) and the
// trailing empty cells of a row dropped.
struct WorkbookDump {
    QStringList sheets;
    std::map<QString, std::vector<QStringList>> cells;
    // How many written cells are not text cells holding a text, and how many
    // are not text cells at all.
    int notTextCells = 0;
    int notTextFormats = 0;

    // A row (1-based) of a sheet; empty past the end or for a sheet not there.
    QStringList row(const QString& sheet, int r) const;
    // A cell (1-based row and column); empty when not written.
    QString at(const QString& sheet, int r, int col) const;
    int rows(const QString& sheet) const;
};
// Reads a workbook with openpyxl (a failure is added to the test when it cannot).
WorkbookDump dumpWorkbook(const QString& path);

// The LibreOffice program, or empty when it is not installed.
QString sofficePath();
// Converts a file with LibreOffice headless into outDir (filter such as "xls" or
// a CSV filter); the converted file's path, or empty with a failure added.
// Conversions run one at a time, each with a private profile folder.
QString sofficeConvert(const QString& file, const QString& filter, const QString& outExt, const QString& outDir,
                       const QString& inFilter = {});
// The same over many files, a hundred to a run of LibreOffice (whose start
// costs far more than a small book's conversion); the converted files in
// their order.
QStringList sofficeConvertAll(const QStringList& files, const QString& filter, const QString& outExt,
                              const QString& outDir, const QString& inFilter = {});

// Python that makes small PNG pictures: png(width, height, (r, g, b)).
extern const char* const kPngPy;

// Writes a .docx whose body is the given XML (the package's other parts
// minimal). `extra` adds to it: "ns" (declarations on the root), "parts"
// (name: text), "png" (name: [w, h, r, g, b]), "rels" ([id, type, target,
// mode] of the document part), "defaults" and "overrides" (content types).
void writeDocx(const QString& path, const QString& bodyXml, const QJsonObject& extra = {});
// Pieces of a template body: a bold run, a table cell holding runs, a grid of six columns.
QString run(const char* text);
QString cell(const QString& runs);
QString grid6();
// The single-table template: "%1%" split over two runs, a six-cell header
// holding "%2%" and one empty data row.
QString singleTableBody();

// The names of the console tables that differ between a and b (empty: none).
QStringList consoleDiff(const ConsoleTables& a, const ConsoleTables& b);

class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override { resetProjectSession(); }
    void TearDown() override { resetProjectSession(); }
    ScopedUi ui;
};

}  // namespace movra::test
