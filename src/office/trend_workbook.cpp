#include "office/trend_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "console/console_event_page.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_trim.h"

namespace movra {

namespace {

const QString kTrendSheet = QStringLiteral(u"Список трендов");
const QString kPrmSheet = QStringLiteral(u"Параметры трендов");
const QString kFiltrSheet = QStringLiteral(u"Фильтры событий");

struct FormatError {
    QString reason;
};

// An event is known by its ID, group and number in the group; a parameter
// of its list by the same three.
bool sameEvent(const TTrend_type& a, const TTrend_type& b) {
    return a.ID == b.ID && a.nGr == b.nGr && a.InGr == b.InGr;
}
bool samePrm(const TPrm_type& a, const TPrm_type& b) { return a.ID == b.ID && a.Gr == b.Gr && a.InGr == b.InGr; }

const SheetTable& trendTable() {
    static const SheetTable t = headed({kTrendSheet, 2,
                              {numberColumn(1, QStringLiteral("ID"), kFieldU16),
                               numberColumn(2, QStringLiteral(u"Группа"), kFieldU16),
                               numberColumn(3, QStringLiteral(u"В группе"), kFieldU16),
                               shownColumn(4, QStringLiteral(u"Наименование")),
                               shownColumn(5, QStringLiteral(u"Симв.обозначение")),
                               // The count is the length of the event's list on the
                               // parameter sheet: an edit here is not taken.
                               shownCount(numberColumn(6, QStringLiteral(u"Кол.параметров"), kFieldU16)),
                               // The kinds name a filter kind and a decoding kind the
                               // console has, as the event list's own file is read.
                               numberColumn(7, QStringLiteral(u"Тип для фильтра"), countRange(kTrendKinds - 1)),
                               numberColumn(8, QStringLiteral(u"Тип для расшифровки"), countRange(kRashKinds - 1))}});
    return t;
}

const SheetTable& prmTable() {
    static const SheetTable t = headed({kPrmSheet, 3,
                              {// "<symbol>{" opens an event's list, "}" closes it.
                               textColumn(1, QStringLiteral(u"Симв.обозначение тренда"), BlankCell::NoRow),
                               // A list holds at most one parameter per row of the sheet.
                               numberColumn(2, QStringLiteral(u"№"), countRange(kReadRows - 1)),
                               numberColumn(3, QStringLiteral("ID"), kFieldU32),
                               numberColumn(4, QStringLiteral(u"Группа"), kFieldU16),
                               numberColumn(5, QStringLiteral(u"В группе"), kFieldU16),
                               shownColumn(6, QStringLiteral(u"Наименование")),
                               shownColumn(7, QStringLiteral(u"Симв.обозначение")),
                               textColumn(8, QStringLiteral(u"Наим.столбца журнала"))}});
    return t;
}

const SheetTable& filtrTable() {
    static const SheetTable t = headed({kFiltrSheet, 2,
                              {numberColumn(1, QStringLiteral("N"), countRange(kFiltrCount - 1)),
                               textColumn(2, QStringLiteral("Name"))}});
    return t;
}

// ---------------------------------------------------------------- sheets

// Every row that holds anything is an event (an empty row ends nothing).
void readTrendSheet(const SheetBlock& b, std::vector<TTrend_type>& buf, std::vector<int>& rows, FieldReport& d) {
    buf.clear();
    rows.clear();
    SheetCellDoor c(b, trendTable(), d);
    const int last = c.lastRow();
    for (int r = trendTable().firstRow; r <= last; ++r) {
        if (c.rowBlank(r)) continue;
        TTrend_type e;
        c.number(r, 1, e.ID);
        c.number(r, 2, e.nGr);
        c.number(r, 3, e.InGr);
        c.text(r, 4, e.Name);
        c.text(r, 5, e.Sym);
        c.number(r, 6, e.CountPrm);
        c.number(r, 7, e.Typ);
        c.number(r, 8, e.TypIndEvent);
        // An event is one row: given twice, the later row would win without
        // a word. The same row given again changes nothing.
        const auto twice = std::find_if(buf.begin(), buf.end(), [&](const TTrend_type& x) { return sameEvent(x, e); });
        if (twice != buf.end()) {
            const int first = rows[std::size_t(twice - buf.begin())];
            if (twice->Typ != e.Typ || twice->TypIndEvent != e.TypIndEvent || twice->CountPrm != e.CountPrm ||
                twice->Name != e.Name || twice->Sym != e.Sym)
                c.invalid(r, 1, QStringLiteral(u"событие ID %1 (%2/%3) уже задано в строке %4 другими значениями")
                                    .arg(e.ID)
                                    .arg(e.nGr)
                                    .arg(e.InGr)
                                    .arg(first));
            continue;
        }
        // Kept even when refused (the book then is): its list still finds it.
        buf.push_back(std::move(e));
        rows.push_back(r);
    }
}

// The parameter lists: "<symbol>{", one row per parameter numbered from 0,
// then "}". A row outside a list, a list of an event the list sheet does not
// hold, a list given twice and a number out of turn are damage. `listed`
// marks the events whose list was read.
void readPrmSheet(const SheetBlock& b, std::vector<TTrend_type>& buf, const std::vector<int>& trendRows,
                  std::vector<int>& listed, FieldReport& d) {
    SheetCellDoor c(b, prmTable(), d);
    const int last = c.lastRow();
    int event = -1, open = 0;
    std::size_t next = 0;
    for (int r = prmTable().firstRow; r <= last; ++r) {
        QString a;
        if (!c.text(r, 1, a)) continue;  // an error, a formula without its value, merged away
        a = a.trimmed();
        if (!a.isEmpty()) {
            if (a == u"}") {
                open = 0;
                continue;
            }
            const qsizetype brace = a.indexOf(u'{');
            if (brace < 0 || open) {
                d.invalid(cellPlace(kPrmSheet, r, 1), a, QStringLiteral(u"ожидается «<символ>{» или «}»"));
                continue;
            }
            open = r;
            next = 0;
            event = FindTrendBySym(a.left(brace));
            if (event < 0) {
                // The event of this symbol whose symbol cell was edited is
                // named there: the list no longer finds it.
                int edited = 0;
                for (const TTrend_type& now : consoleTables().MassTrend_type)
                    if (trimBlanks(now.Sym) == trimBlanks(a.left(brace)))
                        for (std::size_t i = 0; i < buf.size() && i < trendRows.size(); ++i)
                            if (sameEvent(buf[i], now)) edited = trendRows[i];
                if (edited)
                    d.invalid(cellPlace(kTrendSheet, edited, 5), buf[std::size_t(std::find(trendRows.begin(), trendRows.end(), edited) - trendRows.begin())].Sym,
                              QStringLiteral(u"символ события изменен: список «%1» листа «%2» его не находит").arg(a, kPrmSheet));
                else
                    d.invalid(cellPlace(kPrmSheet, r, 1), a, QStringLiteral(u"нет события с этим символом"));
            }
            else if (listed[std::size_t(event)] >= 0)
                d.invalid(cellPlace(kPrmSheet, r, 1), a, QStringLiteral(u"список события задан второй раз"));
            else listed[std::size_t(event)] = 0;
            continue;
        }
        if (c.rowBlank(r)) continue;
        if (!open) {
            // The list's opening row lost its symbol: named where it stood.
            const int above = std::max(prmTable().firstRow, r - 1);
            c.invalid(above, 1, QStringLiteral(u"нет «<символ>{» над строкой параметра %1").arg(r));
            while (r < last && !c.blank(r + 1, 2)) ++r;  // the rest of that list, named once
            continue;
        }
        std::int64_t j = 0;
        TPrm_type p;
        bool ok = c.number(r, 2, j);
        ok = c.number(r, 3, p.ID) && ok;
        ok = c.number(r, 4, p.Gr) && ok;
        ok = c.number(r, 5, p.InGr) && ok;
        ok = c.text(r, 6, p.Name) && ok;
        ok = c.text(r, 7, p.Sym) && ok;
        ok = c.text(r, 8, p.NamCool) && ok;
        if (!ok || event < 0) continue;
        if (std::size_t(j) != next) {
            c.invalid(r, 2, QStringLiteral(u"ожидается № %1").arg(next));
            continue;
        }
        ++next;
        TTrend_type& e = buf[std::size_t(event)];
        e.MassAdrPrm.resize(next);
        e.MassAdrPrm[next - 1] = std::move(p);
        // The count is the list's length, as the console reads it.
        e.CountPrm = std::uint16_t(next);
        ++listed[std::size_t(event)];
    }
    if (open) c.invalid(open, 1, QStringLiteral(u"список не закрыт «}»"));
}

// The filter names by number, into `names` (applied only when the workbook is read whole).
void readFiltrSheet(const SheetBlock& b, std::array<std::optional<QString>, kFiltrCount>& names, FieldReport& d) {
    SheetCellDoor c(b, filtrTable(), d);
    const int last = c.lastRow();
    for (int r = filtrTable().firstRow; r <= last; ++r) {
        if (c.rowBlank(r)) continue;
        std::int64_t f = 0;
        QString name;
        if (!c.number(r, 1, f) || !c.text(r, 2, name)) continue;
        if (names[std::size_t(f)]) {
            c.invalid(r, 1, QStringLiteral(u"фильтр задан второй раз"));
            continue;
        }
        names[std::size_t(f)] = name;
    }
    for (int f = 0; f < kFiltrCount; ++f)
        if (!names[std::size_t(f)])
            d.missing(QStringLiteral(u"лист «%1», фильтр %2").arg(kFiltrSheet).arg(f), QStringLiteral(u"нет строки"));
}

// The events and parameters take their names from the netlist: a name
// changed in the workbook is not taken. The summary says so, with how many.
void logEventNameEdits(const QString& path, const std::vector<TTrend_type>& read) {
    const auto& now = consoleTables().MassTrend_type;
    int edited = 0;
    for (const TTrend_type& e : read) {
        const auto it = std::find_if(now.begin(), now.end(), [&](const TTrend_type& c) { return sameEvent(c, e); });
        if (it == now.end()) continue;
        if (it->Name != e.Name) ++edited;
        for (const TPrm_type& p : e.MassAdrPrm) {
            const auto q = std::find_if(it->MassAdrPrm.begin(), it->MassAdrPrm.end(),
                                        [&](const TPrm_type& x) { return samePrm(x, p); });
            if (q != it->MassAdrPrm.end() && q->Name != p.Name) ++edited;
        }
    }
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Книга %1: прочитано событий: %2. Приняты типы событий, наименования "
                                         u"столбцов журнала и фильтров; наименования событий и параметров берутся из "
                                         u"схемы, их изменения в книге не принимаются (изменено в книге: %3)")
                              .arg(path)
                              .arg(read.size())
                              .arg(edited),
                          edited > 0 ? LogColor(0xFFFF0000) : LogBlack);
}

