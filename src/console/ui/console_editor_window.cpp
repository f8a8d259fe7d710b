#include "console/ui/console_editor_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/ui/window_snapshot.h"
#include "console/ui/console_dop_prm_pages.h"
#include "console/ui/console_slow_sost_page.h"
#include "console/ui/console_event_page.h"
#include "console/ui/console_filter_page.h"
#include "console/ui/console_polz_prot_page.h"
#include "console/ui/console_troubl_page.h"
#include "console/ui/console_scada_access_page.h"
#include "console/ui/console_uf_plotter_page.h"
#include "console/ui/console_electr_page.h"
#include "console/ui/console_xml_page.h"
#include "console/ui/console_workbook_buttons.h"
#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "core/ui/damage_label.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/qt_dialogs.h"
#include "core/ui/shell_window.h"
#include "platform/dialogs.h"
#include "platform/ini_keep.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

struct PageDef {
    const char* name;
    const char16_t* caption;
};
const PageDef kPages[] = {
    {"TabSheet6", u"Перечень  событий"},
    {"TabSheet2", u"Фильтры событий"},
    {"TabSheet_DopPrm", u"Дополнительное определение параметров"},
    {"TabSheet7", u"Меню контроллера Зуро 07"},
    {"TabSh_TroublSut", u"Troubleshooting"},
    {"TabSheetDostASU", u"Доступ по АСУ"},
};
const PageDef kSubPages[] = {
    {"TabSheet3", u"Специальные"},
    {"TabSheet4", u"Авар.журналы"},
    {"TabSheet5", u"Пуск.журналы"},
    {"TabSheet8", u"Параметры UF"},
    {"TabSheet9", u"График самописца"},
    {"TabSheet10", u"Доступ по АСУ"},
    {"TabSheet11", u"Вычисляемые параметры"},
    {"TabSheet12", u"Счетчик электричества"},
    {"TabSheetXML", u"XML"},
    {"TabSheet14", u"Спец.расшифровка событий"},
    {"TabSheet_AutoA", u"Автоадаптация"},
    {"TabSheet15", u"Динамограмма"},
    {"TabSheet13", u"Слово состояния"},
    {"TabShPolzProt", u"Пользовательские протоколы"},
};
// The pages that show a section of a console file, by page, file kind and
// section: a page whose section the read did not load is greyed with the
// reason, never shown with the editor's defaults as the file's data. The
// filter page marks its own boxes.
struct PageSection {
    const char* page;  // "" for the mechanism group
    const char* kind;
    const char* section;
};
const PageSection kPageSections[] = {
    {"TabSheet6", "_Trend.ini", "MassTrend_type"},
    {"", "_Trend.ini", "FiltrMexSPO"},
    {"TabSheet3", "_SPO.ini", "DopPrmSPOZur07"},
    {"TabSheet4", "_SPO.ini", "ErrGPrmSPOZur07"},
    {"TabSheet5", "_SPO.ini", "PuskGPrmSPOZur07"},
    {"TabSheet8", "_SPO.ini", "PrmUF_SPOZur07"},
    {"TabSheet9", "_SPO.ini", "MassPlotter"},
    {"TabSheet10", "_SPO.ini", "MassLimitPrmASU_z"},
    {"TabSheet12", "_SPO.ini", "MassPrmElectr_z"},
    {"TabSheet12", "_SPO.ini", "GurnalElectr"},
    {"TabSheetXML", "_SPO.ini", "MassPrmXML_Mass"},
    {"TabSheet13", "_SPO.ini", "SlowSostSU"},
    {"TabSheet13", "_SPO.ini", "NameSlowSostSU"},
    {"TabSh_ProtASU", "_SPO.ini", "NastrPolzProtASU"},
    {"TabSh_ProtASU", "_SPO.ini", "MassPrmIsxPolzProtASU"},
    {"TabSh_ProtTMC", "_SPO.ini", "NastrPolzProtTMC"},
    {"TabSh_ProtTMC", "_SPO.ini", "MassPolzProtTMC"},
    {"TabSh_TroublSut", "TroublShuting.ini", "DlNameInt"},
    {"TabSh_TroublSut", "TroublShuting.ini", "EventU"},
    {"TabSheetDostASU", "Dostup_ASU.ini", "DefaultASU"},
};
struct ConsoleKind {
    const char* kind;
    bool (*save)(const IniSaveProgress&, const QString&);
};
const ConsoleKind kConsoleKinds[] = {{"_SPO.ini", SaveIniSPO},
                                     {"_Trend.ini", SaveIniTrend},
                                     {"TroublShuting.ini", SaveIniTroublShuting},
                                     {"Dostup_ASU.ini", SaveIniDostupASU}};

