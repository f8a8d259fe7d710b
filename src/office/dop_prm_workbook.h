#pragma once
// The console extra-parameter workbook: every table of the console-data
// editor beside its event list (special, journal-graph, U/f and recorder
// parameters, SCADA access, electricity meter, XML list, status words, the two
// user protocols and the mechanism mask), one sheet each, written into the
// project folder and read back.
#include <QString>

#include <stdexcept>
#include "office/sheet_columns.h"

class QObject;

namespace movra {

// The sheet names, worksheets 1..9 and 11..14 in that order (sheet 10 has none).
extern const char16_t* const kDopPrmSheetNames[13];

// <project folder>DopPrmZuro07.xls, the folder being that of the project file
// (none for a project never saved).
QString dopPrmWorkbookName();

// Writes the console tables into dopPrmWorkbookName() saved as `.xlsx`. A save
// that fails is reported naming the file; success says nothing. Returns
// whether the file was written.
bool ExportDopPrmExcel();

// A cell the workbook's format forbids (a negative ID, a count or index out
// of range): the import stops there.
class DopPrmImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the workbook `file` (or, when it does not exist, its ".xlsx" twin)
// into the console tables. activeChild is the caller's window and is not
// used. False when neither file can be read as a workbook; then no table
// changes. Throws DopPrmImportError at a forbidden cell, and for cells that
// hold no whole number of their field (each named in the log pane); then no
// table changes either.
bool ImportDopPrmExcel(QObject* activeChild, const QString& file);

// Sets the console layer's workbook hooks to these routines.
void installDopPrmWorkbookHooks();

// The columns the import reads, sheet by sheet.
BookTables dopPrmWorkbookTables();

}  // namespace movra
