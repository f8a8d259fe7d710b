/*
 * Implements the setpoint tree window (TForm3) with its element editor (TForm13) and file-number
 * dialog. Each tree item carries state, image and selected integers in user-data roles: state -1
 * marks a group whose image indexes TblGroup, and states from JournalRecordState up mark journal
 * records. The context-menu edits write into model() tables and set PultTreeChanged(), and drag
 * and drop reorders siblings. SavePultTree stores the group order through SavePultTreeOrder and
 * rebuilds from the tables. Every dialog runs through runDialog, so a set dialogRunner replaces
 * exec.
 */
#include "console/ui/setpoint_tree_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "compiler/derived_tables.h"
#include "compiler/ui/project_windows.h"
#include "core/project_model.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/main_window.h"
#include "eco/eco_file.h"
#include "lang/code_page_check.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The help text of an element is cut to 128 characters.
constexpr int kTextLimit = 128;
// A count rather than a flag, so nested NoPultTreeBuildScope objects stay in force until the
// outermost one ends.
int g_noBuild = 0;

void setNode(QTreeWidgetItem* item, const PultTreeNode& n) {
    item->setText(0, n.text);
    item->setData(0, PultTreeWindow::StateRole, n.stateIndex);
    item->setData(0, PultTreeWindow::ImageRole, n.imageIndex);
    item->setData(0, PultTreeWindow::SelectedRole, n.selectedIndex);
    // Recurses so that every child keeps its stored order and indices.
    for (const PultTreeNode& c : n.children) setNode(new QTreeWidgetItem(item), c);
}

PultTreeNode nodeOf(const QTreeWidgetItem* item) {
    // Reads through the window's accessors, the same roles setNode writes.
    PultTreeNode n{item->text(0), PultTreeWindow::state(item), PultTreeWindow::image(item),
                   PultTreeWindow::selected(item), {}};
    for (int i = 0; i < item->childCount(); ++i) n.children.push_back(nodeOf(item->child(i)));
    return n;
}

// Every node in index order (each node, then its children).
void walk(QTreeWidget* t, const std::function<void(QTreeWidgetItem*)>& f) {
    // Pre-order: a node is visited before its children, and siblings in their shown order. rec
    // captures itself by reference to recurse.
    std::function<void(QTreeWidgetItem*)> rec = [&](QTreeWidgetItem* i) {
        f(i);
        for (int k = 0; k < i->childCount(); ++k) rec(i->child(k));
    };
    for (int k = 0; k < t->topLevelItemCount(); ++k) rec(t->topLevelItem(k));
}

// A window made at start-up, else one of the window's own.
template <class D>
D* startupDialog(const char* cls, std::unique_ptr<D>& own, QWidget* parent) {
    // Prefers the instance the main window made at start-up under the class name. Otherwise a new
    // dialog is made into own, which the caller's unique_ptr destroys when it leaves scope.
    if (MainWindow* m = MainWindow::instance())
        if (auto* d = qobject_cast<D*>(m->startupWindow(QString::fromLatin1(cls)))) return d;
    own = std::make_unique<D>(parent);
    return own.get();
}

template <class Rec>
bool editRecord(std::vector<Rec>& records, std::size_t r, const QString& name, const QString& text, int flags) {
    // An index past the table changes nothing and reports no change.
    if (r >= records.size()) return false;
    Rec& rec = records[r];
    bool changed = false;
    // The name is compared and stored trimmed. The help is compared trimmed but stored as given,
    // so typing "abc " over a stored "abc" counts as no change. Flags are cut to 8 bits.
    if (name.trimmed() != rec.Name) {
        rec.Name = name.trimmed();
        changed = true;
    }
    if (text.trimmed() != rec.Help) {
        rec.Help = text;
        changed = true;
    }
    if (flags != rec.Flags) {
        rec.Flags = std::uint8_t(flags);
        changed = true;
    }
    return changed;
}

}  // namespace