const char16_t* const kElectrPages[] = {u"Уставки", u"Данные", u"Предыдущие", u"Текущие", u"Суммарные", u"Добыча"};

// The mechanism boxes by tag: name, caption, enabled at design, the sub-page
// each shows while ticked.
struct MechanismDef {
    const char* name;
    const char16_t* caption;
    bool enabled;
    const char* subPage;
};
const MechanismDef kMechanisms[kMechanismBoxes] = {
    {"CheckBox193", u"Авар.журналы", true, "TabSheet4"},
    {"CheckBox194", u"Пуск.журналы", true, "TabSheet5"},
    {"CheckBox195", u"Параметры UF", true, "TabSheet8"},
    {"CheckBox196", u"График самописца", true, "TabSheet9"},
    {"CheckBox197", u"Доступ по АСУ", true, "TabSheet10"},
    {"CheckBox198", u"Вычисл.параметры", false, "TabSheet11"},
    {"CheckBox199", u"Счетчик электричества", false, "TabSheet12"},
    {"CheckBox200", u"XML журнал", false, "TabSheetXML"},
    {"CheckBox201", u"Автоадаптация", false, "TabSheet_AutoA"},
    {"CheckBox202", u"Динамограмма", false, "TabSheet15"},
    {"CheckBox203", u"Пользовательские протоколы", true, "TabShPolzProt"},
};

constexpr int kMinClientWidth = 1327;
constexpr int kMinClientHeight = 606;

QWidget* frame(const char* name, QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

int tabIndex(const QTabWidget* tabs, const QString& name) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == name) return i;
    return -1;
}

}  // namespace

int consoleGridUnit(int gridWidth, int multiplesSum) {
    return multiplesSum > 0 ? int(std::trunc(double(gridWidth - 25) / multiplesSum)) : 0;
}

ConsoleEditorWindow::ConsoleEditorWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDanZuro07"));
    setWindowTitle(QStringLiteral(u"Подготовка данных проекта Зуро 07"));
    setModal(true);
    buildPages();

    chBoxContr_ = new QCheckBox(this);
    chBoxContr_->setObjectName(QStringLiteral("ChBox_contr"));
    chBoxContr_->hide();
    button24_ = new QPushButton(QStringLiteral(u"Проверка достоверности"), this);
    button24_->setObjectName(QStringLiteral("Button24"));
    butOK_ = new QPushButton(QStringLiteral(u"Применить настройки"), this);
    butOK_->setObjectName(QStringLiteral("But_OK"));
    butCansel_ = new QPushButton(QStringLiteral(u"Отменить настройки"), this);
    butCansel_->setObjectName(QStringLiteral("ButCansel"));
    replaceDamaged_ = new QPushButton(QStringLiteral(u"Заменить поврежденные секции…"), this);
    replaceDamaged_->setObjectName(QStringLiteral("ButReplaceDamaged"));
    replaceDamaged_->hide();
    unloadedNotice_ = makeDamageLabel(this, QStringLiteral("LabelNotLoaded"));
    for (QPushButton* b : {button24_, butOK_, butCansel_, replaceDamaged_}) b->resize(170, 27);
    replaceDamaged_->resize(replaceDamaged_->sizeHint().width() + 16, 27);
    connect(replaceDamaged_, &QPushButton::clicked, this, [this] { replaceDamagedClick(); });
    connect(button24_, &QPushButton::clicked, this, [this] { Button24Click(); });
    connect(butOK_, &QPushButton::clicked, this, [this] { But_OKClick(); });
    connect(butCansel_, &QPushButton::clicked, this, [this] { ButCanselClick(); });

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The electricity arrays and the SCADA limit list took their built-in
    // shape when the project was opened and what the file holds over it;
    // opening the window changes nothing that was loaded.
    state_.EditorBusy = false;
    installDopPrmPages(*this);
    installSlowSostPage(*this);
    installPolzProtPages(*this);
    installTroublPage(*this);
    installScadaAccessPages(*this);
    installEventPage(*this);
    installUFPlotterPages(*this);
    installElectrPages(*this);
    installXmlPages(*this);
    connectConsoleWorkbookButtons(*this);
    // Enter in a page's editor (a filter name, a spin, a grid cell) ends the
    // edit; it must never press a page's "Default", "Удалить" or Apply.
    enterPressesNoButton(this);
    resize(kMinClientWidth, kMinClientHeight);
}

