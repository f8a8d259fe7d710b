/*
 * Builds a device's register map in a modal window: each time the program shows it, the map
 * configuration is loaded into the shared regMap() tables, each table becomes a tab, and the
 * current tab's entries fill a 15-column grid, one row per entry. Menu and toolbar actions open
 * the table-names editor or a parameter picker, delete, clear or sort entries, or hand the map to
 * a workbook hook. The flag open_ keeps tab-change signals from refilling the grid while tabs are
 * being rebuilt. The flag closingKart_ stops layouts and a second save once closing has begun.
 * StrTabSaved holds the table names as loaded, so a rename can be detected before export. Closing
 * saves the map first, then clears the shared tables.
 */
#include "params/ui/regmap_builder_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ui/damage_label.h"
#include "core/ui/failed_save.h"
#include "core/ui/main_window.h"
#include "core/ui/wait_cursor.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "online/ui/scale_progress_window.h"
#include "params/regmap_hooks.h"
#include "params/ui/column_fit.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/pickers_window.h"
#include "params/ui/regmap_names_window.h"
#include "platform/ini_keep.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// One index into DopInfDefault() per grid column, in column order; headText(c) is only valid for c
// in 0..14.
constexpr int kHeadTexts[15] = {17, 18, 86, 87, 88, 89, 90, 12, 91, 92, 93, 94, 95, 96, 97};

QString headText(int c) { return DopInfDefault()[std::size_t(kHeadTexts[c])]; }

// Null when no window has that name or the one found is not a T.
template <typename T>
T* startupWindow(const QString& objectName) {
    return qobject_cast<T*>(startupWindowNamed(objectName));
}

}  // namespace