// ---------------------------------------------------------------------------
// TForm13

PultElementEditor::PultElementEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form13"));
    auto* col = new QVBoxLayout(this);
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    col->addWidget(edit1_);
    richEdit1_ = new QPlainTextEdit(this);
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    col->addWidget(richEdit1_);
    connect(richEdit1_, &QPlainTextEdit::textChanged, this, [this] {
        // A paste of 130 characters keeps the first 128. The blocker stops setPlainText from
        // re-entering this handler, and the cursor is put back at the end.
        const QString t = richEdit1_->toPlainText();
        if (t.size() <= kTextLimit) return;
        QSignalBlocker block(richEdit1_);
        richEdit1_->setPlainText(t.left(kTextLimit));
        richEdit1_->moveCursor(QTextCursor::End);
    });
    const char16_t* levels[] = {u"Видимость Master", u"Видимость Techn", u"Видимость User"};
    // The three boxes map to flag bits 0..2 in this order: Master is bit 0, Techn bit 1, User bit
    // 2.
    for (int i = 0; i < 3; ++i) {
        vis_[i] = new QCheckBox(QString::fromUtf16(levels[i]), this);
        col->addWidget(vis_[i]);
    }
    kind_ = new QComboBox(this);
    for (const QString& c : pultKindCaptions()) kind_->addItem(c);
    // A group of groups is made only by the schematic.
    connect(kind_, &QComboBox::activated, this, [this](int i) {
        // activated fires only on a user choice, so picking the group-of-groups kind falls back to
        // the parameter menu, while setFlags can still show that kind.
        if (i == pultkind::MegaGroup) kind_->setCurrentIndex(pultkind::ParamMenu);
    });
    col->addWidget(kind_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral(u"Отмена"), this);
    // Enter takes the element as entered: OK is this small dialog's one job.
    enterPressesNoButton(this, ok);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    col->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PultElementEditor::setFlags(int flags) {
    // Flags 5 (bits 0 and 2) check Master and User; the kind list shows flagsKind of the same
    // value.
    for (int i = 0; i < 3; ++i) vis_[i]->setChecked(flags & (1 << i));
    kind_->setCurrentIndex(flagsKind(flags));
}

int PultElementEditor::flags() const {
    int vis = 0;
    for (int i = 0; i < 3; ++i)
        if (vis_[i]->isChecked()) vis |= 1 << i;
    // The visibility bits and the chosen kind index are combined by makeFlags, the inverse of
    // setFlags.
    return makeFlags(vis, kind_->currentIndex());
}

QString PultElementEditor::joinedText() const {
    // Line breaks are dropped, not replaced: "ab\ncd" gives "abcd".
    return richEdit1_->toPlainText().split(QLatin1Char('\n')).join(QString());
}

// ---------------------------------------------------------------------------
// TFormInputNumFile

InputNumFileDialog::InputNumFileDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInputNumFile"));
    setWindowTitle(QStringLiteral(u"Номер файла"));
    auto* col = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral(u"Номер файла:"), this));
    edit_ = new QSpinBox(this);
    edit_->setObjectName(QStringLiteral("EditNumFile"));
    // The range matches the 16-bit NUMFILE field the value is stored into.
    edit_->setRange(0, 65535);
    line->addWidget(edit_);
    col->addLayout(line);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral(u"ОK"), this);
    auto* cancel = new QPushButton(QStringLiteral(u"Отмена"), this);
    enterPressesNoButton(this, ok);
    row->addWidget(ok);
    row->addWidget(cancel);
    col->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------
// The tree view

PultTreeView::PultTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeViewPult"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Every drag is accepted here; whether a drop is allowed is decided later by the window's drop
// handler.
void PultTreeView::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void PultTreeView::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void PultTreeView::dropEvent(QDropEvent* e) {
    // The window moves the node itself; the view's own move would copy it.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (dropped) dropped(itemAt(e->position().toPoint()));
}

