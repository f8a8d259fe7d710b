#include "office/asu_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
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

const SheetTable& asuTable() {
    static const SheetTable t = headed({kSheet, 2,
                              {numberColumn(1, QStringLiteral("Index_DefaultASU"), kFieldBool),
                               // The count is the list's length, written for the
                               // reader: one left empty says nothing, one that
                               // differs is counted as not taken.
                               shownCount(numberColumn(2, QStringLiteral("Count_DefaultASU"), kFieldU16, BlankCell::Keeps)),
                               numberColumn(3, QStringLiteral("Index_Prm"), countRange(0xFFFF)),
                               numberColumn(4, QStringLiteral("AdrPrm"), kFieldU16)}});
    return t;
}

// Reads every row of the sheet (an empty row ends nothing): the addresses of
// a list in their index order. A damaged cell or an index given twice is
// noted; the caller then keeps both lists as they were.
void readSheet(const SheetBlock& b, TDefaultASU& asu, FieldReport& damage, QStringList& shownEdits) {
    std::map<std::int64_t, std::uint16_t> lists[2];
    std::map<std::int64_t, int> rowOf[2];
    std::vector<std::pair<int, std::int64_t>> counts[2];  // (row, count cell) of each list's rows
    SheetCellDoor c(b, asuTable(), damage);
    const int last = c.lastRow();
    for (int r = asuTable().firstRow; r <= last; ++r) {
        if (c.rowBlank(r)) continue;
        std::int64_t list = 0, count = 0, index = 0, adr = 0;
        const bool listed = c.number(r, 1, list), indexed = c.number(r, 3, index);
        bool countBlank = false;
        bool ok = c.number(r, 2, count, &countBlank);
        ok = c.number(r, 4, adr) && ok;
        if (!listed || !indexed) continue;
        if (ok && !countBlank) counts[list].emplace_back(r, count);
        // The row holds its place in the list even when a cell of it is refused.
        const auto [at, fresh] = rowOf[list].emplace(index, r);
        if (!fresh) {
            c.invalid(r, 3, QStringLiteral(u"номер уже задан в строке %1").arg(at->second));
            continue;
        }
        if (ok) lists[list][index] = std::uint16_t(adr);
    }
    // Each list is numbered 0, 1, 2, ...: a number left out is a row deleted.
    for (int l = 0; l < 2; ++l) {
        std::int64_t expected = 0;
        for (const auto& [index, row] : rowOf[l]) {
            if (index != expected)
                damage.missing(QStringLiteral(u"лист «%1», список %2, Index_Prm %3").arg(kSheet).arg(l).arg(expected),
                               QStringLiteral(u"нет строки (следующая — строка %1)").arg(row));
            expected = index + 1;
        }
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
    for (int l = 0; l < 2; ++l)
        for (const auto& [row, count] : counts[l]) {
            const std::int64_t length = l == 0 ? asu.CountTek : asu.CountUst;
            if (count != length)
                shownEdits << QStringLiteral(u"%1: «%2» не принято (число адресов списка задается его строками: %3)")
                                  .arg(cellPlace(kSheet, row, 2))
                                  .arg(count)
                                  .arg(length);
        }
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
    FieldReport damage(path);
    const BookTables tables = dostupASUWorkbookTables();
    BookSheets sheets(book, tables, damage);
    QStringList shownEdits;
    // The export writes the sheet whenever a list holds an address.
    const bool written = !read.AdrPrmTek.empty() || !read.AdrPrmUst.empty();
    if (const int s = written ? sheets.require(kSheet) : sheets.find(kSheet)) {
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            return ConsoleWorkbookRead::BadFormat;
        }
        readSheet(b, read, damage, shownEdits);
    }
    sheets.nameUnread(path);
    // Half a list would be saved as the whole one: a damaged cell keeps both.
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, списки доступа не изменены"));
        noteWorkbookRefusal(damage.summary(5));
        return ConsoleWorkbookRead::BadFormat;
    }
    consoleTables().DefaultASU = std::move(read);
    logShownCellsNotTaken(path, shownEdits);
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

BookTables dostupASUWorkbookTables() { return {QStringLiteral("Dostup_ASU"), {asuTable()}}; }

}  // namespace movra
