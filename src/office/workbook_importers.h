#pragma once
// Every workbook importer of the program, by name, with the column tables of
// the book it reads. Two things hold to this list:
//
//  - the cell door (office/sheet_columns.h) reads only through a table a
//    listed book declares: an importer left off the list refuses every book
//    it reads ("таблица листа «…» не объявлена"), so its first test fails;
//  - the mutation test of the office tests damages every declared column of
//    every listed book, and fails naming a listed importer it has no driver
//    for.
//
// So an importer cannot read a cell that no test damages.
#include <vector>

#include "office/sheet_columns.h"

namespace movra {

struct WorkbookImporter {
    const char* name;       // as the tests name it
    BookTables (*tables)();  // its book's sheets and columns
};

// Every importer, in no particular order.
const std::vector<WorkbookImporter>& workbookImporters();

// Whether a listed book declares a table that reads as `table` does: the
// same first row and row key, and
//  - on a sheet of the same name, each of its columns one of that table's
//    (name, kind, range, what a blank means, whether it is informational),
//    wherever it stands: the address column of one layout of the parameter
//    book moves the columns after it;
//  - under another sheet name, the same columns in the same places: the
//    parameter book is read from whatever its second sheet is called.
bool isDeclaredSheetTable(const SheetTable& table);

// A book declared for as long as this lives, for the tests of the door
// itself, which read through tables of their own. The program never makes
// one (scripts/check-file-symbols.sh fails an object of a program library
// that does).
class DeclaredBookForTest {
public:
    explicit DeclaredBookForTest(BookTables book);
    ~DeclaredBookForTest();
    DeclaredBookForTest(const DeclaredBookForTest&) = delete;
    DeclaredBookForTest& operator=(const DeclaredBookForTest&) = delete;

private:
    QString book_;
};

}  // namespace movra
