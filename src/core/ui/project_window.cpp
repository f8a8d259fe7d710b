#include "core/ui/project_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/recovery_file.h"
#include "core/ui/damage_label.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
constexpr int kRowHeight = 24;

QCheckBox* makeCheck(const QString& text, const char* name, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QSpinBox* makeSpin(int lo, int hi, const char* name, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setObjectName(QString::fromLatin1(name));
    return s;
}
}  // namespace

ProjectTypeHooks& projectTypeHooks() {
    static ProjectTypeHooks h;
    return h;
}

ProjectWindow::ProjectWindow(const QString& path, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(path);
    setAttribute(Qt::WA_DeleteOnClose);

    // Member files: one row per line of the project file.
    grid_ = new QTableWidget(ProjectFilesCount, 1, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: palette(highlight); color: white; padding-left: 2px; }"));
    grid_->setFixedHeight(ProjectFilesCount * kRowHeight + 2 * grid_->frameWidth());
    grid_->setMinimumWidth(320);
    grid_->installEventFilter(this);
    const auto rows = projectWindowRows(projectFileState().ProjectFileList);
    for (int r = 0; r < ProjectFilesCount; ++r)
        grid_->setItem(r, 0, new QTableWidgetItem(rows[static_cast<std::size_t>(r)]));
    grid_->setCurrentCell(0, 0);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || row > 6) return;
        if (row >= 3 && !rowButtons_[row]->isEnabled()) return;
        memberButton(row);
    });

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, grid_->frameWidth(), 0, 0);
    const QString texts[7] = {QStringLiteral("*.net"), QStringLiteral("*.dll"), QStringLiteral("*.eco"),
                              QStringLiteral("*.lng"), QStringLiteral("*.lng"), QStringLiteral("*.lng"),
                              QStringLiteral("*.lng")};
    for (int r = 0; r < 7; ++r) {
        auto* b = new QPushButton(texts[r], this);
        b->setObjectName(QStringLiteral("btnRow%1").arg(r));
        b->setFixedHeight(kRowHeight);
        b->setFixedWidth(60);
        connect(b, &QPushButton::clicked, this, [this, r] { memberButton(r); });
        rowButtons_[r] = b;
        buttons->addWidget(b);
    }
    buttons->addStretch();

    // Settings.
    auto* group = new QGroupBox(QStringLiteral(u"Настройки"), this);
    comBoxProj_ = new QComboBox(group);
    comBoxProj_->setObjectName(QStringLiteral("ComBoxProj"));
    comBoxProj_->addItems(projectTypeNames());
    viborSPO_ = new QComboBox(group);
    viborSPO_->setObjectName(QStringLiteral("ViborSPO"));
    viborSPO_->addItems({QStringLiteral(" -"), QStringLiteral("Velmar"), QStringLiteral("SPO Zuro07")});
    poliLang_ = makeCheck(QStringLiteral(u"Поддержка многоязычия"), "YesPoliLang", group);
    addAttr_ = makeCheck(QStringLiteral(u"Поддержка добавления  ATTRIBUT"), "YesAddAttr", group);
    messPult_ = makeCheck(QStringLiteral(u"Cообщения пульта"), "YesMessPult", group);
    ledName_ = makeCheck(QStringLiteral(u"LedName как Gr+PrmGr"), "YesLedName", group);
    unicod_ = makeCheck(QStringLiteral(u"ФОП с  Unicode"), "YesUnicod", group);
    baseID_ = makeCheck(QStringLiteral(u"Поддежка ID"), "YesBaseID", group);
    u16_ = new QRadioButton(QStringLiteral("U16"), group);
    u16_->setObjectName(QStringLiteral("U16"));
    u32_ = new QRadioButton(QStringLiteral("U32"), group);
    u32_->setObjectName(QStringLiteral("U32"));

    auto* pages = new QTabWidget(group);
    auto* page = new QWidget(pages);
    nameLen_ = makeSpin(1, 255, "LengthName", page);
    messLen_ = makeSpin(1, 255, "LengthMess", page);
    unitLen_ = makeSpin(8, 20, "LengthEdIzm", page);
    helpLen_ = makeSpin(1, 255, "LengthHelp", page);
    auto* pageForm = new QFormLayout(page);
    const std::pair<QString, QSpinBox*> spins[] = {{QStringLiteral(u"Длина имени"), nameLen_},
                                                   {QStringLiteral(u"Длина сообщения"), messLen_},
                                                   {QStringLiteral(u"Длина ед. измерения"), unitLen_},
                                                   {QStringLiteral(u"Длина подсказки"), helpLen_}};
    for (const auto& [text, spin] : spins) {
        auto* label = new QLabel(text, page);
        spinLabels_ << label;
        pageForm->addRow(label, spin);
    }
    pages->addTab(page, QStringLiteral(u"Строковые переменные"));

    ok_ = new QPushButton(QStringLiteral("OK"), group);
    ok_->setObjectName(QStringLiteral("btnNastr"));
    connect(ok_, &QPushButton::clicked, this, [this] { applySettings(); });

    // The values of <project>.ini that the read could not take: named here,
    // never shown in a control as if they were the project's.
    damage_ = makeDamageLabel(this, QStringLiteral("NastrDamage"));
    settings_ = group;

    auto* gl = new QVBoxLayout(group);
    auto* lists = new QFormLayout;
    lists->addRow(QStringLiteral(u"Тип проекта"), comBoxProj_);
    lists->addRow(QStringLiteral(u"ПО пульта"), viborSPO_);
    gl->addLayout(lists);
    for (auto* c : {poliLang_, addAttr_, messPult_, ledName_, unicod_, baseID_}) gl->addWidget(c);
    auto* radios = new QHBoxLayout;
    radios->addWidget(u16_);
    radios->addWidget(u32_);
    radios->addStretch();
    gl->addLayout(radios);
    gl->addWidget(pages);
    gl->addWidget(ok_, 0, Qt::AlignRight);

    connect(comBoxProj_, &QComboBox::currentIndexChanged, this, &ProjectWindow::typeChanged);
    connect(viborSPO_, &QComboBox::currentIndexChanged, this, &ProjectWindow::spoChanged);

    auto* left = new QHBoxLayout;
    left->setSpacing(2);
    left->addLayout(buttons);
    left->addWidget(grid_, 1, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(damage_);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(group);
    outer->addLayout(top, 1);

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &ProjectWindow::refreshState);
}

