#pragma once
// TFormJrnPrm "Дополнительные параметры": the journal parameters of the
// project (TblJrnPrmN) in an eight-column grid, each value that differs from
// the copy of the last build marked, and edited in place with the same
// hidden editors as the parameter-system grid. Nothing is written to disk but
// the column widths.
//
// Also the two parameter-editor windows made at program start that change
// nothing: TFormSortGrp "Сортировка групп" and TForm_EditJrnRec
// "Редактирование журнальной записи".
#include <QDialog>
#include <QWidget>

#include <vector>

#include "core/ui/shell_window.h"
#include "params/jrn_prm_table.h"

class QStatusBar;
class QTableView;
class QTableWidget;
class QTimer;

namespace movra {

class CellEditorHost;

class JrnPrmWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit JrnPrmWindow(QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }
    JrnPrmModel* gridModel() const { return model_; }
    CellEditorHost* editors() const { return host_; }
    QStatusBar* statusBar() const { return status_; }

    // Opens the editor of a cell (row = journal parameter); nothing while the
    // table is empty.
    void StringGrid1BeginWrite(int column, int row);
    // Repaints the grid with the live table.
    void refresh();
    // The widths the window starts with.
    std::vector<int> initialWidths() const;
    int headTextWidth(int column) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool commit(int kind, QString* refusal);

    JrnPrmModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    CellEditorHost* host_ = nullptr;
    QStatusBar* status_ = nullptr;
    QTimer* timer1_ = nullptr;
    int row_ = -1;
    int column_ = -1;
    JrnKeyClass keys_ = JrnKeyClass::Name;
    bool shownOnce_ = false;
};

using TFormJrnPrm = JrnPrmWindow;

// "Сортировка групп": its grid stays empty.
class SortGroupsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SortGroupsDialog(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }

private:
    QTableWidget* grid_ = nullptr;
};

// "Редактирование журнальной записи": "Сохранить" stores nothing.
class EditJrnRecWindow : public QDialog {
    Q_OBJECT
public:
    explicit EditJrnRecWindow(QWidget* parent = nullptr);
};

}  // namespace movra
