/*
 * Edits the register map's table list, regMap().MassStrTab, in place. Each handler changes the
 * vector, calls syncCount so CountStrTab matches its size, rebuilds the combo box and memo through
 * refresh(), and then reselects the row it touched. A typed or default name is added through
 * addNamed, which refuses empty and repeated names; the all-defaults and menu-tree adds skip names
 * already present. Names are compared after a Cp1251 round trip, so texts that map to the same
 * 8-bit text count as the same name. refresh() also runs on every show and resize, so the widgets
 * always show the model as it stands.
 */
#include "params/ui/regmap_names_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "core/ui/dialog_buttons.h"
#include "lang/ui/code_page_guard.h"
#include "params/regmap_model.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Round-trips the text through Cp1251, so characters the 8-bit code page cannot hold come back as
// whatever it maps them to, and the comparison sees the text as it will be stored.
QString eightBit(const QString& s) { return fromCp1251(toCp1251(s)); }

// CountStrTab is kept as a copy of the vector's size. Every handler that adds or removes tables
// calls this, and so does done().
void syncCount() { regMap().CountStrTab = std::int32_t(regMap().MassStrTab.size()); }

}  // namespace

// Built once on first use and returned by reference. The order here is the order shown in the
// defaults combo box.
const QStringList& DefaultRegMapTableNames() {
    static const QStringList names = {
        QStringLiteral(u"Текущие параметры двигателя"),
        QStringLiteral(u"Текущие параметры VSD"),
        QStringLiteral(u"Текущие параметры "),
        QStringLiteral(u"Режимы работы и настройки частоты"),
        QStringLiteral(u"Сохранить параметр"),
        QStringLiteral(u"U/F"),
        QStringLiteral(u"Настройка сигнализации \"Перегрузка\""),
        QStringLiteral(u"Настройка сигнализации \"Недогрузка\""),
        QStringLiteral(u"Настройка сигнализации \"Несимметрия тока ЭСМ\""),
        QStringLiteral(u"Настройка сигнализации \"Сопротивление изоляции\""),
        QStringLiteral(u"Телеметрия"),
        QStringLiteral(u"Установка \"Температура нагнетания\""),
        QStringLiteral(u"Настройка \"Давление на входе\""),
        QStringLiteral(u"Настройка \"Давление в компенсаторе\""),
        QStringLiteral(u"Настройка \"Температура окружающей среды\""),
        QStringLiteral(u"Установка \"Температура масла ESP\""),
        QStringLiteral(u"Настройка \"Вибрация XY\""),
        QStringLiteral(u"Настройка \"Давление в затрубном пространстве\""),
        QStringLiteral(u"Настройка \"Буферное давление\""),
        QStringLiteral(u"Настройка \"Давление в линии\""),
        QStringLiteral(u"Настройка \"Уровень жидкости в затрубном пространстве\""),
        QStringLiteral(u"AIN1 ЗУРО"),
        QStringLiteral(u"AIN2 ЗУРО"),
        QStringLiteral(u"Данные двигателя"),
        QStringLiteral(u"Данные насоса и глубины"),
        QStringLiteral(u"Параметры скважины"),
        QStringLiteral(u"SCADA(ACS)"),
        QStringLiteral(u"Настройка \"Давление нагнетания насоса\""),
        QStringLiteral(u"Время"),
        QStringLiteral(u"Информация о VSD"),
        QStringLiteral(u"Информация о программном обеспечении"),
        QStringLiteral(u"Водная резка"),
        QStringLiteral(u"Функция DIN ЗУРО"),
        QStringLiteral(u"Функция ADAM-4024"),
        QStringLiteral(u"Установка \"Температура обмотки ESM\""),
        QStringLiteral(u"State ADAM-4024"),
        QStringLiteral(u"Дата DIN ZURO"),
        QStringLiteral(u"Настройка \"Вибрация по оси X\""),
        QStringLiteral(u"Настройка \"Y вибрация\""),
        QStringLiteral(u"Настройка \"Вибрация по оси Z\""),
        QStringLiteral(u"Настройка \"Расходная жидкость\""),
        QStringLiteral(u"Функция AIN ZURO"),
        QStringLiteral(u"Функция ADAM-4017 +"),
        QStringLiteral(u"Текущее значение ADAM-4017 +"),
        QStringLiteral(u"Агрегаты АДАМ-4017 +"),
        QStringLiteral(u"Статус ADAM-4017 +"),
        QStringLiteral(u"Связь с ADAM-4024"),
        QStringLiteral(u"Связь с ADAM-4069"),
    };
    return names;
}

