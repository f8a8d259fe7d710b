#include "office/asu_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/trend_workbook.h"
#include "office/troubl_workbook.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

const QString kSheet = QStringLiteral(u"Параметры доступа по АСУ");

// Reads the sheet's rows up to the first without a list number in A. A row
// whose list, index or address cell is refused is left out (each refused cell
// is logged with its reason), the rows after it are kept; the addresses of a
// list follow their index order (a repeated index takes the later row), so a
// left-out row leaves no empty entry.
void readSheet(const SheetBlock& b, TDefaultASU& asu, const QString& path) {
    std::map<std::int32_t, std::uint16_t> lists[2];
    FieldReport damage(path);
    auto cell = [&](int r, int c, FieldRange range, std::int64_t& v) {
        return readCellField(damage, kSheet, r, c, b.cell(r, c), range, v, false);
    };
    for (int r = 2; r <= kReadRows && !b.isEmpty(r, 1); ++r) {
        std::int64_t list = 0, count = 0, index = 0, adr = 0;
        // The count is taken from the list's length: a bad count cell is
        // refused, the row's address still taken.
        cell(r, 2, kFieldU16, count);
        if (!cell(r, 1, kFieldBool, list) || !cell(r, 3, countRange(std::numeric_limits<std::int32_t>::max()), index) ||
            !cell(r, 4, kFieldU16, adr))
            continue;
        lists[list].insert_or_assign(std::int32_t(index), std::uint16_t(adr));
    }
    asu.AdrPrmTek.clear();
    asu.AdrPrmUst.clear();
    for (const auto& e : lists[0]) asu.AdrPrmTek.push_back(e.second);
    for (const auto& e : lists[1]) asu.AdrPrmUst.push_back(e.second);
    // The console reads as many addresses as the count says: a count that
    // differs from its list (or one left from before, for a list without rows)
    // would make it read addresses that are not there.
    asu.CountTek = std::uint16_t(std::min<std::size_t>(asu.AdrPrmTek.size(), 0xFFFF));
    asu.CountUst = std::uint16_t(std::min<std::size_t>(asu.AdrPrmUst.size(), 0xFFFF));
    logRefusedCells(path, damage, QStringLiteral(u"строки с ними не приняты (количество берется по списку)"));
}

}  // namespace

bool ExportDostupASUExcel() {
    const TDefaultASU& asu = consoleTables().DefaultASU;
    WorkbookWriter book;
    while (book.sheetCount() < 2) book.addSheet();
    const std::size_t entries = asu.AdrPrmTek.size() + asu.AdrPrmUst.size();
    if (entries > 0) {
        std::vector<QStringList> rows;
        rows.push_back({QStringLiteral("Index_DefaultASU"), QStringLiteral("Count_DefaultASU"),
                        QStringLiteral("Index_Prm"), QStringLiteral("AdrPrm")});
        for (std::size_t i = 0; i < asu.AdrPrmTek.size(); ++i)
            rows.push_back({QStringLiteral("0"), num(asu.CountTek), num(qint64(i)), num(asu.AdrPrmTek[i])});
        for (std::size_t i = 0; i < asu.AdrPrmUst.size(); ++i)
            rows.push_back({QStringLiteral("1"), num(asu.CountUst), num(qint64(i)), num(asu.AdrPrmUst[i])});
        rows.resize(entries + 5);
        book.setSheetName(1, kSheet);
        book.writeTextBlock(1, 1, 1, rows, 6);
        FormatSheetHeader(book, 1);
    }
    book.activate(1);
    return saveExportAsking(book, dostupASUWorkbookFile(), QStringLiteral(u"Доступ АСУ"), true);
}

ConsoleWorkbookRead ImportDostupASUExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    if (!openWorkbookOrLog(book, path)) return ConsoleWorkbookRead::BadFormat;
    // Taken when every sheet was read: a sheet that cannot be read keeps the
    // lists as they were.
    TDefaultASU read = consoleTables().DefaultASU;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            return ConsoleWorkbookRead::BadFormat;
        }
        if (book.sheetName(s) == kSheet) readSheet(b, read, path);
    }
    consoleTables().DefaultASU = std::move(read);
    return ConsoleWorkbookRead::Read;
}

void installConsoleWorkbookHooks() {
    ConsoleWorkbookHooks& h = consoleWorkbookHooks();
    h.exportTrendList = [] { ExportSpisTrendExcel(); };
    h.exportTroubl = [] { ExportTroublShutingExcel(); };
    h.exportDostupASU = [] { ExportDostupASUExcel(); };
    h.importTrendList = ImportSpisTrendExcel;
    h.importTroubl = ImportTroublShutingExcel;
    h.importDostupASU = ImportDostupASUExcel;
}

}  // namespace movra