void ConsoleEditorWindow::buildPages() {
    pageControl1_ = new QTabWidget(this);
    pageControl1_->setObjectName(QStringLiteral("PageControl1"));
    for (const PageDef& p : kPages) {
        QWidget* w = nullptr;
        if (QByteArray(p.name) == "TabSheet2") w = filterPage_ = new ConsoleFilterPage(state_.filling);
        else w = frame(p.name);
        pageControl1_->addTab(w, QString::fromUtf16(p.caption));
    }
    page2_ = page(QStringLiteral("TabSheet_DopPrm"));
    buildMechanismGroup(page2_);
    dopPrmTools_ = frame("PanelDopPrmTools", page2_);

    pageControl2_ = new QTabWidget(page2_);
    pageControl2_->setObjectName(QStringLiteral("PageControl2"));
    for (const PageDef& p : kSubPages) pageControl2_->addTab(frame(p.name), QString::fromUtf16(p.caption));
    // The electricity page's six inner pages and the two user protocols.
    auto* electr = new QGridLayout(page(QStringLiteral("TabSheet12")));
    pageControl3_ = new QTabWidget;
    pageControl3_->setObjectName(QStringLiteral("PageControl3"));
    for (int i = 0; i < 6; ++i) {
        QWidget* w = new QWidget;
        w->setObjectName(QStringLiteral("TabSheetE%1").arg(i + 1));
        pageControl3_->addTab(w, QString());
    }
    electr->addWidget(pageControl3_);
    auto* prot = new QGridLayout(page(QStringLiteral("TabShPolzProt")));
    pageContProt_ = new QTabWidget;
    pageContProt_->setObjectName(QStringLiteral("PageContProt"));
    pageContProt_->addTab(frame("TabSh_ProtASU"), QStringLiteral(u"АСУ"));
    pageContProt_->addTab(frame("TabSh_ProtTMC"), QStringLiteral(u"ТМС"));
    prot->addWidget(pageContProt_);

    // The parameter search panel beside the sub-pages, shown by "Поиск".
    panel25_ = frame("Panel25", page2_);
    panel25_->resize(300, 100);
    panel25_->hide();

    connect(pageControl1_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(pageControl2_, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
}

void ConsoleEditorWindow::buildMechanismGroup(QWidget* page) {
    mechanismGroup_ = new QGroupBox(QStringLiteral(u"Фильтры используемых в СПО механизмов"), page);
    mechanismGroup_->setObjectName(QStringLiteral("GroupBoxMechanisms"));
    auto* g = new QGridLayout(mechanismGroup_);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(0);
    for (int tag = 0; tag < kMechanismBoxes; ++tag) {
        const MechanismDef& m = kMechanisms[tag];
        auto* b = new QCheckBox(QString::fromUtf16(m.caption), mechanismGroup_);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setProperty("tag", tag);
        b->setEnabled(m.enabled);
        g->addWidget(b, tag / 6, tag % 6);
        connect(b, &QCheckBox::toggled, this, [this, b] { CheckBox193Click(b); });
        mechanismBoxes_[std::size_t(tag)] = b;
    }
}

QWidget* ConsoleEditorWindow::page(const QString& objectName) const {
    for (QTabWidget* tabs : {pageControl1_, pageControl2_, pageControl3_, pageContProt_}) {
        if (!tabs) continue;
        const int i = tabIndex(tabs, objectName);
        if (i >= 0) return tabs->widget(i);
    }
    return nullptr;
}

bool ConsoleEditorWindow::pageShown(const QString& objectName) const {
    for (QTabWidget* tabs : {pageControl1_, pageControl2_}) {
        const int i = tabIndex(tabs, objectName);
        if (i >= 0) return tabs->isTabVisible(i);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Showing

void ConsoleEditorWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous() && !open_) {
        open_ = true;
        FormShow();
    }
}

namespace {
struct RecoveryAtShow {
    QString tag;
    QString path;
    bool pending = false;
    bool taken = false;
};
RecoveryAtShow& recoveryAtShow() {
    static RecoveryAtShow r;
    return r;
}
}  // namespace

void takeConsoleRecoveryAtNextShow(const QString& tag, const QString& path) {
    recoveryAtShow() = {tag, path, true, false};
}

bool consoleRecoveryTaken() {
    const bool taken = recoveryAtShow().taken;
    recoveryAtShow() = {};
    return taken;
}

void ConsoleEditorWindow::takeRecoveryAfterBaselines() {
    RecoveryAtShow& r = recoveryAtShow();
    if (!r.pending) return;
    r.pending = false;
    QString why;
    if (!ReadConsoleRecovery(r.tag, r.path, why)) {
        dialogs().messageBox(
            QStringLiteral(u"Файл восстановления %1 не открыт: %2").arg(QDir::toNativeSeparators(r.path), why),
            QStringLiteral(u"Ошибка"), mb::IconError);
        return;
    }
    r.taken = true;
    // The pages show the recovered tables; the baselines stay those of the
    // project's files, so the differences are the edits to save.
    state_.filling.setAll(true);
    try {
        FillAllPages();
        runHook(hooks_.showCurrentRows);
    } catch (...) {
        // As at showing: the pages that could be filled are.
    }
    state_.filling.setAll(false);
    markUnloadedPages();
    state_.SettingsChanged = state_.backup.SpoTablesChanged();
    butCansel_->setEnabled(state_.SettingsChanged);
    butOK_->setEnabled(state_.SettingsChanged);
}

void ConsoleEditorWindow::FormShow() {
    state_.EditorBusy = true;
    state_.filling.setAll(true);
    try {
        try {
            InitEditorState();
        } catch (...) {
            dialogs().showMessage(QStringLiteral(u"Ошибка инициализация структур,интерфейса"));
        }
        FillAllPages();
        runHook(hooks_.showCurrentRows);
    } catch (...) {
        // The rest of the preparation is skipped without a word.
    }
    // Whatever failed, the handlers work again and the baselines are the
    // tables as they stand: without them Cancel would put back the copies of
    // an earlier showing.
    state_.filling.setAll(false);
    markUnloadedPages();
    state_.takeCopiesAtShow();
    takeRecoveryAfterBaselines();
    timer1_->start();
    FormResize();
    state_.EditorBusy = false;
}

void ConsoleEditorWindow::InitEditorState() {
    for (const char* name : {"Label70", "Label12", "Lab_Gr_INGr", "La_MonG"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name))) l->clear();
    state_.SettingsChanged = false;
    state_.filling.mechanisms = false;
    runHook(hooks_.initUFPlotterHeads);
    runHook(hooks_.initJournalEditors);
    runHook(hooks_.initTroublPage);
    const bool spo = model().ProjectNastr.YesSPO_Zuro07 != 0;
    for (const char* name : {"TabSheet6", "TabSheet2", "TabSheet_DopPrm", "TabSh_TroublSut"})
        pageControl1_->setTabVisible(tabIndex(pageControl1_, QString::fromLatin1(name)), spo);
    pageControl1_->setTabVisible(tabIndex(pageControl1_, QStringLiteral("TabSheet7")), false);
    runHook(hooks_.initPolzProtEditors);
    for (int i = 0; i < 6; ++i) pageControl3_->setTabText(i, QString::fromUtf16(kElectrPages[i]));
    butCansel_->setEnabled(false);
    runHook(hooks_.initEventKind);
}

void ConsoleEditorWindow::FillAllPages() {
    filterPage_->RefrFiltr();
    runHook(hooks_.fillDopPrmHeads);
    runHook(hooks_.fillUFPlotterGrids);
    runHook(hooks_.fillLimitASUHead);
    runHook(hooks_.fillElectrGrids);
    runHook(hooks_.fillXMLGridAutoA);
    runHook(hooks_.fillPolzProtASUHead);
    runHook(hooks_.fillDopPrmContents);
    runHook(hooks_.fillUFPlotterContents);
    runHook(hooks_.fillSlowSost);
    runHook(hooks_.fillPolzProt);
    runHook(hooks_.fillDefaultASU);
    FillMechanismBoxes();
    filterPage_->FillOptionBoxes();
    runHook(hooks_.fillEventPage);
    try {
        runHook(hooks_.fillLimitASUGrid);
        runHook(hooks_.fillElectrContents);
        runHook(hooks_.fillElectrJournalBoxes);
        runHook(hooks_.fillXMLContents);
    } catch (...) {
        // The rest of these four is skipped; the pages below are filled all the same.
    }
    runHook(hooks_.fillAutoADinamogr);
    runHook(hooks_.fillTroublPage);
}

void ConsoleEditorWindow::markUnloadedPages() {
    // Tabs first shown as built: the captions are the pages' own again.
    for (QTabWidget* tabs : {pageControl1_, pageControl2_, pageContProt_})
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* w = tabs->widget(i);
            const QVariant caption = w->property("captionAsBuilt");
            if (caption.isValid()) tabs->setTabText(i, caption.toString());
            w->setEnabled(true);
            tabs->setTabToolTip(i, QString());
        }
    mechanismGroup_->setEnabled(true);
    QStringList notice;
    for (const ConsoleKind& k : kConsoleKinds) {
        const QString kind = QString::fromLatin1(k.kind);
        if (const QString line = keptIniDamageNotice(kind); !line.isEmpty()) notice << line;
    }
    for (const PageSection& ps : kPageSections) {
        const QString kind = QString::fromLatin1(ps.kind);
        const QString section = QString::fromLatin1(ps.section);
        if (!keptIniUnloaded(kind).contains(section, Qt::CaseInsensitive)) continue;
        const QString why = QStringLiteral(u"Секция [%1] файла %2 при чтении не загружена (файл поврежден): "
                                           u"страница её данных не показывает и не изменяет.")
                                .arg(section, QFileInfo(keptIniPath(kind)).fileName());
        if (!*ps.page) {
            // The boxes show neither ticked nor unticked: the mask was not read.
            state_.filling.mechanisms = true;
            for (QCheckBox* b : mechanismBoxes_) {
                b->setTristate(true);
                b->setCheckState(Qt::PartiallyChecked);
            }
            state_.filling.mechanisms = false;
            mechanismGroup_->setEnabled(false);
            mechanismGroup_->setToolTip(why);
            continue;
        }
        for (QTabWidget* tabs : {pageControl1_, pageControl2_, pageContProt_}) {
            const int i = tabIndex(tabs, QString::fromLatin1(ps.page));
            if (i < 0) continue;
            QWidget* w = tabs->widget(i);
            if (!w->property("captionAsBuilt").isValid()) w->setProperty("captionAsBuilt", tabs->tabText(i));
            w->setEnabled(false);
            tabs->setTabText(i, w->property("captionAsBuilt").toString() + QStringLiteral(u" (не загружено)"));
            const QString before = tabs->tabToolTip(i);
            tabs->setTabToolTip(i, before.isEmpty() ? why : before + QLatin1Char('\n') + why);
        }
    }
    showDamage(unloadedNotice_, notice.join(QStringLiteral("; ")),
               notice.isEmpty() ? QString()
                                : QStringLiteral(u"Не загружено из поврежденных файлов (страницы этих данных "
                                                 u"недоступны; при сохранении секции останутся в файле как есть):"));
    replaceDamaged_->setVisible(!notice.isEmpty());
    FormResize();
}