// A parameter the book lists with an event that the event has not (by ID,
// group and number) gets nothing: the merge gives column names only to the
// parameters the netlist gives the event. Each is named as not taken.
QStringList prmsNotOfTheirEvent(const std::vector<TTrend_type>& read) {
    QStringList lines;
    const auto& now = consoleTables().MassTrend_type;
    for (const TTrend_type& e : read) {
        const auto it = std::find_if(now.begin(), now.end(), [&](const TTrend_type& c) { return sameEvent(c, e); });
        if (it == now.end()) continue;
        for (std::size_t j = 0; j < e.MassAdrPrm.size(); ++j) {
            const TPrm_type& p = e.MassAdrPrm[j];
            if (std::any_of(it->MassAdrPrm.begin(), it->MassAdrPrm.end(),
                            [&](const TPrm_type& x) { return samePrm(x, p); }))
                continue;
            lines << QStringLiteral(u"лист «%1», список %2, № %3: параметр ID %4 (группа %5, № %6) «%7» не принят: "
                                    u"netlist не дает его событию %8, параметры событий задаются в схеме")
                         .arg(kPrmSheet, e.Sym)
                         .arg(j)
                         .arg(p.ID)
                         .arg(p.Gr)
                         .arg(p.InGr)
                         .arg(p.NamCool)
                         .arg(e.ID);
        }
    }
    return lines;
}

}  // namespace