// A linear scan over all tables. Both sides are converted, so the result is the same whether the
// name comes from a QLineEdit or from the model.
bool RegMapTableNameExists(const QString& name) {
    const QString want = eightBit(name);
    for (const TStr_tab& t : regMap().MassStrTab)
        if (eightBit(t.NameTab) == want) return true;
    return false;
}

TableNamesWindow::TableNamesWindow(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    // This object name is the one the start-up window registry and its lookups go by.
    setObjectName(QStringLiteral("Form_NastrKartReg"));
    setWindowTitle(QStringLiteral(u"Наименования таблиц"));
    resize(640, 420);

    frame_ = new QGroupBox(QStringLiteral(u"Операции с таблицами"), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->addWidget(frame_);
    auto* fl = new QHBoxLayout(frame_);

    auto* left = new QVBoxLayout;
    fl->addLayout(left, 1);
    auto* tabsRow = new QHBoxLayout;
    tabsRow->addWidget(new QLabel(QStringLiteral(u"Список таблиц"), frame_));
    tables_ = new QComboBox(frame_);
    tables_->setMinimumWidth(220);
    tabsRow->addWidget(tables_, 1);
    up_ = new QToolButton(frame_);
    up_->setArrowType(Qt::UpArrow);
    up_->setFixedHeight(25);
    down_ = new QToolButton(frame_);
    down_->setArrowType(Qt::DownArrow);
    down_->setFixedHeight(25);
    tabsRow->addWidget(up_);
    tabsRow->addWidget(down_);
    auto* del = new QPushButton(QStringLiteral("Del"), frame_);
    del->setToolTip(QStringLiteral(u"Удаление выбранной таблицы из списка  таблиц"));
    tabsRow->addWidget(del);
    left->addLayout(tabsRow);

    auto* nameBox = new QGroupBox(QStringLiteral(u"Ввод / редактирование наменования таблицы"), frame_);
    auto* nl = new QHBoxLayout(nameBox);
    name_ = new QLineEdit(nameBox);
    guardCp1251(name_, QStringLiteral(u"наименование таблицы"));
    auto* add = new QPushButton(QStringLiteral("Add"), nameBox);
    add->setToolTip(QStringLiteral(u"Добавление таблицы в список таблиц"));
    auto* edit = new QPushButton(QStringLiteral("Edit"), nameBox);
    edit->setToolTip(QStringLiteral(u"Редактирование выбранного  наменования талицы из  списка  таблиц"));
    nl->addWidget(name_, 1);
    nl->addWidget(add);
    nl->addWidget(edit);
    left->addWidget(nameBox);

    auto* defBox = new QGroupBox(QStringLiteral(u"Выбор из списка по умолчанию"), frame_);
    auto* dl = new QVBoxLayout(defBox);
    auto* dRow = new QHBoxLayout;
    defaults_ = new QComboBox(defBox);
    defaults_->setEditable(true);
    auto* addDef = new QPushButton(QStringLiteral("Add"), defBox);
    addDef->setToolTip(QStringLiteral(u"Добавление таблицы в список таблиц"));
    dRow->addWidget(defaults_, 1);
    dRow->addWidget(addDef);
    dl->addLayout(dRow);
    auto* bRow = new QHBoxLayout;
    addAllDefault_ = new QPushButton(QStringLiteral("Add all default"), defBox);
    // Hidden from the user, but still connected to addAllDefault, so code can still click it.
    addAllDefault_->setVisible(false);  // kept hidden
    clearAll_ = new QPushButton(QStringLiteral("Clear all"), defBox);
    clearAll_->setToolTip(QStringLiteral(u"Удаление всех таблиц карты регистров вместе с их записями"));
    addTree_ = new QPushButton(QStringLiteral("Add Tree"), defBox);
    addTree_->setToolTip(QStringLiteral(u"Добавление таблицы в список таблиц"));
    bRow->addWidget(addAllDefault_);
    bRow->addWidget(clearAll_);
    bRow->addWidget(addTree_);
    bRow->addStretch(1);
    dl->addLayout(bRow);
    left->addWidget(defBox);
    left->addStretch(1);

    memo_ = new QPlainTextEdit(frame_);
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter, in eventFilter below, catches Delete presses in the memo.
    memo_->installEventFilter(this);
    // Hidden while there is no table, the memo keeps its place: the controls
    // beside it must not move when the first table is added.
    QSizePolicy memoPolicy = memo_->sizePolicy();
    memoPolicy.setRetainSizeWhenHidden(true);
    memo_->setSizePolicy(memoPolicy);
    fl->addWidget(memo_, 1);

    // Both combo boxes copy the selected table's name into the edit box. The source is always
    // tables_' current index, not the defaults list.
    connect(tables_, &QComboBox::activated, this, [this] { showSelectedName(); });
    connect(defaults_, &QComboBox::activated, this, [this] { showSelectedName(); });
    connect(up_, &QToolButton::clicked, this, &TableNamesWindow::moveUp);
    connect(down_, &QToolButton::clicked, this, &TableNamesWindow::moveDown);
    connect(del, &QPushButton::clicked, this, &TableNamesWindow::deleteTable);
    connect(add, &QPushButton::clicked, this, &TableNamesWindow::addTyped);
    connect(edit, &QPushButton::clicked, this, &TableNamesWindow::editName);
    connect(addDef, &QPushButton::clicked, this, &TableNamesWindow::addDefault);
    connect(addAllDefault_, &QPushButton::clicked, this, &TableNamesWindow::addAllDefault);
    connect(clearAll_, &QPushButton::clicked, this, &TableNamesWindow::clearAll);
    connect(addTree_, &QPushButton::clicked, this, &TableNamesWindow::addTree);
}

// Leaves no table selected and clears the name edit, so callers reselect the row they changed
// through select(). With no tables, the memo is hidden but keeps its place.
void TableNamesWindow::refresh() {
    QStringList names;
    for (const TStr_tab& t : regMap().MassStrTab) names << t.NameTab;
    tables_->clear();
    tables_->addItems(names);
    tables_->setCurrentIndex(-1);
    memo_->setPlainText(names.join(QLatin1Char('\n')));
    memo_->setVisible(!names.isEmpty());
    name_->clear();
}

// An index outside the combo box's range, such as -1 after the last table is deleted, leaves
// nothing selected.
void TableNamesWindow::select(int index) {
    tables_->setCurrentIndex(index >= 0 && index < tables_->count() ? index : -1);
}

// Does nothing when no table is selected or the index is past the end of the model.
void TableNamesWindow::showSelectedName() {
    const int s = tables_->currentIndex();
    if (s >= 0 && s < int(regMap().MassStrTab.size())) name_->setText(regMap().MassStrTab[std::size_t(s)].NameTab);
}

void TableNamesWindow::appendTable(const QString& name) {
    // A new table gets Id 0, the given name and an empty third member, and goes at the end of the
    // list.
    regMap().MassStrTab.push_back(TStr_tab{0, name, {}});
    syncCount();
}

void TableNamesWindow::addTyped() { addNamed(name_->text(), QStringLiteral(u"Заполните поле наименование таблицы!")); }

// Order of checks: an empty name shows emptyText, a repeated name shows the "repeats" message, and
// only then is the table appended. It is selected as the last row after the refresh.
void TableNamesWindow::addNamed(const QString& name, const QString& emptyText) {
    if (name.isEmpty()) {
        dialogs().showMessage(emptyText);
        return;
    }
    if (RegMapTableNameExists(name)) {
        dialogs().showMessage(QStringLiteral(u"Наименование повторяется!"));
        return;
    }
    appendTable(name);
    refresh();
    select(int(regMap().MassStrTab.size()) - 1);
}

// Renaming uses the same checks as adding. Because the model is scanned as it stands, typing the
// selected table's own current name also counts as a repeat. With no valid selection, nothing
// changes.
void TableNamesWindow::editName() {
    const QString name = name_->text();
    if (name.isEmpty()) {
        dialogs().showMessage(QStringLiteral(u"Заполните поле наименование таблицы!"));
        return;
    }
    if (RegMapTableNameExists(name)) {
        dialogs().showMessage(QStringLiteral(u"Наименование повторяется!"));
        return;
    }
    const int s = tables_->currentIndex();
    if (s < 0 || s >= int(regMap().MassStrTab.size())) return;
    regMap().MassStrTab[std::size_t(s)].NameTab = name;
    syncCount();
    refresh();
    select(s);
}

void TableNamesWindow::deleteTable() {
    auto& tabs = regMap().MassStrTab;
    const int s = tables_->currentIndex();
    if (s < 0 || s >= int(tabs.size())) return;
    // Erasing shifts every later table up by one index.
    tabs.erase(tabs.begin() + s);
    syncCount();
    refresh();
    // Selects the table that moved into the freed slot, or the new last one. For example, deleting
    // index 3 of 4 leaves 3 tables and selects index 2. Deleting the only table gives -1, so
    // nothing is selected.
    select(std::min(s, int(tabs.size()) - 1));
}

void TableNamesWindow::moveUp() {
    auto& tabs = regMap().MassStrTab;
    const int s = tables_->currentIndex();
    // The first row cannot move up. A row whose name is empty is not moved either.
    if (s <= 0 || s >= int(tabs.size()) || tabs[std::size_t(s)].NameTab.isEmpty()) return;
    // Only the two entries swap places; the count does not change, so no syncCount is needed.
    std::swap(tabs[std::size_t(s)], tabs[std::size_t(s - 1)]);
    refresh();
    select(s - 1);
}

void TableNamesWindow::moveDown() {
    auto& tabs = regMap().MassStrTab;
    const int s = tables_->currentIndex();
    // The bound is size - 1, so the last row cannot move down.
    if (s < 0 || s >= int(tabs.size()) - 1 || tabs[std::size_t(s)].NameTab.isEmpty()) return;
    std::swap(tabs[std::size_t(s)], tabs[std::size_t(s + 1)]);
    refresh();
    select(s + 1);
}

void TableNamesWindow::addDefault() {
    // defaults_ is editable, so currentText may be a typed name rather than one of the built-in
    // items.
    if (defaults_->count() == 0) return;
    addNamed(defaults_->currentText(), QStringLiteral(u"Выберите наименование таблицы!"));
}

void TableNamesWindow::addAllDefault() {
    for (const QString& name : DefaultRegMapTableNames())
        if (!RegMapTableNameExists(name)) appendTable(name);
    syncCount();
    refresh();
    select(int(regMap().MassStrTab.size()) - 1);
}

void TableNamesWindow::clearAll() {
    if (regMap().MassStrTab.empty()) return;
    // The question shows how many tables go. For example, with 5 tables it reads "(5)".
    const QString question = QStringLiteral(u"Удалить все таблицы карты регистров (%1) вместе с их записями?")
                                 .arg(regMap().MassStrTab.size());
    // Only a Yes answer clears the list. Any other answer leaves the tables as they are.
    if (dialogs().messageBox(question, QStringLiteral(u"Предупреждение"), mb::YesNo | mb::IconQuestion) != id::Yes) return;
    // Removes every table, together with whatever each one holds.
    regMap().MassStrTab.clear();
    syncCount();
    refresh();
}

void TableNamesWindow::addTree() {
    // A copy: appending never touches the menu list, but stay safe if it did.
    const TmassR menu = regMap().MassGrMenu;
    for (const TSpisMassGrMenu& m : menu)
        if (!RegMapTableNameExists(m.NameGr)) appendTable(m.NameGr);
    syncCount();
    refresh();
    select(int(regMap().MassStrTab.size()) - 1);
}

// The base showEvent runs first, then the view is rebuilt from the model each time the window is
// shown.
void TableNamesWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    refresh();
    defaults_->clear();
    defaults_->addItems(DefaultRegMapTableNames());
    defaults_->setEditText(QString());
    // The first default name is preselected and put in the edit text, so pressing Add at once adds
    // it.
    defaults_->setCurrentIndex(0);
    defaults_->setEditText(defaults_->itemText(0));
    defaults_->parentWidget()->setVisible(true);
}

void TableNamesWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Rebuilding on resize also clears any name typed but not yet added.
    refresh();
}

void TableNamesWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape closes the window as rejected. The tables have already been changed by then, so
        // nothing is rolled back.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TableNamesWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == memo_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        if (tables_->currentIndex() >= 0) editName();
        // Every Delete press in the memo is consumed here and never reaches the memo.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TableNamesWindow::done(int r) {
    // Runs on every way the dialog ends, so CountStrTab matches the list whichever button or key
    // closed it.
    syncCount();
    QDialog::done(r);
}

}  // namespace movra
