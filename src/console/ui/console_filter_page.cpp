/*
 * Binds the ten event filters of consoleTables().FiltrTrend and the seven console option flags to
 * check boxes and name edits. RefrFiltr and FillOptionBoxes copy the tables into the widgets. User
 * clicks and typing copy them back through ReadFiltrPage and optionClicked. ShowFilters sets
 * filling_.filters around the refill so that nothing is read back midway. markUnread then greys
 * out and half-ticks the boxes of any _SPO.ini section the last read did not load. Widgets are
 * found by their integer "tag" property, not by layout position.
 */
#include "console/ui/console_filter_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "console/console_editor_state.h"
#include "console/console_ini.h"
#include "core/ui/damage_label.h"
#include "console/console_events.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The kind boxes of a filter group, by the kind they stand for.
const char16_t* const kKindCaptions[kTrendKinds] = {
    u"Останов(- Prm) ", u"Редактирование", u"Пользовательский", u"Пуск",        u"Стоп",
    u"Вкл.питания",     u"Выкл.питания",   u"Событие(- Prm) ",  u"Событие(+ Prm) ", u"Ток",
    u"Напряжение",      u"Телеметрия",     u"Электроэнергия",   u"Останов (+ Prm) ", u"Зима/лето"};

// Filter groups carry their filter index 0..9 in this property, kind boxes their kind index and
// name edits 20; RefrFiltr, ReadFiltrPage and kindBox match widgets only by it.
const char* const kTag = "tag";

// One option box: its object name, caption, a member pointer into TConsoleOptions that
// FillOptionBoxes reads and optionClicked writes, and its state before the first fill.
struct OptionBox {
    const char* name;
    const char16_t* caption;
    bool TConsoleOptions::*flag;
    bool tickedAtDesign;
};
// In the flags' file order.
const OptionBox kOptionBoxes[ConsoleFilterPage::kOptions] = {
    {"CheckBox205", u"заводские уставки (FSF)", &TConsoleOptions::YesReadFileUsr_FSF, false},
    {"CheckBox204", u"все уставки (DTU)", &TConsoleOptions::YesReadFileUsr_DCU, false},
    {"CheckBox142", u"Поддержка  Modbus RTU TCP", &TConsoleOptions::YesModbusRTU_TCP, false},
    {"CheckBox141", u"Поддержка GPRS", &TConsoleOptions::YesGPRS, false},
    {"CheckBox144", u"Динамограмма", &TConsoleOptions::YesDinamogr, false},
    {"CheckBox159", u"Доп.шапка журнала", &TConsoleOptions::YesDopHead, false},
    {"CheckBox145", u"Cумм.журнал(+пуск, стоп)", &TConsoleOptions::YesZumGrn, true},
};

// A widget without the property yields an invalid QVariant, which converts to 0, so callers that
// must tell "no tag" from filter 0 test isValid first.
int tagOf(const QObject* o) { return o->property(kTag).toInt(); }

}  // namespace

const char16_t* const kFiltrDefaultQuestion =
    u"Заменить названия и отметки всех десяти фильтров событий значениями по умолчанию?";

