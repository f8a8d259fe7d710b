/*
 * Builds the alarm-route page: a tree of the alarms in consoleTables().EventU, a scroll area of
 * read-only boxes that show the windows of the selected alarm's route, and a floating panel that
 * edits one window. Tree nodes carry their EventU position and boxes carry their window number,
 * and route lookup, saving and cutting pass those numbers to FindRouteWindow, SaveRouteWindow and
 * CutRouteWindows. CurWindNum, WindEditMode and panelEntry_ tie the panel to its alarm and window,
 * and panelOpened_ keeps the form as it was opened. installTroublPage places the page and assigns
 * the editor hooks that prepare, fill, cancel and close it.
 */
#include "console/ui/console_troubl_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "console/console_editor_state.h"
#include "console/console_routes.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_widgets.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

constexpr int kEntryRole = Qt::UserRole;          // image index: position in EventU
constexpr int kSelectedIndexRole = Qt::UserRole + 1;  // selected-image index: the entry's index
// Name of the dynamic property in which each route box keeps its window number.
const char* const kTag = "tag";

// Returns nullptr for -1, which selectedEntry gives when no node is current, and for any position
// past the end of EventU. Callers can therefore pass a stale or missing selection without checking
// it first.
const TEventU* entryAt(int entry) {
    const auto& list = consoleTables().EventU;
    if (entry < 0 || static_cast<std::size_t>(entry) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(entry)];
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPlainTextEdit* memo(const char* name, QWidget* parent, int height) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setFixedHeight(height);
    return m;
}

QSpinBox* spin(const char* name, int lo, int hi, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    return s;
}

// Windows system colour numbers and the palette roles that stand for them.
QPalette::ColorRole systemRole(int index) {
    switch (index) {
    case 5: return QPalette::Base;             // window
    case 8: return QPalette::Text;             // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 18: return QPalette::ButtonText;
    case 23: return QPalette::ToolTipText;     // info text
    case 24: return QPalette::ToolTipBase;     // info background
    case 17: return QPalette::PlaceholderText; // grey text
    case 7: return QPalette::WindowText;       // menu text
    default: return QPalette::Window;
    }
}

// Fill goes to both Base and Window, so a text box's viewport and a group box's background both
// take it. Font goes to Text and WindowText. System colours are resolved against the application
// palette, not the widget's own palette.
void paintBox(QWidget* w, std::int32_t fill, std::int32_t font) {
    QPalette p = w->palette();
    const QPalette base = QApplication::palette();
    p.setColor(QPalette::Base, consoleQColor(fill, base));
    p.setColor(QPalette::Window, consoleQColor(fill, base));
    p.setColor(QPalette::Text, consoleQColor(font, base));
    p.setColor(QPalette::WindowText, consoleQColor(font, base));
    w->setPalette(p);
}

}  // namespace

