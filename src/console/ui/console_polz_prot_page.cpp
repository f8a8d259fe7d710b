/*
 * Builds the "АСУ" and "ТМС" protocol pages as Qt widgets over their page models and installs them
 * into the editor window. Each view assembles its layout through the base helpers makePicker,
 * makeGridGroup and makeSettingsRow, which record the spins, labels, grid view and setting labels
 * that sync later rewrites. Each user action is routed through run, which calls the page model's
 * handler and then sync, so the widgets are rewritten from the models after a change rather than
 * updated piecemeal. installPolzProtPages places both views into their frames, chains their
 * refills onto the editor's hooks and follows the protocol tab change. showCurrentRows clears the
 * spin and grid filling flags around the row clicks so those clicks reach the pickers.
 */
#include "console/ui/console_polz_prot_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"
#include "core/project_model.h"

namespace movra {

namespace {

// Lets captions and hints be written as UTF-16 literals while namedButton takes QStrings.
QPushButton* button(const char* name, const char16_t* caption, const char16_t* hint, QWidget* parent) {
    return namedButton(name, QString::fromUtf16(caption), parent, QString::fromUtf16(hint));
}

// The spin gets a minimum width of 64 pixels at its natural height, so short values do not shrink
// it.
QSpinBox* spinBox(const char* name, int max, QWidget* parent) {
    QSpinBox* s = namedSpinBox(name, max, parent);
    s->setMinimumSize(64, s->sizeHint().height());
    return s;
}

// Tooltips shared by both pages. kHintStopByte goes only to the stop-bit button; kHintSetting
// covers the other three assignment buttons.
const char16_t* const kHintAdd = u"Добавление параметра источника";
const char16_t* const kHintEdit = u"Редактирование параметра источника";
const char16_t* const kHintDelete = u"Удаление параметра источника";
const char16_t* const kHintStopByte = u"Выбор параметра стоп-бит";
const char16_t* const kHintSetting = u"Выбор спараметра скорости";
const char16_t* const kHintUpdate = u"Обновление по ID";

// The four assignment buttons and "Обновить" of a "Настройка обмена" group.
struct ExchangeButtons {
    // Indexed by size_t(ProtSetting), so this order must match the enum's values, like captions in
    // addExchangeButtons.
    std::array<const char*, 4> assign;  // address, speed, stop bits, units
    const char* update;
};

// Adds, under the exchange picker's spins, one assignment button per ProtSetting plus "Обновить".
// page is captured by reference; the views pass their own page_ member, which lives as long as the
// view that owns these buttons.
template <typename Page>
void addExchangeButtons(QGroupBox* box, const ExchangeButtons& names, PolzProtPageBase* view, Page& page,
                        const std::function<void(const std::function<void()>&)>& run) {
    // The cast relies on makePicker having given the box a QGridLayout.
    auto* g = static_cast<QGridLayout*>(box->layout());
    const char16_t* captions[4] = {u"Адрес", u"Скорость", u"Stop Byte", u"Ед. измерения"};
    auto* row = new QHBoxLayout;
    for (ProtSetting s : kProtSettings) {
        const auto i = std::size_t(s);
        QPushButton* b = button(names.assign[i], captions[i], s == ProtSetting::StopByte ? kHintStopByte : kHintSetting,
                                box);
        row->addWidget(b);
        // s is copied so each button keeps its own setting. The click goes through run, so the
        // view syncs after assignSetting.
        QObject::connect(b, &QPushButton::clicked, view, [&page, run, s] { run([&page, s] { page.assignSetting(s); }); });
    }
    QPushButton* update = button(names.update, u"Обновить", kHintUpdate, box);
    row->addWidget(update);
    // Row 2 spans the five picker columns, below the caption row 0 and the spin row 1.
    g->addLayout(row, 2, 0, 1, 5);
    // Decided at compile time: the ASU page's update handler is Button62Click, and any other Page
    // type's handler is Button75Click.
    if constexpr (std::is_same_v<Page, PolzProtASUPage>)
        QObject::connect(update, &QPushButton::clicked, view, [&page, run] { run([&page] { page.Button62Click(); }); });
    else
        QObject::connect(update, &QPushButton::clicked, view, [&page, run] { run([&page] { page.Button75Click(); }); });
}

}  // namespace

// ---------------------------------------------------------------------------

QGroupBox* PolzProtPageBase::makePicker(PolzProtPicker& model, const QString& title, const char* groupName,
                                        const std::array<const char*, 6>& n) {
    // The picker group holds ID, group and number spins with the model's name, symbol and ID-label
    // texts. It is recorded in pickers_ so that sync and ShowPolzProtIdEditors reach it.
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(groupName));
    auto* g = new QGridLayout(box);
    Picker p{&model, {}};
    // The ID spin's maximum follows the model's id spin. Group and number are capped at 99.
    p.w.id = spinBox(n[0], model.id.maxValue(), box);
    p.w.group = spinBox(n[1], 99, box);
    p.w.number = spinBox(n[2], 99, box);
    p.w.name = namedLabel(n[3], box);
    p.w.sym = namedLabel(n[4], box);
    p.w.idLabel = namedLabel(n[5], box);
    // The names written beside the spins take the room left, whatever their
    // text: the other picker's spins never move under the pointer.
    for (QLabel* l : {p.w.name, p.w.sym}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Reserves the width of the text "(255, 255)", so the ID label does not resize as its text
    // changes.
    p.w.idLabel->setMinimumWidth(p.w.idLabel->fontMetrics().horizontalAdvance(QStringLiteral("(255, 255)")));
    auto* idCap = new QLabel(QStringLiteral("ID"), box);
    auto* grCap = new QLabel(QStringLiteral(u"Группа"), box);
    auto* numCap = new QLabel(QStringLiteral(u"В группе"), box);
    g->addWidget(idCap, 0, 0);
    g->addWidget(p.w.id, 1, 0);
    g->addWidget(p.w.idLabel, 1, 1);
    g->addWidget(grCap, 0, 2);
    g->addWidget(p.w.group, 1, 2);
    g->addWidget(numCap, 0, 3);
    g->addWidget(p.w.number, 1, 3);
    // The symbol sits above the name in column 4, which setColumnStretch gives all spare width.
    g->addWidget(p.w.sym, 0, 4);
    g->addWidget(p.w.name, 1, 4);
    g->setColumnStretch(4, 1);
    // ShowPolzProtIdEditors shows one set and hides the other, captions included.
    p.w.idEditors = {idCap, p.w.id, p.w.idLabel};
    p.w.pairEditors = {grCap, p.w.group, numCap, p.w.number};
    PolzProtPicker* m = &model;
    // The inner lambda captures m and x by reference. This holds only because run calls it before
    // returning.
    connect(p.w.group, &QSpinBox::valueChanged, this, [this, m](int x) { run([&] { m->group.setValue(x); }); });
    connect(p.w.number, &QSpinBox::valueChanged, this, [this, m](int x) { run([&] { m->number.setValue(x); }); });
    connect(p.w.id, &QSpinBox::valueChanged, this, [this, m](int x) { run([&] { m->id.setValue(x); }); });
    // The Picker is copied into pickers_. The widgets it points to are owned by the box.
    pickers_.push_back(p);
    return box;
}

QGroupBox* PolzProtPageBase::makeGridGroup(ConsoleGridModel& grid, const QString& title, const char* groupName,
                                           const char* gridName, std::vector<int> multiples) {
    // view_ keeps the grid view made here. sync refreshes it, and the constructors connect its row
    // signals after this call.
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(groupName));
    auto* l = new QVBoxLayout(box);
    view_ = new ConsoleGridView(grid, QString::fromLatin1(gridName), box);
    view_->setColumnMultiples(std::move(multiples));
    l->addWidget(view_);
    return box;
}

