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

// A number cell of a sheet read strictly into `v`: a whole number of the
// field, else damage noted in `d` (v kept). An empty cell keeps v when
// `blankKeeps`.
bool cellInt(FieldReport& d, const SheetBlock& b, const QString& sheet, int row, int col, FieldRange range,
             long long& v, bool blankKeeps = true) {
    std::int64_t x = v;
    if (!readCellField(d, sheet, row, col, b.cell(row, col), range, x, blankKeeps)) return false;
    v = x;
    return true;
}

// ---------------------------------------------------------------- sheets

void readTrendSheet(const SheetBlock& b, std::vector<TTrend_type>& buf, FieldReport& d) {
    buf.clear();
    for (int r = 2; r <= kReadRows; ++r) {
        if (b.isEmpty(r, 1)) continue;
        long long id = 0, gr = 0, inGr = 0, count = 0, typ = 0, typInd = 0;
        bool ok = cellInt(d, b, kTrendSheet, r, 1, kFieldU16, id);
        ok = cellInt(d, b, kTrendSheet, r, 2, kFieldU16, gr, false) && ok;
        ok = cellInt(d, b, kTrendSheet, r, 3, kFieldU16, inGr, false) && ok;
        ok = cellInt(d, b, kTrendSheet, r, 6, kFieldU16, count) && ok;
        // The kinds name a filter kind and a decoding kind the console has, as
        // the event list's own file is read.
        ok = cellInt(d, b, kTrendSheet, r, 7, countRange(kTrendKinds - 1), typ) && ok;
        ok = cellInt(d, b, kTrendSheet, r, 8, countRange(kRashKinds - 1), typInd) && ok;
        if (!ok) continue;
        TTrend_type e;
        e.ID = std::uint16_t(id);
        e.nGr = std::uint16_t(gr);
        e.InGr = std::uint16_t(inGr);
        e.Name = b.text(r, 4);
        e.Sym = b.text(r, 5);
        e.CountPrm = std::uint16_t(count);
        e.Typ = std::uint16_t(typ);
        e.TypIndEvent = std::uint16_t(typInd);
        buf.push_back(std::move(e));
    }
}

void readPrmSheet(const SheetBlock& b, std::vector<TTrend_type>& buf, FieldReport& d) {
    bool inList = false;
    int event = -1;
    for (int r = 2; r <= kReadRows; ++r) {
        const QString a = b.text(r, 1);
        if (!inList) {
            const qsizetype brace = a.indexOf(u'{');
            if (brace < 0) continue;
            inList = true;
            event = FindTrendBySym(a.left(brace));
            continue;
        }
        if (b.isEmpty(r, 2)) {
            if (a.contains(u'}')) inList = false;
            continue;
        }
        // A list holds at most one parameter per row of the sheet: a larger
        // number would only make a huge list of empty entries.
        long long j = 0, id = 0, gr = 0, inGr = 0;
        if (!cellInt(d, b, kPrmSheet, r, 2, countRange(kReadRows - 1), j, false)) continue;
        bool ok = cellInt(d, b, kPrmSheet, r, 3, kFieldU32, id);
        ok = cellInt(d, b, kPrmSheet, r, 4, kFieldU16, gr) && ok;
        ok = cellInt(d, b, kPrmSheet, r, 5, kFieldU16, inGr) && ok;
        if (event < 0 || !ok) continue;
        TTrend_type& e = buf[std::size_t(event)];
        e.MassAdrPrm.resize(std::size_t(j) + 1);
        TPrm_type& p = e.MassAdrPrm[std::size_t(j)];
        p.ID = std::uint32_t(id);
        p.Gr = std::uint16_t(gr);
        p.InGr = std::uint16_t(inGr);
        p.Name = b.text(r, 6);
        p.Sym = b.text(r, 7);
        p.NamCool = b.text(r, 8);
        e.CountPrm = std::uint16_t(j + 1);
    }
}

// The filter names by number, into `names` (applied only when the workbook is read whole).
void readFiltrSheet(const SheetBlock& b, std::array<std::optional<QString>, kFiltrCount>& names, FieldReport& d) {
    for (int r = 2; r <= kReadRows; ++r) {
        if (b.isEmpty(r, 1)) continue;
        long long f = 0;
        if (!cellInt(d, b, kFiltrSheet, r, 1, kFieldU16, f, false)) continue;
        if (f < kFiltrCount) names[std::size_t(f)] = b.text(r, 2);
    }
}

// The events and parameters take their names from the netlist: a name
// changed in the workbook is not taken. The summary says so, with how many.
void logEventNameEdits(const QString& path, const std::vector<TTrend_type>& read) {
    const auto& now = consoleTables().MassTrend_type;
    int edited = 0;
    for (const TTrend_type& e : read) {
        const auto it = std::find_if(now.begin(), now.end(), [&](const TTrend_type& c) {
            return c.ID == e.ID && c.nGr == e.nGr && c.InGr == e.InGr;
        });
        if (it == now.end()) continue;
        if (it->Name != e.Name) ++edited;
        for (const TPrm_type& p : e.MassAdrPrm) {
            const auto q = std::find_if(it->MassAdrPrm.begin(), it->MassAdrPrm.end(), [&](const TPrm_type& x) {
                return x.ID == p.ID && x.Gr == p.Gr && x.InGr == p.InGr;
            });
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
    Not8BitTexts not8Bit(path);
    try {
        for (int s = 1; s <= book.sheetCount(); ++s) {
            SheetBlock b;
            if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) throw FormatError{why};
            const QString name = book.sheetName(s);
            if (name == kTrendSheet) readTrendSheet(b, buf, damage);
            else if (name == kPrmSheet) readPrmSheet(b, buf, damage);
            else if (name == kFiltrSheet) readFiltrSheet(b, filters, damage);
            else continue;
            not8Bit.check(name, b);
        }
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
        buf.clear();
        return ConsoleWorkbookRead::BadFormat;
    }
    auto& names = consoleTables().FiltrTrend;
    for (int f = 0; f < kFiltrCount; ++f)
        if (filters[std::size_t(f)]) names[std::size_t(f)].Name = *filters[std::size_t(f)];
    logEventNameEdits(path, buf);
    return ConsoleWorkbookRead::Read;
}

}  // namespace movra