int FindTrendBySym(const QString& sym) {
    const QString key = trimBlanks(sym);
    const auto& buf = consoleTables().DMassTrend_type;
    for (std::size_t i = 0; i < buf.size(); ++i)
        if (trimBlanks(buf[i].Sym) == key) return int(i);
    return -1;
}

bool ExportSpisTrendExcel() {
    const ConsoleTables& t = consoleTables();
    WorkbookWriter book;
    // Four sheets in front of the default one: the one added last is worksheet 1.
    for (int i = 0; i < 4; ++i) book.addSheet();

    if (t.CountMassTrend > 0) {
        std::vector<QStringList> rows;
        rows.push_back({QStringLiteral("ID"), QStringLiteral(u"Группа"), QStringLiteral(u"В группе"),
                        QStringLiteral(u"Наименование"), QStringLiteral(u"Симв.обозначение"),
                        QStringLiteral(u"Кол.параметров"), QStringLiteral(u"Тип для фильтра"),
                        QStringLiteral(u"Тип для расшифровки")});
        for (const TTrend_type& e : t.MassTrend_type)
            rows.push_back({num(e.ID), num(e.nGr), num(e.InGr), e.Name, e.Sym, num(e.CountPrm), num(e.Typ),
                            num(e.TypIndEvent)});
        book.setSheetName(1, kTrendSheet);
        book.writeTextBlock(1, 1, 1, rows, 8);
        FormatSheetHeader(book, 1);

        rows.clear();
        rows.push_back({QStringLiteral(u"Симв.обозначение тренда"), QStringLiteral(u"№"), QStringLiteral("ID"),
                        QStringLiteral(u"Группа "), QStringLiteral(u"В группе"), QStringLiteral(u"Наименование"),
                        QStringLiteral(u"Симв.обозначение"), QStringLiteral(u"Наим.столбца журнала")});
        rows.push_back({});
        std::size_t spare = 0;  // rows an event without a symbol leaves empty at the end
        for (const TTrend_type& e : t.MassTrend_type) {
            if (e.CountPrm == 0) continue;
            if (e.Sym.isEmpty()) {
                spare += e.CountPrm + 2u;
                continue;
            }
            rows.push_back({e.Sym + u'{'});
            // A count above the stored list writes the entries there are.
            for (std::size_t j = 0; j < e.CountPrm && j < e.MassAdrPrm.size(); ++j) {
                const TPrm_type& p = e.MassAdrPrm[j];
                rows.push_back(
                    {QString(), num(qint64(j)), num(p.ID), num(p.Gr), num(p.InGr), p.Name, p.Sym, p.NamCool});
            }
            rows.push_back({QStringLiteral("}")});
        }
        rows.resize(rows.size() + spare);
        book.setSheetName(2, kPrmSheet);
        book.writeTextBlock(2, 1, 1, rows, 9);
        FormatSheetHeader(book, 2);
    }

    std::vector<QStringList> filters;
    filters.push_back({QStringLiteral("N"), QStringLiteral("Name")});
    for (int f = 0; f < kFiltrCount; ++f) filters.push_back({num(f), t.FiltrTrend[std::size_t(f)].Name});
    filters.push_back({});
    book.setSheetName(4, kFiltrSheet);
    book.writeTextBlock(4, 1, 1, filters, 3);
    FormatSheetHeader(book, 4);

    book.activate(1);
    return saveExportAsking(book, trendListWorkbookFile(), QStringLiteral(u"Список событий"), true);
}

