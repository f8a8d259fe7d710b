#include "office/asu_workbook.h"

#include <QFileInfo>

#include <algorithm>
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

// A cell as the text-to-integer conversion takes it (blanks, a sign, decimal
// or "$"/"0x" hexadecimal, 32 bits); false when it is no number.
bool cellNumber(const SheetBlock& b, int row, int col, std::int32_t& v) { return TryStrToInt(b.text(row, col), v); }

// Reads the sheet's rows up to the first without a list number in A. A row
// whose list, index or address cell is refused is left out (each refused cell
// is logged), the rows after it are kept; the addresses of a list follow their
// index order (a repeated index takes the later row), so a left-out row
// leaves no empty entry.
void readSheet(const SheetBlock& b, TDefaultASU& asu, const QString& path) {
    std::map<std::int32_t, std::uint16_t> lists[2];
    int refused = 0;
    auto report = [&](int r, int c, const QString& why) {
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1, лист «%2», строка %3, ячейка %4 («%5»): %6")
                                  .arg(path, kSheet)
                                  .arg(r)
                                  .arg(ExcelCellName(c - 1, r), b.text(r, c), why),
                              0xFFFF0000);
    };
    auto refuse = [&](int r, int c, const QString& why) {
        ++refused;
        report(r, c, why + QStringLiteral(u", строка не принята"));
    };
    for (int r = 2; r <= kReadRows && !b.isEmpty(r, 1); ++r) {
        std::int32_t list = 0, count = 0, index = 0, adr = 0;
        if (!cellNumber(b, r, 1, list) || (list != 0 && list != 1)) {
            refuse(r, 1, QStringLiteral(u"номер списка не 0 и не 1"));
            continue;
        }
        // The count is taken from the list's length; a bad count cell is only reported.
        if (!cellNumber(b, r, 2, count) || count < 0 || count > 0xFFFF)
            report(r, 2, QStringLiteral(u"количество не число 0..65535, оно не использовано"));
        if (!cellNumber(b, r, 3, index) || index < 0) {
            refuse(r, 3, QStringLiteral(u"индекс не число 0 и больше"));
            continue;
        }
        if (!cellNumber(b, r, 4, adr) || adr < 0 || adr > 0xFFFF) {
            refuse(r, 4, QStringLiteral(u"адрес не число 0..65535"));
            continue;
        }
        lists[list].insert_or_assign(index, std::uint16_t(adr));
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
    if (refused > 0)
        mainSink().addLogLine(QStringLiteral(u"Книга %1: строк не принято: %2").arg(path).arg(refused), 0xFFFF0000);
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
    return saveWorkbookOrWarn(book, workbookSaveName(dostupASUWorkbookFile()));
}

ConsoleWorkbookRead ImportDostupASUExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    if (!openWorkbookOrLog(book, path)) return ConsoleWorkbookRead::BadFormat;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            return ConsoleWorkbookRead::BadFormat;
        }
        if (book.sheetName(s) == kSheet) readSheet(b, consoleTables().DefaultASU, path);
    }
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