ProjectWindowSelection ProjectWindow::selection() const {
    ProjectWindowSelection s;
    s.row = std::max(0, grid_->currentRow());
    if (auto* item = grid_->item(s.row, 0)) s.text = item->text();
    return s;
}

void ProjectWindow::selectRow(int row) { grid_->setCurrentCell(row, 0); }

void ProjectWindow::memberButton(int row) {
    selectRow(row);
    mainSink().post(WM_ProjectFile, 0, row);
}

void ProjectWindow::loadSettings() {
    const TProjectNastr& n = model().ProjectNastr;
    coupling_ = true;  // loading shows the stored pair, it does not couple them
    viborSPO_->setCurrentIndex(n.YesSPO_Zuro07 ? 2 : (n.YesVelmar ? 1 : 0));
    comBoxProj_->setCurrentIndex(n.IndexProj >= 0 && n.IndexProj < 6 ? n.IndexProj : -1);
    coupling_ = false;
    poliLang_->setChecked(n.YesPoliLang);
    addAttr_->setChecked(n.YesAddAttr);
    messPult_->setChecked(n.YesMessPult);
    ledName_->setChecked(n.YesLedName);
    unicod_->setChecked(n.YesUnicod);
    baseID_->setChecked(n.YesBaseID);
    u32_->setChecked(n.CodAdrShbln != 0);
    u16_->setChecked(n.CodAdrShbln == 0);
    nameLen_->setValue(n.LengthName);
    messLen_->setValue(n.LengthMess);
    unitLen_->setValue(n.LengthEdIzm);
    helpLen_->setValue(n.LengthHelp);
    // A type the list cannot show (6) keeps the flag it implies.
    const int type = comBoxProj_->currentIndex() >= 0 ? comBoxProj_->currentIndex() : n.IndexProj;
    model().ProjectNastr.VerForZuro07 = (type == 5 || type == 6) ? 1 : 0;
    ok_->setEnabled(false);
    for (auto* spin : {nameLen_, messLen_, unitLen_, helpLen_}) spin->setSpecialValueText(QString());
    const QString damage = projectSettingsDamageText();
    refused_ = !projectSettings().ProjectIniEncoding.isEmpty();
    damagedKeys_ = nastrDamagedKeys();
    showDamage(damage_, damage,
               refused_ ? QString()
                        : QStringLiteral(u"Значения файла настроек, которые не загружены (при OK они "
                                         u"останутся в файле как есть):"));
    followMultilang();
}