ConsoleFilterPage::ConsoleFilterPage(ConsoleFillingFlags& filling, QWidget* parent)
    : QWidget(parent), filling_(filling) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    damage_ = makeDamageLabel(this, QStringLiteral("SpoSectionsNotRead"));
    top->addWidget(damage_);
    // The ten groups keep their captions whole; at the window's least width
    // the row scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBoxFilters"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget(scroll);
    auto* filters = new QHBoxLayout(row);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(3);
    scroll->setWidget(row);
    top->addWidget(scroll, 1);
    // Each group starts titled F<n>; RefrFiltr replaces the title with the filter's name.
    for (int f = 0; f < kFiltrCount; ++f) {
        auto* g = new QGroupBox(QStringLiteral("F%1").arg(f), row);
        g->setObjectName(QStringLiteral("GroupBoxF%1").arg(f));
        g->setProperty(kTag, f);
        auto* v = new QVBoxLayout(g);
        v->setSpacing(1);
        v->setContentsMargins(3, 3, 3, 3);
        for (int k = 0; k < kTrendKinds; ++k) {
            auto* b = new QCheckBox(QString::fromUtf16(kKindCaptions[k]), g);
            // The last kind box of filter 9 takes a name of its own; every other box is
            // CheckBoxF<filter>_<kind>.
            b->setObjectName(f == 9 && k == 14 ? QStringLiteral("CheckBox155")
                                               : QStringLiteral("CheckBoxF%1_%2").arg(f).arg(k));
            b->setProperty(kTag, k);
            v->addWidget(b);
            // clicked fires only on user action, not on setChecked, so the refill in RefrFiltr and
            // markUnread never calls back into ReadFiltrPage.
            connect(b, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
        }
        auto* e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("Edit2_F%1").arg(f));
        // Tag 20 lies outside the kind indices; the refill and read-back loops only visit
        // QCheckBox children in any case.
        e->setProperty(kTag, 20);
        v->addWidget(e);
        v->addStretch(1);
        // The name goes into its filter as it is typed, so "Применить
        // настройки" lights at once and every way out sees it.
        connect(e, &QLineEdit::textEdited, this, [this, f] { Edit2Exit(f); });
        connect(e, &QLineEdit::editingFinished, this, [this, f] { Edit2Exit(f); });
        groups_[std::size_t(f)] = g;
        edits_[std::size_t(f)] = e;
        filters->addWidget(g);
    }

    auto* lower = new QHBoxLayout;
    top->addLayout(lower);
    // The options of the console software: five in an uncaptioned group (and a
    // hidden one that is not stored), two in "Файл уставок".
    auto* optGroup = new QGroupBox(this);
    optGroup->setObjectName(QStringLiteral("GroupBoxOptions"));
    auto* og = new QGridLayout(optGroup);
    auto* fileGroup = new QGroupBox(QStringLiteral(u"Файл уставок"), this);
    fileGroup->setObjectName(QStringLiteral("GroupBoxUstFile"));
    auto* fg = new QVBoxLayout(fileGroup);
    for (int i = 0; i < kOptions; ++i) {
        const OptionBox& o = kOptionBoxes[i];
        // The first two entries of kOptionBoxes go to "Файл уставок", the other five to the
        // uncaptioned grid.
        auto* b = new QCheckBox(QString::fromUtf16(o.caption), i < 2 ? fileGroup : optGroup);
        b->setObjectName(QString::fromLatin1(o.name));
        b->setChecked(o.tickedAtDesign);
        if (i < 2) fg->addWidget(b);
        else og->addWidget(b, (i - 2) % 3, (i - 2) / 3);
        connect(b, &QCheckBox::clicked, this, [this, i] { optionClicked(i); });
        options_[std::size_t(i)] = b;
    }
    // This box is not in options_, so FillOptionBoxes, optionClicked and markUnread never touch
    // it.
    auto* asuWr = new QCheckBox(QStringLiteral(u"Блокировка записи  AsuWr"), optGroup);
    asuWr->setObjectName(QStringLiteral("CheckBox143"));
    asuWr->hide();
    lower->addWidget(optGroup);
    lower->addWidget(fileGroup);

    // The IDs of the editing and the summer/winter events (the event page fills them).
    auto* ids = new QGroupBox(this);
    ids->setObjectName(QStringLiteral("GroupBoxEventIds"));
    auto* ig = new QGridLayout(ids);
    ig->addWidget(new QLabel(QStringLiteral(u"Редактирование (ID)"), ids), 0, 0);
    auto* edit13 = new QLineEdit(ids);
    edit13->setObjectName(QStringLiteral("Edit13"));
    edit13->setReadOnly(true);
    ig->addWidget(edit13, 1, 0);
    ig->addWidget(new QLabel(QStringLiteral(u"Переключение зима-лето (ID)"), ids), 0, 1);
    auto* edit12 = new QLineEdit(ids);
    edit12->setObjectName(QStringLiteral("Edit12"));
    edit12->setReadOnly(true);
    ig->addWidget(edit12, 1, 1);
    lower->addWidget(ids);

    auto* def = new QPushButton(QStringLiteral("Default"), this);
    def->setObjectName(QStringLiteral("Button1"));
    connect(def, &QPushButton::clicked, this, [this] { Button1Click(); });
    default_ = def;
    lower->addWidget(def, 0, Qt::AlignTop);
    lower->addStretch(1);
}

QCheckBox* ConsoleFilterPage::kindBox(int filter, int kind) const {
    for (QCheckBox* b : groups_[std::size_t(filter)]->findChildren<QCheckBox*>())
        if (tagOf(b) == kind) return b;
    return nullptr;
}

namespace {

// A filter without a name keeps its title's room (a blank title), so that a
// name typed later does not push the ticks down under the pointer.
const QString kNoName = QStringLiteral(" ");
// An empty name becomes the one-space title, and filterName maps that title back to empty; a name
// typed as a single space therefore also reads back as empty.
void setFilterTitle(QGroupBox* g, const QString& name) { g->setTitle(name.isEmpty() ? kNoName : name); }
QString filterName(const QGroupBox* g) { return g->title() == kNoName ? QString() : g->title(); }

}  // namespace

void ConsoleFilterPage::RefrFiltr() {
    try {
        auto& filters = consoleTables().FiltrTrend;
        for (QGroupBox* g : findChildren<QGroupBox*>()) {
            // The option, file and ID group boxes carry no tag and map to 99, so only the ten
            // filter groups pass.
            const int f = g->property(kTag).isValid() ? tagOf(g) : 99;
            if (f > 9) continue;
            // at throws std::out_of_range if FiltrTrend holds fewer filters than the tag, and the
            // catch below turns that into a message.
            const TFiltr& flt = filters.at(std::size_t(f));
            setFilterTitle(g, flt.Name);
            for (QCheckBox* b : g->findChildren<QCheckBox*>()) {
                const int k = tagOf(b);
                // CheckFiltr is indexed by the box's kind tag, 0..14 for the boxes built here; at
                // also guards a CheckFiltr shorter than that.
                if (k <= 18) b->setChecked(flt.CheckFiltr.at(std::size_t(k)));
            }
            edits_[std::size_t(f)]->setText(flt.Name);
        }
        // This runs after the ticks are set, so the half-ticked state of an unread section
        // overrides the values just shown.
        markUnread();
    } catch (...) {
        dialogs().showMessage(QStringLiteral(u"Ошибка отображения  фильтров событий"));
    }
}

