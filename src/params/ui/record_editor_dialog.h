#pragma once
// The pattern of the modal one-record settings editors: "Применить настройки"
// and "Отменить настройки" enabled by a 1 s timer that compares the record
// with its backup copy, a question on closing while something is pending
// (Да, Нет, Отмена),
// the group and number spin edits that name a parameter with its name label,
// and the grids of parameter codes with one head row.
#include <QDialog>
#include <QSpinBox>

#include <cstdint>

#include "core/recovery_file.h"
#include "platform/dialogs.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace movra {

// A spin edit over low..high that also takes 99, the group and number of a
// row that names no parameter: the numbering control narrows the range to
// the groups that exist, and an unassigned row must still show (and be able
// to take) 99 rather than a parameter the user did not choose.
class CodeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CodeSpinBox(QWidget* parent = nullptr);
    // low..high and 99; a value now outside is clamped to high.
    void setAllowed(int low, int high);
    // The value, clamped into low..high unless it is 99.
    void setCode(int v);
    int allowedHigh() const { return high_; }
    // A typed value between the highest allowed and 99 is not taken; the
    // arrows step over those values.
    QValidator::State validate(QString& text, int& pos) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int high_ = 99;
};

// A group spin edit, a number spin edit and the label with the full name of
// the parameter they name. The number's maximum follows the group: the
// highest number of that group with the numbering control on, else 99. Both
// also take 99 (no parameter) whatever the control says.
class GroupNumberPicker : public QObject {
    Q_OBJECT
public:
    GroupNumberPicker(QWidget* parent, const QString& groupName, const QString& numberName, const QString& labelName);
    CodeSpinBox* group() const { return group_; }
    CodeSpinBox* number() const { return number_; }
    QLabel* label() const { return label_; }
    // The group range: the groups of the parameter system with the control
    // on, else 0..99.
    void setControl(bool on);
    bool control() const { return control_; }
    void setValues(int group, int number);
    int groupValue() const;
    int numberValue() const;
    std::uint16_t code() const;
    QString name() const;

private:
    void groupMoved();
    void showName();

    CodeSpinBox* group_;
    CodeSpinBox* number_;
    QLabel* label_;
    bool control_ = false;
    bool quiet_ = false;
};

// A grid of parameter codes: row selection, read-only cells; grid rows are
// counted from 1 under the head row, as the windows name them.
QTableWidget* makeCodeGrid(QWidget* parent, const QString& name, const QStringList& heads);
// Column widths in units of (width - 25) / sum of the units, each widened so
// that no value of its column is cut.
void setColumnUnits(QTableWidget* grid, const QList<int>& units);
int currentGridRow(const QTableWidget* grid);  // 1.. ; 0 when none
QString gridCell(const QTableWidget* grid, int row, int column);
void setGridCell(QTableWidget* grid, int row, int column, const QString& text);
// A cell's integer, 0 when it is not one.
int gridInt(const QTableWidget* grid, int row, int column);

class RecordEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordEditorDialog(QWidget* parent = nullptr);
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }
    QTimer* timer() const { return timer_; }
    // One tick of the 1 s timer.
    void timerTick();
    void done(int r) override;

protected:
    // The buttons' row, for the subclass to place under its page.
    QWidget* buttonBar() const { return buttons_; }
    void showEvent(QShowEvent* e) override;

    virtual void prepareShow() = 0;
    virtual bool pendingChanges() const = 0;
    virtual void applySettings() = 0;
    virtual void cancelSettings() = 0;
    virtual bool askOnClose() const = 0;
    virtual QString closeQuestion() const = 0;
    // closeQuestion() can only let the edits go ("ОК") or keep the window
    // ("Отмена"): nothing can be saved now.
    virtual bool closeOnlyDrops() const { return false; }
    // Where the edits go when a stop signal ends the program and nobody
    // answers closeQuestion().
    virtual RecoveryPlan closeRecovery() = 0;
    // The answer to closeQuestion() (id::Yes, id::No, id::Cancel); false
    // keeps the window open.
    virtual bool closeAnswered(int answer) = 0;
    // Before the close question: a value typed into the window's fields and
    // not yet entered into the record (its button not pressed) is asked
    // about; false keeps the window open.
    virtual bool confirmPendingEdit() { return true; }
    virtual void onTimer() {}

private:
    QWidget* buttons_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QTimer* timer_;
    bool open_ = false;
};

}  // namespace movra