void ProjectWindow::lockDamaged() {
    if (refused_) {
        for (QWidget* w : settings_->findChildren<QWidget*>())
            if (w != damage_) w->setEnabled(false);
        return;
    }
    // Runs on every tick of the state timer; a sound read locks nothing.
    if (damagedKeys_.isEmpty()) return;
    // The console-software choice and the type set each other: a damaged one
    // locks both.
    const QHash<QString, QList<QWidget*>> controls = {
        {QStringLiteral("LengthName"), {nameLen_}},
        {QStringLiteral("LengthMess"), {messLen_}},
        {QStringLiteral("LengthEdIzm"), {unitLen_}},
        {QStringLiteral("LengthHelp"), {helpLen_}},
        {QStringLiteral("YesMessPult"), {messPult_}},
        {QStringLiteral("YesPoliLang"), {poliLang_}},
        {QStringLiteral("YesAddAttr"), {addAttr_}},
        {QStringLiteral("YesLedName"), {ledName_}},
        {QStringLiteral("YesUnicod"), {unicod_}},
        {QStringLiteral("YesBaseID"), {baseID_}},
        {QStringLiteral("CodAdrShbln"), {u16_, u32_}},
        {QStringLiteral("indexproj"), {comBoxProj_, viborSPO_}},
        {QStringLiteral("verforpelta"), {comBoxProj_, viborSPO_}},
        {QStringLiteral("verforzuro07"), {comBoxProj_, viborSPO_}},
        {QStringLiteral("yesspo_zuro07"), {comBoxProj_, viborSPO_}},
        {QStringLiteral("yesvelmar"), {comBoxProj_, viborSPO_}},
    };
    for (const QString& key : damagedKeys_)
        for (auto it = controls.begin(); it != controls.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                for (QWidget* w : it.value()) w->setEnabled(false);
    // A length shows no number it does not have.
    for (auto [key, spin] : {std::pair{"LengthName", nameLen_}, std::pair{"LengthMess", messLen_},
                             std::pair{"LengthEdIzm", unitLen_}, std::pair{"LengthHelp", helpLen_}}) {
        if (!damaged(key) || !spin->specialValueText().isEmpty()) continue;
        const QSignalBlocker block(spin);
        spin->setSpecialValueText(QStringLiteral("?"));
        spin->setValue(spin->minimum());
    }
}

bool ProjectWindow::damaged(const char* key) const {
    return damagedKeys_.contains(QString::fromLatin1(key), Qt::CaseInsensitive);
}

void ProjectWindow::followMultilang() {
    const bool on = poliLang_->isChecked();
    for (int r = 3; r < 7; ++r) rowButtons_[r]->setEnabled(on);
    for (auto* s : {nameLen_, messLen_, unitLen_, helpLen_}) s->setEnabled(on);
    for (auto* l : spinLabels_) l->setEnabled(on);
    messPult_->setEnabled(on);
    unicod_->setEnabled(on);
    lockDamaged();
}

void ProjectWindow::typeChanged(int type) {
    if (coupling_ || type < 0) return;
    coupling_ = true;
    // A console type names its LED lines by group and number; the tick
    // follows the user's choice of type, never the loading of the settings.
    if (type > 4) ledName_->setChecked(true);
    if (type == 5 || type == 6) viborSPO_->setCurrentIndex(2);
    else if (type == 1 || type == 2) viborSPO_->setCurrentIndex(1);
    else viborSPO_->setCurrentIndex(0);
    coupling_ = false;
}

void ProjectWindow::spoChanged(int spo) {
    if (coupling_ || spo < 0) return;
    coupling_ = true;
    const int type = comBoxProj_->currentIndex();
    if (spo == 2 && type != 5 && type != 6) comBoxProj_->setCurrentIndex(5);
    else if (spo == 1 && type != 1 && type != 2) comBoxProj_->setCurrentIndex(1);
    else if (spo == 0 && type != 0 && type != 3 && type != 4) comBoxProj_->setCurrentIndex(0);
    coupling_ = false;
}

bool ProjectWindow::differs() const {
    const auto& files = projectFileState().ProjectFiles;
    for (int r = 0; r < ProjectFilesCount; ++r) {
        const auto* item = grid_->item(r, 0);
        if ((item ? item->text() : QString()) != files[static_cast<std::size_t>(r)]) return true;
    }
    // A console version that disagrees with the type (a file written so) is
    // put right with "OK"; it is no edit of the user's to ask about.
    const int type = comBoxProj_->currentIndex();
    return settingsDiffer() || (type >= 0 && bool(model().ProjectNastr.VerForZuro07) != (type == 5 || type == 6));
}

bool ProjectWindow::settingsDiffer() const {
    const TProjectNastr& n = model().ProjectNastr;
    const int type = comBoxProj_->currentIndex();
    const int spo = viborSPO_->currentIndex();
    const int storedSpo = n.YesSPO_Zuro07 ? 2 : (n.YesVelmar ? 1 : 0);
    return poliLang_->isChecked() != bool(n.YesPoliLang) || addAttr_->isChecked() != bool(n.YesAddAttr) ||
           messPult_->isChecked() != bool(n.YesMessPult) || ledName_->isChecked() != bool(n.YesLedName) ||
           unicod_->isChecked() != bool(n.YesUnicod) || baseID_->isChecked() != bool(n.YesBaseID) ||
           (!damaged("LengthName") && nameLen_->value() != n.LengthName) ||
           (!damaged("LengthMess") && messLen_->value() != n.LengthMess) ||
           (!damaged("LengthEdIzm") && unitLen_->value() != n.LengthEdIzm) ||
           (!damaged("LengthHelp") && helpLen_->value() != n.LengthHelp) ||
           (type >= 0 && type != n.IndexProj) || spo != storedSpo || u32_->isChecked() != bool(n.CodAdrShbln);
}

void ProjectWindow::refreshState() {
    if (!poliLang_->isChecked()) unicod_->setChecked(false);
    followMultilang();
    ok_->setEnabled(!refused_ && differs());
}

bool ProjectWindow::applySettings(const QString& saveTo) {
    if (refused_) return false;
    TProjectNastr& n = model().ProjectNastr;
    // The settings are the project's only once they are in its file: a
    // failed or cancelled write puts them back, so the window keeps showing
    // the change and asks about it at close and at exit.
    const TProjectNastr before = n;
    // A damaged length keeps its line in the file; the spin shows no value for it.
    if (!damaged("LengthName")) n.LengthName = n.LengthName2 = n.LengthName3 = nameLen_->value();
    if (!damaged("LengthMess")) n.LengthMess = messLen_->value();
    if (!damaged("LengthEdIzm")) n.LengthEdIzm = unitLen_->value();
    if (!damaged("LengthHelp")) n.LengthHelp = helpLen_->value();
    n.YesPoliLang = poliLang_->isChecked();
    n.YesAddAttr = addAttr_->isChecked();
    n.YesMessPult = messPult_->isChecked();
    n.YesLedName = ledName_->isChecked();
    n.YesUnicod = unicod_->isChecked();
    n.YesBaseID = baseID_->isChecked();
    const int type = comBoxProj_->currentIndex();
    if (type >= 0) {
        n.VerForPelta = type == 4;
        n.IndexProj = type;
        // The console version is the type's: written as it was when the
        // window opened, a switch across the console kinds would reach the
        // file with the old version and "SPO" would stay greyed.
        n.VerForZuro07 = (type == 5 || type == 6) ? 1 : 0;
    }
    n.CodAdrShbln = u32_->isChecked();
    n.YesSPO_Zuro07 = viborSPO_->currentIndex() == 2;
    n.YesVelmar = viborSPO_->currentIndex() == 1;
    // A project without <project>.ini gets one here, or its settings would be
    // lost at the next start; a project never saved has no folder yet (its
    // settings are written when it is saved under a name).
    const QString projectPath = projectFileState().ProjectPath;
    if (!saveTo.isEmpty()) {
        const bool kept = WriteNastr(projectPath, nullptr, true, saveTo);
        n = before;
        return kept;
    }
    // A new type has lists of its own (the Base ID file is the type's):
    // the former type's edits are offered for its file first, and "Отмена"
    // keeps the type.
    const bool typeChanges = n.IndexProj != before.IndexProj;
    if (typeChanges && projectTypeHooks().leave && !projectTypeHooks().leave(before.IndexProj)) {
        n = before;
        refreshState();
        return false;
    }
    bool written = true;
    if (projectPath != newProjectName()) {
        QString err;
        written = WriteNastr(projectPath, &err, true);
        if (!written)
            dialogs().messageBox(QStringLiteral(u"Файл настроек ") + projectIniPath(projectPath) +
                                     QStringLiteral(u" не записан.\n") + err,
                                 QStringLiteral(u"Ошибка"), mb::IconError);
    }
    if (written) {
        if (typeChanges && projectTypeHooks().enter) projectTypeHooks().enter(n.IndexProj);
        Q_EMIT settingsApplied();
    } else {
        model().ProjectNastr = before;
    }
    refreshState();
    return written;
}

bool ProjectWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Q_EMIT activated();
    return QWidget::event(e);
}

void ProjectWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    loadSettings();
    timer_->start();
}

void ProjectWindow::closeEvent(QCloseEvent* e) {
    // Settings changed and not taken over with "OK" would go with the window:
    // ask, and keep the window on Cancel or when the save failed.
    if (isVisible() && !refused_ && settingsDiffer()) {
        // On a stop signal the settings shown go into a copy of the project's
        // settings file; the project keeps its own.
        const int answer = askToSaveEdits(
            QStringLiteral(u"Настройки проекта были изменены. Хотите сохранить изменения?"),
            QStringLiteral(u"Предупреждение"), mb::YesNoCancel | mb::IconQuestion,
            {QStringLiteral("settings"), QStringLiteral(".ini"), QStringLiteral(u"настройки проекта"),
             [this](const QString& path) { return applySettings(path); }});
        if (answer == id::Cancel || (answer == id::Yes && !applySettings())) {
            e->ignore();
            return;
        }
    }
    timer_->stop();
    Q_EMIT closed();
    QWidget::closeEvent(e);
}

bool ProjectWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        mainSink().post(WM_ProjectFile, 1, 0);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace movra