// A non-negative value holds red in its low byte, then green, then blue, so 255 gives pure red and
// 65280 pure green. The top byte is ignored.
QColor consoleQColor(std::int32_t c, const QPalette& palette) {
    if (c < 0) return palette.color(QPalette::Active, systemRole(c & 0xFF));
    const auto v = static_cast<std::uint32_t>(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// This is the reverse of the RGB branch of consoleQColor. The result is never negative, so a
// colour picked in the dialog is always stored as RGB and never as a system colour. Alpha is
// dropped.
std::int32_t consoleColorValue(const QColor& c) {
    const QColor rgb = c.toRgb();
    return std::int32_t(rgb.red()) | (std::int32_t(rgb.green()) << 8) | (std::int32_t(rgb.blue()) << 16);
}

// Lays out the alarm tree on the left and the route area on the right. Column 1 stretches, so the
// route area takes any extra width. The bottom panel spans both columns.
ConsoleTroublPage::ConsoleTroublPage(ConsoleEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("TroublPage"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);

    auto* alarms = new QGroupBox(QStringLiteral(u"Аварии"), this);
    alarms->setObjectName(QStringLiteral("GroupBoxAlarms"));
    auto* al = new QVBoxLayout(alarms);
    al->setContentsMargins(3, 3, 3, 3);
    tree_ = new QTreeWidget(alarms);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    al->addWidget(tree_);
    alarms->setMinimumWidth(320);
    grid->addWidget(alarms, 0, 0);

    routeArea_ = new QScrollArea(this);
    routeArea_->setObjectName(QStringLiteral("PanPerentWind"));
    // The host is not resized by the scroll area; layoutRouteBoxes sizes it to the viewport width.
    // With no horizontal scroll bar, only vertical scrolling shows boxes that lie below the
    // viewport.
    routeArea_->setWidgetResizable(false);
    routeArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    routeHost_ = new QWidget;
    routeHost_->setObjectName(QStringLiteral("PanPerentWindHost"));
    routeArea_->setWidget(routeHost_);
    // Viewport resizes reach eventFilter, which lays the boxes out again for the new size.
    routeArea_->viewport()->installEventFilter(this);
    grid->addWidget(routeArea_, 0, 1);
    grid->setColumnStretch(1, 1);

    panel24_ = new QGroupBox(this);
    panel24_->setObjectName(QStringLiteral("Panel24"));
    auto* bottom = new QHBoxLayout(panel24_);
    bottom->setContentsMargins(6, 4, 6, 4);
    buttNowMarsh_ = new QPushButton(QStringLiteral(u"Создать маршрут"), panel24_);
    buttNowMarsh_->setObjectName(QStringLiteral("ButtNowMarsh"));
    buttTrEdit_ = new QPushButton(QStringLiteral("Edit"), panel24_);
    buttTrEdit_->setObjectName(QStringLiteral("ButtTrEdit"));
    buttTrDel_ = new QPushButton(QStringLiteral("Delete"), panel24_);
    buttTrDel_->setObjectName(QStringLiteral("ButtTrDel"));
    for (QPushButton* b : {buttNowMarsh_, buttTrEdit_, buttTrDel_}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    // The workbook buttons; the workbook exchange connects them.
    bottom->addWidget(workbookButton("SpeedButton13", WorkbookWay::Export, panel24_));
    bottom->addWidget(workbookButton("SpeedButton14", WorkbookWay::Import, panel24_));
    bottom->addSpacing(20);
    auto* countBox = new QVBoxLayout;
    countBox->addWidget(label("Label55", QStringLiteral(u"Max количество окон"), panel24_));
    // A window count of 0 is allowed and gives a route area with no boxes.
    spEdMacCountWind_ = spin("SpEdMacCountWind", 0, kRouteBoxesMax, panel24_);
    countBox->addWidget(spEdMacCountWind_);
    bottom->addLayout(countBox);
    bottom->addSpacing(20);
    auto* limits = new QGridLayout;
    limits->addWidget(label("Label56", QStringLiteral(u"Мах количество символов наименований:"), panel24_), 0, 0, 1, 3);
    spEdLw_ = spin("SpEd_Lw", kRouteLimitMin, kRouteLimitMax, panel24_);
    spEdLh_ = spin("SpEd_Lh", kRouteLimitMin, kRouteLimitMax, panel24_);
    spEdLk_ = spin("SpEd_Lk", kRouteLimitMin, kRouteLimitMax, panel24_);
    int col = 0;
    for (auto [s, caption] : {std::pair{spEdLw_, u"Окна"}, std::pair{spEdLh_, u"Help"}, std::pair{spEdLk_, u"Кнопки"}}) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(QString::fromUtf16(caption), panel24_));
        h->addWidget(s);
        limits->addLayout(h, 1, col++);
    }
    bottom->addLayout(limits);
    bottom->addStretch(1);
    grid->addWidget(panel24_, 1, 0, 1, 2);

    // The floating panel is built after the page's own widgets, so it is a later child of the page
    // and sits above the route area.
    buildWindowPanel();

    connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // The node's route text is refreshed before the click handling. A null current node, such as
    // after tree_->clear(), is ignored by both calls.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        TreeView1GetSelectedIndex(cur);
        TreeView1Click();
    });
    // The tree's key releases and its viewport's right-button presses are handled in eventFilter.
    // Enter and right-click then select an alarm just as a left click does.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    connect(buttNowMarsh_, &QPushButton::clicked, this, [this] { ButtNowMarshClick(); });
    connect(buttTrEdit_, &QPushButton::clicked, this, [this] { ButtTrEditClick(); });
    connect(buttTrDel_, &QPushButton::clicked, this, [this] { ButtTrDelClick(); });
    connect(spEdMacCountWind_, &QSpinBox::valueChanged, this, [this] { SpEdMacCountWindChange(); });
    connect(spEdLw_, &QSpinBox::valueChanged, this, [this] { SpEd_LwChange(); });
    connect(spEdLh_, &QSpinBox::valueChanged, this, [this] { SpEd_LhChange(); });
    connect(spEdLk_, &QSpinBox::valueChanged, this, [this] { SpEd_LkChange(); });

    // A std::function member that returns nullopt when the dialog is cancelled, which QColorDialog
    // reports as an invalid colour. chooseColor does nothing while it is unset.
    pickColor = [this](const QColor& start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, this);
        if (!c.isValid()) return std::nullopt;
        return c;
    };
}