void ConsoleEditorWindow::replaceDamagedClick() {
    bool replaced = false;
    // Without edits pending, what the files hold after the command is the
    // baseline of the next edits.
    const bool pending = state_.backup.SpoTablesChanged() || state_.saved.EventUChanged() ||
                         state_.saved.DefaultASUChanged() || state_.saved.MassTrendChanged();
    // Each file asked on its own, its damaged sections written at once; the
    // sections then read back from the file join the editor (its edits of
    // other sections stay), those that still do not load stay marked.
    for (const ConsoleKind& k : kConsoleKinds) {
        const QString kind = QString::fromLatin1(k.kind);
        if (runReplaceDamagedSections(kind, consoleIniWriter(kind),
                                      [&kind](const QStringList& s) { return RereadConsoleSections(kind, s); }))
            replaced = true;
    }
    if (!replaced) return;
    // The pages show the tables as they stand now.
    state_.filling.setAll(true);
    try {
        FillAllPages();
    } catch (...) {
        // As at showing: the pages that could be filled are.
    }
    state_.filling.setAll(false);
    markUnloadedPages();
    if (!pending) state_.takeCopiesAtShow();
    const bool maskLoaded = !keptIniUnloaded(QStringLiteral("_Trend.ini")).contains(QStringLiteral("FiltrMexSPO"));
    if (maskLoaded) {
        setMechanismBoxes(consoleTables().FiltrMexSPO);
        for (QCheckBox* b : mechanismBoxes_) b->setTristate(false);
    }
    filterPage_->FillOptionBoxes();
}