// ---------------------------------------------------------------------------
// TForm3

NoPultTreeBuildScope::NoPultTreeBuildScope() { ++g_noBuild; }
NoPultTreeBuildScope::~NoPultTreeBuildScope() { --g_noBuild; }
// True while at least one scope object is alive.
bool NoPultTreeBuildScope::active() { return g_noBuild > 0; }

PultTreeWindow::DialogRunner& PultTreeWindow::dialogRunner() {
    // One runner shared by all windows; while it is empty, dialogs run modally through exec.
    static DialogRunner run;
    return run;
}

// A null item reads as state -1, image -1 and selected 0.
int PultTreeWindow::state(const QTreeWidgetItem* i) { return i ? i->data(0, StateRole).toInt() : -1; }
int PultTreeWindow::image(const QTreeWidgetItem* i) { return i ? i->data(0, ImageRole).toInt() : -1; }
int PultTreeWindow::selected(const QTreeWidgetItem* i) { return i ? i->data(0, SelectedRole).toInt() : 0; }

PultTreeWindow::PultTreeWindow(QWidget* parent, bool build) : QWidget(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(u"Дерево уставок для пульта"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    // Each tool button gets a standard style icon and a tooltip and calls the given member slot on
    // click.
    auto button = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, void (PultTreeWindow::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    sbSave_ = button("sbSave", QStringLiteral(u"Сохранить файл"), QStyle::SP_DialogSaveButton, &PultTreeWindow::sbSaveClick);
    speedButton2_ = button("SpeedButton2", QStringLiteral(u"Сохранить файл с журналом"), QStyle::SP_FileDialogDetailedView,
                           &PultTreeWindow::SpeedButton2Click);
    speedButton1_ = button("SpeedButton1", QStringLiteral(u"Создать файл и записать в привод"), QStyle::SP_ArrowDown,
                           &PultTreeWindow::SpeedButton1Click);
    col->addWidget(bar);
    tree_ = new PultTreeView(this);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view's drop is routed to the window, which does the move itself.
    tree_->dropped = [this](QTreeWidgetItem* target) { TreeViewPultDragDrop(target); };
    connect(tree_, &QWidget::customContextMenuRequested, this, &PultTreeWindow::showPopup);
    col->addWidget(tree_, 1);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(panel_);
    pl->setContentsMargins(2, 2, 2, 2);
    bar_ = new QProgressBar(panel_);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    pl->addWidget(bar_);
    panel_->hide();
    col->addWidget(panel_);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    n10_ = popup_->addAction(QStringLiteral(u"Редактировать элемент"), this, &PultTreeWindow::N10Click);
    n2_ = popup_->addAction(QStringLiteral(u"Редактировать функциональное назначение"), this, &PultTreeWindow::N2Click);
    n3_ = popup_->addAction(QStringLiteral(u"Редактировать номер файла"), this, &PultTreeWindow::N3Click);
    resize(420, 520);
    // The build is skipped when build is false or any NoPultTreeBuildScope is alive, leaving the
    // tree empty for stored nodes.
    if (build && !NoPultTreeBuildScope::active()) BuildPultTree();
}

PultTreeWindow::~PultTreeWindow() = default;

bool PultTreeWindow::BuildPultTree() {
    std::vector<PultTreeNode> roots;
    // A failed build returns before setNodes, leaving the tree as it was.
    if (!movra::BuildPultTree(roots)) return false;
    setNodes(roots);
    return true;
}

void PultTreeWindow::setNodes(const std::vector<PultTreeNode>& roots) {
    tree_->clear();
    for (const PultTreeNode& n : roots) setNode(new QTreeWidgetItem(tree_), n);
    // Selects the first root when there is one.
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

std::vector<PultTreeNode> PultTreeWindow::nodes() const {
    std::vector<PultTreeNode> out;
    for (int k = 0; k < tree_->topLevelItemCount(); ++k) out.push_back(nodeOf(tree_->topLevelItem(k)));
    return out;
}

// Collects the image of every state -1 node in pre-order. Roots 3 and 1, with group 5 under 3,
// give {3, 5, 1}.
void PultTreeWindow::saveOrder() {
    std::vector<int> order;
    walk(tree_, [&](QTreeWidgetItem* i) {
        if (state(i) == -1) order.push_back(image(i));
    });
    SavePultTreeOrder(order);
}

void PultTreeWindow::SavePultTree() {
    // The order is stored before the tree is cleared, so the rebuild from the tables follows it.
    saveOrder();
    tree_->clear();
    BuildPultTree();
}

const TGroup* PultTreeWindow::groupOf(const QTreeWidgetItem* i) const {
    // Returns null for a null item or an image outside TblGroup, including -1.
    const int g = image(i);
    const auto& groups = model().TblGroup;
    return (i && g >= 0 && std::size_t(g) < groups.size()) ? &groups[std::size_t(g)] : nullptr;
}

bool PultTreeWindow::isGroupNode(const QTreeWidgetItem* i) const { return i && state(i) == -1 && image(i) != -1; }

// A journal record hangs under a megagroup; a journal parameter, whose state
// is its position in the parameter table, hangs under a record.
bool PultTreeWindow::isRecordNode(const QTreeWidgetItem* i) const {
    // Requires a state of at least JournalRecordState and no image, under a group node whose group
    // is a menu.
    if (!i || state(i) < JournalRecordState || image(i) != -1) return false;
    const QTreeWidgetItem* p = i->parent();
    const TGroup* g = isGroupNode(p) ? groupOf(p) : nullptr;
    return g && g->IsMenu;
}

void PultTreeWindow::PopupMenu1Popup() {
    // A journal record enables only element editing. A group, or a direct child of a group,
    // enables it only for a group with HasComp; for the child, g is null. The VERPO entry needs a
    // non-menu group and more than one version. The file-number entry needs a journal-kind menu
    // group. Any other node needs an image of at least 100, and a null node has -1.
    QTreeWidgetItem* node = tree_->currentItem();
    n10_->setVisible(true);
    n2_->setVisible(false);
    n3_->setVisible(false);
    if (isRecordNode(node)) {
        n10_->setEnabled(true);
        return;
    }
    const bool group = node && state(node) == -1;
    const bool underGroup = node && state(node) >= 0 && node->parent() && state(node->parent()) == -1;
    if (group || underGroup) {
        const TGroup* g = group ? groupOf(node) : nullptr;
        n10_->setEnabled(g && g->HasComp);
        ReadVerIni();
        n2_->setVisible(g && !g->IsMenu && derivedTables().CountVer > 1);
        n3_->setVisible(g && g->IsMenu && flagsKind(g->Flags) == pultkind::Journal);
        return;
    }
    n10_->setEnabled(image(node) >= 100);
}

void PultTreeWindow::showPopup(const QPoint& pos) {
    // A right-click makes the item under the cursor current; over empty space the selection is
    // cleared, so the menu acts on no node.
    tree_->setCurrentItem(tree_->itemAt(pos));
    if (!tree_->itemAt(pos)) tree_->clearSelection();
    PopupMenu1Popup();
    popup_->popup(tree_->viewport()->mapToGlobal(pos));
}

int PultTreeWindow::runDialog(QDialog& d) {
    // A set runner decides the result without showing the dialog modally.
    if (dialogRunner()) return dialogRunner()(d);
    return d.exec();
}

bool PultTreeWindow::acceptElementTexts(const QString& name, const QString& text) {
    // An element without a name would reach the ECO file as an empty value.
    if (name.isEmpty()) {
        dialogs().messageBox(QStringLiteral(u"Имя элемента не может быть пустым. Изменения не приняты."),
                             QStringLiteral(u"Ошибка"), mb::Ok | mb::IconError);
        return false;
    }
    // The characters that CP1251 cannot hold, taken from both the name and the help text.
    const QString lost = charsOutsideCp1251(name + text);
    if (lost.isEmpty()) return true;
    // The ECO file is always CP1251; the console image only without Unicode.
    const bool image = model().ProjectNastr.YesUnicod == 0;
    QString question = QStringLiteral(u"Знаки «") + lost +
                       QStringLiteral(u"» в «") + name + QStringLiteral(u"» не помещаются в кодовую страницу 1251: в ECO-файле") +
                       (image ? QStringLiteral(u" и в образе пульта") : QString()) + QStringLiteral(u" они станут «?».");
    if (image) question += QStringLiteral(u" Для образа пульта включите «ФОП с Unicode» в настройках проекта.");
    question += QStringLiteral(u" Принять текст?");
    // Only Yes accepts; No brings the editor back with the text as typed.
    return dialogs().messageBox(question, QStringLiteral(u"Предупреждение"), mb::YesNo | mb::IconWarning) == id::Yes;
}

bool PultTreeWindow::acceptKind(const TGroup* group, PultElementEditor& d) {
    // Journal records have no group and no kind to check.
    if (!group) return true;
    // The group's index is found by pointer difference from the start of TblGroup.
    const QString refusal = pultKindRefusal(int(group - model().TblGroup.data()), d.flags());
    if (refusal.isEmpty()) return true;
    dialogs().messageBox(refusal, QStringLiteral(u"Ошибка"), mb::Ok | mb::IconError);
    // The dialog comes back showing the kind the element has, not the one
    // refused; the rest stays as typed.
    d.kindList()->setCurrentIndex(flagsKind(group->Flags));
    return false;
}

void PultTreeWindow::N10Click() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    ProjectModel& m = model();
    const bool poli = m.ProjectNastr.YesPoliLang != 0;
    const int s = state(node);
    PultElementEditor d(this);
    // At least 1, so a project length of 0 does not leave a zero-length field.
    d.nameEdit()->setMaxLength(std::max(1, int(m.ProjectNastr.LengthName)));
    TGroup* group = nullptr;
    std::size_t record = 0;
    if (isRecordNode(node)) {
        // The record index is the state's offset from JournalRecordState, so state
        // JournalRecordState+2 edits record 2.
        record = std::size_t(s - JournalRecordState);
        // Multi-language projects take their records from TblJrnRecN, the others from TblJrnRec.
        const std::size_t count = poli ? m.TblJrnRecN.size() : m.TblJrnRec.size();
        if (record >= count) return;
        const QString name = poli ? m.TblJrnRecN[record].Name : m.TblJrnRec[record].Name;
        const int num = poli ? m.TblJrnRecN[record].Num : m.TblJrnRec[record].Num;
        d.setWindowTitle(name + QLatin1Char(' ') + pultTwoDigits(num));
        d.kindList()->setEnabled(false);
        // The first three characters of the node text precede the name, so only the name is put in
        // the edit field.
        d.nameEdit()->setText(node->text(0).mid(3));
        d.textEdit()->setPlainText(poli ? m.TblJrnRecN[record].Help : m.TblJrnRec[record].Help);
    } else if (image(node) != -1 && (s == -1 || s == -2)) {
        if (image(node) < 0 || std::size_t(image(node)) >= m.TblGroup.size()) return;
        group = &m.TblGroup[std::size_t(image(node))];
        QString caption = group->Name + (group->IsMenu ? QStringLiteral(" M") : QStringLiteral(" "));
        d.kindList()->setEnabled(!group->IsMenu);
        d.nameEdit()->setText(node->text(0).mid(group->IsMenu ? 4 : 3));
        caption = s == -1 ? caption + pultTwoDigits(group->Gr) : group->Name + pultTwoDigits(group->Gr - 100);
        d.setWindowTitle(caption);
        d.textEdit()->setPlainText(group->Help);
    } else {
        return;
    }
    // The dialog starts from the flags the node holds, not those of the table.
    d.setFlags(selected(node));
    // A refused text brings the dialog back with everything typed in it, so
    // that mending the name does not cost the other edits.
    do {
        // Cancel at any round leaves both the node and the tables untouched.
        if (runDialog(d) != QDialog::Accepted) return;
    } while (!acceptElementTexts(d.nameEdit()->text().trimmed(), d.joinedText()) || !acceptKind(group, d));
    const QString text = d.joinedText();
    const int flags = d.flags();
    // The node keeps the new flags even when the tables report no change.
    node->setData(0, SelectedRole, flags);
    if (group) {
        bool changed = false;
        // The same comparisons as editRecord: the name is stored trimmed, the help as typed, and
        // flags are cut to 8 bits.
        if (d.nameEdit()->text().trimmed() != group->Name) {
            group->Name = d.nameEdit()->text().trimmed();
            changed = true;
        }
        if (text.trimmed() != group->Help) {
            group->Help = text;
            changed = true;
        }
        if (flags != group->Flags) {
            group->Flags = std::uint8_t(flags);
            changed = true;
        }
        if (changed) PultTreeChanged() = true;
        // The node text is rebuilt from the group, so the prefix and the new name stay consistent.
        node->setText(0, pultGroupText(*group));
        return;
    }
    // The name is passed untrimmed; editRecord trims it before comparing and storing.
    const bool changed = poli ? editRecord(m.TblJrnRecN, record, d.nameEdit()->text(), text, flags)
                              : editRecord(m.TblJrnRec, record, d.nameEdit()->text(), text, flags);
    if (changed) PultTreeChanged() = true;
    node->setText(0, poli ? pultRecordText(m.TblJrnRecN[record].Num, m.TblJrnRecN[record].Name)
                          : pultRecordText(m.TblJrnRec[record].Num, m.TblJrnRec[record].Name));
}

void PultTreeWindow::N2Click() {
    QTreeWidgetItem* node = tree_->currentItem();
    const int g = image(node);
    // Needs a node whose image indexes TblGroup.
    if (!node || g < 0 || std::size_t(g) >= model().TblGroup.size()) return;
    std::unique_ptr<SelectVerDialog> own;
    SelectVerDialog* d = startupDialog("TFormSelectVer", own, this);
    d->setWord(model().TblGroup[std::size_t(g)].VERPO);
    if (runDialog(*d) != QDialog::Accepted) return;
    std::uint16_t& verpo = model().TblGroup[std::size_t(g)].VERPO;
    const std::uint16_t before = verpo;
    // The word from the dialog replaces the group's own VERPO before it is copied on.
    verpo = d->word();
    // The group's own word is an edit the ECO file carries (its VERPO line)
    // even where no parameter's copy changes with it (a group without
    // parameters): unmarked, closing would not ask about it and the next
    // build would drop it.
    if (CopyGroupVerpo(g) || verpo != before) PultTreeChanged() = true;
}

void PultTreeWindow::N3Click() {
    QTreeWidgetItem* node = tree_->currentItem();
    const int g = image(node);
    if (!node || g < 0 || std::size_t(g) >= model().TblGroup.size()) return;
    std::unique_ptr<InputNumFileDialog> own;
    InputNumFileDialog* d = startupDialog("TFormInputNumFile", own, this);
    TGroup& grp = model().TblGroup[std::size_t(g)];
    d->editNumFile()->setValue(grp.NUMFILE);
    if (runDialog(*d) != QDialog::Accepted) return;
    const int v = d->editNumFile()->value();
    // Accepting the same number marks nothing as changed.
    if (v == grp.NUMFILE) return;
    grp.NUMFILE = std::uint16_t(v);
    PultTreeChanged() = true;
}

bool PultTreeWindow::TreeViewPultDragDrop(QTreeWidgetItem* target) {
    QTreeWidgetItem* dragged = tree_->currentItem();
    // Only a node with an image, dropped on a different sibling under the same parent, is moved.
    if (!target || !dragged || target == dragged || target->parent() != dragged->parent() || image(dragged) == -1)
        return false;
    QTreeWidgetItem* parent = dragged->parent();
    auto indexOf = [&](QTreeWidgetItem* i) { return parent ? parent->indexOfChild(i) : tree_->indexOfTopLevelItem(i); };
    const int from = indexOf(dragged);
    const bool before = from < indexOf(target);
    QTreeWidgetItem* moved = parent ? parent->takeChild(from) : tree_->takeTopLevelItem(from);
    // Dragged forward it goes after the target, dragged back before it.
    const int at = indexOf(target) + (before ? 1 : 0);
    if (parent) parent->insertChild(at, moved);
    else tree_->insertTopLevelItem(at, moved);
    // The moved node stays current, so it can be dragged again at once.
    tree_->setCurrentItem(moved);
    PultTreeChanged() = true;
    return true;
}

void PultTreeWindow::saveAndMakeImages() {
    SavePultTree();
    // Image creation is an optional hook; without it, only the tree is saved.
    if (pultTreeHooks().makeImages) pultTreeHooks().makeImages();
}

void PultTreeWindow::sbSaveClick() { saveAndMakeImages(); }

// Does the same as the save button.
void PultTreeWindow::SpeedButton2Click() { saveAndMakeImages(); }

void PultTreeWindow::SpeedButton1Click() {
    PultTreeHooks& h = pultTreeHooks();
    // Both hooks must be set, and image creation must succeed before anything is written.
    if (!h.makeImages || !h.startWrite || !h.makeImages()) return;
    // A write already running is not started again.
    if (h.writerRunning && h.writerRunning()) return;
    const QString file = h.imagePath ? h.imagePath() : QString();
    QPointer<PultTreeWindow> self(this);
    // The QPointer stops the handler from touching the panel of a window closed before the write
    // ends. Results -1 and -2 get error boxes; other results only hide the panel.
    const auto done = [self](int result) {
        if (result == -1)
            dialogs().messageBox(QStringLiteral(u"Файл в привод не записан!"), QStringLiteral(u"Ошибка"), mb::IconError);
        else if (result == -2)
            dialogs().messageBox(QStringLiteral(u"Не прошло контроль чтением!"), QStringLiteral(u"Ошибка"), mb::IconError);
        if (self) self->panel_->hide();
    };
    if (!h.startWrite(file, done)) return;
    // The writer may have ended already when nothing waits for events.
    if (!h.writerRunning || h.writerRunning()) panel_->show();
    bar_->setValue(0);
    const QFileInfo info(file);
    // The bar's maximum is the file size, clamped to int. A missing file gives 0, which makes the
    // bar show busy instead of progress.
    bar_->setMaximum(info.exists() ? int(std::min<qint64>(info.size(), INT_MAX)) : 0);
}

void PultTreeWindow::keyPressEvent(QKeyEvent* e) {
    // Only a plain Escape closes the window; any other key, or Escape with modifiers, goes to the
    // default handling.
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    // The frame the main window gave it, or the window itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->close();
    else close();
}

void PultTreeWindow::closeEvent(QCloseEvent* e) {
    // Once a close has been confirmed, further closes pass without asking again.
    if (!closed_) {
        closed_ = true;
        // The tree of a window that goes is not built again: a stored tree
        // opened without a parameter system would only be refused at close.
        saveOrder();
        // Cancel, or a Yes whose ECO dialog was cancelled: the window stays
        // with its edits, and the next close asks again.
        if (!AskSavePultTreeChanges()) {
            closed_ = false;
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}

}  // namespace movra