// Menu and toolbar actions are wired to the same handlers, so either route does the same work.
RegMapBuilderWindow::RegMapBuilderWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ShowKartReg"));
    // The caption would go on with the device's name; the project keeps none.
    setWindowTitle(QStringLiteral(u"Создание карты регистров устройства"));
    setModal(true);
    resize(1100, 640);
    // Recorded for the help command; the window itself opens no help.
    qApp->setProperty("HelpFile", QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/./Kervani.chm")));

    // Kept in menu_ so that showRefused can disable the menu while the map is not loaded.
    auto* menu = menu_ = new QMenuBar(this);
    QAction* mNames = menu->addAction(QStringLiteral(u"Настройки таблиц"));
    QAction* mTek = menu->addAction(QStringLiteral(u"Текущие параметры"));
    QAction* mUst = menu->addAction(QStringLiteral(u"Уставки"));
    menu->addAction(QStringLiteral("Help"));  // does nothing

    toolBar_ = new QToolBar(this);
    QAction* names = toolBar_->addAction(QStringLiteral(u"Настройки"));
    names->setToolTip(QStringLiteral(u"Изменение конфигурации таблиц"));
    QAction* tek = toolBar_->addAction(QStringLiteral(u"Тек.параметры"));
    tek->setToolTip(QStringLiteral(u"Добавление текущих параметров"));
    QAction* ust = toolBar_->addAction(QStringLiteral(u"Уставки"));
    ust->setToolTip(QStringLiteral(u"Добавление уставок"));
    QAction* book = toolBar_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString());
    book->setToolTip(QStringLiteral(u"Формирование карты регистров"));
    book->setObjectName(QStringLiteral("Workbook"));
    QAction* clear = toolBar_->addAction(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral(u"Сброс  данных"));
    // widgetForAction gives the tool button Qt made for the action; the cast is checked, so a
    // missing button only skips the red colour.
    if (auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(clear))) b->setStyleSheet(QStringLiteral("color: red"));
    QAction* sort = toolBar_->addAction(QStringLiteral("Sort"));
    sort->setToolTip(QStringLiteral(u"Сортировка данных"));
    chBoxB_ = new QCheckBox(QStringLiteral(u"Обрамление ячеек Excel"), toolBar_);
    toolBar_->addWidget(chBoxB_);

    panel_ = new QWidget(this);
    auto* pl = new QVBoxLayout(panel_);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->setSpacing(2);
    tabs_ = new QTabBar(panel_);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    // The grid's 15 columns match kHeadTexts and the 15 texts that fillRow writes.
    grid_ = new QTableWidget(1, 15, panel_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setWordWrap(true);
    // Lets Delete and Escape reach this window's handler before the grid uses those keys itself.
    grid_->installEventFilter(this);
    refusedNotice_ = makeDamageLabel(panel_, QStringLiteral("LabelMapNotLoaded"));
    // Stays hidden until showRefused or showDamagedEntries finds sections that were kept unloaded.
    replaceDamaged_ = new QPushButton(QStringLiteral(u"Заменить поврежденные секции…"), panel_);
    replaceDamaged_->setObjectName(QStringLiteral("ButReplaceDamaged"));
    replaceDamaged_->hide();
    connect(replaceDamaged_, &QPushButton::clicked, this, &RegMapBuilderWindow::replaceDamagedClick);
    pl->addWidget(refusedNotice_);
    pl->addWidget(replaceDamaged_, 0, Qt::AlignLeft);
    pl->addWidget(tabs_);
    pl->addWidget(grid_, 1);

    status_ = new QStatusBar(this);
    // Five labels with equal stretch; the last two start blank.
    for (const QString& t : {QStringLiteral(u"Порт:"), QStringLiteral(u"Скорость:"), QStringLiteral(u"Адрес:"),
                             QString(), QString()})
        status_->addWidget(new QLabel(t, status_), 1);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->setMenuBar(menu);
    lay->addWidget(toolBar_);
    lay->addWidget(panel_, 1);
    lay->addWidget(status_);

    connect(mNames, &QAction::triggered, this, &RegMapBuilderWindow::editNames);
    connect(names, &QAction::triggered, this, &RegMapBuilderWindow::editNames);
    connect(mTek, &QAction::triggered, this, [this] { openPicker(PickerKind::Tek); });
    connect(tek, &QAction::triggered, this, [this] { openPicker(PickerKind::Tek); });
    connect(mUst, &QAction::triggered, this, [this] { openPicker(PickerKind::Ust); });
    connect(ust, &QAction::triggered, this, [this] { openPicker(PickerKind::Ust); });
    connect(book, &QAction::triggered, this, &RegMapBuilderWindow::makeWorkbook);
    connect(clear, &QAction::triggered, this, &RegMapBuilderWindow::clearTable);
    connect(sort, &QAction::triggered, this, &RegMapBuilderWindow::sortTables);
    // Ignored while open_ is false, so removing or adding tabs during a rebuild does not refill
    // the grid.
    connect(tabs_, &QTabBar::currentChanged, this, [this] {
        if (open_) tabChanged();
    });

    // editNames and openPicker run their windows through this hook; by default it calls exec().
    runModal = [](QDialog& d) { d.exec(); };
}

// First asks the main window for the startup window registered under 'T' plus the name, and
// accepts it only if its object name matches; for example, "FormVixKartReg" is looked up as
// "TFormVixKartReg". Otherwise it scans the top-level widgets, and returns null when none matches.
QWidget* startupWindowNamed(const QString& objectName) {
    if (MainWindow* m = MainWindow::instance())
        if (QWidget* w = m->startupWindow(QLatin1Char('T') + objectName); w && w->objectName() == objectName) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName) return w;
    return nullptr;
}

RegMapBuilderWindow::~RegMapBuilderWindow() = default;

// A picker already open as a startup window is preferred; if there is none, one is created once
// per kind (slot 0 for Tek, 1 for Ust), parented to this window and reused afterwards.
ParamPickerWindow& RegMapBuilderWindow::picker(PickerKind kind) {
    const bool tek = kind == PickerKind::Tek;
    if (auto* w = startupWindow<ParamPickerWindow>(tek ? QStringLiteral("FormVixKartReg") : QStringLiteral("FormVxKartReg")))
        return *w;
    ParamPickerWindow*& own = ownPickers_[tek ? 0 : 1];
    if (!own) own = new ParamPickerWindow(kind, this);
    return *own;
}

