/*
 * A dialog for choosing the project's languages: the catalogue is listed on the left, and the
 * languages chosen so far, kept in chosen_, on the right. Each time the dialog is shown, chosen_
 * is refilled from the page heads of the current language tables and the catalogue is reloaded.
 * Adding and removing change chosen_ through AddChosenLang and RemoveChosenLang, and the right
 * list is then rebuilt from it. OK hands chosen_ and the catalogue to ApplyLangChoice, switches to
 * the first saved layout and accepts. Every way out goes through done, which clears chosen_.
 */
#include "lang/ui/lang_choice_window.h"

#include <QEventLoop>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "core/ui/shell_window.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_choice.h"

namespace movra {

namespace {

// The width of the middle button strip; both fitLongestName and FormResize take it out of the
// width left for the two lists.
constexpr int kButtonPanelWidth = 73;
constexpr int kButtonSize = 41;

// Makes a flat square button of kButtonSize with a bold caption four points larger than the
// default font.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(kButtonSize, kButtonSize);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    b->setFont(f);
    return b;
}

}  // namespace

LangChoiceWindow::LangChoiceWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral(u"Выбор языка"));
    // A dialog with the system menu only; it can be made larger, and opens
    // wide enough for the longest language name.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(600, 360);
    resize(600, 360);
    pnlVib0_ = new QWidget(this);
    pnlVib0_->setObjectName(QStringLiteral("pnlVib0"));
    lstLang_ = new QListWidget(pnlVib0_);
    lstLang_->setObjectName(QStringLiteral("lstLang"));
    pnlButt_ = new QWidget(pnlVib0_);
    pnlButt_->setObjectName(QStringLiteral("pnlButt"));
    // FormResize reads the panel's width to split the remaining room, so the panel must have its
    // width before the first FormResize at the end of the constructor.
    pnlButt_->resize(kButtonPanelWidth, 0);
    lstLangProj_ = new QListWidget(pnlVib0_);
    lstLangProj_->setObjectName(QStringLiteral("lstLangProj"));
    btnAdd_ = speedButton(pnlButt_, "btnAdd", QStringLiteral("+"), QStringLiteral(u"Добавить в проект язык"));
    btnSave_ = speedButton(pnlButt_, "btnSave", QStringLiteral("OK"), QStringLiteral(u"Подтвердить выбор языка"));
    btnClose_ = speedButton(pnlButt_, "btnClose", QStringLiteral(u"Х"), QStringLiteral(u"Закрыть "));

    connect(lstLang_, &QListWidget::itemClicked, this, [this] { lstLangClick(); });
    connect(lstLangProj_, &QListWidget::itemClicked, this, [this] { lstLangProjClick(); });
    // A double click on either list runs btnAddClick. The first click of the double click has
    // already set the button's caption, so a double click adds from the left list and removes from
    // the right one.
    connect(lstLang_, &QListWidget::itemDoubleClicked, this, [this] { btnAddClick(); });
    connect(lstLangProj_, &QListWidget::itemDoubleClicked, this, [this] { btnAddClick(); });
    connect(btnAdd_, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(btnSave_, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClose_, &QToolButton::clicked, this, [this] { btnCloseClick(); });
    FormResize();
}

void LangChoiceWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void LangChoiceWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

void LangChoiceWindow::done(int r) {
    FormClose();
    QDialog::done(r);
}

void LangChoiceWindow::FormShow() {
    chosen_.clear();
    // chosen_ starts over from the current tables each time, so choices dropped by an earlier
    // cancel do not come back.
    for (const TListLang& l : langTables().ListLang) chosen_.push_back(l.PageHead);
    FillLangPageHeads(catalogue_);
    lstLang_->clear();
    lstLang_->addItems(catalogue_.Names);
    lstLang_->setFocus();
    if (lstLang_->count() > 0) {
        if (lstLang_->currentRow() < 0) lstLang_->setCurrentRow(0);
        lstLang_->currentItem()->setSelected(true);
    }
    RefreshProjectLangList();
    fitLongestName();
}

