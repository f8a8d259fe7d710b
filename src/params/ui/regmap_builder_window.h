#pragma once
// TF_ShowKartReg: the modal window in which the user builds the project's
// register maps: one tab per table, a 15-column grid of the chosen table's
// entries with everything derived from the parameter system, the two pickers
// to add entries, delete / clear / sort, the table names editor and the
// register-map workbook. Tables are loaded when it opens and saved when it
// closes.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/ui/shell_window.h"
#include "params/regmap_model.h"
#include "params/regmap_pickers.h"

class QCheckBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabBar;
class QTableWidget;
class QToolBar;
class QWidget;

namespace movra {

class ParamPickerWindow;
class TableNamesWindow;

// The start-up window of that object name ("FormVixKartReg"): the main
// window's (made when first asked for), else a top-level window of the name.
QWidget* startupWindowNamed(const QString& objectName);

// The window message an outside program may send to the builder.
inline constexpr int WM_ShowKartRegCtl = 0x0400 + 101;  // 1125

// Whole-grid column weights; their sum is 26.
inline constexpr int kKartColumnWeights[15] = {1, 1, 1, 1, 1, 2, 4, 2, 1, 1, 1, 1, 2, 2, 5};

class RegMapBuilderWindow : public QDialog, public ShellWindow {
    Q_OBJECT
public:
    explicit RegMapBuilderWindow(QWidget* parent = nullptr);
    ~RegMapBuilderWindow() override;

    // Set by the opener before showing: the language of the entries' texts
    // (-1: the base texts).
    int LangIndex = -1;
    std::vector<TStr_tab> StrTabSaved;  // Id and NameTab when the window opened

    // How a modal child (a picker, the names editor) is run; tests replace it.
    std::function<void(QDialog&)> runModal;

    void opening();
    // Writes the tables at close; false when the window is to stay.
    bool saveOnClose();
    void closing();
    void layoutWindow();
    void createTabs();
    void tabChanged();
    // What the pickers are offered.
    void SelectTabKart(int tab);
    void ShowTabKart(int table);
    void fillMissingRow(int row, const TSpisParam& e);
    bool StrTabChanged() const;

    void deleteSelectedRows();
    void clearTable();
    void sortTables();
    void editNames();
    void openPicker(PickerKind kind);
    void makeWorkbook();
    // A map file refused at opening: nothing of it is shown or editable, the
    // reason stands over the empty grid, and "Заменить поврежденные
    // секции…" is the way to start the map anew from this window.
    void showRefused(const QString& why);
    void showDamagedEntries(const QString& why);
    void replaceDamagedClick();
    QLabel* refusedNotice() const { return refusedNotice_; }
    QPushButton* replaceDamagedButton() const { return replaceDamaged_; }
    // WM_ShowKartRegCtl, handled as a method since nothing here posts it.
    void showKartRegCtl(std::intptr_t wParam, std::intptr_t lParam);

    QTabBar* tabs() const { return tabs_; }
    QTableWidget* grid() const { return grid_; }
    QCheckBox* frameCells() const { return chBoxB_; }
    // Grid row r (0: the head row) and column c as shown.
    QString cellText(int gridRow, int column) const;
    int gridRows() const;  // head row included
    // The entries' rows top..bottom (grid rows, head = 0) selected.
    void selectGridRows(int top, int bottom);

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    ParamPickerWindow& picker(PickerKind kind);
    TableNamesWindow& namesEditor();
    void fillRow(int row, int table, int entry);

    bool closingKart_ = false;
    bool open_ = false;
    QToolBar* toolBar_;
    QWidget* panel_;
    QTabBar* tabs_;
    QTableWidget* grid_;
    QCheckBox* chBoxB_;
    QStatusBar* status_;
    QMenuBar* menu_ = nullptr;
    QLabel* refusedNotice_ = nullptr;
    QPushButton* replaceDamaged_ = nullptr;
    ParamPickerWindow* ownPickers_[2] = {nullptr, nullptr};
    TableNamesWindow* ownNames_ = nullptr;
};

// Registers TF_ShowKartReg and TForm_NastrKartReg as start-up windows.
void registerRegMapBuilderWindows();

}  // namespace movra
