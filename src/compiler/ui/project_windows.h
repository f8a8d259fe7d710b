#pragma once
// Small windows that show or edit what the last build collected: the variant
// list editor (TFormFunctional), the variant choice (TFormSelectVer), the text
// components (TForm7, "Секция текстов") and the bases (TForm12, "Base").
#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace movra {

class MainWindow;

// "Функциональное исполнение": the names of the variants, saved into [Ver].
class FunctionalDialog : public QDialog {
    Q_OBJECT
public:
    explicit FunctionalDialog(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    void addRow();     // "Добавить": at most 16 variants
    void deleteRow();  // "Удалить": the selected row
    bool save();       // "Сохранить"
    // Esc and × with names changed since the opening or the last save ask
    // whether to save them (Да, Нет, Отмена); the "Отмена" button does not.
    void done(int r) override;

private:
    QStringList shownRows() const;
    // The names by the numbers their rows show (a deleted row leaves a gap).
    QStringList shownNames() const;

    QTableWidget* grid_ = nullptr;
    QStringList loaded_;
    bool discard_ = false;
};

// "Функциональное назначение": which variants the drive runs.
class SelectVerDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectVerDialog(QWidget* parent = nullptr);
    QCheckBox* box(int i) const { return boxes_[std::size_t(i)]; }
    void selectAll();  // "Выбрать все": the shown variants
    void clearAll();   // "Снять все"
    std::uint16_t word() const;
    // Ticks box k for bit k - 1 of the word (the hidden boxes too).
    void setWord(std::uint16_t word);
    // The names and the number of boxes from the version list as it is now:
    // the window may be made before any project is open, so it refills
    // itself each time it is shown.
    void refill();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::array<QCheckBox*, 16> boxes_{};
    int shown_ = 0;
};

// "Секция текстов": the text components of the last build.
class TextSectionWindow : public QWidget {
    Q_OBJECT
public:
    explicit TextSectionWindow(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    // The size the window opens at: its working size, or more when its
    // controls need more, so that none of them is squeezed.
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({900, 400}); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QTableWidget* grid_ = nullptr;
};

// "Base": the bases with their values and parameter lists, editable in place.
class BaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit BaseWindow(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({600, 360}); }  // as the text window's
    void refill();
    // Starts the edit of a cell of column 1 (value) or 2 (parameters).
    void beginEdit(int row, int column);
    QLineEdit* editor() const { return edit_; }
    // Over an empty grid: why it is empty (not built yet).
    QLabel* emptyHint() const { return hint_; }
    // Enter, Escape or leaving the box.
    void endEdit();
    // Why the open value would be refused (past its 16-bit field); empty when it is taken.
    QString openValueRefusal() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTableWidget* grid_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* hint_ = nullptr;
    int row_ = -1, column_ = -1;
    bool ending_ = false;
};

// The writer of the functional word (the drive-file threads); unset, the
// command reports that nothing was written.
using FunctionalWriter = std::function<bool(std::uint16_t word, std::function<void(int status)> done)>;
void connectProjectWindowCommands(MainWindow& window, FunctionalWriter writer = {});

}  // namespace movra
