#include "office/sheet_columns.h"

#include <QDate>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "office/office_conventions.h"
#include "office/workbook_importers.h"
#include "office/workbook_reader.h"
#include "platform/cp1251.h"
#include "platform/main_sink.h"

namespace movra {

QString SheetColumn::blankText() const {
    switch (blank) {
        case BlankCell::Damage: return QStringLiteral(u"пустая ячейка не принимается");
        case BlankCell::Keeps: return QStringLiteral(u"пустая ячейка оставляет прежнее значение");
        case BlankCell::EmptyText: return QStringLiteral(u"пустая ячейка — пустой текст");
        case BlankCell::NoRow: return QStringLiteral(u"строка без этой ячейки — не запись");
        case BlankCell::EmptyWhereNoText: return QStringLiteral(u"пустая ячейка — только там, где текста нет");
    }
    return {};
}

bool SheetColumn::headedBy(const QString& heading) const {
    const QString h = heading.trimmed(), n = name.trimmed();
    return headingPrefix ? h.startsWith(n) : h == n;
}

SheetColumn numberColumn(int col, const QString& name, FieldRange range, BlankCell blank) {
    return SheetColumn{col, name, false, range, blank};
}

SheetColumn textColumn(int col, const QString& name, BlankCell blank) {
    return SheetColumn{col, name, true, FieldRange{}, blank};
}

SheetColumn shownColumn(int col, const QString& name) {
    SheetColumn c = textColumn(col, name);
    c.informational = true;
    return c;
}

SheetColumn shownCount(SheetColumn number) {
    number.informational = true;
    return number;
}

SheetTable headed(SheetTable t) {
    t.headingRow = 1;
    return t;
}

const SheetColumn* SheetTable::column(int col) const {
    for (const SheetColumn& c : columns)
        if (c.col == col) return &c;
    return nullptr;
}

const SheetTable* BookTables::sheet(const QString& name) const {
    for (const SheetTable& t : sheets)
        if (t.sheet == name) return &t;
    return nullptr;
}

QString mergedAwayText() { return QStringLiteral(u"ячейка скрыта объединением с соседней"); }

QString blankCellText(const SheetColumn& column) {
    return QStringLiteral(u"пустая ячейка в столбце «%1»").arg(column.name);
}

QString typedCellText(const SheetCell& cell) {
    if (cell.typed == SheetCell::Boolean) return cell.number != 0 ? QStringLiteral(u"ИСТИНА") : QStringLiteral(u"ЛОЖЬ");
    if (cell.kind != SheetCell::Number || !std::isfinite(cell.number) || std::abs(cell.number) >= 3e6)
        return sheetCellText(cell);
    // Days counted from 30.12.1899, as the spreadsheet counts; the time is the fraction.
    const double days = std::floor(cell.number);
    const qint64 seconds = std::llround((cell.number - days) * 86400.0);
    const auto clock = [](qint64 s) {
        return QStringLiteral("%1:%2:%3").arg(s / 3600, 2, 10, QChar(u'0')).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    };
    if (cell.typed == SheetCell::Date)
        return QDate(1899, 12, 30).addDays(qint64(days)).toString(QStringLiteral("dd.MM.yyyy"));
    // A time of day shows the fraction; an elapsed time every hour of the number.
    if (cell.typed == SheetCell::Time) return clock(seconds % 86400);
    if (cell.typed == SheetCell::Elapsed && cell.number >= 0) return clock(std::llround(cell.number * 86400.0));
    return sheetCellText(cell);
}

QString typedCellReason(const SheetCell& cell) {
    if (cell.typed == SheetCell::Boolean) return QStringLiteral(u"логическое значение, а столбец его не хранит");
    if (cell.typed == SheetCell::Time || cell.typed == SheetCell::Elapsed)
        return QStringLiteral(u"время, а столбец его не хранит");
    return QStringLiteral(u"дата или время, а столбец их не хранит");
}

bool blockHoldsAnything(const SheetBlock& block) { return !block.cells().empty(); }

BookSheets::BookSheets(WorkbookReader& book, const BookTables& tables, FieldReport& report)
    : book_(book), tables_(tables), report_(report) {}

// A hidden sheet is never data: what it holds is not seen by whoever edits
// the book (nameUnread names it when it holds anything).
int BookSheets::find(const QString& sheet) const {
    const int s = book_.findSheet(sheet);
    return s && !book_.sheetHidden(s) ? s : 0;
}

int BookSheets::require(const QString& sheet) {
    const int s = find(sheet);
    if (!s)
        report_.missing(QStringLiteral(u"лист «%1»").arg(sheet),
                        book_.findSheet(sheet)
                            ? QStringLiteral(u"лист скрыт, а скрытый лист не читается (покажите его)")
                            : QStringLiteral(u"в книге нет листа с таким именем (переименован или удален?)"));
    return s;
}

std::vector<int> BookSheets::unknown() {
    constexpr int kRows = 20, kCols = 40;
    std::vector<int> found;
    for (int s = 1; s <= book_.sheetCount(); ++s) {
        const QString name = book_.sheetName(s);
        if (!book_.sheetHidden(s) &&
            std::any_of(tables_.sheets.cbegin(), tables_.sheets.cend(), [&](const SheetTable& t) { return t.sheet == name; }))
            continue;
        SheetBlock head;
        if (book_.readBlock(s, 1, 1, kRows, kCols, head) && blockHoldsAnything(head)) found.push_back(s);
    }
    return found;
}

bool BookSheets::holdsUnknownSheet() { return !unknown().empty(); }

void BookSheets::nameUnread(const QString& path) {
    for (const int s : unknown()) {
        mainSink().showLogPanel();
        mainSink().addLogLine(book_.sheetHidden(s)
                                  ? QStringLiteral(u"Книга %1: скрытый лист «%2» не прочитан").arg(path, book_.sheetName(s))
                                  : QStringLiteral(u"Книга %1: лист «%2» не относится к книге и не прочитан").arg(path, book_.sheetName(s)),
                              0xFFFF0000);
    }
}

SheetCellDoor::SheetCellDoor(const SheetBlock& block, const SheetTable& table, FieldReport& report)
    : b_(block), t_(table), d_(report), declared_(isDeclaredSheetTable(table)) {
    // A table no registered importer declares is one no test damages: the
    // book is refused (Q_ASSERT is compiled out where engineers run it).
    if (!declared_) {
        d_.missing(QStringLiteral(u"лист «%1»").arg(t_.sheet),
                   QStringLiteral(u"таблица листа «%1» не объявлена").arg(t_.sheet));
        return;
    }
    // Each column stands under its own heading: columns swapped with their
    // headings, or a heading changed, would put values into other fields.
    // The export writes the heading above every column it fills, so a
    // heading cleared above values is refused too (the row cleared, then
    // columns swapped, would pass unseen). Only above a column without
    // values (a band of a sheet the project fills fewer of) does an empty
    // heading say nothing.
    if (t_.headingRow > 0 && t_.headingRow < t_.firstRow) {
        std::vector<const SheetColumn*> unheaded;
        for (const SheetColumn& c : t_.columns) {
            // A heading hidden under a range merged from the one before it
            // names no column: the merge could as well hide columns swapped
            // under it.
            if (b_.mergedAway(t_.headingRow, c.col)) {
                d_.invalid(cellPlace(t_.sheet, t_.headingRow, c.col), b_.text(t_.headingRow, c.col),
                           QStringLiteral(u"заголовок столбца «%1» скрыт объединением ячеек").arg(c.name.trimmed()));
                continue;
            }
            const QString h = b_.text(t_.headingRow, c.col);
            if (h.trimmed().isEmpty()) {
                unheaded.push_back(&c);
                continue;
            }
            if (!c.headedBy(h))
                d_.invalid(cellPlace(t_.sheet, t_.headingRow, c.col), h,
                           QStringLiteral(u"заголовок столбца должен быть «%1»").arg(c.name.trimmed()));
        }
        if (!unheaded.empty()) {
            std::set<int> filled;  // the columns with a value in the table's rows
            for (const auto& [at, cell] : b_.cells())
                if (at.first >= t_.firstRow && !blank(at.first, at.second)) filled.insert(at.second);
            for (const SheetColumn* c : unheaded)
                if (filled.count(c->col))
                    d_.missing(cellPlace(t_.sheet, t_.headingRow, c->col),
                               QStringLiteral(u"пустой заголовок над столбцом с данными, должен быть «%1»")
                                   .arg(c->name.trimmed()));
        }
    }
}

const SheetColumn& SheetCellDoor::column(int col) const {
    const SheetColumn* c = t_.column(col);
    Q_ASSERT_X(c, "SheetCellDoor", "a cell read outside the sheet's column table");
    static const SheetColumn none;
    return c ? *c : none;
}

bool SheetCellDoor::blank(int row, int col) const {
    if (b_.mergedAway(row, col)) return false;
    const SheetCell* cell = b_.cell(row, col);
    // A formula is never a blank, the one giving the empty text (="") included.
    if (!cell || cell->noValue || cell->formula) return !cell;
    return cell->kind == SheetCell::Empty || (cell->kind == SheetCell::Text && cell->text.trimmed().isEmpty());
}

bool SheetCellDoor::rowBlank(int row) const {
    for (const SheetColumn& c : t_.columns)
        if (!blank(row, c.col)) return false;
    return true;
}

int SheetCellDoor::lastRow() const {
    int last = t_.firstRow - 1;
    for (const auto& [at, cell] : b_.cells())
        if (at.first > last && t_.column(at.second) && !blank(at.first, at.second)) last = at.first;
    return last;
}

std::vector<SheetCellDoor::ColumnBeyond> SheetCellDoor::columnsBeyond() const {
    int lastCol = 0;
    for (const SheetColumn& c : t_.columns) lastCol = std::max(lastCol, c.col);
    std::map<int, int> cells;  // column -> filled cells in the table's rows
    for (const auto& [at, cell] : b_.cells())
        if (at.first >= t_.firstRow && at.second > lastCol && !blank(at.first, at.second)) ++cells[at.second];
    std::vector<ColumnBeyond> out;
    for (const auto& [col, n] : cells)
        out.push_back({col, t_.firstRow > 1 ? b_.text(t_.firstRow - 1, col) : QString(), n});
    return out;
}

void SheetCellDoor::refuseEmptyRows(int from, int to) {
    for (int r = from; r < to; ++r)
        if (rowBlank(r))
            d_.invalid(QStringLiteral(u"лист «%1», строка %2").arg(t_.sheet).arg(r), QString(),
                       QStringLiteral(u"пустая строка выше строк с данными"));
}

void SheetCellDoor::missingRow(int row, const QString& what) {
    d_.missing(QStringLiteral(u"лист «%1», строка %2").arg(t_.sheet).arg(row), what);
}

void SheetCellDoor::invalid(int row, int col, const QString& why) {
    d_.invalid(cellPlace(t_.sheet, row, col), b_.text(row, col), why);
}

QString SheetCellDoor::heading(int row, int col) const {
    Q_ASSERT_X(row < t_.firstRow, "SheetCellDoor::heading", "a value row read as a heading");
    return row < t_.firstRow ? b_.text(row, col) : QString();
}

bool SheetCellDoor::keyRow(int row) const {
    if (t_.rowKey.isEmpty() || t_.columns.empty()) return false;
    const int col = t_.columns.front().col;
    if (b_.mergedAway(row, col)) return false;
    const SheetCell* cell = b_.cell(row, col);
    return cell && !cell->noValue && sheetCellText(*cell).trimmed() == t_.rowKey;
}

void SheetCellDoor::outOfRange(int row, int col, FieldRange range) {
    d_.add(cellPlace(t_.sheet, row, col), b_.text(row, col), FieldFault::OutOfRange, fieldRangeText(range));
}

bool SheetCellDoor::valueCell(int row, const SheetColumn& c, const SheetCell*& cell, bool& empty) {
    cell = nullptr;
    empty = false;
    if (!declared_) return false;  // noted once, when the door was made
    const QString place = cellPlace(t_.sheet, row, c.col);
    cell = b_.cell(row, c.col);
    if (b_.mergedAway(row, c.col)) {
        d_.invalid(place, cell ? sheetCellText(*cell) : QString(), mergedAwayText());
        return false;
    }
    if (cell && cell->noValue) {
        d_.invalid(place, cell->text, noValueText(*cell));
        return false;
    }
    if (cell && cell->typed != SheetCell::Plain) {
        d_.invalid(place, typedCellText(*cell), typedCellReason(*cell));
        return false;
    }
    // A formula's number is taken where numbers stand; a text column takes
    // no formula at all (an `.xls` keeps the text a formula gives in a cell
    // shown as text as the number 0: in either format the text is typed).
    if (cell && cell->formula && (c.text || cell->kind != SheetCell::Number)) {
        d_.invalid(place, sheetCellText(*cell), c.text ? formulaInTextColumnText() : QStringLiteral(u"формула дает текст, а столбец хранит число"));
        return false;
    }
    if (blank(row, c.col)) {
        empty = true;
        if (c.blank == BlankCell::Damage) {
            d_.missing(place, blankCellText(c));
            return false;
        }
    }
    return true;
}

namespace {

// The number a cell that holds a value (not empty, no error, not a formula
// without its result) gives by the strict rule; false, `out` kept, on
// damage (noted). The door has checked the rest before it asks.
bool numberOfValueCell(FieldReport& report, const QString& sheet, int row, int col, const SheetCell& cell,
                       FieldRange range, std::int64_t& out) {
    if (cell.kind == SheetCell::Text) {
        const FieldFault f = parseField(cell.text, range, out);
        if (f == FieldFault::None) return true;
        // The report shares the cell's text: a column of long texts is not
        // copied once per refused cell.
        report.add(cellPlace(sheet, row, col), cell.text, f,
                   f == FieldFault::OutOfRange ? fieldRangeText(range) : QString());
        return false;
    }
    // A number cell: whole and inside the field, compared before any cast.
    const double x = cell.number;
    const QString shown = sheetCellText(cell);
    if (!std::isfinite(x) || std::trunc(x) != x) {
        report.add(cellPlace(sheet, row, col), shown, FieldFault::NotANumber);
        return false;
    }
    if (x < double(range.min) || x > double(range.max)) {
        report.add(cellPlace(sheet, row, col), shown, FieldFault::OutOfRange, fieldRangeText(range));
        return false;
    }
    out = std::int64_t(x);
    return true;
}

}  // namespace

bool SheetCellDoor::number(int row, int col, std::int64_t& out, bool* blankOut) {
    const SheetColumn& c = column(col);
    const SheetCell* cell = nullptr;
    bool empty = false;
    if (blankOut) *blankOut = false;
    if (!valueCell(row, c, cell, empty)) return false;
    if (empty) {
        if (blankOut) *blankOut = true;
        return true;
    }
    // valueCell has refused an error, a formula without its result, a merged-away
    // and an empty cell: only the number itself is left to read.
    return numberOfValueCell(d_, t_.sheet, row, col, *cell, c.range, out);
}

bool SheetCellDoor::text(int row, int col, QString& out) {
    const SheetColumn& c = column(col);
    const SheetCell* cell = nullptr;
    bool empty = false;
    if (!valueCell(row, c, cell, empty)) return false;
    if (empty) {
        if (c.blank == BlankCell::EmptyWhereNoText && !out.trimmed().isEmpty()) {
            d_.missing(cellPlace(t_.sheet, row, col),
                       QStringLiteral(u"пустая ячейка на месте текста «%1»: текст не стерт").arg(out));
            return false;
        }
        // Keeps and NoRow leave the text as it was; an empty text column is empty.
        if (c.blank == BlankCell::EmptyText) out = cell ? sheetCellText(*cell) : QString();
        return true;
    }
    out = sheetCellText(*cell);
    return true;
}

bool SheetCellDoor::flag(int row, int col, bool& out) {
    std::int64_t v = out ? 1 : 0;
    if (!number(row, col, v)) return false;
    out = v == 1;
    return true;
}

// ---------------------------------------------------------------- the door's own reads


bool readCellField(FieldReport& report, const QString& sheet, int row, int col, const SheetCell* cell,
                   FieldRange range, std::int64_t& out, bool blankKeeps) {
    if (cell && cell->noValue) {
        report.invalid(cellPlace(sheet, row, col), cell->text, noValueText(*cell));
        return false;
    }
    if (cell && cell->typed != SheetCell::Plain) {
        report.invalid(cellPlace(sheet, row, col), typedCellText(*cell), typedCellReason(*cell));
        return false;
    }
    if (cell && cell->formula && cell->kind != SheetCell::Number) {
        report.invalid(cellPlace(sheet, row, col), sheetCellText(*cell), QStringLiteral(u"формула дает текст, а столбец хранит число"));
        return false;
    }
    if (!cell || cell->kind == SheetCell::Empty || (cell->kind == SheetCell::Text && cell->text.trimmed().isEmpty())) {
        if (blankKeeps) return true;
        report.add(cellPlace(sheet, row, col), QString(), FieldFault::NotANumber);
        return false;
    }
    return numberOfValueCell(report, sheet, row, col, *cell, range, out);
}

void Not8BitTexts::check(const QString& sheet, const SheetBlock& block) {
    for (const auto& [rc, cell] : block.cells()) {
        if (cell.kind != SheetCell::Text || fitsCp1251(cell.text)) continue;
        if (++count_ > kShown) continue;
        QString chars;
        for (const QChar c : cell.text)
            if (!fitsCp1251(QStringView(&c, 1)) && !chars.contains(c)) chars += c;
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1, лист «%2», ячейка %3: символы «%4» текста «%5» не "
                                             u"сохраняются в файлах пульта и будут записаны как «?»")
                                  .arg(path_, sheet, ExcelCellName(rc.second - 1, rc.first), chars, cell.text),
                              0xFFFF0000);
    }
}

}  // namespace movra