// ---------------------------------------------------------------------------
// Mechanism boxes

void ConsoleEditorWindow::CheckBox193Click(QCheckBox* sender) {
    if (state_.filling.mechanisms) return;
    if (sender) {
        const std::uint32_t bit = 1u << (sender->property("tag").toInt() % 32);
        std::uint32_t& mask = consoleTables().FiltrMexSPO;
        mask = sender->isChecked() ? (mask | bit) : (mask & ~bit);
    }
    ShowMechanismPages();
}

void ConsoleEditorWindow::setMechanismBoxes(std::uint32_t mask) {
    state_.filling.mechanisms = true;
    for (int tag = 0; tag < kMechanismBoxes; ++tag) mechanismBoxes_[std::size_t(tag)]->setChecked((mask >> tag) & 1u);
    state_.filling.mechanisms = false;
    ShowMechanismPages();
}

void ConsoleEditorWindow::FillMechanismBoxes() {
    // The mechanisms this editor cannot set up (their boxes are disabled) are
    // switched off at showing; each one switched off is named once. Every
    // mechanism whose box the user can tick keeps its bit and its page.
    std::uint32_t& mask = consoleTables().FiltrMexSPO;
    const std::uint32_t kept = mechanismMaskAfterShowing(mask);
    QStringList cleared;
    for (int tag = 0; tag < kMechanismBoxes; ++tag)
        if (((mask & ~kept) >> tag) & 1u) cleared << QString::fromUtf16(kMechanisms[tag].caption);
    if (!cleared.isEmpty())
        mainSink().addLogLine(QStringLiteral(u"Механизмы, которые этот редактор не настраивает, отключены: ") +
                                  cleared.join(QStringLiteral(", ")),
                              LogBlack);
    // Bits past the boxes have no mechanism here: they are cleared as well,
    // and named with the word as it was, so the engineer sees what went.
    QStringList unboxed;
    for (int bit = kMechanismBoxes; bit < 32; ++bit)
        if ((mask >> bit) & 1u) unboxed << QString::number(bit);
    if (!unboxed.isEmpty())
        mainSink().addLogLine(QStringLiteral(u"Биты маски механизмов FiltrMexSPO без флажка сброшены: ") +
                                  unboxed.join(QStringLiteral(", ")) + QStringLiteral(u" (было ") +
                                  QString::number(mask) + QLatin1Char(')'),
                              LogBlack);
    mask = kept;
    setMechanismBoxes(mask);
}

