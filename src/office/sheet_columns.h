#pragma once
// The one way a workbook importer reads a cell. Each importer declares the
// columns of each sheet it reads once, in a table: where the column stands,
// its heading, whether it holds a whole number of a field or a text, and what
// an empty cell there means. Every cell is then read through the table:
//
//  - a number is read by the strict rule of every file a user edits
//    (platform/strict_field.h): a fraction, a word or a value past the field
//    is damage;
//  - an error value (#VALUE!, #REF!, ...), a formula without its saved
//    result and a cell hidden under a merged range hold no value: damage in
//    every column;
//  - an empty cell is damage unless the column says what it means.
//
// Damage is noted with the book, the sheet, the cell and the value as it
// stands; the importer then refuses the book whole and changes nothing. The
// tables are public so that a test can damage every declared column of a
// book the program exported, and a column declared tomorrow is covered too.
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/strict_field.h"

namespace movra {

class SheetBlock;
struct SheetCell;

// What an empty cell of a column means.
enum class BlankCell {
    Damage,     // a value must stand here
    Keeps,      // the field keeps what it held (older books leave the cell empty)
    EmptyText,  // a text column: the text is empty
    NoRow,      // the column says which rows are entries: a row without it is none
    // A text column whose cell may be empty only where the field holds no
    // text: an export writes every text it has, so a blank where a text stood
    // is a lost cell, never an erased text (read with the field's text in `out`).
    EmptyWhereNoText,
};

struct SheetColumn {
    int col = 1;  // 1 is A
    QString name;
    bool text = false;  // a text, else a whole number of `range`
    FieldRange range{};
    BlankCell blank = BlankCell::Damage;
    // Written for the reader only (a name the netlist gives): read and
    // checked like any cell, an edit is not taken.
    bool informational = false;
    // The heading above the column is its name (blanks around either
    // aside; an empty heading says nothing), or starts with it when `headingPrefix` (a heading that carries
    // a name the user gives, as "0 бит -ASU Wr" does).
    bool headingPrefix = false;
    // What an empty cell means, for a person ("пусто: ошибка", ...).
    QString blankText() const;
    // Whether a heading cell's text names this column.
    bool headedBy(const QString& heading) const;
};

SheetColumn numberColumn(int col, const QString& name, FieldRange range, BlankCell blank = BlankCell::Damage);
SheetColumn textColumn(int col, const QString& name, BlankCell blank = BlankCell::EmptyText);
// A text written for the reader only: its edits are not taken.
SheetColumn shownColumn(int col, const QString& name);
// A number written for the reader only (a count the rows give): read and
// checked like any number, an edit is not taken.
SheetColumn shownCount(SheetColumn number);

// The columns of one sheet.
struct SheetTable {
    SheetTable(QString sheetName, int first, std::vector<SheetColumn> cols, QString key = {})
        : sheet(std::move(sheetName)), firstRow(first), columns(std::move(cols)), rowKey(std::move(key)) {}
    QString sheet;
    int firstRow = 2;  // the first row below the headings
    std::vector<SheetColumn> columns;
    // A sheet of rows of several kinds has a table per kind: the rows whose
    // first cell starts with this text (empty: the sheet's data rows).
    QString rowKey;
    // The row of the headings above the columns: the door compares each
    // with its column's name when it is made, so that columns swapped or
    // renamed refuse the book rather than fill other fields. 0: the sheet
    // has no row of such headings (rows of several kinds, a book the user
    // lays out himself, headings in the book's language).
    int headingRow = 0;
    const SheetColumn* column(int col) const;
};

// A table whose headings stand in row 1, above its data rows.
SheetTable headed(SheetTable t);

// The sheets of one importer's book.
struct BookTables {
    QString book;  // the file's usual name, for the report
    std::vector<SheetTable> sheets;
    const SheetTable* sheet(const QString& name) const;
};

// Why a cell holds no value: an error, a formula without its result, a cell
// under a merged range, an empty one; or a value of a type no column holds.
QString mergedAwayText();
QString blankCellText(const SheetColumn& column);
// A logical value or a date: what the cell shows and why it is refused.
QString typedCellText(const SheetCell& cell);
QString typedCellReason(const SheetCell& cell);

class WorkbookReader;

// Whether a block holds any cell at all (a value, an error, a formula).
bool blockHoldsAnything(const SheetBlock& block);

// The sheets of a book, found by the names its tables declare (exactly, as
// the export writes them), never by their place: a sheet put in front, renamed or
// moved changes nothing that is read without a word.
class BookSheets {
public:
    BookSheets(WorkbookReader& book, const BookTables& tables, FieldReport& report);
    // The book's sheet of a declared name; 0 when it has none.
    int find(const QString& sheet) const;
    // The sheet the export writes for what the project holds: a book without
    // it (renamed, deleted) is damage naming the sheet looked for.
    int require(const QString& sheet);
    // The book's sheets that no table declares and that hold anything in
    // their first rows: named in the log as not read (their data would
    // otherwise be lost without a word).
    void nameUnread(const QString& path);
    // Whether the book holds such a sheet (a declared one renamed, most likely).
    bool holdsUnknownSheet();

private:
    std::vector<int> unknown();  // the sheets nameUnread names
    WorkbookReader& book_;
    const BookTables& tables_;
    FieldReport& report_;
};

// Reads the cells of one sheet's block through its table; damage goes into
// the report as "лист «…», ячейка G4". A column not in the table is a fault
// of the caller (asserted), not of the book.
class SheetCellDoor {
public:
    SheetCellDoor(const SheetBlock& block, const SheetTable& table, FieldReport& report);
    const SheetBlock& block() const { return b_; }
    const SheetTable& table() const { return t_; }
    FieldReport& report() { return d_; }

