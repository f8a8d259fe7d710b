#include "office/trend_workbook.h"

#include <QFileInfo>

#include <vector>

#include "core/console_tables.h"
#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/dialogs.h"
#include "platform/text_trim.h"

namespace movra {

namespace {

const QString kTrendSheet = QStringLiteral(u"Список трендов");
const QString kPrmSheet = QStringLiteral(u"Параметры трендов");
const QString kFiltrSheet = QStringLiteral(u"Фильтры событий");

struct FormatError {
    QString reason;
};

// A whole number, or a text holding a decimal integer. A fraction typed into
// the sheet is no integer: rounding it would slip a 2.5 group through as 2.
bool cellInt(const SheetBlock& b, int row, int col, long long& v) {
    const SheetCell* c = b.cell(row, col);
    return c && sheetCellToWholeInt(*c, v);
}

bool in16(long long v) { return v >= 0 && v <= 0xFFFF; }

// ---------------------------------------------------------------- sheets

void readTrendSheet(const SheetBlock& b, std::vector<TTrend_type>& buf) {
    buf.clear();
    for (int r = 2; r <= kReadRows; ++r) {
        if (b.isEmpty(r, 1)) continue;
        long long id = 0, gr = 0, inGr = 0, count = 0, typ = 0, typInd = 0;
        if (!cellInt(b, r, 1, id)) id = 0;
        if (!cellInt(b, r, 2, gr) || !cellInt(b, r, 3, inGr))
            throw FormatError{
                QStringLiteral(u"строка %1 листа «%2»: группа или номер в группе не число").arg(r).arg(kTrendSheet)};
        if (!cellInt(b, r, 6, count)) count = 0;
        if (!cellInt(b, r, 7, typ)) typ = 0;
        if (!cellInt(b, r, 8, typInd)) typInd = 0;
        for (long long v : {id, gr, inGr, count, typ, typInd})
            if (!in16(v))
                throw FormatError{QStringLiteral(u"строка %1 листа «%2»: число вне 0..65535").arg(r).arg(kTrendSheet)};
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

void readPrmSheet(const SheetBlock& b, std::vector<TTrend_type>& buf) {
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
        long long j = 0;
        if (!cellInt(b, r, 2, j) || j < 0) continue;
        // A list holds at most one parameter per row of the sheet: a larger
        // number would only make a huge list of empty entries.
        if (j >= kReadRows)
            throw FormatError{QStringLiteral(u"строка %1 листа «%2»: номер параметра %3 больше числа строк листа")
                                  .arg(r).arg(kPrmSheet).arg(j)};
        if (event < 0) continue;
        TTrend_type& e = buf[std::size_t(event)];
        e.MassAdrPrm.resize(std::size_t(j) + 1);
        TPrm_type& p = e.MassAdrPrm[std::size_t(j)];
        long long v = 0;
        if (cellInt(b, r, 3, v) && v >= 0 && v <= 0xFFFFFFFFLL) p.ID = std::uint32_t(v);
        if (cellInt(b, r, 4, v) && in16(v)) p.Gr = std::uint16_t(v);
        if (cellInt(b, r, 5, v) && in16(v)) p.InGr = std::uint16_t(v);
        p.Name = b.text(r, 6);
        p.Sym = b.text(r, 7);
        p.NamCool = b.text(r, 8);
        e.CountPrm = std::uint16_t(j + 1);
    }
}

void readFiltrSheet(const SheetBlock& b) {
    auto& filters = consoleTables().FiltrTrend;
    for (int r = 2; r <= kReadRows; ++r) {
        if (b.isEmpty(r, 1)) continue;
        long long f = 0;
        if (!cellInt(b, r, 1, f) || f < 0) return;
        if (f < kFiltrCount) filters[std::size_t(f)].Name = b.text(r, 2);
    }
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
    return saveWorkbookOrWarn(book, trendListWorkbookFile());
}

ConsoleWorkbookRead ImportSpisTrendExcel(const QString& file) {
    const QString path = findWorkbookFile(file);
    if (!QFileInfo::exists(path)) return ConsoleWorkbookRead::NotFound;
    WorkbookReader book;
    QString why;
    if (!openWorkbookOrLog(book, path)) return ConsoleWorkbookRead::BadFormat;
    auto& buf = consoleTables().DMassTrend_type;
    buf.clear();
    try {
        for (int s = 1; s <= book.sheetCount(); ++s) {
            SheetBlock b;
            if (!book.readBlock(s, 1, 1, kReadRows, kReadCols, b, &why)) throw FormatError{why};
            const QString name = book.sheetName(s);
            if (name == kTrendSheet) readTrendSheet(b, buf);
            else if (name == kPrmSheet) readPrmSheet(b, buf);
            else if (name == kFiltrSheet) readFiltrSheet(b);
            else continue;
            warnTextsNot8Bit(path, name, b);
        }
    } catch (const FormatError& e) {
        logUnreadWorkbook(path, e.reason);
        return ConsoleWorkbookRead::BadFormat;
    }
    return ConsoleWorkbookRead::Read;
}

}  // namespace movra
