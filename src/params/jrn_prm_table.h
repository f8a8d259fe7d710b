#pragma once
// The journal parameter table (TblJrnPrmN) without its widgets: the eight
// columns, their texts and change marks against the reserve copy of the last
// build (TblJrnPrmNRes), the editor each cell opens, the key classes of its
// text editor and the commits that write straight into the table.
//
// Row r is journal parameter r; the header row is the view's.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "core/project_model.h"
#include "params/param_grid_model.h"

namespace movra {

enum JrnPrmColumn : int {
    JpInstance = 0,  // "compInst", read only
    JpName = 1,      // "Наименование"
    JpUnit = 2,      // "Размерность"
    JpPower = 3,     // "Степень"
    JpFormat = 4,    // "Тип"
    JpCoef = 5,      // "Коэф.пересчета"
    JpRecord = 6,    // "Журн. запись"
    JpNumber = 7,    // "№ пар-ра"
};
inline constexpr int JrnPrmColumns = 8;

const QStringList& jrnPrmHeaders();

// Character classes of the text editor.
enum class JrnKeyClass : int { Name = 1, Decimal = 2, Octal = 3, Signed = 4 };
// The coefficient editor's length: a sign, five integer digits, the
// separator and three decimals, with room to spare.
inline constexpr int JrnCoefMaxLength = 12;

// The display format names the table shows (2..13 and 15..18; empty otherwise).
QString jrnFormatName(int code);
// The codes the format list offers, in list order.
const std::vector<int>& jrnFormatCodes();

// The coefficient as shown: fixed, 3 decimals, 8 significant digits, the
// user's decimal separator.
QString jrnCoefText(float k);

// Cell text and mark of journal parameter r (none beyond the table); a record
// without a reserve copy shows no change.
QString jrnPrmCellText(const std::vector<TJrnPrmN>& tbl, int r, int column);
CellMark jrnPrmCellMark(const std::vector<TJrnPrmN>& tbl, const std::vector<TJrnPrmN>& res, int r, int column,
                        bool currentRow);
// Any of the six fields of the closing comparison differs.
bool jrnPrmChanged(const TJrnPrmN& a, const TJrnPrmN& b);

// What opening a cell gives.
struct JrnEditPlan {
    enum Editor { None, Text, List } editor = None;
    QString text;
    int maxLength = 0;  // 0: no limit
    JrnKeyClass keys = JrnKeyClass::Name;
    QStringList items;
    int selected = -1;
};
JrnEditPlan jrnPrmEditPlan(const std::vector<TJrnPrmN>& tbl, int r, int column);

// The numbers "0".."99" a journal parameter may take in its journal record.
QStringList jrnFreeNumbers(const std::vector<TJrnPrmN>& tbl, int r);

// Key filter of the text editor: the character to insert (a typed "," or "."
// becomes the user's decimal separator in the signed class), or a null QChar
// when the key is refused. Backspace is QChar(8).
QChar jrnKeyFilter(JrnKeyClass keys, QChar ch);

// Commits; true when something was stored. A text the cell cannot take (a
// power, coefficient or record number that does not read, a journal record
// that does not exist) stores nothing and *why says why, for the status line.
bool jrnCommitText(std::vector<TJrnPrmN>& tbl, int r, int column, const QString& text, QString* why = nullptr);
bool jrnCommitList(std::vector<TJrnPrmN>& tbl, int r, int column, int item, const QString& itemText);

// The model of the window's grid: reads the live table at every paint.
class JrnPrmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MarkRole = ParamGridModel::MarkRole;
    explicit JrnPrmModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows from the table (one empty row when it is empty), then a repaint.
    void refresh();
    void setCurrentRow(int row);
    int currentRow() const { return current_; }

private:
    int rows_ = 1;
    int current_ = -1;
};

}  // namespace movra
