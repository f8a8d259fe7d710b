/*
 * Serves the journal-parameter grid: the text and change mark of each cell, how each column is
 * edited, and how an edited value is checked and written into a TJrnPrmN row. Rows are compared
 * with the same index in the model's TblJrnPrmNRes to mark changes. jrnPrmEditPlan picks the
 * editor and its contents, jrnKeyFilter screens typed characters, and jrnCommitText or
 * jrnCommitList stores the result. JrnPrmModel is a Qt table model over model().TblJrnPrmN that
 * reads the tables on every data call, keeping only the row count and the current row.
 */
#include "params/jrn_prm_table.h"

#include <cmath>
#include <limits>

#include "core/value_format.h"
#include "platform/delphi_numerics.h"
#include "platform/workstation.h"

namespace movra {
namespace {

const TJrnPrmN* at(const std::vector<TJrnPrmN>& t, int r) {
    // Returns null for a row outside the table, so callers need no bounds checks of their own.
    return r >= 0 && std::size_t(r) < t.size() ? &t[std::size_t(r)] : nullptr;
}

CellMark changedIf(bool differs) { return differs ? CellMark::Changed : CellMark::None; }

// A decimal number as the text editor gives it; false when it is none.
bool parseInt(const QString& text, int& out) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) return false;
    out = v;
    return true;
}

}  // namespace

const QStringList& jrnPrmHeaders() {
    static const QStringList h = {
        QStringLiteral("compInst"),       QStringLiteral(u"Наименование"), QStringLiteral(u"Размерность"),
        QStringLiteral(u"Степень"),       QStringLiteral(u"Тип"),          QStringLiteral(u"Коэф.пересчета"),
        QStringLiteral(u"Журн. запись"), QStringLiteral(u"№ пар-ра"),
    };
    return h;
}

QString jrnFormatName(int code) {
    // Codes below 2, refJrnFmt and codes above IPv4Frmt get no name; adrFrmt is shown as
    // "refFrmt".
    if (code < 2 || code == refJrnFmt || code > IPv4Frmt) return {};
    return code == adrFrmt ? QStringLiteral("refFrmt") : GetFrmtName(code);
}

const std::vector<int>& jrnFormatCodes() {
    static const std::vector<int> codes = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18};
    return codes;
}

QString jrnCoefText(float k) {
    double v = double(k);
    // Eight significant digits, then three decimals.
    if (std::isfinite(v) && v != 0.0) v = QString::number(v, 'g', 8).toDouble();
    return formatFixed(v, 3, workstation().decimalSeparator);
}

bool jrnPrmChanged(const TJrnPrmN& a, const TJrnPrmN& b) {
    // Name is not compared, so a changed instance text alone does not mark the row.
    return a.IDJRN != b.IDJRN || a.IDPRM != b.IDPRM || a.UNITRAZM != b.UNITRAZM || a.FLGPRM != b.FLGPRM ||
           a.K != b.K || a.FullName != b.FullName;
}

QString jrnPrmCellText(const std::vector<TJrnPrmN>& tbl, int r, int column) {
    const TJrnPrmN* p = at(tbl, r);
    if (!p) return {};
    switch (column) {
    case JpInstance: return QStringLiteral("  ") + p->Name;
    case JpName: return p->FullName;
    case JpUnit: {
        const auto& units = model().TblEdIzm;
        // A unit index beyond TblEdIzm shows an empty cell.
        return p->UNITRAZM < units.size() ? units[p->UNITRAZM].Text : QString();
    }
    case JpPower: return QString::number(flgDecimals(p->FLGPRM));
    case JpFormat: return jrnFormatName(flgFormat(p->FLGPRM));
    case JpCoef: return jrnCoefText(p->K);
    case JpRecord: return QString::number(p->IDJRN);
    case JpNumber: return QString::number(p->IDPRM);
    default: return {};
    }
}

CellMark jrnPrmCellMark(const std::vector<TJrnPrmN>& tbl, const std::vector<TJrnPrmN>& res, int r, int column,
                        bool currentRow) {
    const TJrnPrmN* p = at(tbl, r);
    if (!p) return CellMark::None;
    const TJrnPrmN* q = at(res, r);
    if (column == JpInstance) {
        // The current-row mark takes precedence over the row's changed mark in the instance
        // column.
        if (currentRow) return CellMark::CurrentRow;
        return q && jrnPrmChanged(*p, *q) ? CellMark::RowChanged : CellMark::None;
    }
    // Without a matching row in the reference table, no column of the row is marked.
    if (!q) return CellMark::None;
    switch (column) {
    // The name column falls to the default case and is never marked on its own; a name change
    // shows only through the row mark in the instance column.
    case JpUnit: return changedIf(p->UNITRAZM != q->UNITRAZM);
    case JpPower: return changedIf(flgDecimals(p->FLGPRM) != flgDecimals(q->FLGPRM));
    case JpFormat: return changedIf(flgFormat(p->FLGPRM) != flgFormat(q->FLGPRM));
    case JpCoef: return changedIf(p->K != q->K);
    case JpRecord: return changedIf(p->IDJRN != q->IDJRN);
    case JpNumber: return changedIf(p->IDPRM != q->IDPRM);
    default: return CellMark::None;
    }
}

