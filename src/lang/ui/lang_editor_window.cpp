#include "lang/ui/lang_editor_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <numeric>

#include "core/ui/window_snapshot.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/main_window.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/wait_cursor.h"
#include "core/ui/window_placement.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_catalogue.h"
#include "lang/lang_choice.h"
#include "lang/lang_data.h"
#include "lang/lang_editor.h"
#include "lang/lang_project.h"
#include "lang/lang_tables.h"
#include "lang/ui/lang_choice_window.h"
#include "lang/ui/lang_grid.h"
#include "lang/ui/lang_page_cells.h"
#include "lang/ui/session_keyboard.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

constexpr int kToolBarHeight = 45;
constexpr int kStatusPanelWidth = 200;
constexpr int kMaskBoxWidth = 60;
const QString kExcelMissing = QStringLiteral(u"Программа Excel не установлена!");

// Marks the tables as being rebuilt for as long as it lives.
class SaveBusy {
public:
    SaveBusy() { langTables().LangSaveBusy = 1; }
    ~SaveBusy() { langTables().LangSaveBusy = 0; }
    SaveBusy(const SaveBusy&) = delete;
    SaveBusy& operator=(const SaveBusy&) = delete;
};

QToolButton* speedButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(bar->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// The frame the main window puts the editor into, else the editor itself.
QWidget* frameOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
}

// The workbook import reports to the editor's status panel and Panel1, each
// repainted at once: the import runs on the main thread without a pause.
class EditorImportProgress : public LangImportProgress {
public:
    EditorImportProgress(QLabel* status, QLabel* panel) : status_(status), panel_(panel) {}
    void setStatusText(const QString& text) override {
        status_->setText(text);
        status_->repaint();
    }
    void setPanelText(const QString& text) override {
        panel_->setText(text);
        panel_->repaint();
    }

private:
    QLabel* status_;
    QLabel* panel_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Page control

LangPageControl::LangPageControl(const QString& name, QWidget* parent) : QTabWidget(parent) { setObjectName(name); }

QRect LangPageControl::contentsArea() const {
    QStyleOptionTabWidgetFrame opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &opt, this);
}

void LangPageControl::layoutPages() {
    if (count() == 0) return;
    const QRect r = contentsArea();
    if (QWidget* stack = widget(0)->parentWidget()) stack->setGeometry(r);
    for (int i = 0; i < count(); ++i) widget(i)->setGeometry(QRect(QPoint(), r.size()));
}

int LangPageControl::pageIndex(const QString& caption) const {
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == caption) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Creation