ConsoleWorkbookRead ImportSpisTrendExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    if (!openWorkbookOrLog(book, path)) return ConsoleWorkbookRead::BadFormat;
    auto& buf = consoleTables().DMassTrend_type;
    buf.clear();
    FieldReport damage(path);
    std::array<std::optional<QString>, kFiltrCount> filters;
    std::vector<int> listed, trendRows;
    std::vector<std::uint16_t> shownCounts;  // the count cells of the list sheet, by event
    Not8BitTexts not8Bit(path);
    const BookTables tables = trendWorkbookTables();
    BookSheets sheets(book, tables, damage);
    // The export writes the list and parameter sheets whenever the project
    // has events, the filter sheet always.
    const bool events = consoleTables().CountMassTrend > 0;
    try {
        for (const QString& name : {kTrendSheet, kPrmSheet, kFiltrSheet}) {
            const int s = events || name == kFiltrSheet ? sheets.require(name) : sheets.find(name);
            if (!s) continue;
            SheetBlock b;
            if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) throw FormatError{why};
            if (name == kTrendSheet) {
                readTrendSheet(b, buf, trendRows, damage);
                shownCounts.clear();
                for (const TTrend_type& e : buf) shownCounts.push_back(e.CountPrm);
                listed.assign(buf.size(), -1);
                // An event of the list that the book lost (its row deleted) is named.
                for (const TTrend_type& e : consoleTables().MassTrend_type)
                    if (std::none_of(buf.begin(), buf.end(), [&](const TTrend_type& x) { return sameEvent(x, e); }))
                        damage.missing(QStringLiteral(u"лист «%1», событие ID %2 (%3/%4)")
                                           .arg(kTrendSheet)
                                           .arg(e.ID)
                                           .arg(e.nGr)
                                           .arg(e.InGr),
                                       QStringLiteral(u"нет строки"));
            } else if (name == kPrmSheet) {
                listed.resize(buf.size(), -1);
                readPrmSheet(b, buf, trendRows, listed, damage);
            } else {
                readFiltrSheet(b, filters, damage);
            }
            not8Bit.check(name, b);
        }
        sheets.nameUnread(path);
        not8Bit.finish();
    } catch (const FormatError& e) {
        logUnreadWorkbook(path, e.reason);
        buf.clear();
        return ConsoleWorkbookRead::BadFormat;
    }
    // A list read in part would replace the whole one: a damaged cell keeps
    // every event and filter as it was.
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"книга не принята, список событий не изменен"));
        noteWorkbookRefusal(damage.summary(5));
        buf.clear();
        return ConsoleWorkbookRead::BadFormat;
    }
    // Each event's count is the length of its list (none: 0), as the export
    // writes it; a count cell that says otherwise is not taken.
    QStringList shownEdits;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const auto length = std::uint16_t(std::min<std::size_t>(buf[i].MassAdrPrm.size(), 0xFFFF));
        if (i < shownCounts.size() && i < trendRows.size() && shownCounts[i] != length)
            shownEdits << QStringLiteral(u"%1: «%2» не принято (число параметров задается списком события на листе «%3»: %4)")
                              .arg(cellPlace(kTrendSheet, trendRows[i], 6))
                              .arg(shownCounts[i])
                              .arg(kPrmSheet)
                              .arg(length);
        buf[i].CountPrm = length;
    }
    auto& names = consoleTables().FiltrTrend;
    for (int f = 0; f < kFiltrCount; ++f)
        if (filters[std::size_t(f)]) names[std::size_t(f)].Name = *filters[std::size_t(f)];
    logEventNameEdits(path, buf);
    shownEdits << prmsNotOfTheirEvent(buf);
    logShownCellsNotTaken(path, shownEdits);
    return ConsoleWorkbookRead::Read;
}

BookTables trendWorkbookTables() { return {QStringLiteral("SpisTrend"), {trendTable(), prmTable(), filtrTable()}}; }

}  // namespace movra
