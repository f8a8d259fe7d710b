/*
 * Builds one view per electricity-meter inner page and puts each on the editor window's
 * "TabSheetE" host of the same one-based number. Each view wraps a ConsoleElectrPage model with a
 * slot grid, group and number spin boxes, name and symbol labels, an edit button and a journal
 * check box. User actions go through run, which calls the model and then sync, so the widgets are
 * redrawn from the model after every change. The journal box writes its flag only while the shared
 * check-box lock is off, and RefrGurnalElectr holds that lock while it loads the boxes.
 * installElectrPages chains the refresh lambdas onto the window's hooks, each holding a copy of
 * the page-pointer array.
 */
#include "console/ui/console_electr_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"

namespace movra {

namespace {

// "StringGrE" + page number + suffix: "StringGrE10", "SpinEdE61", ...
QString nameOf(const char* stem, int k, const char* suffix = "") {
    // k is the zero-based page index, so adding one makes the names one-based, matching the
    // "TabSheetE%1" hosts in installElectrPages.
    return QString::fromLatin1(stem) + QString::number(k + 1) + QString::fromLatin1(suffix);
}

}  // namespace

ConsoleElectrPageView::ConsoleElectrPageView(int k, ConsoleFillingFlags& locks, std::function<bool()> bounded,
                                             QWidget* parent)
    : QWidget(parent), page_(k, locks, std::move(bounded)), locks_(locks) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);
    auto* upper = new QGroupBox(this);
    auto* uv = new QVBoxLayout(upper);
    view_ = new ConsoleGridView(page_.grid(), nameOf("StringGrE", k, "0"), upper);
    view_->setColumnMultiples({1, 7, 7, 2, 2, 3});
    uv->addWidget(view_);
    // The stretch factor 1 gives the grid's group box all spare height; the picker row below keeps
    // its natural height.
    v->addWidget(upper, 1);

    auto* lower = new QGroupBox(this);
    auto* g = new QGridLayout(lower);
    groupBox_ = namedSpinBox(nameOf("SpinEdE", k, "1"), 99, lower, QStringLiteral(u"Номер  группы"));
    numberBox_ = namedSpinBox(nameOf("SpinEdE", k, "2"), 99, lower);
    fullLabel_ = namedLabel(nameOf("LabE", k, "1"), lower, 200);
    symLabel_ = namedLabel(nameOf("LabE", k, "2"), lower);
    // The symbol label stays hidden, but sync still writes the model's symbol into it.
    symLabel_->hide();
    auto* write = new QPushButton(QStringLiteral(u"Редактировать"), lower);
    write->setObjectName(nameOf("ButtE", k, "2"));
    journal_ = new QCheckBox(QStringLiteral(u"Просмотр в журнале эектроенергии"), lower);
    journal_->setObjectName(nameOf("ChBoxE", k));
    // Visibility is decided per page index, so some pages may have no journal box.
    journal_->setVisible(electrJournalBoxShown(k));
    g->addWidget(new QLabel(QStringLiteral(u"Группа"), lower), 0, 0);
    g->addWidget(groupBox_, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(u"В группе"), lower), 0, 1);
    g->addWidget(numberBox_, 1, 1);
    g->addWidget(fullLabel_, 1, 2);
    g->addWidget(symLabel_, 0, 2);
    g->addWidget(write, 1, 3);
    g->addWidget(journal_, 1, 4);
    g->setColumnStretch(2, 1);
    v->addWidget(lower);

    ConsoleRefPage& refs = page_.refs();
    // Each spin change goes to the model first, and the following sync writes the model's value
    // back into both boxes and the grid.
    connect(groupBox_, &QSpinBox::valueChanged, this, [this](int x) { run([&] { page_.groupSpin().setValue(x); }); });
    connect(numberBox_, &QSpinBox::valueChanged, this,
            [this](int x) { run([&] { page_.numberSpin().setValue(x); }); });
    connect(write, &QPushButton::clicked, this, [this] { run([this] { page_.Edit(); }); });
    // Selecting a row and clicking a row are separate model actions; both copy the grid's row into
    // the pickers and then sync.
    connect(view_, &ConsoleGridView::rowSelected, this, [this, &refs] { run([&] { refs.RowSelectToSpins(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this, &refs] { run([&] { refs.RowClickToSpins(); }); });
    connect(journal_, &QCheckBox::toggled, this, [this, k](bool on) {
        // While the check-box lock is set, the toggle comes from RefrGurnalElectr loading the box,
        // so nothing is written back.
        if (!locks_.checkBoxes) setGurnalElectr(k, on);
    });
    // Shows the model's initial state before the view is first displayed.
    sync();
}

// Copies every widget from the model. It is called after each action and after each external
// refresh.
void ConsoleElectrPageView::sync() {
    syncSpinBox(groupBox_, page_.groupSpin());
    syncSpinBox(numberBox_, page_.numberSpin());
    fullLabel_->setText(page_.fullName());
    symLabel_->setText(page_.symbol());
    view_->refresh();
}

// Reloads each page model before syncing its widgets, so the grids and pickers show the reloaded
// data.
void RefrPrmElectr(const ConsoleElectrPages& pages) {
    for (ConsoleElectrPageView* v : pages.pages) {
        v->page().Refresh();
        v->sync();
    }
}

void RefrGurnalElectr(const ConsoleElectrPages& pages, ConsoleFillingFlags& locks) {
    // The previous lock value is restored rather than cleared, so a caller that already held the
    // lock keeps it after this returns.
    const bool held = locks.checkBoxes;
    locks.checkBoxes = true;
    for (ConsoleElectrPageView* v : pages.pages) v->journalBox()->setChecked(gurnalElectr(v->page().index()));
    locks.checkBoxes = held;
}

ConsoleElectrPages installElectrPages(ConsoleEditorWindow& w) {
    ConsoleElectrPages p;
    // The contr check box may be missing; the bounded predicate then returns false. It reads the
    // box on every call, so it follows the box's current state.
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    ConsoleFillingFlags& flags = w.state().filling;
    for (int k = 0; k < kElectrPageCount; ++k) {
        QWidget* host = w.page(QStringLiteral("TabSheetE%1").arg(k + 1));
        // The host tab page becomes the view's parent and owns it.
        auto* view = new ConsoleElectrPageView(k, flags, [contr] { return contr && contr->isChecked(); }, host);
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(2, 2, 0, 2);
        l->addWidget(view);
        p.pages[std::size_t(k)] = view;
    }
    ConsoleEditorPageHooks& h = w.hooks();
    // The lambdas copy p, an array of plain pointers, so they stay valid after this function
    // returns for as long as the views exist.
    chain(h.fillElectrGrids, [p] {
        for (ConsoleElectrPageView* v : p.pages) {
            InitGridPrmDop(v->page().grid());
            v->sync();
        }
    });
    chain(h.fillElectrContents, [p] { RefrPrmElectr(p); });
    // flags is a reference into the window's state, which outlives the hooks stored on that
    // window.
    chain(h.fillElectrJournalBoxes, [p, &flags] { RefrGurnalElectr(p, flags); });
    // Cancelling reloads both the grids with their pickers and the journal boxes.
    chain(h.cancelElectr, [p, &flags] {
        RefrPrmElectr(p);
        RefrGurnalElectr(p, flags);
    });
    // PageControl3Change: a new inner page lays the window out again.
    if (auto* inner = w.findChild<QTabWidget*>(QStringLiteral("PageControl3")))
        QObject::connect(inner, &QTabWidget::currentChanged, &w, [&w] { w.FormResize(); });
    return p;
}

}  // namespace movra
