#pragma once
// The hidden in-cell value editors the setpoint windows share: a text edit
// (at most 10 characters, keys filtered by the record's format), a masked
// "00:00" edit, a list and a date-time editor, placed over a grid cell. The
// window decides what ending an edit with Enter, Esc or leaving it does.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "online/setpoint_edit.h"

class QComboBox;
class QKeyEvent;
class QDateEdit;
class QTimeEdit;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace movra {

class UstCellEditors : public QObject {
    Q_OBJECT
public:
    enum class End { Enter, Escape, Leave };

    explicit UstCellEditors(QTableWidget* grid);

    // Opens the editor for `record` over the cell, with the value (low and high
    // word) shown as its text, list item or date. False when the record has none.
    bool open(int row, int column, int record, std::uint16_t lo, std::uint16_t hi, const QString& text);
    bool isOpen() const { return active_ != nullptr; }
    UstEditor kind() const { return kind_; }
    int record() const { return record_; }
    int row() const { return row_; }
    QWidget* active() const { return active_; }
    QLineEdit* textEdit() const { return edit_; }
    QLineEdit* maskEdit() const { return mask_; }
    QComboBox* listEdit() const { return combo_; }
    QDateEdit* dateEdit() const { return date_; }
    QTimeEdit* timeEdit() const { return time_; }

    // What the editor holds.
    QString text() const;
    // The editor still holds what it opened with: ending it changes nothing
    // (a shown text need not convert back to the very value, e.g. a float
    // shown with fewer decimals than it has).
    bool unchanged() const;
    int listItem() const;          // the selected item, or the item equal to the typed text, or -1
    // The date editor's seconds since 1970 (held within 32 bits), and whether
    // the date and time picked lie within them.
    std::uint32_t unixSeconds() const;
    bool dateInRange() const;

    // Rows as high as the list editor less 2 pixels, so every editor fits a cell.
    void fitRowHeight();
    // A double-click on a cell of `column` calls start(row).
    void editOnDoubleClick(int column, std::function<void(int row)> start);

    // Ends the edit as the key or the focus would; the editor is hidden first,
    // so it never ends twice.
    void finish(End how);
    // Called once per ending, after the editor was hidden.
    std::function<void(UstEditor kind, End how)> onEnd;
    // Why the window would refuse the open text if the editor were left now
    // (empty: it takes it). A command, the window's close or a stop that
    // stores open edits leaves such a text open and refused (a stop keeps it
    // as text) rather than dropping it.
    std::function<QString()> refusalOnLeave;
    // The open editor's cell and text as typed, for a place that keeps it as
    // text ("строка 6 «UST6», столбец Значение: «99999999»"); empty when none.
    QString openText() const;
    // The decimals a record's value is shown with in the grid's view: the
    // text editor lets a decimal point through by them. The file editor's
    // rule unless the window shows registers.
    std::function<int(int record)> shownDecimals = ustImageDecimals;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool textKey(QKeyEvent* k);
    qint64 pickedSeconds() const;
    void followCell();
    // The widget belongs to the open editor (the two date pickers count as one).
    bool isEditor(const QWidget* w) const;

    QTableWidget* grid_;
    QLineEdit* edit_;
    QLineEdit* mask_;
    QComboBox* combo_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QWidget* active_ = nullptr;
    UstEditor kind_ = UstEditor::None;
    int record_ = -1;
    int row_ = -1;
    int column_ = -1;
    QString startText_;
    int startItem_ = -1;
    std::uint32_t startSeconds_ = 0;
};

}  // namespace movra
