#include "office/troubl_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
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

const SheetTable& routeTable() {
    static const SheetTable t = [] {
        SheetTable s{kSheet, 3, {}};
        const FieldRange i32 = kCellInt32;
        // The event row: its cells stand in the first row of a route.
        s.columns = {numberColumn(1, QStringLiteral("Index"), kFieldU16, BlankCell::NoRow),
                     textColumn(2, QStringLiteral(u"EventU+№"), BlankCell::Damage),
                     // An empty name keeps the event's name: the editor takes
                     // an unnamed event for a damaged list and rebuilds it
                     // from the netlist, which would lose every route.
                     textColumn(3, QStringLiteral("Name"), BlankCell::Keeps),
                     numberColumn(4, QStringLiteral("Gr"), i32),
                     numberColumn(5, QStringLiteral("InGr"), i32),
                     numberColumn(6, QStringLiteral("AdrPrm"), kFieldU16),
                     numberColumn(7, QStringLiteral("contWind"), countRange(kReadRows)),
                     numberColumn(8, QStringLiteral("YesMarsh"), kFieldBool),
                     // The window cells: one row per window of the route.
                     numberColumn(9, QStringLiteral(u"№ Wind"), countRange(kReadRows), BlankCell::NoRow),
                     textColumn(10, QStringLiteral("NameWind")),
                     textColumn(11, QStringLiteral("NameHelp")),
                     textColumn(12, QStringLiteral("NameKnYes")),
                     textColumn(13, QStringLiteral("NameKnNot")),
                     textColumn(14, QStringLiteral("NameKnESC")),
                     numberColumn(15, QStringLiteral("NomWindYes"), i32),
                     numberColumn(16, QStringLiteral("NomWindNot"), i32),
                     numberColumn(17, QStringLiteral("WindEnd"), kFieldBool),
                     numberColumn(18, QStringLiteral("YesKnESC"), kFieldBool),
                     numberColumn(19, QStringLiteral("YesNorm"), kFieldBool),
                     numberColumn(20, QStringLiteral("NomWindParent"), i32),
                     numberColumn(21, QStringLiteral("IndWind"), i32),
                     numberColumn(22, QStringLiteral("ColorBrush"), i32),
                     numberColumn(23, QStringLiteral("ColorFont"), i32)};
        s.headingRow = 1;
        return s;
    }();
    return t;
}

// The "Nastr" row: the text lengths of the windows.
const SheetTable& nastrTable() {
    static const SheetTable t{kSheet, 3,
                              {textColumn(1, kNastr, BlankCell::NoRow),
                               numberColumn(2, QStringLiteral("DlNameWind"), countRange(65535)),
                               numberColumn(3, QStringLiteral("DlHelpWind"), countRange(65535)),
                               numberColumn(4, QStringLiteral("DlNameKnWind"), countRange(65535))},
                              kNastr};
    return t;
}

bool anyFilled(const SheetCellDoor& c, int row, int from, int to) {
    for (int col = from; col <= to; ++col)
        if (!c.blank(row, col)) return true;
    return false;
}

// One window row of a route into `w`.
void readWindow(SheetCellDoor& c, int r, TWindTr& w, const ConsoleTables& t) {
    c.text(r, 10, w.NameWind);
    c.text(r, 11, w.NameHelp);
    c.text(r, 12, w.NameKnYes);
    c.text(r, 13, w.NameKnNot);
    c.text(r, 14, w.NameKnESC);
    w.countCharNameWind = t.DlNameWind;
    w.countCharHelp = t.DlHelpWind;
    w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = t.DlNameKnWind;
    c.number(r, 15, w.NomWindYes);
    c.number(r, 16, w.NomWindNot);
    c.flag(r, 17, w.WindEnd);
    c.flag(r, 18, w.YesKnESC);
    c.flag(r, 19, w.YesNorm);
    c.number(r, 20, w.NomWindParent);
    c.number(r, 21, w.IndWind);
    c.number(r, 22, w.ColorBrush);
    c.number(r, 23, w.ColorFont);
}

