#pragma once
// The extra-flag workbook "DopFlagPrm" in the project folder: the flag word
// of every parameter with its named bits, and the 32 flag names; and the same
// workbook read back into the parameter table and the names. A row is taken
// back only when its index, ID, group, number and full name still match the
// table, so a workbook of another build sets no wrong parameter's word.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "platform/strict_field.h"
#include "office/sheet_columns.h"

namespace movra {

inline const QString DopFlagMaskSheetName = QStringLiteral(u"Список масок параметров");
inline const QString DopFlagNameSheetName = QStringLiteral(u"Наимен.доп.флагов параметров");
inline constexpr int DopFlagMaskColumns = 39;
// Rows and columns the import reads from each sheet.
inline constexpr int DopFlagImportRows = 6500;
inline constexpr int DopFlagImportCols = 100;

// The mask sheet: a header row, then one row per record of TblParam.
std::vector<QStringList> BuildDopFlagMaskSheet();
// The name sheet: "№", "Наименование", then bit number and name for 0..31.
std::vector<QStringList> BuildDopFlagNameSheet();

// Writes <project folder>/DopFlagPrm.xlsx (replacing it) and names it in the
// log pane; false, with the reason in the log pane, when it was not written.
// Without parameters only the name sheet is written.
bool ExportDopFlagPrmExcel(QString* written = nullptr);

// The workbook the import reads: DopFlagPrm.xls in the project folder, else
// DopFlagPrm.xlsx; the .xls name when neither exists.
QString dopFlagWorkbookPath();

class DopFlagImportError : public std::runtime_error {
public:
    explicit DopFlagImportError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Reads the flag words and names back. False when the file does not exist;
// throws DopFlagImportError when it is no readable workbook, and when any row
// is damaged: an index, ID, group or number that is no whole number of its
// field, a row that no longer names its parameter, a mask that is no whole
// number of 32 bits, a name CP1251 cannot hold. The book is then taken not at
// all (every flag and name kept), each refused cell is listed in the log pane
// and in *refused.
bool ImportDopFlagPrmExcel(const QString& fileName, FieldReport* refused = nullptr);

// The columns the import reads, sheet by sheet.
const SheetTable& dopFlagMaskTable();
const SheetTable& dopFlagNameTable();
BookTables dopFlagWorkbookTables();

}  // namespace movra
