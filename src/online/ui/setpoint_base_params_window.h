#pragma once
// TFormSetParams "Задание параметров влияющих на базы": the setpoints that
// decide the values of the bases. A changed one is written into the drive at
// once and the drive's setpoints, base table and units are read again.
#include <QDialog>

class QLabel;
class QTableWidget;

namespace movra {

class UstCellEditors;

class SetpointBaseParamsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SetpointBaseParamsWindow(QWidget* parent = nullptr);

    // Fills the grid: one row per base-influencing parameter in table order;
    // column 0 holds " " and the record's index.
    void ShowStringGrid1();
    // Writes the marked values (linear addressing) and reads the drive again.
    void StartWriteUst();
    bool startEdit(int row);
    // The record of a grid row (from its first cell), or -1.
    int recordOfRow(int row) const;

    QTableWidget* grid() const { return grid_; }
    UstCellEditors* editors() const { return editors_; }
    // What the last write from this dialog came to, when it did not succeed.
    QLabel* statusPanel() const { return status_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void endEdit(int kind, int how);

    QTableWidget* grid_ = nullptr;
    UstCellEditors* editors_ = nullptr;
    QLabel* status_ = nullptr;
    // What the value being written differs by from the value typed.
    QString writtenNote_;
};

using TFormSetParams = SetpointBaseParamsWindow;

}  // namespace movra
