/*
 * Builds the SCADA access pages. One view has two access-list grids, "Текущие параметры" and
 * "Уставки", under a toolbar; the other has a limits grid with a parameter picker and add, edit,
 * delete and update buttons. Buttons and grid signals call their page model's handlers through
 * run. The lists view turns the Delete key into a selection range on the model followed by a key
 * handler call, and greys rows whose code shows no parameter. installScadaAccessPages puts both
 * views into their frames and chains their refills onto the editor's fill and Cancel hooks.
 */
#include "console/ui/console_scada_access_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"

namespace movra {

namespace {

// A text-only tool button with a tooltip, added to the bar in call order.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

// Each list grid gets stretch 1 in into, so the two grids share the width equally.
ConsoleGridView* listGrid(ConsoleGridModel& model, const char* name, const QString& caption, QWidget* parent,
                          QBoxLayout* into) {
    auto* box = new QGroupBox(caption, parent);
    auto* l = new QVBoxLayout(box);
    auto* view = new ConsoleGridView(model, QString::fromLatin1(name), box);
    // A run of rows can be selected for the Delete key.
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Eight column multiples, one per column of the access grids.
    view->setColumnMultiples({2, 3, 5, 2, 3, 6, 3, 2});
    l->addWidget(view);
    into->addWidget(box, 1);
    return view;
}

}  // namespace

// ---------------------------------------------------------------------------

ConsoleDefaultASUPageView::ConsoleDefaultASUPageView(QWidget* parent) : ConsolePageView(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The workbook buttons are wired by the workbook exchange.
    bar->addWidget(workbookButton("SpeedButton18", WorkbookWay::Export, bar));
    bar->addWidget(workbookButton("SpeedButton15", WorkbookWay::Import, bar));
    bar->addSeparator();
    auto* tekButton = toolButton(bar, "SpeedButton16", QStringLiteral(u"Тек.параметры"),
                                 QStringLiteral(u"Добавление текущих параметров"));
    auto* ustButton = toolButton(bar, "SpeedButton17", QStringLiteral(u"Уставки"), QStringLiteral(u"Добавление уставок"));
    bar->addSeparator();
    auto* sortButton = toolButton(bar, "SpeedButton20", QStringLiteral("Sort"), QStringLiteral(u"Сортировка  данных"));
    auto* resetButton = toolButton(bar, "SpeedButton19", QStringLiteral("X"), QStringLiteral(u"Сброс  данных"));
    v->addWidget(bar);

    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    // Tek is placed left and Ust right.
    tek_ = listGrid(page_.grid(AccessList::Tek), "TntStrGrTek", QStringLiteral(u"Текущие параметры"), this, h);
    ust_ = listGrid(page_.grid(AccessList::Ust), "TntStrGrUst", QStringLiteral(u"Уставки"), this, h);
    v->addLayout(h, 1);
    // The view filters both grids' key presses to handle Delete itself.
    tek_->installEventFilter(this);
    ust_->installEventFilter(this);

    connect(tekButton, &QToolButton::clicked, this, [this] { run([this] { page_.SpeedButton16Click(); }); });
    connect(ustButton, &QToolButton::clicked, this, [this] { run([this] { page_.SpeedButton17Click(); }); });
    connect(sortButton, &QToolButton::clicked, this, [this] { run([this] { page_.SpeedButton20Click(); }); });
    connect(resetButton, &QToolButton::clicked, this, [this] { run([this] { page_.SpeedButton19Click(); }); });
    sync();
}

// On Delete in either grid, the model's selection is set from the smallest to the largest selected
// view row, and the key is handed to the page model. The event is consumed, so the grid does not
// handle it. Example: view rows 3 to 5 selected with one fixed row give setSelection(4, 6).
bool ConsoleDefaultASUPageView::eventFilter(QObject* o, QEvent* e) {
    if ((o == tek_ || o == ust_) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        auto* view = static_cast<ConsoleGridView*>(o);
        const AccessList list = o == tek_ ? AccessList::Tek : AccessList::Ust;
        int top = -1, bottom = -1;
        for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) {
            top = top < 0 ? i.row() : std::min(top, i.row());
            bottom = std::max(bottom, i.row());
        }
        // With nothing selected, only the current row is used, or row 0 when currentRow is -1.
        if (top < 0) top = bottom = std::max(view->currentRow(), 0);
        ConsoleGridModel& g = page_.grid(list);
        // Model rows include the fixed rows and view rows do not, hence the offset.
        g.setSelection(top + g.fixedRows(), bottom + g.fixedRows());
        run([this, list] { page_.KeyDown(list, 46); });
        return true;
    }
    return ConsolePageView::eventFilter(o, e);
}

// Refreshes each grid, then recolours every cell from column 1 on. Column 0 keeps its colour.
void ConsoleDefaultASUPageView::sync() {
    for (AccessList list : {AccessList::Tek, AccessList::Ust}) {
        ConsoleGridView* view = gridView(list);
        view->refresh();
        // A code without a parameter to show is greyed.
        const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
        const QColor plain = palette().color(QPalette::Text);
        // The model's row for view row r is passed as r + 1, so view row 0 asks about row 1.
        for (int r = 0; r < view->rowCount(); ++r) {
            // A row with no cell in column 2, or an empty one, stays plain. Only a filled code
            // without a parameter is greyed.
            const bool shown = page_.rowShowsParameter(list, r + 1) || view->item(r, 2) == nullptr ||
                               view->item(r, 2)->text().isEmpty();
            for (int c = 1; c < view->columnCount(); ++c)
                if (QTableWidgetItem* it = view->item(r, c)) it->setForeground(shown ? plain : grey);
        }
    }
}