QStringList jrnFreeNumbers(const std::vector<TJrnPrmN>& tbl, int r) {
    QStringList list;
    // Candidates are 0..99; numbers taken in the same journal record by other rows are removed,
    // and so are numbers used by journal-reference parameters of TblParam whose IDGR equals the
    // record.
    for (int i = 0; i < 100; ++i) list << QString::number(i);
    const TJrnPrmN* self = at(tbl, r);
    if (!self) return list;
    for (std::size_t j = 0; j < tbl.size(); ++j)
        if (int(j) != r && tbl[j].IDJRN == self->IDJRN) list.removeOne(QString::number(tbl[j].IDPRM));
    // The journal-reference parameters of the parameter system share the numbering.
    for (const TParam& p : model().TblParam)
        if (flgFormat(p.FLGPRM) == refJrnFmt && p.IDGR == self->IDJRN) list.removeOne(QString::number(p.IDPRM));
    // Record 99 always offers 99 even when it is taken.
    if (self->IDJRN == 99 && !list.contains(QStringLiteral("99"))) list << QStringLiteral("99");
    return list;
}

JrnEditPlan jrnPrmEditPlan(const std::vector<TJrnPrmN>& tbl, int r, int column) {
    JrnEditPlan plan;
    const TJrnPrmN* p = at(tbl, r);
    if (!p) return plan;
    switch (column) {
    case JpName:
        plan.editor = JrnEditPlan::Text;
        plan.text = p->FullName;
        plan.keys = JrnKeyClass::Name;
        break;
    case JpUnit:
        plan.editor = JrnEditPlan::List;
        for (const TEdIzm& u : model().TblEdIzm) plan.items << u.Text;
        // -1 when the current unit index is past the list, so no item is preselected.
        plan.selected = p->UNITRAZM < plan.items.size() ? int(p->UNITRAZM) : -1;
        break;
    case JpPower:
        plan.editor = JrnEditPlan::Text;
        plan.text = QString::number(flgDecimals(p->FLGPRM));
        plan.maxLength = 1;
        plan.keys = JrnKeyClass::Octal;
        break;
    case JpFormat: {
        plan.editor = JrnEditPlan::List;
        const auto& codes = jrnFormatCodes();
        for (std::size_t i = 0; i < codes.size(); ++i) {
            plan.items << jrnFormatName(codes[i]);
            // When the current format is not one of jrnFormatCodes, selected keeps the plan's
            // default.
            if (codes[i] == flgFormat(p->FLGPRM)) plan.selected = int(i);
        }
        break;
    }
    case JpCoef:
        plan.editor = JrnEditPlan::Text;
        plan.text = jrnCoefText(p->K);
        plan.maxLength = JrnCoefMaxLength;
        plan.keys = JrnKeyClass::Signed;
        break;
    case JpRecord:
        plan.editor = JrnEditPlan::Text;
        plan.text = QString::number(p->IDJRN);
        plan.maxLength = 2;
        plan.keys = JrnKeyClass::Decimal;
        break;
    case JpNumber:
        plan.editor = JrnEditPlan::List;
        plan.items = jrnFreeNumbers(tbl, r);
        // The parameter's own number, so leaving the list without a choice keeps it.
        plan.selected = int(plan.items.indexOf(QString::number(p->IDPRM)));
        break;
    default: break;
    }
    return plan;
}

QChar jrnKeyFilter(JrnKeyClass keys, QChar ch) {
    // A null QChar in the result tells the caller to drop the keystroke; backspace (code 8) passes
    // in every numeric class.
    const bool backspace = ch == QChar(8);
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    switch (keys) {
    case JrnKeyClass::Name: return ch;
    case JrnKeyClass::Decimal: return digit || backspace ? ch : QChar();
    case JrnKeyClass::Octal: return (ch >= QLatin1Char('0') && ch <= QLatin1Char('7')) || backspace ? ch : QChar();
    case JrnKeyClass::Signed: {
        const QChar sep = workstation().decimalSeparator;
        // Both separator keys are turned into the workstation's separator, so the field holds only
        // one kind.
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.')) return sep;
        return digit || backspace || ch == QLatin1Char('-') || ch == sep ? ch : QChar();
    }
    }
    return QChar();
}

