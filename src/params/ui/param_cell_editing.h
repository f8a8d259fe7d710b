#pragma once
// In-place editing of the parameter-system grid (TForm6): Enter or a double
// click opens the editor that suits the cell's column and the parameter's
// format over the cell, and closing it writes the result straight into
// TblParam; yes/no properties are toggled without an editor. The grid shows
// each change at once against the reserve copy.
#include <QObject>

#include <cstdint>
#include <functional>

#include "params/param_cell_edit.h"
#include "params/ui/cell_editor_host.h"

class QDialog;

namespace movra {

class ParamGridWindow;
class Cp1251Validator;

class ParamGridCellEditing : public QObject {
    Q_OBJECT
public:
    explicit ParamGridCellEditing(ParamGridWindow* window);

    // Opens the editor of a cell (row = record).
    void StartCellEdit(int row, int column);
    // Moves an editor onto the current cell (also used by the Round command,
    // which then commits the text editor with Edit1Exit()).
    void PlaceCellEditor(CellEditorHost::Kind kind, bool clearList);
    void Edit1Exit();
    // Round: the text editor over the cell (a limit or the default) with the
    // value as the view "по Base" shows it; Edit1Exit() then writes it back.
    void RoundCell(int row, int column);

    CellEditorHost* editors() const { return host_; }
    // The cell being edited (-1 when none).
    int editRow() const { return row_; }
    int editColumn() const { return column_; }

    // Runs the functional-version window modally; tests answer it.
    using DialogRunner = std::function<int(QDialog&)>;
    static DialogRunner& dialogRunner();

private:
    // While the table is out of date (a failed build) nothing in it is edited: says so in the status line.
    bool refuseStaleTable();
    bool commit(CellEditorHost::Kind kind, QString* refusal);
    void editVersions(std::uint16_t word);

    ParamGridWindow* window_;
    CellEditorHost* host_;
    Cp1251Validator* cp1251_ = nullptr;  // on the text box of the columns kept in CP1251
    int row_ = -1;
    int column_ = -1;
    int formatList_ = 0;
    QString startText_;  // the text editor's opening text (null for Round)
    PickerField field_ = PickerField::Default;
    KeyClass keys_ = KeyClass::All;
};

// Makes a parameter-system window with its in-cell editors.
ParamGridWindow* makeEditableParamGridWindow(QWidget* parent);

}  // namespace movra