// ---------------------------------------------------------------------------

ConsoleLimitASUPageView::ConsoleLimitASUPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded,
                                                 QWidget* parent)
    : ConsolePageView(parent), page_(locks, std::move(bounded)) {
    view_ = new ConsoleGridView(page_.grid(), QStringLiteral("StringGr20"), this);
    view_->setColumnMultiples({1, 7, 2, 2, 2, 4});
    QGroupBox* lower = layOutPanels(view_);
    auto* g = new QGridLayout(lower);
    // The ID maximum is 99999999.
    const int col = picker_.build(lower, g, {"SpinEd21", "SpinEd22", "Lab22", "Lab21", "SpinEdit13", "Label34", 99999999, 160});
    picker_.placeLabelsBeside(g, col);
    auto* add = namedButton("Butt21", QStringLiteral(u"Добавить"), lower);
    auto* edit = namedButton("Butt22", QStringLiteral(u"Редактировать"), lower);
    auto* del = namedButton("Butt23", QStringLiteral(u"Удалить"), lower);
    auto* update = namedButton("Button51", QStringLiteral(u"Обновить"), lower, QStringLiteral(u"Обновление по ID"));
    // The buttons take fixed columns 5 to 8 of row 1, next to the picker.
    g->addWidget(add, 1, 5);
    g->addWidget(edit, 1, 6);
    g->addWidget(del, 1, 7);
    g->addWidget(update, 1, 8);

    // A spin change only re-syncs the view; it does not go through run.
    picker_.connectSpins(this, page_.groupSpin(), page_.numberSpin(), &page_.idSpin(), [this] { sync(); });
    connect(add, &QPushButton::clicked, this, [this] { run([this] { page_.Butt21Click(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { run([this] { page_.Butt22Click(); }); });
    connect(del, &QPushButton::clicked, this, [this] { run([this] { page_.Butt23Click(); }); });
    connect(update, &QPushButton::clicked, this, [this] { run([this] { page_.Button51Click(); }); });
    connect(view_, &ConsoleGridView::rowSelected, this, [this] { run([this] { page_.StringGr20SelectCell(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] { run([this] { page_.StringGr20Click(); }); });
    sync();
}

void ConsoleLimitASUPageView::sync() {
    picker_.sync(page_.groupSpin(), page_.numberSpin(), &page_.idSpin(), page_.fullName(), page_.symbol(), page_.grNum());
    view_->refresh();
}

// ---------------------------------------------------------------------------

ConsoleScadaAccessPages installScadaAccessPages(ConsoleEditorWindow& w) {
    ConsoleScadaAccessPages p;
    // Each frame must have no layout yet, since a QWidget takes only one.
    const auto put = [](QWidget* host, QWidget* page) {
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(2, 2, 0, 2);
        l->addWidget(page);
    };
    QWidget* mainHost = w.page(QStringLiteral("TabSheetDostASU"));
    p.lists = new ConsoleDefaultASUPageView(mainHost);
    put(mainHost, p.lists);
    QWidget* subHost = w.page(QStringLiteral("TabSheet10"));
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    // Only the limits page gets the filling flags and the contr-based bound; contr may be null,
    // and then the bound is false.
    p.limits = new ConsoleLimitASUPageView(w.state().filling, [contr] { return contr && contr->isChecked(); }, subHost);
    put(subHost, p.limits);

    ConsoleDefaultASUPageView* lists = p.lists;
    ConsoleLimitASUPageView* limits = p.limits;
    ConsoleEditorPageHooks& h = w.hooks();
    chain(h.fillLimitASUHead, [limits] {
        limits->page().InitGridLimitPrmASU();
        limits->sync();
    });
    // Both list grids are initialised before Tek and Ust are refilled; the view syncs once at the
    // end.
    chain(h.fillDefaultASU, [lists] {
        ConsoleDefaultASUPage& page = lists->page();
        page.InitGridsDefaultASU();
        page.RefrDefaultASUTek();
        page.RefrDefaultASUUst();
        lists->sync();
    });
    chain(h.fillLimitASUGrid, [limits] {
        limits->page().RefrLimitPrmASU();
        limits->sync();
    });
    // Cancel restores the access lists as well: their grids show the restored
    // lists, so that a row and the position the Delete key removes stay one.
    chain(h.cancelLimitASU, [limits, lists] {
        // Limits are refilled first, then both lists, each followed by its own view's sync.
        limits->page().RefrLimitPrmASU();
        limits->sync();
        lists->page().RefrDefaultASUTek();
        lists->page().RefrDefaultASUUst();
        lists->sync();
    });
    // The page model's own change handler runs first, then the view syncs.
    chain(h.pageControlASUChange, [limits] {
        limits->page().PageControlASUChange();
        limits->sync();
    });
    return p;
}

}  // namespace movra
