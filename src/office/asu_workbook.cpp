#include "office/asu_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/trend_workbook.h"
#include "office/troubl_workbook.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

const QString kSheet = QStringLiteral(u"Параметры доступа по АСУ");

constexpr int kReadRows = 6500;
constexpr int kReadCols = 100;

QString num(long long n) { return QString::number(n); }

// A cell as the text-to-integer conversion takes it (blanks, a sign, decimal
// or "$"/"0x" hexadecimal, 32 bits); -1 when it is no number.
std::int32_t cellNumber(const SheetBlock& b, int row, int col) {
    std::int32_t v = -1;
    return TryStrToInt(b.text(row, col), v) ? v : -1;
}

void readSheet(const SheetBlock& b, TDefaultASU& asu) {
    asu.AdrPrmTek.clear();
    asu.AdrPrmUst.clear();
    for (int r = 2; r <= kReadRows && !b.isEmpty(r, 1); ++r) {
        const std::int32_t list = cellNumber(b, r, 1), count = cellNumber(b, r, 2), index = cellNumber(b, r, 3),
                           adr = cellNumber(b, r, 4);
        if (list == -1 || count == -1 || index == -1 || adr == -1) continue;
        if (count < 0 || count > 0xFFFF || adr < 0 || adr > 0xFFFF || index < 0) break;
        if (list != 0 && list != 1) continue;
        std::vector<std::uint16_t>& entries = list == 0 ? asu.AdrPrmTek : asu.AdrPrmUst;
        (list == 0 ? asu.CountTek : asu.CountUst) = std::uint16_t(count);
        entries.push_back(0);
        if (std::size_t(index) < entries.size()) entries[std::size_t(index)] = std::uint16_t(adr);
    }
    // The console reads as many addresses as the count says: a count that
    // differs from its list (or one left from before, for a list without rows)
    // would make it read addresses that are not there.
    asu.CountTek = std::uint16_t(std::min<std::size_t>(asu.AdrPrmTek.size(), 0xFFFF));
    asu.CountUst = std::uint16_t(std::min<std::size_t>(asu.AdrPrmUst.size(), 0xFFFF));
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
        if (book.sheetName(s) == kSheet) readSheet(b, consoleTables().DefaultASU);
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