// Same lookup as picker(): an existing startup window first, otherwise a single editor owned by
// this window.
TableNamesWindow& RegMapBuilderWindow::namesEditor() {
    if (auto* w = startupWindow<TableNamesWindow>(QStringLiteral("Form_NastrKartReg"))) return *w;
    if (!ownNames_) ownNames_ = new TableNamesWindow(this);
    return *ownNames_;
}

// open_ stays false until the load succeeds, so tab signals during loading are ignored, and a
// failed load leaves the window disabled.
void RegMapBuilderWindow::opening() {
    closingKart_ = false;
    open_ = false;
    {
        WaitCursor wait;
        BuildMassGrMenu(regMap().MassGrMenu);
        bool loaded;
        {
            ScaleProgressWindow progress(this);
            // Its steps let pending events run: modal, it keeps this window from being
            // closed (and the tables it fills from being freed) half way.
            progress.setWindowModality(Qt::ApplicationModal);
            // The progress window is destroyed at the end of this inner scope, before any message
            // box is shown.
            loaded = LoadKonfigMapeReg(LangIndex, &progress);
        }
        // Clears any notice left by an earlier opening and enables the toolbar, menu and tabs
        // again.
        showRefused(QString());
        if (!loaded) {
            const QString& refused = regMap().loadRefused;
            // An empty refusal text falls back to the generic decoding message.
            const QString why =
                refused.isEmpty() ? QStringLiteral(u"Ошибка расшифровки ИНИ файла карты регистров! ") : refused;
            dialogs().showMessage(why);
            showRefused(why);
            // Returns before the name snapshot and the layout, with the controls disabled by
            // showRefused.
            return;
        }
        open_ = true;
        showDamagedEntries(regMap().loadDamagedEntries);
        if (!regMap().loadNotes.isEmpty())
            dialogs().showMessage(regMap().loadNotes.join(QLatin1Char('\n')) +
                                  QStringLiteral(u"\nЭти записи сохранятся как есть; удалите их, если они не нужны."));
        // tabChanged is called here directly because createTabs silences the currentChanged
        // handler while it works.
        if (regMap().CountStrTab != 0 && !regMap().MassStrTab.empty()) {
            createTabs();
            tabChanged();
        }
        grid_->setVisible(regMap().CountStrTab > 0);
    }
    // Stores only Id and NameTab of each table, with no entries; StrTabChanged compares the names
    // against this snapshot.
    StrTabSaved.clear();
    for (const TStr_tab& t : regMap().MassStrTab) StrTabSaved.push_back(TStr_tab{t.Id, t.NameTab, {}});
    layoutWindow();
}

// An empty reason clears the notice and enables the controls; a non-empty one also drops every tab
// and row. open_ is cleared only while the tabs are removed, so no refill runs, and is then
// restored.
void RegMapBuilderWindow::showRefused(const QString& why) {
    const bool refused = !why.isEmpty();
    if (refused) {
        // No rows of an earlier opening stay under a file that was not read.
        const bool was = open_;
        open_ = false;
        while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
        open_ = was;
        grid_->setRowCount(0);
        grid_->hide();
    }
    toolBar_->setEnabled(!refused);
    menu_->setEnabled(!refused);
    tabs_->setEnabled(!refused);
    showDamage(refusedNotice_, why,
               refused ? QStringLiteral(u"Карта регистров не загружена; пока её не заменить, файл сохранится таким, "
                                        u"как он есть. Исправьте файл или удалите секцию:")
                       : QString());
    replaceDamaged_->setVisible(refused && !keptIniUnloaded(KonfigMapeRegKind()).isEmpty());
}

