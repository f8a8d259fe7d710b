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
// integer. Used for the cells that say which rows are events and windows (a
// row without one is no row of the table), not for their values.
bool cellInt(const SheetBlock& b, int row, int col, std::int32_t& v) {
    const SheetCell* c = b.cell(row, col);
    long long x = 0;
    if (!c || !sheetCellToWholeInt(*c, x)) return false;
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return false;
    v = std::int32_t(x);
    return true;
}

// A value cell read strictly: a whole number of the field, else damage noted
// in `d` and the value kept. An empty cell keeps the value (older workbooks
// and our own writer leave some empty).
class Cells {
public:
    Cells(const SheetBlock& b, FieldReport& d) : b_(b), d_(d) {}
    template <class T>
    bool read(int row, int col, FieldRange range, T& out) {
        return readCellField(d_, kSheet, row, col, b_.cell(row, col), range, out);
    }
    bool flag(int row, int col, bool& out) {
        std::int64_t v = out ? 1 : 0;
        if (!read(row, col, kFieldBool, v)) return false;
        out = v == 1;
        return true;
    }

private:
    const SheetBlock& b_;
    FieldReport& d_;
};

// The windows of one event from the rows under its event row (the event
// row holds window 0); they end at the first row that does not hold one.
void readWindows(const SheetBlock& b, Cells& c, int row, TEventU& e, const ConsoleTables& t) {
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
        w.NomWindYes = w.NomWindNot = 0;
        w.YesKnESC = w.YesNorm = false;
        w.IndWind = w.ColorBrush = w.ColorFont = 0;
        c.read(r, 15, kCellInt32, w.NomWindYes);
        c.read(r, 16, kCellInt32, w.NomWindNot);
        c.flag(r, 17, w.WindEnd);
        c.flag(r, 18, w.YesKnESC);
        c.flag(r, 19, w.YesNorm);
        c.read(r, 20, kCellInt32, w.NomWindParent);
        c.read(r, 21, kCellInt32, w.IndWind);
        c.read(r, 22, kCellInt32, w.ColorBrush);
        c.read(r, 23, kCellInt32, w.ColorFont);
    }
}

// Walks the sheet's rows into `t`, every damaged value cell noted in `d`.
void readSheet(const SheetBlock& b, ConsoleTables& t, FieldReport& d) {
    Cells c(b, d);
    for (int r = 1; r <= kReadRows; ++r) {
        if (b.text(r, 1).trimmed() == kNastr) {
            t.DlNameWind = 100;
            t.DlHelpWind = 400;
            t.DlNameKnWind = 20;
            c.read(r, 2, countRange(65535), t.DlNameWind);
            c.read(r, 3, countRange(65535), t.DlHelpWind);
            c.read(r, 4, countRange(65535), t.DlNameKnWind);
            continue;
        }
        std::int32_t index = -1;
        if (!cellInt(b, r, 1, index)) index = -1;
        // Event 0's rows are written like every other's, so they are read too.
        if (index < 0 || std::size_t(index) >= t.EventU.size() || b.text(r, 2) != kEventU + num(index)) continue;
        TEventU& e = t.EventU[std::size_t(index)];
        // An empty name cell keeps the event's name: the editor takes an
        // unnamed event for a damaged list and rebuilds it from the netlist,
        // which would lose every route.
        if (!b.text(r, 3).trimmed().isEmpty()) e.Name = b.text(r, 3);
        e.Gr = e.InGr = 0;
        c.read(r, 4, kCellInt32, e.Gr);
        c.read(r, 5, kCellInt32, e.InGr);
        std::int64_t adr = 0, n = 0;
        // A route has no more windows than rows are left in the sheet for them.
        if (!c.read(r, 6, kFieldU16, adr) || !c.read(r, 7, countRange(kReadRows - r + 1), n)) continue;
        e.AdrPrm = std::uint16_t(adr);
        e.MassWind.resize(std::size_t(n));
        e.contWind = int(n);
        e.YesMarsh = false;
        c.flag(r, 8, e.YesMarsh);
        readWindows(b, c, r, e, t);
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
    return saveExportAsking(book, troublWorkbookFile(), QStringLiteral(u"Маршруты поиска неисправностей"), true);
}

ConsoleWorkbookRead ImportTroublShutingExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    // A workbook that cannot be read is refused like a malformed one (the
    // caller tells it; the log pane says why), the routes kept.
    if (!openWorkbookOrLog(book, path)) return ConsoleWorkbookRead::BadFormat;
    // Read into a copy: a damaged cell keeps every route as it was.
    ConsoleTables& t = consoleTables();
    ConsoleTables read = t;
    FieldReport damage(path);
    Not8BitTexts not8Bit(path);
    for (int s = 1; s <= book.sheetCount(); ++s) {
        if (book.sheetName(s) != kSheet) continue;
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            return ConsoleWorkbookRead::BadFormat;
        }
        readSheet(b, read, damage);
        not8Bit.check(kSheet, b);
    }
    not8Bit.finish();
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, маршруты не изменены"));
        return ConsoleWorkbookRead::BadFormat;
    }
    t.EventU = std::move(read.EventU);
    t.DlNameWind = read.DlNameWind;
    t.DlHelpWind = read.DlHelpWind;
    t.DlNameKnWind = read.DlNameKnWind;
    return ConsoleWorkbookRead::Read;
}

}  // namespace movra