void ConsoleTroublPage::buildWindowPanel() {
    // The panel is a child of the page but is placed in no layout. It floats at a fixed spot above
    // the tree and route area, and its filled background hides what lies under it. It starts
    // hidden and is dragged through eventFilter.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("Pan_AddWind"));
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    panel_->installEventFilter(this);
    auto* g = new QGridLayout(panel_);
    g->setContentsMargins(8, 4, 8, 8);
    g->setVerticalSpacing(2);

    label54_ = label("Label54", QString(), panel_);
    QFont bold = label54_->font();
    bold.setBold(true);
    label54_->setFont(bold);
    staticText4_ = label("StaticText4", QString(), panel_);
    staticText3_ = label("StaticText3", QString(), panel_);
    // A framed label serves as the close button; eventFilter closes the panel when the mouse is
    // released over it.
    auto* close = new QLabel(QStringLiteral("X"), panel_);
    close->setObjectName(QStringLiteral("Panel34"));
    close->setFrameShape(QFrame::Panel);
    close->setFrameShadow(QFrame::Raised);
    close->setAlignment(Qt::AlignCenter);
    close->setFixedSize(22, 20);
    close->setCursor(Qt::PointingHandCursor);
    close->installEventFilter(this);
    panel34_ = close;
    auto* head = new QHBoxLayout;
    head->addWidget(label54_, 1);
    head->addWidget(staticText4_);
    head->addSpacing(10);
    head->addWidget(staticText3_);
    head->addSpacing(10);
    head->addWidget(close);
    g->addLayout(head, 0, 0, 1, 2);

    memo5_ = memo("Memo5", panel_, 40);
    memo6_ = memo("Memo6", panel_, 90);
    memo7_ = memo("Memo7", panel_, 28);
    memo8_ = memo("Memo8", panel_, 28);
    memo10_ = memo("Memo10", panel_, 28);
    // Key presses in the help text go to eventFilter, which updates the length shown in Label70.
    memo6_->installEventFilter(this);
    label70_ = label("Label70", QString(), panel_);
    g->addWidget(label("Label50", QString(), panel_), 1, 0, 1, 2);
    g->addWidget(memo5_, 2, 0, 1, 2);
    auto* helpHead = new QHBoxLayout;
    helpHead->addWidget(label("Label51", QString(), panel_), 1);
    helpHead->addWidget(label70_);
    g->addLayout(helpHead, 3, 0, 1, 2);
    g->addWidget(memo6_, 4, 0, 1, 2);
    g->addWidget(label("Label52", QString(), panel_), 5, 0);
    g->addWidget(label("Label53", QString(), panel_), 5, 1);
    g->addWidget(memo7_, 6, 0);
    g->addWidget(memo8_, 6, 1);
    chBoxESC_ = new QCheckBox(panel_);
    chBoxESC_->setObjectName(QStringLiteral("ChBoxESC"));
    auto* escHead = new QHBoxLayout;
    escHead->addWidget(chBoxESC_);
    escHead->addWidget(label("Label68", QString(), panel_), 1);
    g->addLayout(escHead, 7, 0);
    g->addWidget(memo10_, 8, 0);

    auto* jump = new QGroupBox(panel_);
    jump->setObjectName(QStringLiteral("GroupBoxJump"));
    auto* jl = new QGridLayout(jump);
    jl->setContentsMargins(4, 2, 4, 2);
    checkBox160_ = new QCheckBox(QStringLiteral(u"Переход на № окна"), jump);
    checkBox160_->setObjectName(QStringLiteral("CheckBox160"));
    spinTpYes_ = spin("SpinEdit_TpYes", 0, kRouteBoxesMax, jump);
    spinTpNot_ = spin("SpinEdit_TpNot", 0, kRouteBoxesMax, jump);
    jl->addWidget(checkBox160_, 0, 0, 1, 2);
    jl->addWidget(new QLabel(QStringLiteral(u"Да ---->"), jump), 1, 0);
    jl->addWidget(spinTpYes_, 1, 1);
    jl->addWidget(new QLabel(QStringLiteral(u"Нет ---->"), jump), 2, 0);
    jl->addWidget(spinTpNot_, 2, 1);
    g->addWidget(jump, 7, 1, 3, 1);

    cheBoxNormTr_ = new QCheckBox(QStringLiteral(u"Норма"), panel_);
    cheBoxNormTr_->setObjectName(QStringLiteral("CheBoxNormTr"));
    auto* colours = new QHBoxLayout;
    colours->addWidget(cheBoxNormTr_);
    // Each tuple gives the member that receives the group box, its object name, its caption and
    // its "..." button name. Writing through the pointer fills groupBox50_ and groupBox51_, which
    // setSamples paints below.
    for (auto [box, name, caption, button] :
         {std::tuple{&groupBox50_, "GroupBox50", u"Заливка", "SpeedButton11"},
          std::tuple{&groupBox51_, "GroupBox51", u"Шрифт", "SpeedButton12"}}) {
        auto* b = new QGroupBox(QString::fromUtf16(caption), panel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoFillBackground(true);
        b->setMinimumSize(90, 44);
        auto* bl = new QHBoxLayout(b);
        bl->setContentsMargins(4, 2, 4, 2);
        auto* pick = new QToolButton(b);
        pick->setObjectName(QString::fromLatin1(button));
        pick->setText(QStringLiteral("..."));
        bl->addStretch(1);
        bl->addWidget(pick);
        *box = b;
        colours->addWidget(b);
    }
    auto* save = new QPushButton(QStringLiteral(u"Сохранить"), panel_);
    save->setObjectName(QStringLiteral("Button84"));
    save->setAutoDefault(false);
    colours->addStretch(1);
    colours->addWidget(save);
    g->addLayout(colours, 10, 0, 1, 2);

    panel_->resize(560, 470);
    panel_->move(40, 20);
    panel_->hide();
    // This must come after the loop, because setSamples paints groupBox50_ and groupBox51_.
    setSamples(clSkyBlue, clWindowText);

    connect(checkBox160_, &QCheckBox::toggled, this, [this] { CheckBox160Click(); });
    connect(chBoxESC_, &QCheckBox::toggled, this, [this] { ChBoxESCClick(); });
    connect(spinTpYes_, &QSpinBox::valueChanged, this, [this] { SpinEdit_TpYesChange(); });
    connect(spinTpNot_, &QSpinBox::valueChanged, this, [this] { SpinEdit_TpNotChange(); });
    // The colour buttons are found by name because the loop above kept only their group boxes.
    connect(panel_->findChild<QToolButton*>(QStringLiteral("SpeedButton11")), &QToolButton::clicked, this,
            [this] { SpeedButton11Click(); });
    connect(panel_->findChild<QToolButton*>(QStringLiteral("SpeedButton12")), &QToolButton::clicked, this,
            [this] { SpeedButton12Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Button84Click(); });
}

// ---------------------------------------------------------------------------
// Preparation

void ConsoleTroublPage::InitTroublPage() {
    // Resets the page for a new editing session: spin limits, empty memos, label texts, unticked
    // panel boxes, an empty tree and the name-length limits read from the tables.
    for (QSpinBox* s : {spEdMacCountWind_, spinTpYes_, spinTpNot_}) s->setMaximum(kRouteBoxesMax);
    for (QPlainTextEdit* m : {memo5_, memo6_, memo7_, memo8_, memo10_}) m->clear();
    for (auto [name, text] : {std::pair{"Label50", u"Наменование окна"},
                              std::pair{"Label51", u"Информация к действию (для переноса строки вставлять символ \"|\"."},
                              std::pair{"Label52", u"Наименование кнопки \"Да\""},
                              std::pair{"Label53", u"Наименование кнопки \"Нет\""},
                              std::pair{"Label68", u"Наименование кнопки \"Отмена\""}})
        panel_->findChild<QLabel*>(QString::fromLatin1(name))->setText(QString::fromUtf16(text));
    // The box is ticked while its handler is held back, so the search panel
    // is shown with it: box and panel never disagree after a showing.
    if (auto* find = window()->findChild<QCheckBox*>(QStringLiteral("CheckBoxFind"))) {
        find->setChecked(true);
        if (auto* p = window()->findChild<QWidget*>(QStringLiteral("Panel25"))) p->setVisible(true);
    }
    cheBoxNormTr_->setChecked(false);
    chBoxESC_->setChecked(false);
    memo10_->setEnabled(false);
    panel24_->setTitle(QString());
    tree_->clear();
    // This goes through SpEdMacCountWindChange, which returns at once while state_.filling.spins
    // is set.
    spEdMacCountWind_->setValue(kRouteBoxesMax);
    // A limit outside the spin edit's range comes back brought into it.
    auto& t = consoleTables();
    spEdLw_->setValue(t.DlNameWind);
    spEdLh_->setValue(t.DlHelpWind);
    spEdLk_->setValue(t.DlNameKnWind);
    // setValue clamps an out-of-range limit but emits no change when the spin already holds that
    // value. The direct calls write the clamped limits back into the tables in every case.
    SpEd_LwChange();
    SpEd_LhChange();
    SpEd_LkChange();
    WindEditMode = false;
}

void ConsoleTroublPage::CreateRouteWindowBoxes() {
    // Old boxes are deleted before new ones are made, so the count always matches the spin. Each
    // new box stays hidden until ShowRouteWindows finds a window for its number.
    for (QPlainTextEdit* b : boxes_) delete b;
    boxes_.clear();
    const int n = spEdMacCountWind_->value();
    for (int k = 0; k < n; ++k) {
        auto* b = new QPlainTextEdit(routeHost_);
        b->setObjectName(QStringLiteral("RouteBox%1").arg(k));
        b->setProperty(kTag, k);
        b->setReadOnly(true);
        b->setPlainText(QStringLiteral(u"Окно № ") + QString::number(k));
        b->setToolTip(QStringLiteral(u"Пойди туда - не знаю куда!!!"));
        b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        paintBox(b, clInfoBk, clWindowText);
        // Clicks on a box land on its viewport. eventFilter turns them into Memo9Click with the
        // box's number.
        b->viewport()->installEventFilter(this);
        b->hide();
        boxes_.push_back(b);
    }
    layoutRouteBoxes();
}

void ConsoleTroublPage::layoutRouteBoxes() {
    // routeBoxRect places each box from its number and the viewport size. The host is made at
    // least as tall as the viewport, and 10 pixels taller than the last box's bottom edge, so the
    // vertical bar can reach it.
    const QSize area = routeArea_->viewport()->size();
    int bottom = 0;
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
        const QRect r = routeBoxRect(int(k), area.width(), area.height());
        boxes_[k]->setGeometry(r);
        bottom = r.bottom() + 1;
    }
    routeHost_->resize(area.width(), std::max(area.height(), bottom + 10));
}