LangEditorWindow::LangEditorWindow(QWidget* parent) : QWidget(parent) {
    langEditorState().LangEditorLayoutLock = true;
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral(u"Создание языкового файла"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    tlbLang_ = new QToolBar(this);
    tlbLang_->setObjectName(QStringLiteral("tlbLang"));
    tlbLang_->setFixedHeight(kToolBarHeight);
    btnSaveLang_ = speedButton(tlbLang_, "btnSaveLang", QStyle::SP_DialogSaveButton,
                               QStringLiteral(u"Сохранить языковые данные"));
    btn1_ = speedButton(tlbLang_, "btn1", QStyle::SP_ArrowUp, QStringLiteral(u"Экспорт шаблонов языков в .xls"));
    btn2_ = speedButton(tlbLang_, "btn2", QStyle::SP_ArrowDown, QStringLiteral(u"Импорт шаблона языка из  .xls"));
    tlbLang_->addSeparator();
    btnNastLaung_ = speedButton(tlbLang_, "btnNastLaung", QStyle::SP_FileDialogDetailedView,
                                QStringLiteral(u"Выбор языка"));
    tlbLang_->addSeparator();
    grpMultiiLang_ = new QGroupBox(QStringLiteral(u"Маска языков"), tlbLang_);
    grpMultiiLang_->setObjectName(QStringLiteral("grpMultiiLang"));
    grpMultiiLang_->setFixedHeight(kToolBarHeight - 4);
    grpMultiiLang_->setMinimumWidth(90);
    tlbLang_->addWidget(grpMultiiLang_);
    panel1_ = new QLabel(tlbLang_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; padding-left: 8px;"));
    panel1_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbLang_->addWidget(panel1_);

    statLang_ = new QStatusBar(this);
    statLang_->setObjectName(QStringLiteral("statLang"));
    statLang_->setSizeGripEnabled(false);
    statPanel_ = new QLabel(statLang_);
    // 200 pixels, wider where a progress text needs it to show whole.
    statPanel_->setMinimumWidth(kStatusPanelWidth);
    statLang_->addWidget(statPanel_);
    statHint_ = new QLabel(statLang_);
    statHint_->setObjectName(QStringLiteral("statHint"));
    // A hint longer than the room beside the status panel wraps: the status
    // line grows by its lines instead of cutting it.
    statHint_->setWordWrap(true);
    statLang_->addWidget(statHint_, 1);
    statLineHeight_ = statLang_->sizeHint().height();

    pgcLang_ = new LangPageControl(QStringLiteral("pgcLang"), this);
    QWidget* par = addPage(pgcLang_, QStringLiteral(u"Параметры"));
    pgcParam_ = new LangPageControl(QStringLiteral("pgcParam"), par);
    QWidget* grp = addPage(pgcLang_, QStringLiteral(u"Группы"));
    pgcGrp_ = new LangPageControl(QStringLiteral("pgcGrp"), grp);
    QWidget* jrn = addPage(pgcLang_, QStringLiteral(u"Журналы"));
    pgcJrn_ = new LangPageControl(QStringLiteral("pgcJrn"), jrn);

    addGrid("strngrdLangNamePar", addPage(pgcParam_, QStringLiteral(u"Наименование")), {60, 40, 40});
    addGrid("strngrdLangHelpPar", addPage(pgcParam_, QStringLiteral("Help")), {60, 40, 40, 140});
    QWidget* texts = addPage(pgcParam_, QStringLiteral(u"Тексты"));
    text_ = addGrid("strngrdLangText", texts, {50, 180});
    textEdit_ = addGrid("strngrdLangTextEdit", texts, {30});
    addGrid("strngrdLangGrp", addPage(pgcGrp_, QStringLiteral(u"Наименование")), {50});
    addGrid("strngrdLangHelpGrp", addPage(pgcGrp_, QStringLiteral("Help")), {50, 180});
    addGrid("strngrdLangNameJrn", addPage(pgcJrn_, QStringLiteral(u"Наименование")), {50});
    addGrid("strngrdLangHelpJrn", addPage(pgcJrn_, QStringLiteral("Help")), {50, 140});
    addGrid("strngrdLangEdIzm", addPage(pgcLang_, QStringLiteral(u"Единицы измерения")), {40});
    addGrid("strngrdLangMessPult", addPage(pgcLang_, QStringLiteral(u"Сообщения")), {40, 40});
    QWidget* mem = addPage(pgcLang_, QStringLiteral(u"Расшифровка файла *.mem"));
    redtMem_ = new QTextEdit(mem);
    redtMem_->setObjectName(QStringLiteral("redtMem"));
    addGrid("strngrdLangDopInf", addPage(pgcLang_, QStringLiteral(u"Дополнительная информация")), {40});
    addGrid("strngrdLangHeadTabZur07", addPage(pgcLang_, QStringLiteral(u"Столбцы таблицы параметров")), {40, 250});
    addGrid("strngrdLangFilterZur07", addPage(pgcLang_, QStringLiteral(u"Фильтры событий")), {40});
    menu_ = addGrid("strngrdLangMenu07", addPage(pgcLang_, QStringLiteral(u"Меню Зуро")), {});
    addGrid("strngrdLangSlowCU", addPage(pgcLang_, QStringLiteral(u"Состояние СУ")), {40});
    addGrid("strngrdLangMapeReg", addPage(pgcLang_, QStringLiteral(u"Карта регистров")), {40});
    addGrid("strngrdLangTrShut", addPage(pgcLang_, QStringLiteral("TroublShuting ")), {40});

    lbRab_ = new QLabel(this);
    lbRab_->setObjectName(QStringLiteral("lbRab"));
    lbRab_->hide();
    chkMLangR_ = new QCheckBox(this);
    chkMLangR_->setObjectName(QStringLiteral("chkMLangR"));
    chkMLangR_->hide();
    tmrName1_ = new QTimer(this);
    tmrName1_->setObjectName(QStringLiteral("tmrName1"));
    tmrName1_->setInterval(20);

    connect(btnSaveLang_, &QToolButton::clicked, this, [this] { btnSaveLangClick(); });
    connect(btn1_, &QToolButton::clicked, this, [this] { btn1Click(); });
    connect(btn2_, &QToolButton::clicked, this, [this] { btn2Click(); });
    connect(btnNastLaung_, &QToolButton::clicked, this, [this] { btnNastLaungClick(); });
    connect(tmrName1_, &QTimer::timeout, this, [this] { tmrName1Timer(); });
    // A page change ends an open cell edit (pgcParam and pgcGrp have no handler).
    connect(pgcLang_, &QTabWidget::currentChanged, this, [this] {
        CommitPendingEdit();
        // The layout named before belongs to the page left: the new page's
        // focus names its own, a fixed column none.
        if (layoutHintShown_) showHint(warning_);
        followFocus(QApplication::focusWidget());
    });
    connect(pgcJrn_, &QTabWidget::currentChanged, this, [this] { CommitPendingEdit(); });
    for (LangGrid* g : grids_) {
        connect(g, &LangGrid::cellSelected, this, [this, g](int column, int) {
            if (!tmrName1_->isActive()) tmrName1_->start();
            if (g != text_) {
                SelectColumnLanguage(g->Heading(column));
                followColumnKeyboard(g->Heading(column));
            }
        });
    }
    connect(text_, &QAbstractItemView::clicked, this, [this] { strngrdLangTextDblClick(); });
    connect(text_, &QAbstractItemView::doubleClicked, this, [this] { strngrdLangTextDblClick(); });
    installLangPages(*this);
    // The layout the editor switched to is the column's, not the user's: it
    // goes back as soon as the focus leaves the editor, and comes again
    // whenever a grid or a cell's edit box takes the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    resize(900, 560);
}

void LangEditorWindow::showHint(const QString& text) {
    statHint_->setText(text);
    statHint_->setToolTip(text);
    layoutHintShown_ = false;
    if (!langEditorState().LangEditorLayoutLock && statusHeight(width()) != statLang_->height()) LayoutLangPages();
}

int LangEditorWindow::statusHeight(int w) const {
    if (statHint_->text().isEmpty()) return statLineHeight_;
    // The room the status panel and the bar's margins leave the hint, a
    // little less rather than more, so that no line is cut.
    const int room = w - std::max(kStatusPanelWidth, statPanel_->sizeHint().width()) - 40;
    if (room <= 0) return statLineHeight_;
    const int line = statHint_->fontMetrics().height();
    return statLineHeight_ + std::max(0, statHint_->heightForWidth(room) - line);
}

void LangEditorWindow::showLayoutHint(const QString& text) {
    showHint(warning_.isEmpty() ? text : warning_ + QStringLiteral(u"  •  ") + text);
    layoutHintShown_ = true;
}

void LangEditorWindow::showWarning(const QString& text) {
    warning_ = text;
    showHint(text);
}

void LangEditorWindow::clearWarning() {
    if (warning_.isEmpty()) return;
    const bool shown = statHint_->text().startsWith(warning_);
    warning_.clear();
    if (shown) showHint(QString());
}

void LangEditorWindow::followFocus(QWidget* now) {
    if (!now || !isAncestorOf(now)) {
        restoreSessionKeyboard();
        return;
    }
    // A page grid, or the edit box that lies in its viewport.
    for (QWidget* w = now; w && w != this; w = w->parentWidget())
        if (auto* g = qobject_cast<LangGrid*>(w)) {
            if (g != text_) followColumnKeyboard(g->Heading(g->Col()));
            return;
        }
}

void LangEditorWindow::followColumnKeyboard(const QString& name) {
    const TListLang* lang = nullptr;
    for (const TListLang& l : langTables().ListLang)
        if (l.PageHead.NameLang == name) lang = &l;
    if (!lang) return;
    const QString id = lang->PageHead.KeyboardLayout;
    const QString wanted = sessionLayoutName(id);
    if (wanted.isEmpty()) {
        // No keyboard layout is known for this language: the user's own
        // layout comes back, and the status line names the writing system.
        restoreSessionKeyboard();
        showLayoutHint(QStringLiteral(u"«%1»: %2, раскладка клавиатуры для языка не известна")
                           .arg(name, languageScript(lang->PageHead.Charset)));
        return;
    }
    const QStringList session = SessionKeyboard::layouts();
    const SessionLayoutMatch match = matchSessionLayout(id, session);
    const int group = match.index;
    if (group >= 0) {
        const int now = SessionKeyboard::group();
        if (keyboardGroupBefore_ < 0) keyboardGroupBefore_ = now;
        if (now == group || SessionKeyboard::lockGroup(group)) {
            // A variant stands in only where the session lacks the layout itself: say so.
            showLayoutHint(QStringLiteral(u"Раскладка клавиатуры: ") + session.at(group) +
                           (match.exact ? QString()
                                        : QStringLiteral(u" (вариант «%1», самой «%1» в системе нет)").arg(match.wanted)));
            return;
        }
    }
    // Short enough for the status line at the editor's opening size.
    QString text = QStringLiteral(u"Раскладка для «") + name + QStringLiteral(u"»: «") + wanted + QStringLiteral(u"»");
    text += session.isEmpty() ? QStringLiteral(u" — переключите её сами")
                              : QStringLiteral(u" — в системе её нет (есть: ") + session.join(QStringLiteral(", ")) +
                                    QStringLiteral(")");
    showLayoutHint(text);
}

void LangEditorWindow::restoreSessionKeyboard() {
    if (keyboardGroupBefore_ < 0) return;
    SessionKeyboard::lockGroup(keyboardGroupBefore_);
    keyboardGroupBefore_ = -1;
    // The status line no longer names the column's layout (a warning stays).
    if (layoutHintShown_) showHint(warning_);
}

LangEditorWindow::~LangEditorWindow() {
    // QWidget's destructor hides the window, which moves the focus; the
    // focus handler must not run on the half-destroyed editor.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    restoreSessionKeyboard();
}

QWidget* LangEditorWindow::addPage(QTabWidget* pages, const QString& caption) {
    auto* page = new QWidget;
    pages->addTab(page, caption);
    return page;
}

LangGrid* LangEditorWindow::addGrid(const char* name, QWidget* page, std::vector<int> fixedWidths) {
    auto* g = new LangGrid(QString::fromLatin1(name), page);
    grids_.push_back(g);
    specs_.push_back({g, page, std::move(fixedWidths)});
    return g;
}

LangGrid* LangEditorWindow::grid(const QString& name) const {
    for (LangGrid* g : grids_)
        if (g->objectName() == name) return g;
    return nullptr;
}

std::vector<QCheckBox*> LangEditorWindow::maskBoxes() const {
    const QList<QCheckBox*> boxes = grpMultiiLang_->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
    return {boxes.begin(), boxes.end()};
}

void LangEditorWindow::afterCreate() { restoreWindowPlacement(this); }

void LangEditorWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // An MDI child is hidden and shown again when it is minimised and
    // restored; it is set up only at its first showing.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void LangEditorWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void LangEditorWindow::closeEvent(QCloseEvent* e) {
    // The frame closes the window a second time after it agreed; the
    // question is asked once and the close runs once.
    if (closeAgreed_) {
        e->accept();
        return;
    }
    // A text still open in a cell editor is a change the question must see.
    if (!commitOpenEdits(this)) {
        e->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    closeAgreed_ = true;
    FormClose();
    e->accept();
}

// ---------------------------------------------------------------------------
// Showing and layout

void LangEditorWindow::FormShow() {
    pgcLang_->setTabVisible(pgcLang_->pageIndex(QStringLiteral(u"Расшифровка файла *.mem")), false);
    panel1_->clear();
    SetupLangGrids();
    BuildLanguageMask();

    const ProjectModel& m = model();
    const ConsoleTables& c = consoleTables();
    const LangTables& t = langTables();
    const auto rows = [this](const char* name, std::size_t items) {
        if (LangGrid* g = grid(QString::fromLatin1(name))) g->setRowCount(int(items) + 1);
    };
    rows("strngrdLangNamePar", m.TblParam.size());
    rows("strngrdLangHelpPar", m.TblParam.size());
    rows("strngrdLangText", std::size_t(langTextListCount()));
    rows("strngrdLangGrp", m.TblGroup.size());
    rows("strngrdLangHelpGrp", m.TblGroup.size());
    rows("strngrdLangNameJrn", m.TblJrnRecN.size());
    rows("strngrdLangHelpJrn", m.TblJrnRecN.size());
    rows("strngrdLangEdIzm", m.TblEdIzm.size());
    rows("strngrdLangMessPult", t.MasMessPult.Count);
    rows("strngrdLangDopInf", DopInfCount);
    rows("strngrdLangHeadTabZur07", c.HeadTable.size());
    rows("strngrdLangFilterZur07", kFiltrCount);
    rows("strngrdLangSlowCU", c.NameSlowSostSU.size());
    rows("strngrdLangMapeReg", t.NameStrTabW.size());
    rows("strngrdLangTrShut", c.NameWindLng.size());

    pgcLang_->setTabVisible(pgcLang_->pageIndex(QStringLiteral(u"Меню Зуро")), false);
    langEditorState().LangEditorLayoutLock = false;
    FormResize();
    // A language file the load refused has no column: the status line names
    // it, so that its absence is not taken for the project's languages.
    QStringList warnings;
    if (!t.LangFilesUnloaded.isEmpty())
        warnings << QStringLiteral(u"Не загружены (файл поврежден; сохранение оставит его как есть): ") +
                        t.LangFilesUnloaded.join(QStringLiteral(", "));
    // A header the build refuses: the texts are here to mend, the language
    // does not go into a console image as it stands.
    const QStringList heads = projectLangHeadFaults();
    if (!heads.isEmpty())
        warnings << QStringLiteral(u"Не пойдут в образ пульта: ") + heads.join(QStringLiteral("; "));
    if (!warnings.isEmpty()) showWarning(warnings.join(QStringLiteral(". ")));
}

void LangEditorWindow::FormResize() {
    if (!langEditorState().LangEditorLayoutLock) LayoutLangPages();
}

void LangEditorWindow::SetupLangGrids() {
    for (const GridSpec& s : specs_) {
        LangGrid* g = s.grid;
        if (g == menu_) continue;
        const int f = int(s.fixedWidths.size());
        // The list grid has only its two columns; every other grid one empty
        // column of width 0 after its fixed ones until languages are added.
        g->setColCount(g == text_ ? f : f + 1);
        g->setFixedCols(f);
        for (int c = 0; c < g->ColCount(); ++c) g->setHeading(c, QString());
        for (int c = 0; c < f; ++c) g->setColWidth(c, s.fixedWidths[std::size_t(c)]);
        if (g != text_) g->setColWidth(f, 0);
    }
    for (const GridSpec& s : specs_)
        if (s.grid == text_)
            text_->setGeometry(0, 0, std::accumulate(s.fixedWidths.begin(), s.fixedWidths.end(), 0), text_->height());
    for (LangGrid* g : grids_)
        if (g != text_ && g != menu_) AddLanguageColumns(g);
    strngrdLangTextDblClick();
}

void LangEditorWindow::AddLanguageColumns(LangGrid* g) {
    const auto& langs = langTables().ListLang;
    for (std::size_t k = 0; k < langs.size(); ++k) {
        g->setHeading(g->ColCount() - 1, langs[k].PageHead.NameLang);
        if (k + 1 < langs.size()) g->setColCount(g->ColCount() + 1);
    }
}

void LangEditorWindow::ClearLanguageMask() {
    for (QCheckBox* b : maskBoxes()) {
        b->hide();
        delete b;
    }
}

void LangEditorWindow::BuildLanguageMask() {
    ClearLanguageMask();
    LangTables& t = langTables();
    t.LangNamesExcluded.clear();
    // Below the group box's caption.
    const int top = std::max(grpMultiiLang_->y() + 10, grpMultiiLang_->fontMetrics().height());
    std::vector<QCheckBox*> boxes;
    int natural = 0;
    for (std::size_t k = 0; k < t.ListLang.size(); ++k) {
        const TLangPageHead& h = t.ListLang[k].PageHead;
        boxes.push_back(new QCheckBox(h.Abbrev + QStringLiteral("(%1)").arg(k), grpMultiiLang_));
        natural += std::max(kMaskBoxWidth, boxes.back()->sizeHint().width()) + 15;
    }
    // Each box 60 pixels (wider where the font needs it) 15 apart; when that
    // would push the mask off the tool bar (into its overflow menu, out of
    // sight), each box as wide as its caption and closer together.
    int room = width();
    for (QAction* a : tlbLang_->actions())
        if (QWidget* wgt = tlbLang_->widgetForAction(a); wgt && wgt != grpMultiiLang_ && wgt != panel1_)
            room -= wgt->sizeHint().width() + 6;
    const bool compact = natural > room - 40;
    int x = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const TLangPageHead& h = t.ListLang[k].PageHead;
        QCheckBox* b = boxes[k];
        const int bw = compact ? b->sizeHint().width() : std::max(kMaskBoxWidth, b->sizeHint().width());
        b->setGeometry(x + (compact ? 3 : 5), top, bw, b->sizeHint().height());
        b->setProperty("tag", int(k));
        b->setChecked(h.Shown != 0);
        b->setToolTip(h.NameLang);
        connect(b, &QCheckBox::clicked, this, [this, b] { chkMLangRClick(b); });
        b->show();
        x += b->width() + (compact ? 4 : 15);
        grpMultiiLang_->setFixedWidth(x);
        t.LangNamesExcluded << h.NameLang;
    }
}

void LangEditorWindow::chkMLangRClick(QObject* sender) {
    auto* b = qobject_cast<QCheckBox*>(sender);
    if (!b) return;
    auto& langs = langTables().ListLang;
    const int k = b->property("tag").toInt();
    if (k < 0 || std::size_t(k) >= langs.size()) return;
    langs[std::size_t(k)].PageHead.Shown = b->isChecked() ? 1 : 0;
    FormResize();
}

void LangEditorWindow::LayoutLangPages() {
    const int w = width(), h = height();
    tlbLang_->setGeometry(0, 0, w, kToolBarHeight);
    const int sh = statusHeight(w);
    statLang_->setGeometry(0, h - sh, w, sh);
    pgcLang_->setGeometry(0, kToolBarHeight, w, std::max(0, h - kToolBarHeight - sh));
    pgcLang_->layoutPages();
    for (LangPageControl* inner : {pgcParam_, pgcGrp_, pgcJrn_}) {
        inner->setGeometry(QRect(QPoint(), inner->parentWidget()->size()));
        inner->layoutPages();
    }
    redtMem_->setGeometry(QRect(QPoint(), redtMem_->parentWidget()->size()));
    text_->setGeometry(0, 0, text_->width(), text_->parentWidget()->height());
    for (const GridSpec& s : specs_) {
        if (s.grid == menu_) continue;
        FitLanguageColumns(s.grid == textEdit_ ? text_->width() : 0, s.grid, s.page, int(s.fixedWidths.size()));
    }
    UpdateLangPageVisibility();
}

void LangEditorWindow::FitLanguageColumns(int offset, LangGrid* g, QWidget* page, int f) {
    if (f >= g->ColCount()) return;
    g->setGeometry(offset, 0, page->width() - offset, page->height());
    int fixedSum = 0;
    for (int c = 0; c < f; ++c) fixedSum += g->ColWidth(c);
    const int w = langColumnWidth(g->width(), fixedSum, shownLanguageCount());
    const auto& langs = langTables().ListLang;
    if (langs.empty()) return;
    for (int c = f; c < g->ColCount(); ++c) {
        const std::size_t k = std::size_t(c - f);
        g->setColWidth(c, k < langs.size() && langs[k].PageHead.Shown ? w : 0);
    }
}

void LangEditorWindow::UpdateLangPageVisibility() {
    for (int i = 0; i < pgcLang_->count(); ++i)
        if (const std::optional<bool> shown = langPageShown(pgcLang_->tabText(i))) pgcLang_->setTabVisible(i, *shown);
    textEdit_->setVisible(langTextValuesShown(text_->Row() - 1));
}

void LangEditorWindow::strngrdLangTextDblClick() {
    const LangTables& t = langTables();
    const int list = text_->Row() - 1;
    if (!t.ListLang.empty() && list >= 0 && std::size_t(list) < t.ListText.MListUni.size()) {
        const std::size_t values = t.ListText.MListUni[std::size_t(list)].Texts.size();
        if (values > 0) {
            textEdit_->setRowCount(int(values) + 1);
            textEdit_->refresh();
        }
    }
    text_->refresh();
}

// ---------------------------------------------------------------------------
// Tool bar

void LangEditorWindow::CommitPendingEdit() {
    // A direct commit of whichever grid has an edit open.
    for (LangGrid* g : grids_) g->commitOpenEdit();
}

bool LangEditorWindow::beginToolAction() {
    // A tool reads or re-reads the texts (the save also writes the
    // parameter names): a text still open in any cell editor is stored
    // first, and a refused one stops the tool.
    if (!commitOpenEdits()) return false;
    if (QWidget* page = pgcLang_->currentWidget()) page->setFocus();
    return true;
}

void LangEditorWindow::showWorkbookFailure() {
    dialogs().messageBox(kExcelMissing, mainCaption(), mb::Ok | mb::IconError);
}

void LangEditorWindow::btnSaveLangClick() {
    if (!beginToolAction()) return;
    {
        WaitCursor wait;
        // The save reloads every language: the ticks of the mask follow the
        // language, wherever its row is afterwards.
        QStringList shown;
        for (const TListLang& r : langTables().ListLang)
            if (r.PageHead.Shown) shown << r.PageHead.NameLang;
        SaveLanguages();  // sets the busy flag itself and reports its errors
        for (TListLang& r : langTables().ListLang) r.PageHead.Shown = shown.contains(r.PageHead.NameLang) ? 1 : 0;
        followLoadedLanguages();
    }
    tmrName1_->start();
}

bool LangEditorWindow::describesLoadedLanguages() const {
    const auto& langs = langTables().ListLang;
    const std::vector<QCheckBox*> boxes = maskBoxes();
    if (boxes.size() != langs.size()) return false;
    for (std::size_t k = 0; k < langs.size(); ++k)
        if (boxes[k]->toolTip() != langs[k].PageHead.NameLang) return false;
    for (const GridSpec& s : specs_) {
        if (s.grid == text_ || s.grid == menu_) continue;
        const int f = int(s.fixedWidths.size());
        if (!langs.empty() && s.grid->ColCount() != f + int(langs.size())) return false;
        for (std::size_t k = 0; k < langs.size(); ++k)
            if (s.grid->Heading(f + int(k)) != langs[k].PageHead.NameLang) return false;
    }
    return true;
}

void LangEditorWindow::followLoadedLanguages() {
    if (describesLoadedLanguages()) return;
    CommitPendingEdit();
    BuildLanguageMask();
    SetupLangGrids();
    FormResize();
}

void LangEditorWindow::btnNastLaungClick() {
    if (!beginToolAction()) return;
    langTables().LangSaveBusy = 1;
    // The choice window is used with the normal cursor.
    if (MainWindow* main = MainWindow::instance()) {
        main->execStartupWindow(QStringLiteral("TForm23"));
    } else {
        LangChoiceWindow choice(this);
        choice.exec();
    }
    tmrName1_->start();
    {
        WaitCursor wait;
        // Confirming a choice clears the flag when it ends; the rebuild of
        // the editor's columns below still runs on tables that may change.
        SaveBusy busy;
        NewLangFile();
        BuildLanguageMask();
        SetupLangGrids();
        FormResize();
    }
    tmrName1_->start();
}

void LangEditorWindow::btn1Click() {
    if (!beginToolAction()) return;
    WaitCursor wait;
    const auto& langs = langTables().ListLang;
    if (langs.empty()) return;
    const LangWorkbookHooks& hooks = langWorkbookHooks();
    if (!hooks.exportLanguage) {
        mainSink().addLogLine(QStringLiteral(u"Экспорт шаблонов языков в .xls недоступен: обмен с книгами Excel не подключён"),
                              LogBlack);
        return;
    }
    for (std::size_t i = 0; i < langTables().ListLang.size(); ++i) {
        const QString file = langWorkbookPath(langTables().ListLang[i].PageHead.Abbrev);
        dlgOpen1Dir_ = QFileInfo(file).absolutePath();
        bool ok = false;
        try {
            ok = hooks.exportLanguage(int(i), file);
        } catch (const std::exception&) {
            ok = false;  // reported as a failed export, like any other
        }
        if (!ok) showWorkbookFailure();
    }
}

void LangEditorWindow::btn2Click() {
    if (!beginToolAction()) return;
    {
        WaitCursor wait;
        const LangWorkbookHooks& hooks = langWorkbookHooks();
        if (langTables().ListLang.empty()) {
            // nothing to import into
        } else if (!hooks.importLanguage) {
            mainSink().addLogLine(QStringLiteral(u"Импорт шаблона языка из .xls недоступен: обмен с книгами Excel не подключён"),
                                  LogBlack);
        } else {
            dlgOpen1Dir_ = QFileInfo(projectFileState().ProjectPath).absolutePath();
            const QString file = dialogs().openFileName(
                QString(), dlgOpen1Dir_, QStringLiteral(u"Файлы языковых данных (*.xls; *.xlsx)|*.xls;*.xlsx"));
            if (!file.isEmpty()) {
                EditorImportProgress progress(statPanel_, panel1_);
                bool ok = false;
                try {
                    ok = hooks.importLanguage(file, progress);
                } catch (const std::exception&) {
                    ok = false;
                }
                if (!ok) showWorkbookFailure();
            }
        }
    }
    tmrName1_->start();
}

void LangEditorWindow::tmrName1Timer() {
    // A build while the window is open loads the languages anew, maybe in
    // another order or number.
    if (!langTables().LangSaveBusy) followLoadedLanguages();
    for (LangGrid* g : grids_) g->refresh();
    tmrName1_->stop();
    ++repaints_;
}

// ---------------------------------------------------------------------------
// Closing

bool LangEditorWindow::FormCloseQuery() {
    if (firstChangedLanguage() < 0 && LangSetChangeText().isEmpty()) return true;
    const int answer = askToSaveEdits(closeQuestionText(), mainCaption(), mb::YesNoCancel | mb::IconQuestion,
                                      snapshotRecovery(this, QStringLiteral("languages"), QStringLiteral(u"тексты языков"), [] {
                                          // The set of languages changed (one removed) shows in no widget.
                                          const QString set = LangSetChangeText();
                                          return set.isEmpty() ? QStringList() : QStringList{set + QLatin1Char('.')};
                                      }));
    if (answer == id::Yes) {
        WaitCursor wait;
        // A failed write was named to the user; the window and its texts
        // stay, and the next way out asks again.
        return SaveLanguages();
    }
    if (answer != id::No) return false;
    discardLanguageEdits();
    return true;
}

void LangEditorWindow::discardLanguageEdits() {
    // "Нет" throws the edits away, so that the editor opened again shows the
    // texts as they were and no later save writes what was declined: each
    // changed language takes back the texts kept when it was loaded or last
    // saved; a changed set of languages is taken again from the project's
    // files, as the build loaded it.
    LangTables& t = langTables();
    if (!LangSetChangeText().isEmpty() || t.ListLang.size() != t.ListLangSaved.size()) {
        WaitCursor wait;
        PrepareLangData(true, countProjectLangFiles(projectFileState().ProjectFileList));
        return;
    }
    for (std::size_t k = 0; k < t.ListLang.size(); ++k)
        if (LangRowChanged(int(k))) copyLangTextsInto(t.ListLang[k], t.ListLangSaved[k]);
}

QString LangEditorWindow::closeQuestionText() {
    // The files the edits go to, each once.
    QStringList files;
    const auto& langs = langTables().ListLang;
    for (int k = 0; k < int(langs.size()); ++k) {
        if (!LangRowChanged(k)) continue;
        const QString f = QFileInfo(langFilePath(langs[std::size_t(k)].PageHead.Abbrev)).fileName();
        if (!files.contains(f)) files << f;
    }
    QString text = QStringLiteral(u" При закрытии окна информация будет утрачена! Данные сохранить?");
    if (!files.isEmpty()) text += QStringLiteral(u"\nИзменены файлы: ") + files.join(QStringLiteral(", "));
    if (const QString set = LangSetChangeText(); !set.isEmpty()) text += QLatin1Char('\n') + set + QLatin1Char('.');
    return text;
}

void LangEditorWindow::FormClose() {
    WaitCursor wait;
    restoreSessionKeyboard();
    tmrName1_->stop();
    LangPageHeads().clear();
    ClearLanguageMask();
    saveWindowPlacement(this);
}

bool LangEditorWindow::closeForConsoleData() {
    pgcLang_->setCurrentIndex(0);
    return frameOf(this)->close();
}

void connectLangEditorCommands(MainWindow& w) {
    (void)w;
    // The editor switches the session's layout with the column: the close
    // puts back the one active when the program started.
    keyboardLayouts().sessionGroup = [] { return SessionKeyboard::group(); };
    keyboardLayouts().lockSessionGroup = [](int group) { return SessionKeyboard::lockGroup(group); };
    registerChildWindow(QStringLiteral("TForm22"), [](QWidget* parent) { return new LangEditorWindow(parent); });
}

bool closeLangEditorForConsoleData(QWidget* editor) {
    if (auto* e = qobject_cast<LangEditorWindow*>(editor)) return e->closeForConsoleData();
    return editor ? frameOf(editor)->close() : true;
}

}  // namespace movra
