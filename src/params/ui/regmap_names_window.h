#pragma once
// TForm_NastrKartReg "Наименования таблиц": the list of register-map tables
// edited in place while the builder is open: add by a typed name, from the
// built-in default names or from the setpoint-menu list; rename, move, delete
// and clear. Every change goes straight into regMap(); nothing is undone.
#include <QDialog>
#include <QStringList>

#include "core/ui/shell_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace movra {

// The 48 built-in table names, in list order.
const QStringList& DefaultRegMapTableNames();
// True when some table is named name (exact, case-sensitive), both compared as
// their 8-bit text.
bool RegMapTableNameExists(const QString& name);

class TableNamesWindow : public QDialog, public ShellWindow {
    Q_OBJECT
public:
    explicit TableNamesWindow(QWidget* parent = nullptr);

    void refresh();
    void addTyped();
    void editName();
    void deleteTable();
    void moveUp();
    void moveDown();
    void addDefault();
    void addAllDefault();  // its button is hidden
    void clearAll();
    void addTree();

    QComboBox* tables() const { return tables_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* defaults() const { return defaults_; }
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* addAllDefaultButton() const { return addAllDefault_; }
    QPushButton* clearAllButton() const { return clearAll_; }
    QPushButton* addTreeButton() const { return addTree_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    // Adds a table of that name; `emptyText` says what to do when it is empty.
    void addNamed(const QString& name, const QString& emptyText);
    void appendTable(const QString& name);
    void select(int index);
    void showSelectedName();

    QGroupBox* frame_;
    QComboBox* tables_;
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* name_;
    QComboBox* defaults_;
    QPushButton* addAllDefault_;
    QPushButton* clearAll_;
    QPushButton* addTree_;
    QPlainTextEdit* memo_;
};

}  // namespace movra