void ConsoleTroublPage::FillAlarmTree() {
    // Without parameters an error is shown and the tree is left as it was, not cleared.
    if (model().TblParam.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), QStringLiteral(u"Ошибка"),
                             mb::IconError);
        return;
    }
    tree_->clear();
    QTreeWidgetItem* word = nullptr;
    const auto& list = consoleTables().EventU;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TEventU& e = list[i];
        QTreeWidgetItem* node = nullptr;
        // A group entry (InMegGr) starts a top-level node, and each later non-group entry goes
        // under the latest group. Entries before the first group stay at top level. [G1, a, b, G2,
        // c] gives G1 with a and b, then G2 with c.
        if (e.InMegGr) node = word = new QTreeWidgetItem(tree_);
        else if (word) node = new QTreeWidgetItem(word);
        else node = new QTreeWidgetItem(tree_);
        node->setText(0, alarmNodeText(e));
        node->setData(0, kEntryRole, int(i));
        node->setData(0, kSelectedIndexRole, e.index);
    }
}

// ---------------------------------------------------------------------------
// The tree

int ConsoleTroublPage::selectedEntry() const {
    const QTreeWidgetItem* node = tree_->currentItem();
    return node ? node->data(0, kEntryRole).toInt() : -1;
}

// Nodes whose alarm has a route are given the route text. Nodes of alarms without a route keep the
// text they already have.
void ConsoleTroublPage::TreeView1GetSelectedIndex(QTreeWidgetItem* node) {
    if (!node) return;
    if (const TEventU* e = entryAt(node->data(0, kEntryRole).toInt()); e && e->YesMarsh)
        node->setText(0, alarmNodeRouteText(*e));
}