// A map loaded but for damaged entries: the window works on, the notice
// names the entries kept as the file has them.
void RegMapBuilderWindow::showDamagedEntries(const QString& why) {
    if (why.isEmpty()) return;
    showDamage(refusedNotice_, why,
               QStringLiteral(u"Повреждённые записи карты регистров не загружены и сохранятся такими, как они есть в "
                              u"файле; остальные таблицы загружены. Исправьте файл или удалите секцию:"));
    replaceDamaged_->setVisible(!keptIniUnloaded(KonfigMapeRegKind()).isEmpty());
}

// A false result from the replacement leaves the window as it was.
void RegMapBuilderWindow::replaceDamagedClick() {
    // The damaged sections alone are replaced by what could be read of them,
    // written at once. A map not loaded is then read again whole (nothing of
    // it was loaded, so no edit of this window is lost); with the tables
    // loaded but for damaged entries, the window's edits stay and only the
    // notice follows what is still damaged.
    const QString kind = KonfigMapeRegKind();
    // Read before the replacement runs, from the state of the last load.
    const bool partly = !regMap().loadDamagedEntries.isEmpty() && regMap().loadRefused.isEmpty();
    if (!runReplaceDamagedSections(kind, KonfigMapeRegSalvageWriter(), [](const QStringList&) { return QStringList(); }))
        return;
    if (!partly) {
        opening();
        return;
    }
    // Once no section is kept unloaded, the damaged list is emptied and the notice is hidden.
    if (keptIniUnloaded(kind).isEmpty()) {
        regMap().loadDamagedEntries.clear();
        showRefused(QString());
    }
}

// The tab count is the smaller of CountStrTab and the list size: CountStrTab 5 with 3 tables gives
// 3 tabs. Each name is shown as it reads after conversion to cp1251 and back.
void RegMapBuilderWindow::createTabs() {
    const bool was = open_;
    open_ = false;  // no tab change while the tabs are rebuilt
    while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
    const auto& tabsList = regMap().MassStrTab;
    const int n = std::min<int>(regMap().CountStrTab, int(tabsList.size()));
    for (int i = 0; i < n; ++i) tabs_->addTab(fromCp1251(toCp1251(tabsList[std::size_t(i)].NameTab)));
    if (tabs_->count() > 0) tabs_->setCurrentIndex(0);
    open_ = was;
}

// Below 1010 pixels wide it only widens the window; the resize event then calls this again. At
// width 1100, pageWidth is 1055 and unit is (1055 - 25) / 26 = 39, so a column of weight 2 gets at
// least 78. The head labels are set again on each layout.
void RegMapBuilderWindow::layoutWindow() {
    if (width() <= 1009) {
        resize(1010, height());
        return;
    }
    const int pageWidth = (width() - 20) - 25;
    const int unit = (pageWidth - 25) / 26;
    QStringList heads;
    for (int c = 0; c < 15; ++c) heads << headText(c);
    grid_->setHorizontalHeaderLabels(heads);
    // By weight, but never narrower than the head and the values shown.
    for (int c = 0; c < 15; ++c)
        grid_->setColumnWidth(c, std::max(unit * kKartColumnWeights[c], fittedColumnWidth(grid_, c, false)));
    grid_->viewport()->update();
}

// Ordered so that the grid is filled first and layoutWindow can fit the columns to the values the
// tab shows.
void RegMapBuilderWindow::tabChanged() {
    // Filled first: the columns are fitted to the values the tab shows.
    ShowTabKart(tabs_->currentIndex());
    layoutWindow();
}

// Called by a picker through selectTabKart. -1 is ignored silently, any other index outside the
// tabs gets a message, and a hidden tab is not selected.
void RegMapBuilderWindow::SelectTabKart(int tab) {
    if (tab == -1) return;
    if (tab < 0 || tab >= tabs_->count()) {
        dialogs().showMessage(QStringLiteral(u"Недопустимый индекс порта! Необходимо добавить количество вкладок портов на "
                                             u"PageControl1 и перекомпилировать проект! "));
        return;
    }
    if (tabs_->isTabVisible(tab)) tabs_->setCurrentIndex(tab);
}

