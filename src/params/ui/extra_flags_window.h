#pragma once
// TForm27: the extra-flag word of every parameter bit by bit, with the names
// of the 32 flags. Made at start-up, shown modally from the parameter-system
// window; toggled bits go straight into TblParam, the names into the
// project-wide DopFlagNames.
#include <QAbstractTableModel>
#include <QDialog>

#include "params/extra_flags.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;

namespace movra {

class ParamGridHeader;

// The flag grid's cells, read from the live table at every paint.
class ExtraFlagsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Rows from the table, columns from the named bits.
    void refresh();
    bool hexAddress = false;
    bool hexMask = false;
    int currentRow = -1;

private:
    int rows_ = 0;
    int bits_ = 0;
};

class ExtraFlagsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExtraFlagsWindow(QWidget* parent = nullptr);

    // LayoutDopFlagForm: page control and grids fill the window; the flag
    // grid's columns end at the last named bit.
    void LayoutDopFlagForm();
    // Double click on the flag grid's header of column 3 or 4.
    void toggleHeader(int column);
    // Double click or Enter on a flag-grid cell.
    void ToggleDopFlag(int row, int column);
    // A click (or double click) on a cell: the information box.
    void showInfo(int row, int column, bool doubleClick);
    void refreshGrids();

    // The workbook buttons.
    void exportWorkbook();
    void importWorkbook();

    QTabWidget* pages() const { return pages_; }
    QTableView* flagGrid() const { return flagGrid_; }
    QTableWidget* nameGrid() const { return nameGrid_; }
    ExtraFlagsModel* flagModel() const { return model_; }
    QCheckBox* allAsuBox() const { return allAsu_; }
    QCheckBox* allUsbBox() const { return allUsb_; }
    QLabel* infoBox() const { return info_; }
    QToolButton* exportButton() const { return export_; }
    QToolButton* importButton() const { return import_; }
    // The names copy taken when the window opened.
    const DopFlagNameList& namesAtOpen() const { return copy_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void opening();
    void fillNames();
    void pageChanged();
    void nameEdited(int row, int column);

    ExtraFlagsModel* model_;
    QWidget* toolBar_;
    QToolButton* export_;
    QToolButton* import_;
    QCheckBox* allAsu_;
    QCheckBox* allUsb_;
    QLabel* info_;
    QLabel* namesDamage_ = nullptr;
    QTabWidget* pages_;
    QTableView* flagGrid_;
    ParamGridHeader* header_;
    QTableWidget* nameGrid_;
    QTimer* nameTimer_;
    DopFlagNameList copy_;
    bool filling_ = false;
    QPoint dragFrom_;
    // The widths "compInst" and "Наименование" need to show their values,
    // measured as the window opens; the proportional layout never gives less.
    int fittedName_ = 0, fittedFullName_ = 0;
};

using TForm27 = ExtraFlagsWindow;

// Registers TForm27 as a start-up window.
void registerExtraFlagsWindow();

}  // namespace movra
