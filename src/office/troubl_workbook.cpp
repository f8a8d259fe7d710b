#include "office/troubl_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/trend_workbook.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

const QString kSheet = QStringLiteral(u"Маршруты TroublShuting");
const QString kNastr = QStringLiteral("Nastr");
const QString kEventU = QStringLiteral("EventU");

constexpr int kColumns = 23;

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

void windowCells(QStringList& row, int k, const TWindTr& w) {
    row << num(k) << w.NameWind << w.NameHelp << w.NameKnYes << w.NameKnNot << w.NameKnESC << num(w.NomWindYes)
        << num(w.NomWindNot) << flag(w.WindEnd) << flag(w.YesKnESC) << flag(w.YesNorm) << num(w.NomWindParent)
        << num(w.IndWind) << num(w.ColorBrush) << num(w.ColorFont);
}

// The cell as a 32-bit integer: a whole number or a text holding a decimal
// integer. A fraction is none, so a 1.5 in "№ Wind" ends the windows.
bool cellInt(const SheetBlock& b, int row, int col, std::int32_t& v) {
    const SheetCell* c = b.cell(row, col);
    long long x = 0;
    if (!c || !sheetCellToWholeInt(*c, x)) return false;
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return false;
    v = std::int32_t(x);
    return true;
}
std::int32_t intOr(const SheetBlock& b, int row, int col, std::int32_t def) {
    std::int32_t v = def;
    return cellInt(b, row, col, v) ? v : def;
}
bool isOne(const SheetBlock& b, int row, int col) { return intOr(b, row, col, 0) == 1; }

// The windows of one event from the rows under its event row (the event
// row holds window 0); they end at the first row that does not hold one.
void readWindows(const SheetBlock& b, int row, TEventU& e, const ConsoleTables& t) {
    for (int k = 0; k < e.contWind; ++k) {
        const int r = row + k;
        std::int32_t v = 0;
        if (r > kReadRows || !cellInt(b, r, 9, v)) return;
        TWindTr& w = e.MassWind[std::size_t(k)];
        w.NameWind = b.text(r, 10);
        w.NameHelp = b.text(r, 11);
        w.NameKnYes = b.text(r, 12);
        w.NameKnNot = b.text(r, 13);
        w.NameKnESC = b.text(r, 14);
        w.countCharNameWind = t.DlNameWind;
        w.countCharHelp = t.DlHelpWind;
        w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = t.DlNameKnWind;
        w.NomWindYes = intOr(b, r, 15, 0);
        w.NomWindNot = intOr(b, r, 16, 0);
        if (cellInt(b, r, 17, v)) w.WindEnd = v == 1;
        w.YesKnESC = isOne(b, r, 18);
        w.YesNorm = isOne(b, r, 19);
        if (!cellInt(b, r, 20, w.NomWindParent)) return;
        w.IndWind = intOr(b, r, 21, 0);
        w.ColorBrush = intOr(b, r, 22, 0);
        w.ColorFont = intOr(b, r, 23, 0);
    }
}

// Walks the sheet's rows; returns at the first event row whose signal
// address or window count cannot be taken (the rows before stay read).
void readSheet(const SheetBlock& b, ConsoleTables& t) {
    for (int r = 1; r <= kReadRows; ++r) {
        if (b.text(r, 1).trimmed() == kNastr) {
            t.DlNameWind = intOr(b, r, 2, 100);
            t.DlHelpWind = intOr(b, r, 3, 400);
            t.DlNameKnWind = intOr(b, r, 4, 20);
            continue;
        }
        const std::int32_t index = intOr(b, r, 1, -1);
        // Event 0's rows are written like every other's, so they are read too.
        if (index < 0 || std::size_t(index) >= t.EventU.size() || b.text(r, 2) != kEventU + num(index)) continue;
        TEventU& e = t.EventU[std::size_t(index)];
        // An empty name cell keeps the event's name: the editor takes an
        // unnamed event for a damaged list and rebuilds it from the netlist,
        // which would lose every route.
        if (!b.text(r, 3).trimmed().isEmpty()) e.Name = b.text(r, 3);
        e.Gr = intOr(b, r, 4, 0);
        e.InGr = intOr(b, r, 5, 0);
        const std::int32_t adr = intOr(b, r, 6, 0);
        if (adr < 0 || adr > 0xFFFF) return;
        e.AdrPrm = std::uint16_t(adr);
        const std::int32_t n = intOr(b, r, 7, 0);
        // A route has no more windows than rows are left in the sheet for them.
        if (n < 0 || n > kReadRows - r + 1) return;
        e.MassWind.resize(std::size_t(n));
        e.contWind = n;
        e.YesMarsh = isOne(b, r, 8);
        readWindows(b, r, e, t);
    }
}

}  // namespace