QWidget* PolzProtPageBase::makeSettingsRow(const std::array<const char*, 8>& names,
                                           const std::array<const char16_t*, 4>& captions,
                                           std::array<QString, 4>& texts) {
    // Lays the four settings out as a two-by-two grid of caption and value pairs. names[2*i] is
    // the caption and names[2*i+1] the value. Example: index 2 goes to row 1, columns 0 and 1;
    // index 1 goes to row 0, columns 2 and 3.
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 2, 4, 2);
    for (ProtSetting s : kProtSettings) {
        const auto i = std::size_t(s);
        QLabel* cap = namedLabel(names[2 * i], w);
        cap->setText(QString::fromUtf16(captions[i]));
        QLabel* value = namedLabel(names[2 * i + 1], w);
        value->setCursor(Qt::PointingHandCursor);
        value->setMinimumWidth(200);
        // The view filters the value labels' events, and eventFilter turns a mouse release into
        // settingLabelClicked.
        value->installEventFilter(this);
        g->addWidget(cap, int(i) / 2, int(i) % 2 * 2);
        g->addWidget(value, int(i) / 2, int(i) % 2 * 2 + 1);
        settingLabels_[i] = value;
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Only a pointer to the model's texts is kept. The array, a member of the page model, must
    // outlive the view, and sync reads it each time.
    settingTexts_ = &texts;
    return w;
}