void ConsoleFilterPage::ReadFiltrPage() {
    auto& filters = consoleTables().FiltrTrend;
    for (QGroupBox* g : findChildren<QGroupBox*>()) {
        const int f = g->property(kTag).isValid() ? tagOf(g) : 99;
        if (f > 9) continue;
        TFiltr& flt = filters[std::size_t(f)];
        flt.Name = filterName(g);
        for (QCheckBox* b : g->findChildren<QCheckBox*>()) {
            const int k = tagOf(b);
            if (k <= 18) flt.CheckFiltr[std::size_t(k)] = b->isChecked();
        }
    }
}

void ConsoleFilterPage::FiltrNameFromEdit(int filter) {
    setFilterTitle(groups_[std::size_t(filter)], edits_[std::size_t(filter)]->text());
}

void ConsoleFilterPage::Button1Click() {
    // The page's names and ticks are the user's work: the defaults replace
    // them only when the user says so (there is nothing to ask when they are
    // the defaults already).
    auto& filters = consoleTables().FiltrTrend;
    // The snapshot lets any answer other than Yes put the table back as it was, leaving the
    // widgets untouched.
    const auto before = filters;
    SetFiltrDefault();
    // The question is asked only if SetFiltrDefault left the table different from the snapshot.
    if (filters != before &&
        dialogs().messageBox(QString::fromUtf16(kFiltrDefaultQuestion), window()->windowTitle(),
                             mb::YesNo | mb::IconQuestion) != id::Yes) {
        filters = before;
        return;
    }
    ShowFilters();
}

void ConsoleFilterPage::ShowFilters() {
    // The refill must not read the page back midway.
    const bool was = filling_.filters;
    // The previous value is restored rather than cleared, so a call made while an outer refill
    // holds the flag keeps it set.
    filling_.filters = true;
    RefrFiltr();
    filling_.filters = was;
}

void ConsoleFilterPage::CheckBox1Click() {
    if (!filling_.filters) ReadFiltrPage();
}

void ConsoleFilterPage::Edit2Exit(int filter) {
    // While filling_.grids is set, name edits do not write back.
    if (filling_.grids) return;
    // The caption is updated first because ReadFiltrPage takes each filter's name from the group
    // title, not from the edit.
    FiltrNameFromEdit(filter);
    ReadFiltrPage();
}

void ConsoleFilterPage::FillOptionBoxes() {
    const TConsoleOptions& o = consoleTables().Options;
    for (int i = 0; i < kOptions; ++i) options_[std::size_t(i)]->setChecked(o.*(kOptionBoxes[i].flag));
    markUnread();
}

void ConsoleFilterPage::markUnread() {
    // unloadedSections lists the sections of _SPO.ini the last read did not load; the names are
    // matched without regard to case.
    const QStringList unloaded = unloadedSections(QStringLiteral("_SPO.ini"));
    const bool filters = unloaded.contains(QStringLiteral("FiltrTrend"), Qt::CaseInsensitive);
    const bool options = unloaded.contains(QStringLiteral("YesReadFileUsr"), Qt::CaseInsensitive);
    // An unread box becomes tristate, shows PartiallyChecked and is disabled; a read box loses the
    // tristate mode and is enabled again.
    const auto mark = [](QCheckBox* b, bool unread) {
        b->setTristate(unread);
        if (unread) b->setCheckState(Qt::PartiallyChecked);
        b->setEnabled(!unread);
    };
    for (int f = 0; f < kFiltrCount; ++f) {
        for (QCheckBox* b : groups_[std::size_t(f)]->findChildren<QCheckBox*>()) mark(b, filters);
        edits_[std::size_t(f)]->setEnabled(!filters);
    }
    // "Default" would replace filters that were never read.
    if (default_) default_->setEnabled(!filters);
    for (QCheckBox* b : options_) mark(b, options);
    QStringList shown;
    if (filters) shown << QStringLiteral("[FiltrTrend]");
    if (options) shown << QStringLiteral("[YesReadFileUsr]");
    // When both sections were loaded the text passed is empty.
    showDamage(damage_,
               shown.isEmpty() ? QString()
                               : QStringLiteral(u"Не загружено из файла _SPO.ini: %1. Отметки этих секций не "
                                                u"прочитаны; при сохранении секции останутся в файле как есть.")
                                     .arg(shown.join(QStringLiteral(", "))));
}

void ConsoleFilterPage::optionClicked(int option) {
    // The flag changes in consoleTables().Options at once, on every click, with no separate apply
    // step.
    consoleTables().Options.*(kOptionBoxes[option].flag) = options_[std::size_t(option)]->isChecked();
}

}  // namespace movra
