#pragma once
// The parameter-system grid without its widgets: one row per record of
// TblParam, one column per property, the cell texts and the marks that show
// what differs from the reserve copy the last build took (TblParamRes).
//
// The model keeps no copy of the parameters: every cell reads the live table,
// so a build, an import or a drive reader shows at the next repaint. The only
// thing it keeps is, per paint, each shown row's change bits, worked out once
// for the row and not once per cell.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/project_model.h"

namespace movra {

// Columns of the grid. The last one is there only with more than one
// functional version.
enum ParamGridColumn : int {
    PgAddress = 0,      // "Адрес"
    PgName = 1,         // "compInst"
    PgFullName = 2,     // "Наименование"
    PgAddrPar = 3,      // "Адрес пар."
    PgMin = 4,
    PgMax = 5,
    PgUnit = 6,
    PgPower = 7,
    PgBase = 8,
    PgNonVolatile = 9,
    PgVarLimits = 10,
    PgVarPowUnit = 11,
    PgEditType = 12,
    PgFormat = 13,
    PgTextList = 14,
    PgDefault = 15,
    PgHelp = 16,
    PgOriginalName = 17,
    PgGroup = 18,
    PgNumber = 19,
    PgMasterView = 20,
    PgMasterEdit = 21,
    PgTechnView = 22,
    PgTechnEdit = 23,
    PgUserView = 24,
    PgUserEdit = 25,
    PgMask = 26,        // "Маска 16с/c (LedName(0-5))"
    PgExtraFlags = 27,  // "Доп.флаги (LedName(0-3)) ", the same field as the mask
    PgRegAddress = 28,  // "Адрес 16с/c (10с/с)"
    PgFunc = 29,        // "NAMEFUNC16"
    PgVarVisible = 30,
    PgVersion = 31,
};
inline constexpr int ParamGridMaxColumns = 32;

// The header texts of all 32 columns; the blanks in them are the wrap points.
const QStringList& paramGridHeaders();
// 32 with more than one functional version, else 31.
int paramGridColumnCount(int countVer);

// What a cell is marked with; each mark but None has its own colour.
enum class CellMark : std::uint8_t {
    None,             // the grid's own background and selection
    CurrentRow,       // columns 0 and 1 of the current row
    NotApplicable,    // does not apply to the record, or is not edited here
    Changed,          // differs from the reserve copy
    VariableChanged,  // marked variable (bit 18 or 19) and differs
    Variable,         // marked variable and equal to the reserve copy
    RowChanged,       // column 1: some property of the record differs
};
// 0xRRGGBB of a mark; 0 for None.
std::uint32_t cellMarkRgb(CellMark mark);

// The properties of a record that can differ from the reserve copy.
namespace pgchg {
inline constexpr std::uint32_t AddrPar = 1u << 0;
inline constexpr std::uint32_t LowLim = 1u << 1;       // this record's or its second word's
inline constexpr std::uint32_t HighLim = 1u << 2;      // the same
inline constexpr std::uint32_t Default = 1u << 3;      // the same
inline constexpr std::uint32_t Unit = 1u << 4;
inline constexpr std::uint32_t Power = 1u << 5;
inline constexpr std::uint32_t Base = 1u << 6;
inline constexpr std::uint32_t NonVolatile = 1u << 7;
inline constexpr std::uint32_t EditType = 1u << 8;
inline constexpr std::uint32_t Format = 1u << 9;
inline constexpr std::uint32_t Help = 1u << 10;
inline constexpr std::uint32_t Group = 1u << 11;
inline constexpr std::uint32_t Number = 1u << 12;
inline constexpr std::uint32_t MasterView = 1u << 13;
inline constexpr std::uint32_t MasterEdit = 1u << 14;
inline constexpr std::uint32_t TechnView = 1u << 15;
inline constexpr std::uint32_t TechnEdit = 1u << 16;
inline constexpr std::uint32_t UserView = 1u << 17;
inline constexpr std::uint32_t UserEdit = 1u << 18;
inline constexpr std::uint32_t ShortName = 1u << 19;
inline constexpr std::uint32_t Func = 1u << 20;
// Some property of the name cell's list differs (the row-changed mark).
inline constexpr std::uint32_t Row = 1u << 31;
}  // namespace pgchg

// One record as the grid sees it: the record, its reserve copy, and the next
// record with its reserve copy (the second word of a 32-bit parameter).
// Missing records are null; a record without a reserve copy shows no change.
struct ParamGridRow {
    int index = -1;
    const TParam* rec = nullptr;
    const TParam* res = nullptr;
    const TParam* next = nullptr;
    const TParam* nextRes = nullptr;
    std::uint32_t changed = 0;  // pgchg bits
};

// The row of record i of the tables (rec null beyond the table), its change
// bits worked out. ADDRPAR counts for the row mark only with `verForPelta`.
ParamGridRow paramGridRow(const std::vector<TParam>& tbl, const std::vector<TParam>& res, int i,
                          bool verForPelta);

// The mark of one cell of a row. Pure: it reads only the row.
CellMark paramCellMark(const ParamGridRow& row, int column, bool currentRow);

// The text of one cell of a row. Values are formatted through the project
// model's value formatter and its current value view; unit, base and function
// texts come from the project model and the derived tables, and an index
// beyond them gives an empty unit or the number.
QString paramCellText(const ParamGridRow& row, int column);

// Column widths. The stored widths of [Form6ColWidths] (the raw lines in
// section order, line k for column k; -1 where a line did not convert) are
// laid over `widths`; then the visibility rules of the project settings:
// "Адрес пар." only with VerForPelta (a stored 0 then becomes its header
// width), with VerForZuro07 the mask hidden, otherwise the extra-flag and
// register-address columns hidden.
void applyStoredWidths(std::vector<int>& widths, const std::vector<int>& stored);
void applyColumnRules(std::vector<int>& widths, const TProjectNastr& nastr, const std::function<int(int)>& headerWidth);

// The model of the grid. Row r is record r (the header row is the view's).
class ParamGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Text of the cell (DisplayRole) and its mark (MarkRole, a CellMark).
    static constexpr int MarkRole = Qt::UserRole + 1;

    explicit ParamGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows from the table's length, columns from CountVer; a change of either
    // resets the model, otherwise every cell is reported changed.
    void ShowStringGrid1();
    // The row whose columns 0 and 1 carry the current-row mark (-1: none).
    void setCurrentRow(int row);
    int currentRow() const { return current_; }
    // Starts a paint: the change marks of the rows are worked out afresh, once
    // per row, at the first cell of the row asked for after this.
    void beginPaint();

    // The row of record r, its change bits as of this paint.
    ParamGridRow rowState(int r) const;
    QString cellText(int r, int column) const;
    CellMark cellMark(int r, int column) const;

private:
    int rows_ = 0;
    int columns_ = 31;
    int current_ = -1;
    std::uint32_t paint_ = 1;
    // Per row: the change bits and the paint they belong to. Only the bits are
    // kept, never pointers into the table, which an edit may move.
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::vector<std::uint32_t> changed_;
};

}  // namespace movra