// Walks the sheet's rows into `t`, every damaged cell noted in `d`. A route
// is its event row and the window rows its count promises, one under the
// other: a window row no route claims, a route with fewer window rows than
// its count, and an event row that names no event are damage, so that no
// route is cut or dropped without a word. Empty rows end nothing.
void readSheet(const SheetBlock& b, ConsoleTables& t, FieldReport& d) {
    SheetCellDoor c(b, routeTable(), d);
    SheetCellDoor nastr(b, nastrTable(), d);
    const int last = c.lastRow();
    TEventU* route = nullptr;  // the route whose windows come next
    bool nastrSeen = false;
    int nastrRow = 0;
    // Per event, the row of its route in the book (0: none yet) and the
    // route's name there, to name both rows of a route given twice.
    std::vector<int> inBook(t.EventU.size(), 0);
    std::vector<QString> bookName(t.EventU.size());
    int routeRow = 0, next = 0;
    const auto routeEnds = [&](int r) {
        if (route && next < route->contWind)
            c.missingRow(r, QStringLiteral(u"маршрут строки %1 («%2»): окон %3, строк окон %4")
                                .arg(routeRow)
                                .arg(route->Name)
                                .arg(route->contWind)
                                .arg(next));
        route = nullptr;
    };
    for (int r = 1; r <= last; ++r) {
        if (nastr.keyRow(r)) {
            routeEnds(r);
            // The lengths are one row: given twice, the later would win unseen.
            if (nastrSeen) {
                nastr.invalid(r, 1, QStringLiteral(u"строка Nastr уже задана в строке %1").arg(nastrRow));
                continue;
            }
            nastrSeen = true;
            nastrRow = r;
            nastr.number(r, 2, t.DlNameWind);
            nastr.number(r, 3, t.DlHelpWind);
            nastr.number(r, 4, t.DlNameKnWind);
            continue;
        }
        if (r < routeTable().firstRow) continue;
        const bool eventCells = anyFilled(c, r, 1, 8), windowCells = anyFilled(c, r, 9, 23);
        if (!eventCells && !windowCells) {
            // An empty row inside a route is a window row gone missing.
            routeEnds(r);
            continue;
        }
        if (eventCells) {
            routeEnds(r);
            std::int64_t index = -1;
            bool none = false;
            if (!c.number(r, 1, index, &none)) continue;
            if (none) {
                d.missing(cellPlace(kSheet, r, 1), blankCellText(*routeTable().column(1)));
                continue;
            }
            QString name;
            if (!c.text(r, 2, name)) continue;
            if (index >= std::int64_t(t.EventU.size()) || name.trimmed() != kEventU + num(index)) {
                const int col = index >= std::int64_t(t.EventU.size()) ? 1 : 2;
                c.invalid(r, col, QStringLiteral(u"строка не называет событие списка (%1 событий)").arg(t.EventU.size()));
                continue;
            }
            const auto at = std::size_t(index);
            if (inBook[at]) {
                QString again = t.EventU[at].Name;
                if (c.text(r, 3, again) && again.trimmed().isEmpty()) again = t.EventU[at].Name;
                c.invalid(r, 1, QStringLiteral(u"маршрут события задан второй раз: «%1» в строке %2, «%3» в строке %4")
                                    .arg(bookName[at])
                                    .arg(inBook[at])
                                    .arg(again)
                                    .arg(r));
                continue;
            }
            inBook[at] = r;
            TEventU e = t.EventU[at];
            c.text(r, 3, e.Name);
            if (e.Name.trimmed().isEmpty()) e.Name = t.EventU[at].Name;
            bookName[at] = e.Name;
            c.number(r, 4, e.Gr);
            c.number(r, 5, e.InGr);
            c.number(r, 6, e.AdrPrm);
            std::int64_t n = 0;
            const bool counted = c.number(r, 7, n);
            c.flag(r, 8, e.YesMarsh);
            if (!counted) continue;
            e.contWind = int(n);
            e.MassWind.assign(std::size_t(n), TWindTr{});
            t.EventU[std::size_t(index)] = std::move(e);
            route = &t.EventU[std::size_t(index)];
            routeRow = r;
            next = 0;
            if (!windowCells) continue;
        }
        if (!route || next >= route->contWind) {
            c.invalid(r, 9, QStringLiteral(u"строка окна не относится ни к одному маршруту"));
            continue;
        }
        std::int64_t k = -1;
        bool none = false;
        if (!c.number(r, 9, k, &none)) continue;
        if (none || k != next) {
            c.invalid(r, 9, QStringLiteral(u"ожидается окно %1 маршрута строки %2").arg(next).arg(routeRow));
            route = nullptr;
            continue;
        }
        readWindow(c, r, route->MassWind[std::size_t(next++)], t);
    }
    routeEnds(last + 1);
    // A route the project has and the book lost (its row deleted) would be
    // kept as it was without a word: named.
    if (!nastrSeen) d.missing(QStringLiteral(u"лист «%1», строка %2").arg(kSheet, kNastr), QStringLiteral(u"нет строки"));
    for (std::size_t i = 0; i < t.EventU.size(); ++i)
        if (t.EventU[i].YesMarsh && !inBook[i])
            d.missing(QStringLiteral(u"лист «%1», %2%3 («%4»)").arg(kSheet, kEventU).arg(i).arg(t.EventU[i].Name),
                      QStringLiteral(u"маршрута события нет в книге"));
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
    const BookTables tables = troublWorkbookTables();
    BookSheets sheets(book, tables, damage);
    // The export writes the sheet whenever the project has events.
    if (const int s = t.EventU.empty() ? sheets.find(kSheet) : sheets.require(kSheet)) {
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) {
            logUnreadWorkbook(path, why);
            return ConsoleWorkbookRead::BadFormat;
        }
        readSheet(b, read, damage);
        not8Bit.check(kSheet, b);
    }
    sheets.nameUnread(path);
    not8Bit.finish();
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, маршруты не изменены"));
        noteWorkbookRefusal(damage.summary(5));
        return ConsoleWorkbookRead::BadFormat;
    }
    t.EventU = std::move(read.EventU);
    t.DlNameWind = read.DlNameWind;
    t.DlHelpWind = read.DlHelpWind;
    t.DlNameKnWind = read.DlNameKnWind;
    return ConsoleWorkbookRead::Read;
}

BookTables troublWorkbookTables() { return {QStringLiteral("TroublShuting"), {routeTable(), nastrTable()}}; }

}  // namespace movra