void ConsoleTroublPage::refreshRouteMarks() {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) TreeView1GetSelectedIndex(*it);
}

// An alarm without a route can only be given one, and an alarm with a route can only be edited or
// cut.
void ConsoleTroublPage::setRouteButtons(bool hasRoute) {
    buttNowMarsh_->setEnabled(!hasRoute);
    buttTrEdit_->setEnabled(hasRoute);
    buttTrDel_->setEnabled(hasRoute);
}

void ConsoleTroublPage::TreeView1Click() {
    // Nothing happens while the editor is busy or when no node is selected.
    if (state_.EditorBusy || !tree_->currentItem()) return;
    const int entry = selectedEntry();
    // The panel writes the route of the alarm it was opened for; left open on
    // another alarm, its "Сохранить" would write (or, creating, cut) that
    // alarm's route instead.
    if (panel_->isVisible() && entry != panelEntry_) Panel34Click();
    if (const TEventU* e = entryAt(entry)) setRouteButtons(e->YesMarsh);
    ShowRouteWindows(entry);
    focusTree();
}

void ConsoleTroublPage::focusTree() {
    // Focus is only moved to a visible tree.
    if (tree_->isVisible()) tree_->setFocus();
}

// ---------------------------------------------------------------------------
// The route area

void ConsoleTroublPage::setSamples(std::int32_t fill, std::int32_t font) {
    // The fill sample is shown with the usual window text, and the font sample is shown on the
    // usual window background. Each sample shows only its own colour.
    fillSample_ = fill;
    fontSample_ = font;
    paintBox(groupBox50_, fill, clWindowText);
    paintBox(groupBox51_, clWindow, font);
}

