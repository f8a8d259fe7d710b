#pragma once
// The page "Перечень  событий" of the console-data editor and the parameter
// search panel of "Дополнительное определение параметров". The grids are
// views over the page's grid models, so a list of tens of thousands of
// events costs only the rows on screen.
#include <QAbstractTableModel>
#include <QWidget>

#include <array>

#include "console/console_event_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace movra {

class ConsoleEditorWindow;

// A Qt table model over a ConsoleGridModel: its data rows, row 0 as heads.
class ConsoleGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ConsoleGridTableModel(const ConsoleGridModel& grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // After the grid changed: the shape anew, or only the cells.
    void refresh();

private:
    const ConsoleGridModel& grid_;
    int rows_ = 0;
    int cols_ = 0;
    std::uint64_t revision_ = ~0ull;
};

class ConsoleEventPageView : public QWidget {
    Q_OBJECT
public:
    ConsoleEventPageView(ConsoleFillingFlags& locks, QWidget* parent = nullptr);

    ConsoleEventPage& page() { return page_; }
    QTableView* trendView() const { return trendView_; }
    QTableView* prmView() const { return prmView_; }
    QRadioButton* kindButton(int tag) const { return kinds_[std::size_t(tag)]; }
    QRadioButton* rashButton(int tag) const { return rashes_[std::size_t(tag)]; }

    // The ID editor with Base IDs, else the group and number editors.
    void showIdEditors(bool ids);
    // Widgets from the page's state (after every handler and refill).
    void sync();
    // Runs a page handler, then shows the result.
    template <typename F>
    void run(F f) {
        f();
        sync();
    }

private:
    void build();
    void selectViewRow(QTableView* view, const ConsoleGridModel& grid);

    ConsoleFillingFlags& locks_;
    ConsoleEventPage page_;
    ConsoleGridTableModel* trendModel_ = nullptr;
    ConsoleGridTableModel* prmModel_ = nullptr;
    QTableView* trendView_ = nullptr;
    QTableView* prmView_ = nullptr;
    std::array<QRadioButton*, kTrendKinds> kinds_{};
    std::array<QRadioButton*, kRashKinds> rashes_{};
    QSpinBox* spEdId_ = nullptr;
    QLineEdit* edSym_ = nullptr;
    QLineEdit* edNam_ = nullptr;
    QLabel* label12_ = nullptr;
    QGroupBox* groupBox33_ = nullptr;
    QSpinBox* spIdPrm_ = nullptr;
    QSpinBox* spGr_ = nullptr;
    QSpinBox* spNum_ = nullptr;
    QLabel* laMonG_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QWidget* idRow_ = nullptr;
    QWidget* pairRow_ = nullptr;
    QCheckBox* checkBox157_ = nullptr;
    QWidget* panel4_ = nullptr;
    QLineEdit* info1_ = nullptr;
    QCheckBox* manual1_ = nullptr;
    QPlainTextEdit* memo2_ = nullptr;
    bool syncing_ = false;
    bool trendSelected_ = false;
    bool prmSelected_ = false;
};

// Puts the event page into TabSheet6, the search panel into Panel25, and
// plugs both into the editor's preparation and Cancel.
ConsoleEventPageView* installEventPage(ConsoleEditorWindow& window);

// The search of "Дополнительное определение параметров" (Button8Click): the
// words of Info, or of column 1 of the selected row of the active sub-page's
// grid, into Memo1.
void dopPrmSearch(ConsoleEditorWindow& window);

}  // namespace movra