void ConsoleEditorWindow::ShowMechanismPages() {
    for (int tag = 0; tag < kMechanismBoxes; ++tag)
        pageControl2_->setTabVisible(tabIndex(pageControl2_, QString::fromLatin1(kMechanisms[tag].subPage)),
                                     mechanismBoxes_[std::size_t(tag)]->isChecked());
    pageControl1_->setTabVisible(tabIndex(pageControl1_, QStringLiteral("TabSheet7")), false);
    pageControl2_->setTabVisible(tabIndex(pageControl2_, QStringLiteral("TabSheet14")), false);
}

// ---------------------------------------------------------------------------
// Change control

void ConsoleEditorWindow::Timer1Timer() {
    if (state_.EditorBusy) return;
    const bool changed = state_.Timer1Timer();
    butCansel_->setEnabled(changed);
    butOK_->setEnabled(butCansel_->isEnabled());
    if (auto* g = findChild<QWidget*>(QStringLiteral("GroupBox33")))
        g->setVisible(!consoleTables().MassTrend_type.empty());
}

void ConsoleEditorWindow::But_OKClick() {
    if (pageControl1_->currentWidget() == page(QStringLiteral("TabSheet6"))) runHook(hooks_.focusEventGrid);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    state_.Apply();
    QApplication::restoreOverrideCursor();
}