    // A number of the column at `col`: true when read into `out`, or when the
    // cell is empty and the column lets it be (`out` kept; `*blank` set);
    // false, `out` kept, on damage (noted).
    bool number(int row, int col, std::int64_t& out, bool* blank = nullptr);
    template <class T>
    bool number(int row, int col, T& out, bool* blank = nullptr) {
        std::int64_t v = static_cast<std::int64_t>(out);
        if (!number(row, col, v, blank)) return false;
        out = static_cast<T>(v);
        return true;
    }
    // A text of the column: the cell's text (a number as it shows), empty
    // for an empty cell the column lets be empty; false on damage (noted).
    // In an EmptyWhereNoText column `out` holds the field's text on entry.
    bool text(int row, int col, QString& out);
    // A flag: 0 or 1.
    bool flag(int row, int col, bool& out);

    // Whether the cell holds nothing at all: absent or only blanks. A cell
    // that holds no value (an error, a formula without its result) or lies
    // under a merged range is not blank: it is read and refused.
    bool blank(int row, int col) const;
    // Whether the row holds nothing in any column of the table.
    bool rowBlank(int row) const;
    // The last row from the table's first on that holds anything in a
    // column of the table; firstRow - 1 when none.
    int lastRow() const;
    // Each row from the first to the last that holds nothing while rows
    // with data follow it is damage: named, the book then refused.
    void refuseEmptyRows(int from, int to);
    // A row the book should hold and does not (a number missing from «№»).
    void missingRow(int row, const QString& what);
    // Damage the importer finds in a value it read through the door (a list
    // not closed, a number given twice): noted with the sheet, the cell and
    // the value as it stands, and why.
    void invalid(int row, int col, const QString& why);
    // The text of a heading cell above the table's rows (row < firstRow):
    // it names a sheet's layout or language and is never taken as a value.
    QString heading(int row, int col) const;

    // A column right of the table's last one with something in the table's
    // rows (a value, an error, a formula): nothing the export wrote, and
    // nothing the importer reads, so an importer names it as not read.
    struct ColumnBeyond {
        int col = 0;
        QString heading;  // the text above the rows (row firstRow - 1), as it stands
        int cells = 0;    // its cells in the table's rows that hold anything
    };
    std::vector<ColumnBeyond> columnsBeyond() const;

    // Whether the row is one of this table's kind: the first cell of the
    // table's first column holds the table's row key (blanks around it
    // aside). A sheet of rows of several kinds tells them apart by it.
    bool keyRow(int row) const;
    // A number read through the door that lies outside what the book can
    // hold here (an index past the list it names): noted with the cell and
    // the value as it stands, and the range.
    void outOfRange(int row, int col, FieldRange range);
    // Whether the table is one a registered importer declares
    // (office/workbook_importers.h). One that is not was noted as damage
    // when the door was made, and nothing is read through it.
    bool declared() const { return declared_; }

private:
    const SheetColumn& column(int col) const;
    // The cell's value checks shared by numbers and texts: false (noted)
    // when the cell holds no value; `empty` when it is blank.
    bool valueCell(int row, const SheetColumn& c, const SheetCell*& cell, bool& empty);

    const SheetBlock& b_;
    const SheetTable& t_;
    FieldReport& d_;
    bool declared_ = true;
};

// Below: the door's own reads, not for the importers (they read through
// SheetCellDoor). scripts/check-file-symbols.sh fails an object outside the
// door's files that calls readCellField.

// Reads the cell (null: empty) into `out` by the strict rule. A cell that
// holds no value (an error, a formula without its result) is damage. An empty
// cell keeps `out` and is true when `blankKeeps`, else it is damage. False,
// `out` kept, on damage.
bool readCellField(FieldReport& report, const QString& sheet, int row, int col, const SheetCell* cell,
                   FieldRange range, std::int64_t& out, bool blankKeeps = true);
template <class T>
bool readCellField(FieldReport& report, const QString& sheet, int row, int col, const SheetCell* cell,
                   FieldRange range, T& out, bool blankKeeps = true) {
    std::int64_t v = static_cast<std::int64_t>(out);
    if (!readCellField(report, sheet, row, col, cell, range, v, blankKeeps)) return false;
    out = static_cast<T>(v);
    return true;
}

}  // namespace movra