// A mouse release on one of the four value labels runs the subclass's settingLabelClicked through
// run and is consumed. All other events pass on to QWidget.
bool PolzProtPageBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (ProtSetting s : kProtSettings)
            if (watched == settingLabels_[std::size_t(s)]) {
                run([this, s] { settingLabelClicked(s); });
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// For every picker, true shows the ID caption, spin and label and hides the group and number
// pairs; false does the reverse.
void PolzProtPageBase::ShowPolzProtIdEditors(bool ids) {
    for (const Picker& p : pickers_) {
        for (QWidget* w : p.w.idEditors) w->setVisible(ids);
        for (QWidget* w : p.w.pairEditors) w->setVisible(!ids);
    }
}

// Rewrites each picker's spins and labels from its model. The setting labels are filled only when
// makeSettingsRow bound a texts array, and the grid is refreshed only when makeGridGroup made one.
void PolzProtPageBase::sync() {
    for (const Picker& p : pickers_) {
        syncSpinBox(p.w.id, p.model->id);
        syncSpinBox(p.w.group, p.model->group);
        syncSpinBox(p.w.number, p.model->number);
        p.w.name->setText(p.model->name);
        p.w.sym->setText(p.model->sym);
        p.w.idLabel->setText(p.model->idLabel);
    }
    if (settingTexts_)
        for (std::size_t i = 0; i < settingLabels_.size(); ++i) settingLabels_[i]->setText((*settingTexts_)[i]);
    if (view_) view_->refresh();
}

// ---------------------------------------------------------------------------
// "АСУ"

PolzProtASUPageView::PolzProtASUPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent)
    : PolzProtPageBase(parent), page_(locks, std::move(bounded)) {
    // The settings row goes on top, then the grid, which gets stretch 1 and takes the extra
    // height, then the source and exchange pickers side by side.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);
    // Names go in pairs of caption and value, in ProtSetting order.
    v->addWidget(makeSettingsRow({"Label10", "Label11", "Label25", "Label26", "Label36", "Label37", "Label16", "Label21"},
                                 {u"Адрес:", u"Скорость:", u"Cтоп биты", u"Ед.измер."}, page_.settingLabels));

    v->addWidget(makeGridGroup(page_.grid, QStringLiteral(u"Список параметров источника"), "GroupBoxIst", "StringGrid5",
                               {1, 8, 3}),
                 1);

    auto* lower = new QHBoxLayout;
    QGroupBox* src = makePicker(page_.source, QStringLiteral(u"Источник"), "GrBoxIst",
                                {"SpinEditPI_ID", "SpinEditPI_Gr", "SpinEditPI_InGr", "LabPI_Name", "LabPI_Sym", "LabPI_ID"});
    auto* row = new QHBoxLayout;
    QPushButton* add = button("Button60", u"Добавить", kHintAdd, src);
    QPushButton* edit = button("Button57", u"Редактировать", kHintEdit, src);
    QPushButton* del = button("Button58", u"Удалить", kHintDelete, src);
    for (QPushButton* b : {add, edit, del}) row->addWidget(b);
    // The source buttons go in row 2 under its spins, spanning five columns like the exchange row.
    static_cast<QGridLayout*>(src->layout())->addLayout(row, 2, 0, 1, 5);
    QGroupBox* obm = makePicker(page_.exchange, QStringLiteral(u"Настройка обмена"), "GrBoxObm",
                                {"SpinEditPO_ID", "SpinEditPO_Gr", "SpinEditPO_InGr", "LabPO_Name", "LabPO_Sym", "LabPO_ID"});
    // Wraps the protected run so that the free function addExchangeButtons can route clicks
    // through it.
    const auto runner = [this](const std::function<void()>& f) { run(f); };
    addExchangeButtons(obm, {{"Button30", "Button23", "Button64", "Button54"}, "Button62"}, this, page_, runner);
    lower->addWidget(src, 1);
    lower->addWidget(obm, 1);
    v->addLayout(lower);

    connect(add, &QPushButton::clicked, this, [this] { run([this] { page_.Button60Click(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { run([this] { page_.Button57Click(); }); });
    connect(del, &QPushButton::clicked, this, [this] { run([this] { page_.Button58Click(); }); });
    // On this page, selecting a row and clicking one call different handlers; the TMC page calls
    // the same one for both.
    connect(view_, &ConsoleGridView::rowSelected, this, [this] { run([this] { page_.StringGrid5SelectCell(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] { run([this] { page_.StringGrid5Click(); }); });
    // Shows the models' starting state before any handler has run.
    sync();
}

// Called from eventFilter inside run, so the view syncs after the setting is loaded.
void PolzProtASUPageView::settingLabelClicked(ProtSetting s) { page_.loadSetting(s); }

// ---------------------------------------------------------------------------
// "ТМС"

PolzProtTMCPageView::PolzProtTMCPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent)
    : PolzProtPageBase(parent), page_(locks, std::move(bounded)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 5, 0);
    v->addWidget(makeSettingsRow({"Label18", "Label19", "Label39", "Label41", "Label40", "Label42", "Label43", "Label44"},
                                 {u"Адрес", u"Скорость:", u"Cтоп биты:", u"Ед.измер.:"}, page_.settingLabels));

    v->addWidget(makeGridGroup(page_.grid, QStringLiteral(u"Структура протокола ТМС"), "GroupBox40", "StringGridTMC",
                               {1, 6, 3, 6, 3}),
                 1);

    auto* lower = new QHBoxLayout;
    // The source and value pickers sit together in the "Параметр Зуро" group and share its add,
    // edit and delete row; the exchange picker stands beside it.
    auto* zuro = new QGroupBox(QStringLiteral(u"Параметр Зуро"), this);
    zuro->setObjectName(QStringLiteral("GroupBox43"));
    auto* zv = new QGridLayout(zuro);
    QGroupBox* src = makePicker(page_.source, QStringLiteral(u"Источник"), "GroupBox38",
                                {"SpinEditPI_IDT", "SpinEditPI_GrT", "SpinEditPI_InGrT", "LabPI_NameT", "LabPI_SymT",
                                 "LabPI_IDT"});
    QGroupBox* val = makePicker(page_.value, QStringLiteral(u"Значение"), "GroupBox39",
                                {"SpinEditPV_IDT", "SpinEditPV_GrT", "SpinEditPV_InGrT", "LabPV_NameT", "LabPV_SymT",
                                 "LabPV_IDT"});
    // makePicker parents the boxes to the view, and here they move under zuro, whose grid holds
    // them.
    src->setParent(zuro);
    val->setParent(zuro);
    zv->addWidget(src, 0, 0);
    zv->addWidget(val, 0, 1);
    auto* row = new QHBoxLayout;
    QPushButton* add = button("Button70", u"Добавить", kHintAdd, zuro);
    QPushButton* edit = button("Button71", u"Редактировать", kHintEdit, zuro);
    QPushButton* del = button("Button69", u"Удалить", kHintDelete, zuro);
    for (QPushButton* b : {add, edit, del}) row->addWidget(b);
    zv->addLayout(row, 1, 0, 1, 2);
    QGroupBox* obm = makePicker(page_.exchange, QStringLiteral(u"Настройка обмена"), "GroupBox42",
                                {"SpinEditPO_IDT", "SpinEditPO_GrT", "SpinEditPO_InGrT", "LabPO_NameT", "LabPO_SymT",
                                 "LabPO_IDT"});
    const auto runner = [this](const std::function<void()>& f) { run(f); };
    addExchangeButtons(obm, {{"Button55", "Button73", "Button72", "Button74"}, "Button75"}, this, page_, runner);
    lower->addWidget(zuro, 1);
    // Top alignment keeps the exchange group at its natural height beside the taller zuro group.
    lower->addWidget(obm, 1, Qt::AlignTop);
    v->addLayout(lower);

    connect(add, &QPushButton::clicked, this, [this] { run([this] { page_.Button70Click(); }); });
    connect(edit, &QPushButton::clicked, this, [this] { run([this] { page_.Button71Click(); }); });
    connect(del, &QPushButton::clicked, this, [this] { run([this] { page_.Button69Click(); }); });
    // The row selection leads to what the row click does.
    connect(view_, &ConsoleGridView::rowSelected, this, [this] { run([this] { page_.StringGridTMCClick(); }); });
    connect(view_, &ConsoleGridView::rowClicked, this, [this] { run([this] { page_.StringGridTMCClick(); }); });
    sync();
}

// Called from eventFilter inside run, so the view syncs after the setting is loaded.
void PolzProtTMCPageView::settingLabelClicked(ProtSetting s) { page_.loadSetting(s); }

// ---------------------------------------------------------------------------

namespace {

template <typename View>
View* placeInto(ConsoleEditorWindow& w, const char* frame, ConsoleFillingFlags& locks, std::function<bool()> bounded) {
    // Creates the view as a child of the named frame and fills the frame through a new layout. A
    // QWidget takes only one layout, so the frame must have none yet.
    QWidget* host = w.page(QString::fromLatin1(frame));
    auto* view = new View(locks, std::move(bounded), host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(2, 2, 0, 2);
    l->addWidget(view);
    return view;
}

// The row clicks of both grids with the preparation's locks released, so the
// pickers show the current rows.
void showCurrentRows(ConsoleFillingFlags& flags, const ConsolePolzProtPages& p) {
    // The whole flags struct is copied, but only spins and grids are cleared and put back.
    const ConsoleFillingFlags held = flags;
    flags.spins = flags.grids = false;
    // Both pages' current rows are shown, whichever tab is visible.
    p.asu->page().StringGrid5Click();
    p.tmc->page().StringGridTMCClick();
    flags.spins = held.spins;
    flags.grids = held.grids;
    // Views sync only after the flags are restored.
    p.asu->sync();
    p.tmc->sync();
}

}  // namespace

// Shows the active tab's current row in its pickers. When the tab widget is missing or another tab
// is current, only FormResize runs.
void PageContProtChange(ConsoleEditorWindow& w, const ConsolePolzProtPages& p) {
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageContProt"));
    QWidget* current = tabs ? tabs->currentWidget() : nullptr;
    if (current == w.page(QStringLiteral("TabSh_ProtASU"))) {
        p.asu->page().StringGrid5Click();
        p.asu->sync();
    } else if (current == w.page(QStringLiteral("TabSh_ProtTMC"))) {
        p.tmc->page().StringGridTMCClick();
        p.tmc->sync();
    }
    w.FormResize();
}

ConsolePolzProtPages installPolzProtPages(ConsoleEditorWindow& w) {
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    // contr may be null, and then bounded returns false. The check box is read at each call, so
    // toggling it later changes the answer.
    const auto bounded = [contr] { return contr && contr->isChecked(); };
    // Both page models share the window's filling flags by reference.
    ConsoleFillingFlags& flags = w.state().filling;
    ConsolePolzProtPages p;
    p.asu = placeInto<PolzProtASUPageView>(w, "TabSh_ProtASU", flags, bounded);
    p.tmc = placeInto<PolzProtTMCPageView>(w, "TabSh_ProtTMC", flags, bounded);

    ConsoleEditorPageHooks& h = w.hooks();
    // The hook lambdas copy p, which is two pointers, so they keep working after this function
    // returns.
    chain(h.initPolzProtEditors, [p] {
        // A nonzero YesBaseID switches both pages to the ID editors.
        const bool ids = model().ProjectNastr.YesBaseID != 0;
        p.asu->ShowPolzProtIdEditors(ids);
        p.tmc->ShowPolzProtIdEditors(ids);
    });
    chain(h.fillPolzProtASUHead, [p] {
        p.asu->page().InitGridPolzProtASU();
        p.asu->sync();
    });
    // Rebuilds both page models before syncing both views.
    const auto refill = [p] {
        p.asu->page().RefrPolzProtASU();
        p.tmc->page().RefrPolzProtTMC();
        p.asu->sync();
        p.tmc->sync();
    };
    chain(h.fillPolzProt, refill);
    // flags refers to the window's state, which the hook's lambda reaches by reference.
    chain(h.showCurrentRows, [p, &flags] { showCurrentRows(flags, p); });
    // Cancel puts the protocols back; their grids follow, or a row shown
    // would no longer be the row an edit or a deletion changes.
    chain(h.cancelPolzProt, [p, refill, &flags] {
        refill();
        showCurrentRows(flags, p);
    });
    // Without the tab widget, no tab-change handling is connected.
    if (auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageContProt")))
        QObject::connect(tabs, &QTabWidget::currentChanged, &w, [&w, p] { PageContProtChange(w, p); });
    return p;
}

}  // namespace movra