void ConsoleEditorWindow::ButCanselClick() {
    state_.Cancel();
    showRestoredTables();
}

void ConsoleEditorWindow::showRestoredTables() {
    runHook(hooks_.cancelEvents);
    runHook(hooks_.cancelLimitASU);
    runHook(hooks_.cancelElectr);
    runHook(hooks_.cancelXML);
    runHook(hooks_.cancelDopPrm);
    runHook(hooks_.cancelUFPlotter);
    runHook(hooks_.cancelTroubl);
    runHook(hooks_.cancelSlowSost);
    runHook(hooks_.cancelPolzProt);
    // The filter, option and mechanism boxes show the restored tables: a
    // tick left on the page would be read back by the next click and saved.
    filterPage_->ShowFilters();
    filterPage_->FillOptionBoxes();
    setMechanismBoxes(consoleTables().FiltrMexSPO);
}

void ConsoleEditorWindow::done(int r) {
    if (open_) {
        // A text still open in its field or cell is an edit: stored before
        // the tables are compared.
        if (!commitOpenEdits(this)) return;
        const bool agreed = confirmClose();
        // A "Нет" put a file's tables back: the pages show them, whether the
        // window goes (a name edit losing the focus would store the declined
        // name again) or a later "Отмена" keeps it (a tick left on a page
        // would be read back by the next click).
        showRestoredTables();
        if (!agreed) return;
        open_ = false;
        FormClose();
    }
    QDialog::done(r);
}

bool ConsoleEditorWindow::confirmClose() {
    // A route window open in its panel first: its text belongs to the routes
    // the questions at close save.
    if (hooks_.routePanelPending && hooks_.routePanelPending()) {
        const int answer = askToSaveEdits(QStringLiteral(u"Окно маршрута не сохранено! Сохранить его?"),
                                          QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
                                          snapshotRecovery(this, QStringLiteral("route"), QStringLiteral(u"окно маршрута")));
        if (answer != id::Yes && answer != id::No) return false;
        if (answer == id::Yes && !(hooks_.saveRoutePanel && hooks_.saveRoutePanel())) return false;
    }
    // Likewise a parameter picked on a reference page: it belongs to the
    // tables the questions below save.
    if (hooks_.confirmPendingPicks && !hooks_.confirmPendingPicks()) return false;
    return state_.ConfirmUnapplied() && state_.ConfirmSaved();
}

void ConsoleEditorWindow::FormClose() {
    timer1_->stop();
    state_.Close();
    if (auto* panel = findChild<QWidget*>(QStringLiteral("Pan_AddWind")); panel && panel->isVisibleTo(panel->parentWidget()))
        runHook(hooks_.closeRoutePanel);
    state_.EditorBusy = false;
}

void ConsoleEditorWindow::PageControl1Change() { FormResize(); }

void ConsoleEditorWindow::PageControl2Change() {
    if (state_.EditorBusy || state_.filling.any()) return;
    FormResize();
    if (QWidget* w = pageControl2_->currentWidget()) {
        const auto it = hooks_.subPageActivated.find(w->objectName());
        if (it != hooks_.subPageActivated.end()) runHook(it->second);
    }
    runHook(hooks_.pageControlASUChange);
    FormResize();
}

