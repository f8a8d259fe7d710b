/*
 * Builds the widgets of the status-word sub-page around a ConsoleSlowSostPage and sends each
 * button, spin and grid event to that page's handlers through run, then redraws through sync. The
 * page holds the word and mask grids, and the two ConsoleGridViews show them. Only the mask view
 * writes edited cells back, and it turns view rows into grid rows first. installSlowSostPage
 * places the view in frame TabSheet13 and chains handlers onto the editor's preparation, Cancel,
 * import and sub-page hooks, each of which ends in sync so the widgets follow the page's models.
 */
#include "console/ui/console_slow_sost_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"
#include "core/project_model.h"

namespace movra {

namespace {

// The mask column takes hexadecimal digits only, typed or pasted: a pasted
// text with another character would otherwise empty the row's state texts.
class MaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a line-edit editor gets the validator; any other editor the base delegate makes is
    // returned unchanged. The validator is parented to the line edit, so it is deleted along with
    // it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), line));
        return w;
    }
};

}  // namespace

ConsoleSlowSostPageView::ConsoleSlowSostPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded,
                                                 QWidget* parent)
    : ConsolePageView(parent), page_(locks, std::move(bounded)) {
    // The words table takes the upper half (stretch 1) and the bottom row takes the rest. Inside
    // the bottom row the picker panel, the mask group and the row buttons get stretches 2, 3 and
    // none.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);

    auto* words = new QGroupBox(QStringLiteral(u"Слова состояний"), this);
    auto* wv = new QVBoxLayout(words);
    sostView_ = new ConsoleGridView(page_.sostGrid(), QStringLiteral("StrGrid_Sost"), words);
    sostView_->setColumnMultiples({1, 1, 1, 1, 2, 5});
    wv->addWidget(sostView_);
    v->addWidget(words, 1);

    auto* bottom = new QHBoxLayout;
    v->addLayout(bottom, 1);

    auto* pick = new QGroupBox(this);
    pick->setObjectName(QStringLiteral("GroBoxSost1"));
    auto* g = new QGridLayout(pick);
    picker_.build(pick, g, {"SpinEditSGr", "SpinEditSNGr", "LabelSsymPrm", "LabelSNamPrm", "SpinEditSID", "LabelID",
                            99999999, 160});
    // The names below the spins, across the panel.
    g->addWidget(picker_.symLabel, 2, 0, 1, 4);
    g->addWidget(picker_.fullLabel, 3, 0, 1, 4);
    const QString maskHint = QStringLiteral(u"Установка расшифровки по умолчанию");
    auto* edit = namedButton("ButtonSEdit", QStringLiteral(u"Редактировать"), pick);
    auto* del = namedButton("ButtonSDel", QStringLiteral(u"Удалить"), pick, QStringLiteral(u"Удаление строки маски"));
    auto* add = namedButton("ButtonSadd", QStringLiteral(u"Добавить"), pick, QStringLiteral(u"Добавление строки маски"));
    auto* def = namedButton("ButtonSDef", QStringLiteral("Default"), pick, maskHint);
    auto* upd = namedButton("ButtonSUbd", QStringLiteral(u"Обновить"), pick, QStringLiteral(u"Обновление по ID"));
    int col = 0;
    // The order of this list sets the columns, so the buttons sit in row 4 as Добавить,
    // Редактировать, Удалить, Default, Обновить, which is not the order they were created in.
    for (QPushButton* b : {add, edit, del, def, upd}) g->addWidget(b, 4, col++);
    bottom->addWidget(pick, 2);

    maskGroup_ = new QGroupBox(QStringLiteral(u"Настройки масок"), this);
    maskGroup_->setObjectName(QStringLiteral("GroBoxSost2"));
    auto* mv = new QVBoxLayout(maskGroup_);
    maskView_ = new ConsoleGridView(page_.maskGrid(), QStringLiteral("StrGrid_RashSost"), maskGroup_);
    // Single cells are selected and any typed key starts editing, so the user can type straight
    // into a mask cell without double-clicking.
    maskView_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    maskView_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The hexadecimal check applies to column 1 only. The delegate is parented to the view and is
    // deleted with it.
    maskView_->setItemDelegateForColumn(1, new MaskDelegate(maskView_));
    maskView_->setColumnMultiples({1, 2, 5, 5});
    mv->addWidget(maskView_);
    bottom->addWidget(maskGroup_, 3);

    auto* rows = new QGroupBox(this);
    rows->setObjectName(QStringLiteral("GroBoxSost3"));
    auto* rv = new QVBoxLayout(rows);
    auto* b29 = namedButton("Button29", QStringLiteral("Default"), rows, maskHint);
    auto* b31 = namedButton("Button31", QStringLiteral(u"Добавить"), rows, QStringLiteral(u"Добавление строки маски"));
    auto* b32 = namedButton("Button32", QStringLiteral(u"Удалить"), rows, QStringLiteral(u"Удаление строки маски"));
    for (QPushButton* b : {b29, b31, b32}) rv->addWidget(b);
    rv->addStretch(1);
    bottom->addWidget(rows);

    // A change in the group, number or ID spin redraws the whole page, so the names and grids
    // follow the newly picked parameter.
    picker_.connectSpins(this, page_.groupSpin(), page_.numberSpin(), &page_.idSpin(), [this] { sync(); });
    connect(add, &QPushButton::clicked, this, [this] { run([this] { page_.ButtonSaddClick(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { run([this] { page_.ButtonSEditClick(); }); });
    connect(del, &QPushButton::clicked, this, [this] { run([this] { page_.ButtonSDelClick(); }); });
    connect(def, &QPushButton::clicked, this, [this] { run([this] { page_.ButtonSDefClick(); }); });
    connect(upd, &QPushButton::clicked, this, [this] { run([this] { page_.ButtonSUbdClick(); }); });
    connect(b29, &QPushButton::clicked, this, [this] { run([this] { page_.Button29Click(); }); });
    connect(b31, &QPushButton::clicked, this, [this] { run([this] { page_.Button31Click(); }); });
    connect(b32, &QPushButton::clicked, this, [this] { run([this] { page_.Button32Click(); }); });
    connect(sostView_, &ConsoleGridView::rowSelected, this, [this] { run([this] { page_.StrGrid_SostSelectCell(); }); });
    connect(sostView_, &ConsoleGridView::rowClicked, this, [this] { run([this] { page_.StrGrid_SostClick(); }); });
    // A cell the user changed; the view's own refreshes do not report.
    connect(maskView_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // The view numbers rows from its first data row, but the page's grid counts its fixed rows
        // too. With one fixed row, view row 0 becomes grid row 1. Making that row current first
        // lets the page's edit handler work on the row that was edited.
        const int row = it->row() + page_.maskGrid().fixedRows();
        page_.maskGrid().setRow(row);
        run([&] { page_.StrGrid_RashSostSetEditText(row, it->column(), it->text()); });
    });
    // Without this first sync the widgets would show nothing until the first hook or user event.
    sync();
}

// The picker is synced before the tables are refreshed. An empty caption from the page falls back
// to the group's default title.
void ConsoleSlowSostPageView::sync() {
    picker_.sync(page_.groupSpin(), page_.numberSpin(), &page_.idSpin(), page_.fullName(), page_.symbol(), page_.grNum());
    maskGroup_->setTitle(page_.maskCaption().isEmpty() ? QStringLiteral(u"Настройки масок") : page_.maskCaption());
    sostView_->refresh();
    maskView_->refresh();
    // The row numbers are not edited in place.
    for (int r = 0; r < maskView_->rowCount(); ++r)
        if (QTableWidgetItem* it = maskView_->item(r, 0)) {
            // Changing an item's flags makes the table emit itemChanged. Without the blocker that
            // signal would reach the edit handler above as if the user had typed in the row
            // number.
            const QSignalBlocker block(maskView_);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        }
}

ConsoleSlowSostPageView* installSlowSostPage(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSheet13"));
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    // The bounded test is false when the ChBox_contr box cannot be found, and otherwise follows
    // the box's state each time it is asked.
    auto* view = new ConsoleSlowSostPageView(w.state().filling, [contr] { return contr && contr->isChecked(); }, host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 0, 2);
    l->addWidget(view);

    ConsoleEditorPageHooks& h = w.hooks();
    ConsoleSlowSostPage& p = view->page();
    chain(h.fillSlowSost, [view, &p] {
        // The single ID editor is shown when the project uses Base IDs (YesBaseID not 0);
        // otherwise the group and number editors are shown.
        view->showIdEditors(model().ProjectNastr.YesBaseID != 0);
        p.InitGridsSlowSost();
        p.RefrSlowSostSU();
        // The mask grid is rebuilt for the word grid's current row less one, so it shows the
        // decoding rows of the word that is selected after the refresh.
        p.RefrMaskGrid(p.sostGrid().row() - 1);
        view->sync();
    });
    // The tables show the restored list; entering the page rebuilds the list
    // from them, which would otherwise bring the cancelled edits back.
    chain(h.cancelSlowSost, [view, &p] {
        p.RefrSlowSostSU();
        p.RefrMaskGrid(p.sostGrid().row() - 1);
        view->sync();
    });
    // After a workbook import the words keep what the table shows.
    chain(h.afterImport, [view, &p] {
        p.RefrSlowSostSU();
        // The click handler runs before GridToSlowSostSU, so the word list is rebuilt from the
        // table with the selected word's masks in place.
        p.StrGrid_SostClick();
        p.GridToSlowSostSU();
        view->sync();
    });
    chain(h.subPageActivated[QStringLiteral("TabSheet13")], [view, &p] {
        p.SubPageEntered();
        view->sync();
    });
    return view;
}

}  // namespace movra
