/*
 * Builds the pieces shared by the setpoint grids: a read-only single-selection table, its column
 * heads, cells that are created on demand, and the marking of value cells that are unknown or
 * shown by an unread base. It also makes the tool buttons and the status panel. Column widths are
 * restored from the window-state or project ini, or else fitted to the heads, and are stored back
 * on request. Records are looked up in the model's TblParam by row index.
 */
#include "online/ui/setpoint_grid_ui.h"
#include "online/setpoint_edit.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "online/setpoint_list_file.h"

namespace movra {

QTableWidget* makeSetpointGrid(QWidget* parent, const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    // Qt's own editing is off, so cell text changes only through calls such as setCellText.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return grid;
}

// Ten heads, one for each column index 0 to 9.
QStringList setpointFileGridHeaders() {
    return {QStringLiteral(u"Адрес"),       QStringLiteral("compInst"), QStringLiteral(u"Наименование"),
            QStringLiteral(u"Значение"),    QStringLiteral(u"Размерность"), QStringLiteral("Min"),
            QStringLiteral("Max"),          QStringLiteral(u"Группа"),  QStringLiteral(u"В группе"),
            QStringLiteral("DefVal")};
}

// Creates the item the first time the cell is written, and sets its text only when it differs, so
// redrawing unchanged values does not fire a change.
QTableWidgetItem* setCellText(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* it = grid->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        grid->setItem(row, column, it);
    }
    if (it->text() != text) it->setText(text);
    return it;
}

// An empty reason means the value is known: the normal text brush, upright font and no hint. Font
// and hint are set only when they change.
void markUnknownValueCell(QTableWidgetItem* it, const QString& why, const QPalette& palette) {
    const bool unknown = !why.isEmpty();
    it->setForeground(unknown ? palette.brush(QPalette::Disabled, QPalette::Text) : palette.brush(QPalette::Text));
    QFont f = it->font();
    if (f.italic() != unknown) {
        f.setItalic(unknown);
        it->setFont(f);
    }
    if (it->toolTip() != why) it->setToolTip(why);
}

// The reason for an unknown value applies only to column 3 of a real record (record >= 0). Other
// cells shown by an unread base get the mark and the general unread-base reason.
void markUnreadBaseCell(QTableWidgetItem* it, int record, int column, const QPalette& palette) {
    QString why = record >= 0 && column == 3 ? ustFileValueUnknown(record) : QString();
    // A value never read is blank: there is nothing shown by a base to mark.
    const bool blank = column == 3 && record >= 0 && ustFileValueNeverRead(record);
    if (record >= 0 && !blank && ustImageCellByUnreadBase(record, column == 3)) {
        // The endsWith check keeps repeated redraws from adding the mark again.
        if (!it->text().endsWith(ustUnreadBaseMark())) it->setText(it->text() + ustUnreadBaseMark());
        if (why.isEmpty()) why = ustUnreadBaseReason();
    }
    markUnknownValueCell(it, why, palette);
}

QToolButton* makeSetpointButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel* makeSetpointStatusPanel(QWidget* parent) {
    auto* status = new QLabel(parent);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    status->setMinimumWidth(50);
    return status;
}

// True when the saved widths were used. A stored negative width leaves that column as it is. When
// neither ini file exists, the widths are fitted to the heads and the result is false.
bool restoreColumnWidths(QTableWidget* grid, const QString& section, int extra) {
    const QString ini = windowStateReadPath(section);
    if (QFileInfo::exists(ini) || QFileInfo::exists(projectIniPath())) {
        const std::vector<int> w = readColumnWidths(ini, section, grid->columnCount());
        for (std::size_t c = 0; c < w.size(); ++c)
            if (w[c] >= 0) grid->setColumnWidth(int(c), w[c]);
        return true;
    }
    // Each column as wide as its head with a blank on each side; the head is
    // drawn in the header's own font and margins, so it is never narrower
    // than what the header needs to show the text whole.
    const QFontMetrics fm(grid->font());
    const QHeaderView* head = grid->horizontalHeader();
    // For example, a head whose padded text is 60 px wide with extra 8 gets 68 px, unless the
    // header's own size hint is wider.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(fm.horizontalAdvance(QLatin1Char(' ') + grid->horizontalHeaderItem(c)->text() +
                                                              QLatin1Char(' ')) + extra,
                                         head->sectionSizeHint(c)));
    return false;
}

void storeColumnWidths(const QTableWidget* grid, const QString& section) {
    std::vector<int> widths;
    for (int c = 0; c < grid->columnCount(); ++c) widths.push_back(grid->columnWidth(c));
    // Widths are written to windowStateIniPath, which is not necessarily the path
    // restoreColumnWidths reads.
    writeColumnWidths(windowStateIniPath(), section, widths);
}

const TParam* setpointRecord(int i) {
    const auto& tbl = model().TblParam;
    // Null for a negative or out-of-range index.
    return i >= 0 && std::size_t(i) < tbl.size() ? &tbl[std::size_t(i)] : nullptr;
}

// Reads the given word of the following record, or 0 when record i is the last one.
std::uint16_t nextRecordWord(int i, std::uint16_t TParam::*field) {
    const TParam* n = setpointRecord(i + 1);
    return n ? n->*field : 0;
}

// The project's directory and base name with a .dtu suffix: /p/drive.prj gives /p/drive.dtu.
QString proposedSetpointFile() {
    const QFileInfo pf(projectFileState().ProjectPath);
    return pf.path() + QLatin1Char('/') + pf.completeBaseName() + QStringLiteral(".dtu");
}

}  // namespace movra