// Column 13 lists up to 5 texts: CountText 2 with texts A and B gives " 0: A\n\r 1: B\n\r", and a
// single text gets only a leading space. Other counts show NameText. Column 3 is the low 16 bits
// of the address in hex, so AdrReg 300 becomes "$012C". Variable limits are marked (*), and a
// variable unit is marked (**) on the unit and (***) on the exponent.
void RegMapBuilderWindow::fillRow(int row, int table, int entry) {
    const TSpisParam& e = regMap().MassStrTab[std::size_t(table)].SpisParam[std::size_t(entry)];
    const bool varLimit = IsVarLimitKart(table, entry);
    const bool varUnit = IsVarUnitKart(table, entry);
    QString values;
    if (e.CountText >= 1 && e.CountText <= 5) {
        for (int k = 0; k < e.CountText; ++k) {
            values += e.CountText == 1 ? QStringLiteral(" ") : QStringLiteral(" %1: ").arg(k);
            if (std::size_t(k) < e.MassText.size()) values += e.MassText[std::size_t(k)];
            values += QStringLiteral("\n\r");
        }
    } else {
        values = e.NameText;
    }
    const QString base = GetBaseNameKart(table, entry);
    const QString texts[15] = {
        QString::number(e.Gr),
        QString::number(e.NGr),
        QString::number(e.AdrReg),
        QLatin1Char('$') + QStringLiteral("%1").arg(e.AdrReg & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(),
        QString::number(GetFrmtRegCount(e.Frmt)),
        e.YesUst == 1 ? QStringLiteral("Read/Write") : QStringLiteral("Read"),
        base.isEmpty() ? e.TextPrm : e.TextPrm + QStringLiteral(" {") + base + QLatin1Char('}'),
        EditTypeText(GetEditTypeKart(table, entry)),
        GetMinTextKart(table, entry) + (varLimit ? QStringLiteral(" (*)") : QString()),
        GetMaxTextKart(table, entry) + (varLimit ? QStringLiteral(" (*)") : QString()),
        e.EdIzm + (varUnit ? QStringLiteral(" (**)") : QString()),
        QString::number(e.Stepen) + (varUnit ? QStringLiteral(" (***)") : QString()),
        GetFrmtName(e.Frmt),
        values,
        e.HelpPrm,
    };
    for (int c = 0; c < 15; ++c) grid_->setItem(row, c, new QTableWidgetItem(texts[c]));
}

// An entry whose parameter the project lacks: its group and number as the
// file has them, and why the rest is blank.
void RegMapBuilderWindow::fillMissingRow(int row, const TSpisParam& e) {
    grid_->setItem(row, 0, new QTableWidgetItem(QString::number(e.Gr)));
    grid_->setItem(row, 1, new QTableWidgetItem(QString::number(e.NGr)));
    grid_->setItem(row, 6, new QTableWidgetItem(QStringLiteral(u"<параметр отсутствует в проекте>")));
}

// A table index outside the tabs leaves the grid unchanged. Otherwise the grid keeps at least one
// empty row, and row i shows entry i; an entry with Frmt 0 is shown as a missing parameter.
void RegMapBuilderWindow::ShowTabKart(int table) {
    if (table == -1 || table < 0 || table >= tabs_->count()) return;
    grid_->clearContents();
    grid_->setRowCount(1);
    const auto& list = regMap().MassStrTab;
    if (std::size_t(table) >= list.size()) return;
    const auto& entries = list[std::size_t(table)].SpisParam;
    if (entries.empty()) return;
    grid_->setRowCount(int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[std::size_t(i)].Frmt != 0) fillRow(i, table, i);
        else fillMissingRow(i, entries[std::size_t(i)]);
}

// True when the table count differs from the snapshot, when the current language's MapeRegName
// count differs from the table count, or when any name differs at the same position. The language
// check is skipped when LangIndex is out of range.
bool RegMapBuilderWindow::StrTabChanged() const {
    const auto& tables = regMap().MassStrTab;
    if (tables.size() != StrTabSaved.size()) return true;
    const auto& langs = langTables().ListLang;
    if (LangIndex >= 0 && LangIndex < int(langs.size()) && langs[std::size_t(LangIndex)].MapeRegName.size() != tables.size())
        return true;
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].NameTab != StrTabSaved[i].NameTab) return true;
    return false;
}

