#pragma once
// The parts the setpoint windows build alike: their grids with a header row,
// the text-only tool buttons, the one-panel status bar, and the column widths
// kept in a section of <project>.ini.
#include <QString>
#include <QStringList>

#include <cstdint>

class QLabel;
class QPalette;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;

namespace movra {

struct TParam;

// Record i of the parameter table, or null past its ends.
const TParam* setpointRecord(int i);
// A 32-bit value's high word: the field of record i + 1 when there is one, else 0.
std::uint16_t nextRecordWord(int i, std::uint16_t TParam::*field);

// A read-only grid named StringGrid1 with the header texts as its row 0.
QTableWidget* makeSetpointGrid(QWidget* parent, const QStringList& headers);
// "Адрес", "compInst", "Наименование", "Значение", "Размерность", "Min", "Max",
// "Группа", "В группе", "DefVal".
QStringList setpointFileGridHeaders();
// The item of a cell (made when missing) with its text set when it differs.
QTableWidgetItem* setCellText(QTableWidget* grid, int row, int column, const QString& text);
// A value cell whose value is not known (`why` says why; empty: it is) is
// greyed and italic, with the reason as its hint; otherwise drawn plainly.
void markUnknownValueCell(QTableWidgetItem* it, const QString& why, const QPalette& palette);
// A cell of the file editor or the base-parameter window (record, or -1 for
// none; the value in column 3, limits 5 and 6, default 9): a value the drive
// has not given, and an image word shown by a base not read from the drive
// in this link session, are greyed and say why; the latter carries the mark
// beside its text.
void markUnreadBaseCell(QTableWidgetItem* it, int record, int column, const QPalette& palette);
QToolButton* makeSetpointButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);
QLabel* makeSetpointStatusPanel(QWidget* parent);

// Widths from the section when <project>.ini exists (true); otherwise each
// column as wide as its header text with a blank on each side (false).
bool restoreColumnWidths(QTableWidget* grid, const QString& section, int extra = 0);
// Into the section, only when <project>.ini exists.
void storeColumnWidths(const QTableWidget* grid, const QString& section);

// <project>.dtu, the name the save and open dialogs propose.
QString proposedSetpointFile();

}  // namespace movra