// ---------------------------------------------------------------------------
// Validity check

void ConsoleEditorWindow::Button24Click() {
    const QString report = CheckValidity([this](const ValidityPage& p) { return showValidityPage(p); });
    // With the program's own dialogs the report scrolls: even a small
    // project's report outgrows a message box. Elsewhere (tests, the headless
    // build) it goes through the message channel as it is.
    if (!dynamic_cast<QtDialogs*>(&dialogs())) {
        dialogs().showMessage(report);
        return;
    }
    QDialog box(this);
    box.setObjectName(QStringLiteral("ValidityReport"));
    box.setWindowTitle(QStringLiteral(u"Проверка достоверности данных"));
    auto* v = new QVBoxLayout(&box);
    auto* text = new QPlainTextEdit(&box);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The report's line breaks are CR after LF: one break each.
    QString shown = report;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text->setPlainText(shown);
    v->addWidget(text);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    v->addWidget(ok);
    box.resize(std::min(width(), 760), std::min(height(), 520));
    box.exec();
}

bool ConsoleEditorWindow::showValidityPage(const ValidityPage& p) {
    QTabWidget* tabs = p.control == ValidityControl::Main  ? pageControl1_
                       : p.control == ValidityControl::Sub ? pageControl2_
                                                           : pageContProt_;
    const int i = tabIndex(tabs, QString::fromLatin1(p.objectName));
    if (i < 0) return false;
    {
        // A page set in code runs only the handler named here, once: a
        // hidden sub-page is made active and examined all the same.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(i);
    }
    if (p.control == ValidityControl::Main) PageControl1Change();
    else PageControl2Change();
    return tabs->currentIndex() == i;
}

// ---------------------------------------------------------------------------
// Layout

void ConsoleEditorWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

void ConsoleEditorWindow::FormResize() {
    if (width() < kMinClientWidth || height() < kMinClientHeight) {
        resize(std::max(width(), kMinClientWidth), std::max(height(), kMinClientHeight));
        return;  // the resize lays the window out again
    }
    const int bh = butOK_->height();
    pageControl1_->setGeometry(0, 0, width() - 5, height() - 3 * bh);
    const int top = pageControl1_->geometry().bottom() + 1 + 2;
    int x = 8;
    for (QWidget* w : {static_cast<QWidget*>(chBoxContr_), static_cast<QWidget*>(button24_),
                       static_cast<QWidget*>(butOK_), static_cast<QWidget*>(butCansel_),
                       static_cast<QWidget*>(replaceDamaged_)}) {
        w->move(x, top);
        if (w->isVisibleTo(this)) x += w->width() + 8;
    }
    unloadedNotice_->setGeometry(8, top + bh + 1, std::max(width() - 16, 0), std::max(height() - top - bh - 2, 0));
    // The sub-pages fill their page under the mechanism group, less 5 pixels,
    // leaving room for the search panel while it is shown.
    const QSize page = page2_->size();
    const int groupH = mechanismGroup_->sizeHint().height();
    const int toolsW = dopPrmTools_->sizeHint().width();
    mechanismGroup_->setGeometry(0, 0, std::max(page.width() - 5 - toolsW, 0), groupH);
    dopPrmTools_->setGeometry(mechanismGroup_->geometry().right() + 1, 0, toolsW, groupH);
    const int subTop = groupH + 2;
    int subW = page.width() - 5;
    if (panel25_->isVisibleTo(page2_)) subW -= panel25_->width() + 25;
    pageControl2_->setGeometry(0, subTop, std::max(subW, 0), std::max(page.height() - subTop - 5, 0));
    if (panel25_->isVisibleTo(page2_))
        panel25_->setGeometry(pageControl2_->geometry().right() + 1 + 5, subTop, panel25_->width(),
                              pageControl2_->height());
}

void registerConsoleEditorWindow() {
    registerStartupWindow(QStringLiteral("TFormDanZuro07"),
                          [](QWidget* parent) { return new ConsoleEditorWindow(parent); });
}

}  // namespace movra
