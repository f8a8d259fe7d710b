#pragma once
// What the two watch windows share: a grid whose last row adds an entry
// through a combo box laid over it, in-cell value editing through an edit box,
// Delete to remove a row, and the decimal/hexadecimal switch.
#include <QWidget>

#include "core/ui/shell_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;

namespace movra {

class WatchGridWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    bool hex() const;
    QTableWidget* grid() const { return grid_; }
    QComboBox* chooser() const { return chooser_; }
    QLineEdit* editor() const { return editor_; }
    QCheckBox* decBox() const { return dec_; }
    // Says why the last typed value was not written (empty after one that was).
    QLabel* statusPanel() const { return status_; }

    virtual void rebuild() = 0;        // rows from the list, then the values
    virtual void repaintValues() = 0;  // the texts of every row
    virtual void openChooser() = 0;    // double-click on the add row's first cell
    virtual void removeRow(int row) = 0;
    // Hides the combo box; a text that is one of its items is added.
    void acceptChooser(const QString& text);
    // Writes the edit box's text (Enter or leaving it), or drops it (Escape).
    void acceptEdit();
    void cancelEdit();

protected:
    WatchGridWindow(QWidget* parent, const QString& name, const QString& title, const QString& decCaption);
    // The combo box over the add row's first cell, 22 pixels in, with these items and no text.
    void showChooser(const QStringList& items);
    void hideChooser();
    // The edit box over a cell, 2 pixels in.
    void showEditor(int row, int col, const QString& text, int maxLength);
    // rows x columns empty items in black; the last row's first cell holds the add mark.
    void resetItems(int rows);

    virtual void added(const QString& item) = 0;
    // Writes a typed value; false when it does not convert or does not fit
    // (nothing written), with `why` naming what the cell takes.
    virtual bool written(int row, int col, const QString& text, QString& why) = 0;
    virtual bool editCharAllowed(QChar c) const = 0;
    virtual void cellSelected(int row, int col) = 0;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    QVBoxLayout* layout_ = nullptr;
    QCheckBox* dec_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QLabel* status_ = nullptr;
    QString editStart_;  // the editor's text when it opened
    int editRow_ = -1;
    int editCol_ = -1;
    bool exiting_ = false;  // keeps the editors' exit handlers from re-entering
};

}  // namespace movra