void ConsoleTroublPage::ShowRouteWindows(int entry) {
    const TEventU* e = entryAt(entry);
    if (!e) return;
    for (QPlainTextEdit* box : boxes_) {
        // FindRouteWindow gives the index in MassWind of the window with this box's number, or a
        // negative value when the route has no such window.
        const int w = FindRouteWindow(entry, box->property(kTag).toInt());
        if (w >= 0) {
            const TWindTr& win = e->MassWind[std::size_t(w)];
            box->setPlainText(routeWindowLines(win).join(QLatin1Char('\n')));
            paintBox(box, win.ColorBrush, win.ColorFont);
            box->setToolTip(QString());
            box->show();
        } else {
            box->clear();
            box->hide();
            box->setToolTip(QString());
            // Each hidden box resets the colour samples to their defaults. ButtNowMarshClick calls
            // this after opening the panel, so a new window starts with the default colours
            // whenever at least one box is hidden.
            setSamples(clSkyBlue, clWindowText);
        }
    }
}

void ConsoleTroublPage::redrawSelectedRoute() {
    if (tree_->currentItem()) ShowRouteWindows(selectedEntry());
}

void ConsoleTroublPage::HighlightRouteWindow(int w) {
    // The highlight lasts until ShowRouteWindows repaints the boxes, for example when the panel is
    // closed.
    for (QPlainTextEdit* box : boxes_)
        if (box->property(kTag).toInt() == w) paintBox(box, clAqua, clRed);
}