// Only the first selected range is used, and it is deleted from the bottom up so that the lower
// indexes stay valid. Selecting grid rows 2..4 of 4 entries gives top 3 and bottom min(5, 4) = 4,
// which deletes entries 3 and then 2.
void RegMapBuilderWindow::deleteSelectedRows() {
    const int t = tabs_->currentIndex();
    if (t < 0) return;
    const auto ranges = grid_->selectedRanges();
    if (!ranges.isEmpty() && std::size_t(t) < regMap().MassStrTab.size()) {
        const int top = ranges.first().topRow() + 1, bottom = ranges.first().bottomRow() + 1;
        const auto& entries = regMap().MassStrTab[std::size_t(t)].SpisParam;
        if (top >= 1 && !entries.empty())
            for (int i = std::min(bottom, int(entries.size())) - 1; i >= top - 1; --i) DeleteSpisParam(t, i);
    }
    ShowTabKart(t);
    grid_->clearSelection();
}

// Empties only the entries of the current table; the table and its tab remain.
void RegMapBuilderWindow::clearTable() {
    const int t = tabs_->currentIndex();
    if (regMap().CountStrTab == 0 || t < 0 || std::size_t(t) >= regMap().MassStrTab.size()) return;
    regMap().MassStrTab[std::size_t(t)].SpisParam.clear();
    ShowTabKart(t);
}

// Any exception from SortStrTab is swallowed, and the grid is refreshed whatever happened.
void RegMapBuilderWindow::sortTables() {
    // SortStrTab orders every table; a table without a tab is not shown here
    // and sorting it too changes nothing the user could rely on.
    try {
        SortStrTab();
    } catch (...) {
    }
    ShowTabKart(tabs_->currentIndex());
}

// The names editor may have added, removed or renamed tables, so the tabs are rebuilt (back to the
// first one), and the grid is refilled directly because the rebuild emits no handled change.
void RegMapBuilderWindow::editNames() {
    runModal(namesEditor());
    createTabs();
    grid_->setVisible(regMap().CountStrTab > 0);
    layoutWindow();
    ShowTabKart(tabs_->currentIndex());
}

// Does nothing without tables. The picker gets the current tab, the language and callbacks through
// which it can switch and refill this window's tabs.
void RegMapBuilderWindow::openPicker(PickerKind kind) {
    if (regMap().CountStrTab == 0) return;
    ParamPickerWindow& p = picker(kind);
    p.IndexTab = tabs_->currentIndex();
    p.LangIndex = LangIndex;
    p.ModeASU = 0;
    p.selectTabKart = [this](int t) { SelectTabKart(t); };
    p.showTabKart = [this](int t) { ShowTabKart(t); };
    runModal(p);
}

void RegMapBuilderWindow::makeWorkbook() {
    // When the names differ from the snapshot taken at opening, the window closes, and that close
    // runs the save in done.
    if (regMap().CountStrTab == 0 || refuseEmptyParamTableExport()) return;
    if (StrTabChanged()) {
        dialogs().showMessage(QStringLiteral(u"В списке наименований таблиц есть изменения!") + QStringLiteral("\n\r") +
                              QStringLiteral(u"Необходимо перекомпилировать проект для подтягивания в языковые "
                                             u"структуры наименований!"));
        close();
        return;
    }
    const auto& hook = regMapWorkbookHooks().createMapRegExcel;
    // Without a registered hook, the export is only logged and nothing is written.
    if (!hook) {
        mainSink().addLogLine(
            QStringLiteral(u"Формирование карты регистров в Excel недоступно: обмен с книгами Excel не подключён"),
            LogBlack);
        return;
    }
    hook(LangIndex, chBoxB_->isChecked());
}