bool ExportTroublShutingExcel() {
    const ConsoleTables& t = consoleTables();
    WorkbookWriter book;
    while (book.sheetCount() < 2) book.addSheet();
    if (!t.EventU.empty()) {
        std::vector<QStringList> rows;
        rows.push_back({QStringLiteral("Index"), QStringLiteral(u"EventU+№"), QStringLiteral("Name"),
                        QStringLiteral("Gr"), QStringLiteral("InGr"), QStringLiteral("AdrPrm"),
                        QStringLiteral("contWind"), QStringLiteral("YesMarsh"), QStringLiteral(u"№ Wind"),
                        QStringLiteral("NameWind"), QStringLiteral("NameHelp"), QStringLiteral("NameKnYes"),
                        QStringLiteral("NameKnNot"), QStringLiteral("NameKnESC"), QStringLiteral("NomWindYes"),
                        QStringLiteral("NomWindNot"), QStringLiteral("WindEnd"), QStringLiteral("YesKnESC"),
                        QStringLiteral("YesNorm"), QStringLiteral("NomWindParent"), QStringLiteral("IndWind"),
                        QStringLiteral("ColorBrush"), QStringLiteral("ColorFont")});
        rows.push_back({});
        rows.push_back({kNastr, num(t.DlNameWind), num(t.DlHelpWind), num(t.DlNameKnWind)});
        for (std::size_t i = 0; i < t.EventU.size(); ++i) {
            const TEventU& e = t.EventU[i];
            if (!e.YesMarsh) continue;
            // The windows the route counts and holds; the event row stands
            // even for a route without windows. Its count is the rows written,
            // else a re-import would take the next event's row for a window.
            const std::size_t windows = std::min(std::size_t(std::max(e.contWind, 0)), e.MassWind.size());
            for (std::size_t k = 0; k < std::max<std::size_t>(windows, 1); ++k) {
                QStringList row;
                if (k == 0) {
                    row << num(qint64(i)) << kEventU + num(qint64(i)) << e.Name << num(e.Gr) << num(e.InGr)
                        << num(e.AdrPrm) << num(qint64(windows)) << flag(e.YesMarsh);
                } else {
                    for (int c = 0; c < 8; ++c) row << QString();
                }
                if (k < windows) windowCells(row, int(k), e.MassWind[k]);
                rows.push_back(row);
            }
        }
        book.setSheetName(1, kSheet);
        book.writeTextBlock(1, 1, 1, rows, kColumns);
        FormatSheetHeader(book, 1);
    }
    book.activate(1);
    return saveWorkbookOrWarn(book, workbookSaveName(troublWorkbookFile()));
}

ConsoleWorkbookRead ImportTroublShutingExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    if (!openWorkbookOrLog(book, path)) {
        dialogs().showMessage(QStringLiteral("Error "));
        return ConsoleWorkbookRead::Read;
    }
    ConsoleTables& t = consoleTables();
    for (int s = 1; s <= book.sheetCount(); ++s) {
        if (book.sheetName(s) != kSheet) continue;
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            dialogs().showMessage(QStringLiteral("Error "));
            return ConsoleWorkbookRead::Read;
        }
        readSheet(b, t);
        warnTextsNot8Bit(path, kSheet, b);
    }
    return ConsoleWorkbookRead::Read;
}

}  // namespace movra