void ConsoleTroublPage::Memo9Click(int box) {
    // Only visible boxes can be clicked, and those are the boxes that show a route window. So a
    // click selects an existing window for Edit or Delete.
    CurWindNum = box;
    buttTrEdit_->setEnabled(true);
    buttTrDel_->setEnabled(true);
    buttNowMarsh_->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Route buttons

void ConsoleTroublPage::ButtNowMarshClick() {
    const int entry = selectedEntry();
    const TEventU* e = entryAt(entry);
    if (!e) return;
    // Only an alarm may own a route; group nodes are refused.
    if (e->InMegGr) {
        dialogs().showMessage(QStringLiteral(u"Выберите (аварию)  2-й уровень дерева!"));
        return;
    }
    // A new route starts from window 0: over an existing route it would cut
    // that route back to one window.
    if (e->YesMarsh) {
        setRouteButtons(true);
        return;
    }
    label54_->setText(e->Name);
    staticText3_->clear();
    staticText4_->setText(QStringLiteral(u"№ окна 0"));
    checkBox160_->setChecked(true);
    cheBoxNormTr_->setChecked(false);
    WindEditMode = false;
    panelEntry_ = entry;
    // The opened form is kept so that routePanelPending can tell whether anything has changed
    // since.
    panelOpened_ = panelForm();
    panel_->show();
    panel_->raise();
    // -1 means no window has been chosen. SaveRouteWindow gets this together with WindEditMode
    // false when the first window of the route is created.
    CurWindNum = -1;
    ShowRouteWindows(entry);
    focusTree();
}

void ConsoleTroublPage::ButtTrEditClick() {
    const int entry = selectedEntry();
    // Without a clicked window, CurWindNum is -1 or not in the route, and no panel opens.
    const int w = FindRouteWindow(entry, CurWindNum);
    if (w >= 0) {
        const TEventU& e = *entryAt(entry);
        const TWindTr& win = e.MassWind[std::size_t(w)];
        HighlightRouteWindow(w);
        label54_->setText(e.Name);
        staticText3_->setText(QStringLiteral("-->") + QString::number(win.NomWindParent));
        staticText4_->setText(QStringLiteral(u"№ окна ") + QString::number(win.IndWind));
        memo5_->setPlainText(win.NameWind);
        memo6_->setPlainText(win.NameHelp);
        memo7_->setPlainText(win.NameKnYes);
        memo8_->setPlainText(win.NameKnNot);
        memo10_->setPlainText(win.NameKnESC);
        spinTpYes_->setValue(win.NomWindYes);
        spinTpNot_->setValue(win.NomWindNot);
        chBoxESC_->setChecked(win.YesKnESC);
        // The transition box is the reverse of WindEnd: a window that ends the route has no Yes or
        // No jumps.
        checkBox160_->setChecked(!win.WindEnd);
        setSamples(win.ColorBrush, win.ColorFont);
        cheBoxNormTr_->setChecked(win.YesNorm);
        WindEditMode = true;
        panelEntry_ = entry;
        panelOpened_ = panelForm();
        panel_->show();
        panel_->raise();
    }
    focusTree();
}

void ConsoleTroublPage::ButtTrDelClick() {
    const int entry = selectedEntry();
    if (!entryAt(entry)) return;
    // The question and CutRouteWindows both use the window's index in MassWind. Answering No
    // leaves the route as it was.
    if (const int w = FindRouteWindow(entry, CurWindNum); w >= 0) {
        if (dialogs().messageBox(deleteRouteQuestion(w), QStringLiteral(u"Предупреждение"),
                                 mb::YesNo | mb::IconQuestion) == id::Yes)
            CutRouteWindows(entry, w);
        ShowRouteWindows(entry);
    }
    focusTree();
    // Called again so the route buttons follow whether the alarm still has a route after the cut.
    TreeView1Click();
}

// ---------------------------------------------------------------------------
// The window panel

RouteWindowForm ConsoleTroublPage::panelForm() const {
    RouteWindowForm f;
    f.NameWind = memo5_->toPlainText();
    f.NameHelp = memo6_->toPlainText();
    f.NameKnYes = memo7_->toPlainText();
    f.NameKnNot = memo8_->toPlainText();
    f.NameKnESC = memo10_->toPlainText();
    f.NomWindYes = spinTpYes_->value();
    f.NomWindNot = spinTpNot_->value();
    f.transitions = checkBox160_->isChecked();
    f.YesKnESC = chBoxESC_->isChecked();
    f.YesNorm = cheBoxNormTr_->isChecked();
    f.ColorBrush = fillSample_;
    f.ColorFont = fontSample_;
    return f;
}

bool ConsoleTroublPage::routePanelPending() const {
    // isVisibleTo checks the panel's own shown state, so an open panel with changes counts as
    // pending even while another tab hides the page.
    return panel_->isVisibleTo(panel_->parentWidget()) && panelForm() != panelOpened_;
}

bool ConsoleTroublPage::saveRoutePanel() {
    // A successful save hides the panel. When the save is refused (no target or no window) the
    // panel stays open and false is returned. If the panel was already closed, true is returned.
    Button84Click();
    return !panel_->isVisibleTo(panel_->parentWidget());
}

void ConsoleTroublPage::Button84Click() {
    const RouteWindowForm f = panelForm();
    // NoTarget shows a message and keeps the panel open. NoWindow keeps it open without a message.
    // NoEntry and Saved both close the panel and redraw.
    switch (SaveRouteWindow(selectedEntry(), WindEditMode, CurWindNum, f)) {
    case RouteSaveResult::NoTarget: dialogs().showMessage(QString::fromUtf16(kNoTargetText)); return;
    case RouteSaveResult::NoWindow: return;
    case RouteSaveResult::NoEntry:
    case RouteSaveResult::Saved: break;
    }
    CurWindNum = -1;
    panel_->hide();
    // The alarm has a route now: it is edited or cut, not created again.
    if (const TEventU* e = entryAt(selectedEntry())) setRouteButtons(e->YesMarsh);
    redrawSelectedRoute();
    refreshRouteMarks();
    // The tree's route marks are refreshed before PrepareEventULng is called.
    PrepareEventULng();
    focusTree();
}

void ConsoleTroublPage::Panel34Click() {
    // Closes without saving. The redraw removes the highlight that ButtTrEditClick put on the
    // edited box.
    panel_->hide();
    CurWindNum = -1;
    redrawSelectedRoute();
}

void ConsoleTroublPage::CheckBox160Click() {
    spinTpYes_->setEnabled(checkBox160_->isChecked());
    spinTpNot_->setEnabled(checkBox160_->isChecked());
}

void ConsoleTroublPage::ChBoxESCClick() { memo10_->setEnabled(chBoxESC_->isChecked()); }

void ConsoleTroublPage::SpinEdit_TpYesChange() {
    // A jump past the number of windows is pulled back to it: with 5 windows, typing 7 gives 5.
    // The second change signal finds the values equal and stops.
    if (spinTpYes_->value() > spEdMacCountWind_->value()) spinTpYes_->setValue(spEdMacCountWind_->value());
}

void ConsoleTroublPage::SpinEdit_TpNotChange() {
    if (spinTpNot_->value() > spEdMacCountWind_->value()) spinTpNot_->setValue(spEdMacCountWind_->value());
}

void ConsoleTroublPage::chooseColor(std::int32_t& sample) {
    if (!pickColor) return;
    const auto c = pickColor(consoleQColor(sample, QApplication::palette()));
    if (!c) return;
    // The two samples are told apart by address, so this only works with fillSample_ or
    // fontSample_. The dialog starts from the sample's current colour, with system colours
    // resolved first.
    if (&sample == &fillSample_) setSamples(consoleColorValue(*c), fontSample_);
    else setSamples(fillSample_, consoleColorValue(*c));
}

void ConsoleTroublPage::SpeedButton11Click() { chooseColor(fillSample_); }
void ConsoleTroublPage::SpeedButton12Click() { chooseColor(fontSample_); }

void ConsoleTroublPage::SpEdMacCountWindChange() {
    // Skipped while spins are being filled, because the boxes are then built directly by the
    // fillTroublPage hook.
    if (state_.filling.spins) return;
    CreateRouteWindowBoxes();
    redrawSelectedRoute();
}

// The table gets the limit from routeLimitInRange, not the raw spin value.
void ConsoleTroublPage::copyLimit(QSpinBox* s, std::int32_t& limit) { limit = routeLimitInRange(s->value()); }
void ConsoleTroublPage::SpEd_LwChange() { copyLimit(spEdLw_, consoleTables().DlNameWind); }
void ConsoleTroublPage::SpEd_LhChange() { copyLimit(spEdLh_, consoleTables().DlHelpWind); }
void ConsoleTroublPage::SpEd_LkChange() { copyLimit(spEdLk_, consoleTables().DlNameKnWind); }

void ConsoleTroublPage::cancelRestored() {
    // Redraws the current alarm's route and folds the tree back to its top-level groups.
    redrawSelectedRoute();
    tree_->collapseAll();
}

// ---------------------------------------------------------------------------
// Mouse and keys

bool ConsoleTroublPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == routeArea_->viewport() && type == QEvent::Resize) {
        layoutRouteBoxes();
    } else if (watched == memo6_ && type == QEvent::KeyPress) {
        // The length before the key takes effect.
        label70_->setText(QString::number(memo6_->toPlainText().size()));
    } else if (watched == tree_ && type == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Keyboard moves do not raise itemClicked, so Enter gives the same action as a click.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) TreeView1Click();
    } else if (watched == tree_->viewport() && type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right press first makes the node under the mouse current. TreeView1Click runs even
            // over empty space, and then returns if no node is current.
            if (QTreeWidgetItem* node = tree_->itemAt(me->position().toPoint())) {
                tree_->setCurrentItem(node);
                tree_->setFocus();
            }
            TreeView1Click();
        }
    } else if (watched == panel34_ && type == QEvent::MouseButtonRelease) {
        Panel34Click();
        // The release is consumed so the label does nothing else with it.
        return true;
    } else if (watched == panel_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                                     type == QEvent::MouseButtonRelease)) {
        // Pressing on the panel's background drags the panel. Only mouse events are
        // cast: the panel also receives paint, resize and other events.
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            dragging_ = true;
            // The offset between the mouse and the panel's corner is kept. Each move then places
            // the panel so that the same point stays under the mouse.
            dragFrom_ = me->globalPosition().toPoint() - panel_->pos();
            return true;
        }
        if (type == QEvent::MouseMove && dragging_) {
            panel_->move(me->globalPosition().toPoint() - dragFrom_);
            return true;
        }
        if (type == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            return true;
        }
    } else if (type == QEvent::MouseButtonPress) {
        // Presses on any box viewport are recorded and then passed on, so the box still gets its
        // normal press handling.
        for (QPlainTextEdit* box : boxes_)
            if (watched == box->viewport()) Memo9Click(box->property(kTag).toInt());
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

ConsoleTroublPage* installTroublPage(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSh_TroublSut"));
    auto* page = new ConsoleTroublPage(w.state(), host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(page);

    // The editor's "Поиск" box shows the parameter search panel beside the
    // sub-pages; it sits with the mechanism boxes above them.
    auto* find = new QCheckBox(QStringLiteral(u"Поиск"), &w);
    find->setObjectName(QStringLiteral("CheckBoxFind"));
    // The box is placed in row 1, column 5 only when GroupBoxMechanisms exists and has a grid
    // layout; otherwise it stays an unplaced child of the window.
    if (auto* group = w.findChild<QWidget*>(QStringLiteral("GroupBoxMechanisms")))
        if (auto* g = qobject_cast<QGridLayout*>(group->layout())) g->addWidget(find, 1, 5);
    ConsoleEditorState& state = w.state();
    QObject::connect(find, &QCheckBox::toggled, &w, [&w, &state, find] {
        // Toggles made while check boxes are being filled do not change the search panel or resize
        // the form.
        if (state.filling.checkBoxes) return;
        if (auto* p = w.findChild<QWidget*>(QStringLiteral("Panel25"))) p->setVisible(find->isChecked());
        w.FormResize();
    });

    ConsoleEditorPageHooks& h = w.hooks();
    // The hooks are assigned, not chained, so each one holds only this page's handler.
    h.initTroublPage = [page] { page->InitTroublPage(); };
    h.fillTroublPage = [page] {
        // The boxes are built before the alarm list is rebuilt and the tree is filled, so a route
        // shown later already has its boxes.
        page->CreateRouteWindowBoxes();
        RebuildEventUFromNet();
        page->FillAlarmTree();
    };
    h.cancelTroubl = [page] { page->cancelRestored(); };
    h.closeRoutePanel = [page] { page->Panel34Click(); };
    h.routePanelPending = [page] { return page->routePanelPending(); };
    h.saveRoutePanel = [page] { return page->saveRoutePanel(); };
    return page;
}

}  // namespace movra