// Clears the shared map tables and group menu. closingKart_ then stops resize layouts and a second
// save in done.
void RegMapBuilderWindow::closing() {
    WaitCursor wait;
    closingKart_ = true;
    open_ = false;
    regMap().MassGrMenu.clear();
    while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
    regMap().MassStrTab.clear();
    StrTabSaved.clear();
}

// Only wParam 1 is handled: a non-zero lParam lets pending events run, and zero closes the window.
void RegMapBuilderWindow::showKartRegCtl(std::intptr_t wParam, std::intptr_t lParam) {
    if (wParam != 1) return;
    if (lParam != 0)
        QCoreApplication::processEvents();
    else
        close();
}

// Row 0 is the head row and rows 1.. map to grid row - 1, matching gridRows, which counts the head
// row.
QString RegMapBuilderWindow::cellText(int gridRow, int column) const {
    if (column < 0 || column >= 15) return QString();
    if (gridRow == 0) return grid_->horizontalHeaderItem(column) ? grid_->horizontalHeaderItem(column)->text() : QString();
    const QTableWidgetItem* it = grid_->item(gridRow - 1, column);
    return it ? it->text() : QString();
}

int RegMapBuilderWindow::gridRows() const { return grid_->rowCount() + 1; }

// top and bottom count from 1, as in cellText; the selection spans all 15 columns.
void RegMapBuilderWindow::selectGridRows(int top, int bottom) {
    grid_->clearSelection();
    grid_->setRangeSelected(QTableWidgetSelectionRange(top - 1, 0, bottom - 1, 14), true);
}

void RegMapBuilderWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (msg == WM_ShowKartRegCtl) showKartRegCtl(wParam, lParam);
}

// Only a show made by the program reloads the map; a show the window system sends, such as a
// restore, does not.
void RegMapBuilderWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) opening();
}

void RegMapBuilderWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!closingKart_) layoutWindow();
}

void RegMapBuilderWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        deleteSelectedRows();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool RegMapBuilderWindow::eventFilter(QObject* o, QEvent* e) {
    // The window sees the keys before its grid.
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Returning true lets the window close. A failed save with an empty reason also counts as done.
// Otherwise closeWithoutSaving asks the user, with a recovery that writes the map to another path.
bool RegMapBuilderWindow::saveOnClose() {
    // A file refused at opening stays as it is unless tables were made since.
    if (!regMap().loadRefused.isEmpty() && regMap().MassStrTab.empty()) return true;
    QString why;
    if (SaveKonfigMapeReg(nullptr, &why) || why.isEmpty()) return true;
    // Not written: the tables stay with the window unless the user lets them go.
    return closeWithoutSaving(QStringLiteral(u"Настройки карты регистров"), KonfigMapeRegPath(), why,
                              settingsFileRecovery(QStringLiteral("regmap_settings"), KonfigMapeRegPath(),
                                                   [](const QString& to, QString* e) {
                                                       return SaveKonfigMapeReg(nullptr, e, to);
                                                   }));
}

// Only a visible window not already closing saves. A refusal returns before QDialog::done, so the
// window stays open with its tables, and closing runs only after the save is settled.
void RegMapBuilderWindow::done(int r) {
    if (isVisible() && !closingKart_) {
        if (!saveOnClose()) return;
        closing();
    }
    QDialog::done(r);
}

// Registered under the 'T'-prefixed names that startupWindowNamed asks the main window for.
void registerRegMapBuilderWindows() {
    registerStartupWindow(QStringLiteral("TF_ShowKartReg"), [](QWidget* parent) { return new RegMapBuilderWindow(parent); });
    registerStartupWindow(QStringLiteral("TForm_NastrKartReg"), [](QWidget* parent) { return new TableNamesWindow(parent); });
}

}  // namespace movra