void LangChoiceWindow::fitLongestName() {
    int longest = 0;
    // Worked example: a longest name of 300 px with a 17 px scroll bar and a 1 px frame gives
    // listW 331 and a wanted width of 2·331+73 = 735. That is capped at the screen's width less
    // 40, and the window only ever grows.
    for (const QString& n : catalogue_.Names) longest = std::max(longest, lstLang_->fontMetrics().horizontalAdvance(n));
    const int listW = longest + lstLang_->verticalScrollBar()->sizeHint().width() + 2 * lstLang_->frameWidth() + 12;
    int w = std::max(width(), 2 * listW + kButtonPanelWidth);
    if (const QScreen* s = screen()) w = std::min(w, s->availableGeometry().width() - 40);
    if (w > width()) resize(w, height());
}

void LangChoiceWindow::FormResize() {
    const int w = width(), h = height();
    pnlVib0_->setGeometry(0, 0, w, h);
    // At width 600, each list gets (600−73)/2 = 263 px.
    const int listW = (w - pnlButt_->width()) / 2;
    const int listH = h - 5;
    lstLang_->setGeometry(0, 5, listW, listH);
    pnlButt_->setGeometry(listW, 5, kButtonPanelWidth, listH);
    lstLangProj_->setGeometry(listW + kButtonPanelWidth, 5, listW, listH);
    // The height is split into four equal gaps around the three buttons: at h=360 the gap is
    // (360−123)/4 = 59, so the buttons sit at 59, 159 and 259.
    const int gap = (h - 3 * kButtonSize) / 4;
    int top = gap;
    for (QToolButton* b : {btnAdd_, btnSave_, btnClose_}) {
        b->move(16, top);
        top += kButtonSize + gap;
    }
}

void LangChoiceWindow::FormClose() { chosen_.clear(); }

void LangChoiceWindow::lstLangClick() {
    btnAdd_->setText(QStringLiteral("+"));
    btnAdd_->setToolTip(QStringLiteral(u"Добавить язык"));
}

void LangChoiceWindow::lstLangProjClick() {
    btnAdd_->setText(QStringLiteral("-"));
    btnAdd_->setToolTip(QStringLiteral(u"Удалить язык"));
}

void LangChoiceWindow::btnAddClick() {
    // Any caption other than "+" means remove. The current row of the right list indexes chosen_
    // and the list item alike, so both are removed at that row.
    if (btnAdd_->text() != QStringLiteral("+")) {
        const int row = lstLangProj_->currentRow();
        if (row < 0) return;
        RemoveChosenLang(chosen_, row);
        delete lstLangProj_->takeItem(row);
        RefreshProjectLangList();
        return;
    }
    const int line = lstLang_->currentRow();
    if (line < 0) return;
    // The right list is refreshed only when AddChosenLang reports that something was added.
    if (AddChosenLang(chosen_, catalogue_, line)) RefreshProjectLangList();
}

void LangChoiceWindow::btnSaveClick() {
    ApplyLangChoice(chosen_, catalogue_);
    ActivateFirstSavedLayout();
    accept();
}

void LangChoiceWindow::btnCloseClick() { reject(); }

void LangChoiceWindow::RefreshProjectLangList() {
    lstLangProj_->clear();
    for (const TLangPageHead& h : chosen_) lstLangProj_->addItem(h.NameLang);
}

void registerLangWindows() {
    registerStartupWindow(QStringLiteral("TForm23"), [](QWidget* parent) { return new LangChoiceWindow(parent); });
    // The pauses keep the windows painting but hold back the user's input, so
    // nothing is pressed again while the tables are rebuilt.
    langChoiceSettings().wait = [](int ms) {
        // Runs a local event loop until the single-shot timer quits it after ms milliseconds.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
}

}  // namespace movra