bool jrnCommitText(std::vector<TJrnPrmN>& tbl, int r, int column, const QString& text, QString* why) {
    if (r < 0 || std::size_t(r) >= tbl.size()) return false;
    TJrnPrmN& p = tbl[std::size_t(r)];
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    int n = 0;
    switch (column) {
    // Only the name, power, coefficient and record columns take text; any other column returns
    // false without setting *why.
    case JpName: p.FullName = text; return true;
    case JpPower:
        if (!parseInt(text, n) || n < 0 || n > 7)
            return refuse(QStringLiteral(u"Степень — одна цифра от 0 до 7: «%1» не сохранено.").arg(text));
        // The number of decimals is stored inside FLGPRM, which is why the power is limited to one
        // octal digit.
        p.FLGPRM = flgWithDecimals(p.FLGPRM, n);
        return true;
    case JpCoef: {
        // A pasted text may carry either separator.
        QString t = text.trimmed();
        t.replace(workstation().decimalSeparator, QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        // Values beyond float's range are refused before the narrowing assignment to K.
        if (!ok || !std::isfinite(v) || std::abs(v) > double(std::numeric_limits<float>::max()))
            return refuse(QStringLiteral(u"«%1» не является числом: коэффициент не сохранён.").arg(text));
        p.K = float(v);
        return true;
    }
    case JpRecord: {
        if (!parseInt(text, n) || n < 0 || n > 255)
            return refuse(QStringLiteral(u"Номер журнальной записи — число: «%1» не сохранено.").arg(text));
        const auto& recs = model().TblJrnRecN;
        // Record numbers are bytes here: a table with a larger one takes no edit.
        for (const TJrnRecN& rec : recs)
            if (rec.Num > 255)
                return refuse(QStringLiteral(u"В проекте есть журнальная запись с номером %1 (больше 255): "
                                             u"номер записи здесь не меняется.")
                                  .arg(rec.Num));
        // 99 is accepted without a matching record; any other number must belong to an existing
        // record in TblJrnRecN.
        bool known = n == 99;
        for (const TJrnRecN& rec : recs) known = known || rec.Num == n;
        if (!known) return refuse(QStringLiteral(u"Журнальной записи с номером %1 нет: не сохранено.").arg(n));
        p.IDJRN = std::uint8_t(n);
        return true;
    }
    default: return false;
    }
}

bool jrnCommitList(std::vector<TJrnPrmN>& tbl, int r, int column, int item, const QString& itemText) {
    if (r < 0 || std::size_t(r) >= tbl.size() || item < 0) return false;
    TJrnPrmN& p = tbl[std::size_t(r)];
    switch (column) {
    // The list index is the unit's index in TblEdIzm, since the edit plan listed the units in
    // table order.
    case JpUnit: p.UNITRAZM = std::uint16_t(item); return true;
    case JpFormat: {
        const auto& codes = jrnFormatCodes();
        // The item indexes jrnFormatCodes, the same order in which the plan listed the formats.
        if (std::size_t(item) >= codes.size()) return false;
        p.FLGPRM = flgWithFormat(p.FLGPRM, codes[std::size_t(item)]);
        return true;
    }
    case JpNumber: {
        int n = 0;
        // The chosen number comes from the item's text, because jrnFreeNumbers leaves gaps and
        // list positions do not equal numbers.
        if (!parseInt(itemText, n) || n < 0 || n > 255) return false;
        p.IDPRM = std::uint8_t(n);
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------

JrnPrmModel::JrnPrmModel(QObject* parent) : QAbstractTableModel(parent) {
    // At least one row is shown; with an empty table that row's cells are empty, because at()
    // returns null.
    rows_ = std::max<int>(1, int(model().TblJrnPrmN.size()));
}

int JrnPrmModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int JrnPrmModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : JrnPrmColumns; }

QVariant JrnPrmModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const ProjectModel& m = model();
    if (role == Qt::DisplayRole) return jrnPrmCellText(m.TblJrnPrmN, index.row(), index.column());
    if (role == MarkRole)
        return int(jrnPrmCellMark(m.TblJrnPrmN, m.TblJrnPrmNRes, index.row(), index.column(), index.row() == current_));
    return {};
}

QVariant JrnPrmModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // The headers go by column index, so jrnPrmHeaders must keep the column order.
    return section >= 0 && section < JrnPrmColumns ? QVariant(jrnPrmHeaders()[section]) : QVariant();
}

Qt::ItemFlags JrnPrmModel::flags(const QModelIndex& index) const {
    // Cells are selectable but never Qt-editable; edits go through the edit plan and commit
    // functions.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void JrnPrmModel::refresh() {
    const int rows = std::max<int>(1, int(model().TblJrnPrmN.size()));
    // A change in row count needs a model reset, and a current row that no longer exists is
    // cleared to -1.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        if (current_ >= rows_) current_ = -1;
        endResetModel();
        return;
    }
    // With the same row count, every cell is signalled, because any field in the shared tables may
    // have changed.
    Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, JrnPrmColumns - 1));
}

void JrnPrmModel::setCurrentRow(int row) {
    if (row == current_) return;
    current_ = row;
    // Only column 0 is signalled, since the current-row mark appears only in the instance column.
    Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, 0));
}

}  // namespace movra
