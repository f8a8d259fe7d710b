#include "core/commands.h"
#include "online/ui/setpoint_window.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QSplitter>

#include <optional>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "core/setpoint_tree.h"
#include "core/ui/main_window.h"
#include "core/ui/open_cell_edits.h"
#include "core/value_format.h"
#include "core/ui/own_ini_values.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_list_file.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_grid_ui.h"
#include "online/ui/runner_placement.h"
#include "platform/ini_file.h"
#include "online/ust_image.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

constexpr int kSetpointColumns = 7;
const QString kSetpointWidths = QStringLiteral("Form17ColWidths");
// The status panel after a read the drive did not answer, and the hint of a value it left old.
const QString kNoAnswerText = QStringLiteral(u"Привод не ответил, не обновлено значений: ");
const QString kRefusedText = QStringLiteral(u"Отказ привода");
// While a read waits for the drive (a link that repeats a request may take long).
const QString kReadingText = QStringLiteral(u"Идёт чтение из привода…");



QString unitText(int i) {
    const ProjectModel& m = model();
    if (i < 0 || std::size_t(i) >= m.TblPrmUnitPow.size()) return {};
    const int u = m.TblPrmUnitPow[std::size_t(i)].Unit;
    return u >= 0 && std::size_t(u) < m.TblEdIzm.size() ? m.TblEdIzm[std::size_t(u)].Text : QString();
}

}  // namespace

SetpointWindow::SetpointWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral(u"Чтение/запись уставок"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);

    auto* split = split_ = new QSplitter(this);
    tree_ = new QTreeWidget(split);
    tree_->setObjectName(QStringLiteral("TreeViewPult"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setCursor(Qt::PointingHandCursor);
    // A window made smaller to fit a small main window still shows the tree readably.
    tree_->setMinimumWidth(150);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int idx = item ? item->data(0, Qt::UserRole).toInt() : -1;
        if (idx >= 0) addParameter(idx);
    });

    auto* right = new QWidget(split);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    readOnce_ = makeSetpointButton(right, QStringLiteral("SpeedButton2"), QStringLiteral(u"Чтение данных"), QStringLiteral(u"Чтение данных"));
    period_ = new QSpinBox(right);
    period_->setObjectName(QStringLiteral("SpinEdit1"));
    period_->setRange(100, 10000);
    period_->setSingleStep(10);
    period_->setValue(1000);
    period_->setSuffix(QStringLiteral(u" мс"));
    readTimed_ = makeSetpointButton(right, QStringLiteral("SpeedButton1"), QStringLiteral(u"Чтение данных по времени"), QStringLiteral(u"Чтение данных по времени"));
    stop_ = makeSetpointButton(right, QStringLiteral("SpeedButton3"), QStringLiteral(u"Остановить чтение данных"), QStringLiteral(u"Остановить чтение данных"));
    readStep_ = makeSetpointButton(right, QStringLiteral("sbReadStep"), QStringLiteral(u"Прочитать степени и еденицы измерения"), QStringLiteral(u"Прочитать степени и еденицы измерения"));
    readStepTimed_ = makeSetpointButton(right, QStringLiteral("sbReadStepForTime"), QStringLiteral(u"Чтение степеней и единиц измерения по времени"), QStringLiteral(u"Чтение степеней и единиц измерения по времени"));
    stopStep_ = makeSetpointButton(right, QStringLiteral("sbStopReadStep"), QStringLiteral(u"Остановить чтение степеней и едениц измерения"), QStringLiteral(u"Остановить чтение степеней и едениц измерения"));
    save_ = makeSetpointButton(right, QStringLiteral("SpeedButton4"), QStringLiteral(u"Сохранить файл уставок"), QStringLiteral(u"Сохранить файл уставок"));
    groupBox_ = new QCheckBox(QStringLiteral(u"Читать по группам"), right);
    groupBox_->setObjectName(QStringLiteral("CheckBox1"));
    read67Box_ = new QCheckBox(QStringLiteral(u"Читать 67 командой"), right);
    read67Box_->setObjectName(QStringLiteral("CheckBox2"));
    readOnce_->setText(QStringLiteral(u"Читать"));
    readTimed_->setText(QStringLiteral(u"Читать по времени"));
    stop_->setText(QStringLiteral(u"Стоп"));
    readStep_->setText(QStringLiteral(u"Степени"));
    readStepTimed_->setText(QStringLiteral(u"Степени по времени"));
    stopStep_->setText(QStringLiteral(u"Стоп степеней"));
    save_->setText(QStringLiteral(u"Сохранить"));
    // Two rows: in one the bar does not fit the window's width, and the
    // splitter then squeezes the tree and the buttons' texts.
    for (QWidget* w : std::initializer_list<QWidget*>{readOnce_, period_, readTimed_, stop_, save_}) bar->addWidget(w);
    bar->addStretch();
    rv->addLayout(bar);
    auto* bar2 = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{readStep_, readStepTimed_, stopStep_, groupBox_, read67Box_})
        bar2->addWidget(w);
    bar2->addStretch();
    rv->addLayout(bar2);

    grid_ = makeSetpointGrid(right, {QStringLiteral(u"Гр/ном"), QStringLiteral(u"Парам"),
                                     QStringLiteral(u"Наименование"), QStringLiteral(u"Един. измер."),
                                     QStringLiteral(u"Min значение"), QStringLiteral(u"Мах значение"),
                                     QStringLiteral(u"Текущее значение")});
    grid_->verticalHeader()->setDefaultSectionSize(18);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    rv->addWidget(grid_, 1);
    status_ = makeSetpointStatusPanel(right);
    rv->addWidget(status_);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);

    editors_ = new UstCellEditors(grid_);
    editors_->shownDecimals = ustWindowDecimals;
    editors_->onEnd = [this](UstEditor kind, UstCellEditors::End how) { endEdit(int(kind), int(how)); };

    timer2_ = new QTimer(this);
    timer2_->setInterval(100);
    connect(timer2_, &QTimer::timeout, this, [this] {
        timer2_->stop();
        if (!setpointReaderRegistered()) {
            if (auto* f = qobject_cast<QMdiSubWindow*>(parentWidget())) f->close();
            else close();
        }
    });

    // A periodic read ended by something else than its own stop button (the
    // link closed or switched to another type): the window says it stopped
    // rather than showing it running.
    auto* readerWatch = new QTimer(this);
    readerWatch->setInterval(500);
    connect(readerWatch, &QTimer::timeout, this, [this] {
        // The view changed elsewhere, or the drive's bases became known or
        // stopped being known (a new link session): the marks follow.
        if ((shownView_ != model().BaseViewMode || shownBasesKnown_ != int(ustDriveBasesKnown())) && !editors_->isOpen())
            refreshGrid();
        // A read that ended without a round (stopped, refused) leaves no notice behind.
        if (status_->text() == kReadingText && !setpointReaderRegistered()) status_->clear();
        if (!stop_->isEnabled() || setpointReaderRegistered()) return;
        setPolling(false);
        status_->setText(QStringLiteral(u"Чтение по времени остановлено: связь с приводом закрыта"));
    });
    readerWatch->start();

    connect(readOnce_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) readOnce();
    });
    connect(readTimed_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) readPeriodically();
    });
    connect(stop_, &QToolButton::clicked, this, [this] { stopReading(); });
    connect(readStep_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) readPowersOnce();
    });
    connect(readStepTimed_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) readPowersPeriodically();
    });
    connect(stopStep_, &QToolButton::clicked, this, [this] { stopReadingPowers(); });
    connect(save_, &QToolButton::clicked, this, [this] {
        if (commitOpenEdits(this)) saveFile();
    });
    connect(groupBox_, &QCheckBox::clicked, this, [this](bool on) { setReadGroup(on); });
    connect(read67Box_, &QCheckBox::clicked, this, [this](bool on) { setRead67(on); });
    editors_->editOnDoubleClick(6, [this](int row) { startEdit(row); });

    // Creation.
    const auto& ps = projectSettings();
    groupBox_->setChecked(ps.ReadGroup);
    read67Box_->setChecked(ps.Read67Command);
    readStep_->setEnabled(ps.Read67Command);
    readStepTimed_->setEnabled(ps.Read67Command);
    stop_->setEnabled(false);
    stopStep_->setEnabled(false);
    for (int c = 2; c <= 5; ++c) grid_->setColumnWidth(c, 100);
    grid_->setColumnWidth(6, 200);
    // The main window's menu items show the same two options.
    if (MainWindow* mw = MainWindow::instance()) {
        if (QAction* a = mw->command(cmd::ReadByGroups))
            connect(a, &QAction::toggled, groupBox_, &QCheckBox::setChecked);
        if (QAction* a = mw->command(cmd::Read67))
            connect(a, &QAction::toggled, this, [this](bool on) {
                read67Box_->setChecked(on);
                if (!stopStep_->isEnabled()) {
                    readStep_->setEnabled(on);
                    readStepTimed_->setEnabled(on);
                }
            });
    }
    list_ = readSetpointList(setpointListPath(projectFileState().ProjectPath));
    refreshGrid();
    // The placement and the tree's width, once the main window framed the window.
    QTimer::singleShot(0, this, [this] {
        restoreWindowPlacement(this);
        const int treeWidth = readOwnStoredInteger(IniFile(windowStateReadPath(QStringLiteral("Form17Placement"))), QStringLiteral("Form17Placement"),
                                                   QStringLiteral("TreeViewPult.Width"), 0);
        if (treeWidth > 20 && treeWidth < width() - 50) split_->setSizes({treeWidth, width() - treeWidth});
        // What it opened at: only a width the user dragged is stored (a
        // stored one the window could not take, a damaged one included, stays).
        openedTreeWidth_ = split_->sizes().value(0, -1);
    });
}

SetpointWindow::~SetpointWindow() = default;

QToolButton* SetpointWindow::button(const QString& name) const { return findChild<QToolButton*>(name); }

void SetpointWindow::receiveSetpointTree(const SetpointTree& t) {
    tree_->clear();
    for (const SetpointTreeNode& g : t.roots) {
        auto* gi = new QTreeWidgetItem(tree_, {g.text});
        gi->setData(0, Qt::UserRole, g.stateIndex);
        for (const SetpointTreeNode& c : g.children) {
            auto* ci = new QTreeWidgetItem(gi, {c.text});
            ci->setData(0, Qt::UserRole, c.stateIndex);
        }
    }
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

void SetpointWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (msg == WM_RefreshDebugGrid && wParam == 1) {
        // A lost link marks what was read; before the first read nothing is shown to mark.
        if (lParam == kSetpointValuesLeftOld && !readFlag_) return;
        readFlag_ = true;
        refreshGrid();
        // A read without an answer says so; the next one that got everything clears it.
        // A refusal (an exception answer) is told as such, with its code.
        // The values this window shows, each once, not the registers read.
        int missed = 0;
        std::vector<int> counted;
        for (const int p : list_) {
            if (std::find(counted.begin(), counted.end(), p) != counted.end()) continue;
            counted.push_back(p);
            if (setpointValueState(p) != DriveValueState::Fresh) ++missed;
        }
        QString refusal;
        const int refused = setpointValuesRefused(&refusal);
        if (refused > 0)
            status_->setText(refusal + QStringLiteral(u", не обновлено значений: ") + QString::number(missed));
        else if (missed > 0) status_->setText(kNoAnswerText + QString::number(missed));
        else if (status_->text().startsWith(kNoAnswerText) || status_->text().startsWith(kRefusedText) ||
                 status_->text().startsWith(badAnswerText(QString())) || status_->text() == kReadingText)
            status_->clear();
    }
}

void SetpointWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (widthsRead_) return;
    widthsRead_ = true;
    // Without stored widths the value columns share the grid's width.
    if (!restoreColumnWidths(grid_, kSetpointWidths)) fitColumns();
}

void SetpointWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitColumns();
}

void SetpointWindow::fitColumns() {
    const int w = grid_->viewport()->width() - grid_->columnWidth(0) - grid_->columnWidth(1);
    // A grid narrower than its two first columns keeps the widths it has.
    const int each = (w - 25) / 6;
    if (each <= 20) return;
    // A column never gets narrower than its head: a cut head ("аименовани")
    // says nothing; the grid scrolls instead.
    const QHeaderView* head = grid_->horizontalHeader();
    // A name longer than its share takes what the value column ("Текущее
    // значение", twice a share) can spare above its own head: a cut name
    // beside an empty half-column says nothing either.
    const int spare = std::max(0, 2 * each - std::max(each, head->sectionSizeHint(6)));
    int names = 0;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (const QTableWidgetItem* it = grid_->item(r, 2))
            names = std::max(names, grid_->fontMetrics().horizontalAdvance(it->text()) + 12);
    const int take = std::clamp(names - each, 0, spare);
    for (int c = 2; c <= 6; ++c) {
        const int share = c == 6 ? 2 * each - take : c == 2 ? each + take : each;
        grid_->setColumnWidth(c, std::max(share, head->sectionSizeHint(c)));
    }
}

QString SetpointWindow::cellText(int row, int column) const {
    if (row < 0 || std::size_t(row) >= list_.size()) return {};
    const int p = list_[std::size_t(row)];
    const TParam* r = setpointRecord(p);
    if (!r) return {};
    switch (column) {
    case 0: return QStringLiteral("%1/%2").arg(r->IDGR, 2, 10, QLatin1Char('0')).arg(r->IDPRM, 2, 10, QLatin1Char('0'));
    case 1: return r->Name;
    case 2: return r->FullName;
    // The register and its limits in one unit: a based setpoint's register
    // holds its base's units, its limits are image words; both go through
    // the view by the same base (ustRegisterText, ustLimitText).
    // A value the view converts by a base not read from the drive in this
    // link session says so beside it: it may stand for another value.
    case 3: return ustWindowUnit(p, unitText(p));
    case 4:
    case 5: {
        std::uint16_t TParam::*const field = column == 4 ? &TParam::LOWLIM : &TParam::HIGHLIM;
        const QString t = ustLimitText(p, r->*field, nextRecordWord(p, field));
        return ustWindowCellByUnreadBase(p, true) ? t + ustUnreadBaseMark() : t;
    }
    case 6: {
        // A value no read has answered for is not a value: it stays blank
        // (greyed, with why), never a "0" the drive did not give.
        if (!readFlag_ || (r->Changed != 1 && setpointValueState(p) == DriveValueState::NeverRead))
            return QString(10, QLatin1Char(' '));
        const QString t = ustRegisterText(p, r->ValDrive, nextRecordWord(p, &TParam::ValDrive));
        return ustWindowCellByUnreadBase(p, false) ? t + ustUnreadBaseMark() : t;
    }
    default: return {};
    }
}

void SetpointWindow::refreshGrid() {
    shownView_ = model().BaseViewMode;
    shownBasesKnown_ = int(ustDriveBasesKnown());
    const int rows = std::max<int>(1, int(list_.size()));
    if (grid_->rowCount() != rows) grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kSetpointColumns; ++c) {
            QTableWidgetItem* it = setCellText(grid_, r, c, cellText(r, c));
            if (c < 2) it->setBackground(palette().button());
            if (c == 6) markOldValue(it, r);
            if ((c == 4 || c == 5) && std::size_t(r) < list_.size())
                markUnknownValueCell(it, ustWindowCellByUnreadBase(list_[std::size_t(r)], true) ? ustUnreadBaseReason() : QString(),
                                     palette());
        }
}

bool SetpointWindow::valueIsOld(int row) const { return !valueUnknownReason(row).isEmpty(); }

QString SetpointWindow::valueUnknownReason(int row) const {
    if (row < 0 || std::size_t(row) >= list_.size()) return {};
    // A value on its way to the drive: the cell is not the drive's until it answers.
    if (const TParam* r = setpointRecord(list_[std::size_t(row)]); r && r->Changed == 1)
        return QStringLiteral(u"Идёт запись значения %1: ответ привода ещё не получен")
            .arg(ustRegisterText(list_[std::size_t(row)], r->ValNew, nextRecordWord(list_[std::size_t(row)], &TParam::ValNew)));
    QString why;
    const DriveValueState state = setpointValueState(list_[std::size_t(row)], &why);
    // Before the window's first read its values show blank: nothing to mark
    // but a write whose outcome is unknown.
    if (!readFlag_ && state != DriveValueState::Unconfirmed) return {};
    if (state == DriveValueState::Fresh)
        return ustWindowCellByUnreadBase(list_[std::size_t(row)], false) ? ustUnreadBaseReason() : QString();
    return why;
}

void SetpointWindow::markOldValue(QTableWidgetItem* it, int row) {
    // A value the drive has not given (the last read did not refresh it, or
    // a write of it was not confirmed) is greyed and says why.
    markUnknownValueCell(it, valueUnknownReason(row), palette());
}

void SetpointWindow::addParameter(int index) {
    if (!setpointRecord(index)) return;
    auto it = std::find(list_.begin(), list_.end(), index);
    if (it == list_.end()) {
        list_.push_back(index);
        it = list_.end() - 1;
    }
    refreshGrid();
    grid_->setCurrentCell(int(it - list_.begin()), 1);
}

void SetpointWindow::moveEntry(int from, int to) {
    if (from == to || from < 0 || to < 0 || std::size_t(from) >= list_.size() || std::size_t(to) >= list_.size()) return;
    const int v = list_[std::size_t(from)];
    list_.erase(list_.begin() + from);
    list_.insert(list_.begin() + to, v);
    refreshGrid();
}

void SetpointWindow::removeEntry(int row) {
    if (row < 0 || std::size_t(row) >= list_.size()) return;
    list_.erase(list_.begin() + row);
    refreshGrid();
}

int SetpointWindow::intensivePeriod(int normal) const {
    const int type = linkState().TipProtocolConect;
    if ((type == 1 || type == 2) && mainState().IntensiveMode) return mainState().IntensivePeriod;
    return normal;
}

void SetpointWindow::setPolling(bool polling) {
    readTimed_->setEnabled(!polling);
    readOnce_->setEnabled(!polling);
    period_->setEnabled(!polling);
    stop_->setEnabled(polling);
}

void SetpointWindow::setPowerPolling(bool polling) {
    const bool on = projectSettings().Read67Command;
    readStep_->setEnabled(!polling && on);
    readStepTimed_->setEnabled(!polling && on);
    stopStep_->setEnabled(polling);
}

bool SetpointWindow::readBasesWithValues() {
    // A based setpoint is shown by the drive's bases read with its value:
    // the drive's base may change at any time (another master, its panel), so
    // every read of the values reads the table too, in one request. The
    // reader reads every register, so any based setpoint of the project asks
    // for it, shown here or in the file editor.
    bool based = false;
    for (int p = 0; p < int(model().TblParam.size()) && !based; ++p) based = ustWindowBase(p) != 0;
    if (!based) return true;
    const QPointer<SetpointWindow> self(this);
    QString why;
    const bool read = ustRefreshDriveBases(&why);
    if (!self) return false;
    if (!read) status_->setText(QStringLiteral(u"Базы привода не прочитаны (%1): значения уставок с базой помечены").arg(why));
    return true;
}

void SetpointWindow::readOnce() {
    if (!mainState().ProjectBuilt || !ustCheckEthernet()) return;
    // Said until the read's round ends (its end clears or replaces it).
    status_->setText(kReadingText);
    if (!readBasesWithValues()) return;
    if (!StartReadUstFromControll(0)) status_->clear();
    if (projectSettings().Read67Command) ustStartReadVariableParams(0);
    refreshGrid();
}

void SetpointWindow::readPeriodically() {
    if (!mainState().ProjectBuilt || !ustCheckEthernet()) return;
    ustCheckConcurrentPolling();
    status_->clear();
    if (!readBasesWithValues()) return;
    if (StartReadUstFromControll(intensivePeriod(period_->value()))) setPolling(true);
    if (projectSettings().Read67Command) ustStartReadVariableParams(0);
}

void SetpointWindow::stopReading() {
    if (setpointReaderRegistered()) StopReadUstFromControll();
    setPolling(false);
}

void SetpointWindow::readPowersOnce() { ustStartReadVariableParams(0); }

void SetpointWindow::readPowersPeriodically() {
    if (!mainState().ProjectBuilt || !ustCheckEthernet()) return;
    ustCheckConcurrentPolling();
    setPowerPolling(true);
    ustStartReadVariableParams(intensivePeriod(1000) == 1000 ? 5000 : 5 * mainState().IntensivePeriod);
}

void SetpointWindow::stopReadingPowers() {
    setPowerPolling(false);
    if (ustVariableParamsReaderRunning()) {
        ustStopReadVariableParams();
        ustCheckConcurrentPolling();
    }
}

void SetpointWindow::setReadGroup(bool on) {
    projectSettings().ReadGroup = on;
    if (MainWindow* w = MainWindow::instance())
        if (QAction* a = w->command(cmd::ReadByGroups)) a->setChecked(on);
}

void SetpointWindow::setRead67(bool on) {
    projectSettings().Read67Command = on;
    if (MainWindow* w = MainWindow::instance())
        if (QAction* a = w->command(cmd::Read67)) a->setChecked(on);
    if (!stopStep_->isEnabled()) {
        readStep_->setEnabled(on);
        readStepTimed_->setEnabled(on);
    }
}

void SetpointWindow::saveFile() {
    // A value not known refuses the save before a name is asked for.
    if (refuseSavingUnknownSetpoints()) return;
    const QString file = saveFileNameCompleted(QStringLiteral(u"Сохранить файл уставок"), proposedSetpointFile(),
                                               QStringLiteral(u"Файлы уставок (*.dtu)|*.dtu"));
    if (file.isEmpty()) return;
    SaveReadUstImage(file);
}

// ---------------------------------------------------------------------------
// Editing

bool SetpointWindow::startEdit(int row) {
    if (editors_->isOpen() || row < 0 || std::size_t(row) >= list_.size()) return false;
    const int p = list_[std::size_t(row)];
    const TParam* r = setpointRecord(p);
    if (!r) return false;
    const QString text = ustRegisterText(p, r->ValDrive, nextRecordWord(p, &TParam::ValDrive));
    return editors_->open(row, 6, p, r->ValDrive, nextRecordWord(p, &TParam::ValDrive), text);
}

void SetpointWindow::endEdit(int kindValue, int howValue) {
    const auto kind = UstEditor(kindValue);
    const auto how = UstCellEditors::End(howValue);
    const int p = editors_->record();
    // An editor left as it opened writes nothing: its text is the value as
    // shown, which need not convert back to the very value the drive holds.
    if (editors_->unchanged()) {
        refreshGrid();
        grid_->setFocus();
        return;
    }
    // A value reaches the running drive only by Enter: Esc, or the focus
    // leaving the editor, drops what was typed.
    const bool commit = how == UstCellEditors::End::Enter;
    if (!commit) {
        // Esc is the user's own choice; a value left behind by the focus or
        // by the window's close is said, so none is taken for written.
        if (how == UstCellEditors::End::Leave && setpointRecord(p)) {
            const QString typed = kind == UstEditor::List || kind == UstEditor::DateTime ? QString() : editors_->text().trimmed();
            mainSink().addLogLine(QStringLiteral(u"Уставка %1: введенное значение%2 не записано в привод (ввод не подтвержден "
                                                 u"клавишей Enter)")
                                      .arg(setpointRecord(p)->Name,
                                           typed.isEmpty() ? QString() : QStringLiteral(u" «%1»").arg(typed)),
                                  LogBlack);
        }
        refreshGrid();
        grid_->setFocus();
        return;
    }
    {
        // A text that is no value of the parameter, or one past its limits,
        // is said and sent nowhere (a 32-bit time past its Max would else
        // reach the drive without a word).
        // A based setpoint in a view that converts by a base is written by
        // the drive's own base only: its base table is read first when it is
        // not known, and the value refused when it cannot be.
        if (kind == UstEditor::Text) {
            const QPointer<SetpointWindow> self(this);
            const UstTypedWrite w = ustTypedWriteReadingBases(p, editors_->text());
            if (!self) return;  // the base read waited with the events handled
            if (!w.ok) {
                refreshGrid();
                status_->setText(w.refusal);
                grid_->setFocus();
                return;
            }
            markTypedWrite(p, w);
            writtenNote_ = ustWrittenNote(editors_->text(), w);
        }
        switch (kind) {
        case UstEditor::Text: break;
        case UstEditor::Mask: markMaskEdit(p, editors_->text()); break;
        case UstEditor::List: markListEdit(p, editors_->listItem()); break;
        case UstEditor::DateTime: markDateEdit(p, editors_->unixSeconds()); break;
        default: break;
        }
    }
    afterCommit();
}

void SetpointWindow::afterCommit() {
    refreshGrid();
    // The write waits for the drive (a link that retries may take long): the
    // cell is marked until it answers, and the panel says so meanwhile.
    const QString writing = QStringLiteral(u"Идёт запись в привод…");
    status_->setText(writing);
    // The write waits for the drive with the events handled: whatever closed
    // this window meanwhile, nothing of it is touched after.
    const QPointer<SetpointWindow> self(this);
    const bool written = StartWriteUstToControl(0);
    if (!self) return;
    // Nothing was marked after all: no result replaced the notice.
    if (status_->text() == writing) status_->clear();
    // A value the drive's base holds otherwise than typed is told beside the success.
    if (written && !writtenNote_.isEmpty())
        status_->setText((status_->text().isEmpty() ? QStringLiteral(u"Значение записано в привод") : status_->text()) +
                         QStringLiteral(u"; ") + writtenNote_);
    writtenNote_.clear();
    if (written && projectSettings().Read67Command) {
        QThread::msleep(100);
        ustStartReadVariableParams(0);
        if (!self) return;
    }
    refreshGrid();
    grid_->setFocus();
}

bool SetpointWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete && !list_.empty()) {
            removeEntry(grid_->currentRow());
            return true;
        }
    }
    if (watched == grid_->viewport()) {
        // The grid's own size, whatever changed it (maximised, the splitter
        // moved, a scroll bar shown): the window's resize alone misses some,
        // and comes before its children are laid out.
        if (e->type() == QEvent::Resize && widthsRead_) fitColumns();
        if (e->type() == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(e);
            const QModelIndex ix = grid_->indexAt(m->position().toPoint());
            dragRow_ = ix.isValid() && ix.column() > 0 && !list_.empty() ? ix.row() : -1;
        } else if (e->type() == QEvent::MouseButtonRelease && dragRow_ >= 0) {
            const auto* m = static_cast<QMouseEvent*>(e);
            const QModelIndex ix = grid_->indexAt(m->position().toPoint());
            if (ix.isValid() && ix.column() > 0 && ix.row() != dragRow_) moveEntry(dragRow_, ix.row());
            dragRow_ = -1;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void SetpointWindow::closeEvent(QCloseEvent* e) {
    const bool reader = setpointReaderRegistered();
    const bool powers = ustVariableParamsReaderRunning();
    if ((reader || powers) && !mainState().AppClosing) {
        if (reader) stopReading();
        if (powers) stopReadingPowers();
        timer2_->start();
        e->ignore();
        return;
    }
    writeSetpointList(setpointListPath(projectFileState().ProjectPath), list_);
    storeColumnWidths(grid_, kSetpointWidths);
    // The placement is written as a whole section: the tree's width, a
    // key of the same section, is put back as it stood unless the user
    // dragged it (a stored width the window could not take stays too).
    const QString placement = QStringLiteral("Form17Placement"), treeKey = QStringLiteral("TreeViewPult.Width");
    const QString stateIni = windowStateIniPath();
    const bool hasIni = !stateIni.isEmpty();
    const QString readFrom = windowStateReadPath(placement);
    const std::optional<QString> storedTree = hasIni && QFileInfo::exists(readFrom) ? IniFile(readFrom).value(placement, treeKey) : std::nullopt;
    saveWindowPlacement(this);
    const int treeWidth = split_->sizes().value(0, -1);
    const bool dragged = openedTreeWidth_ >= 0 && treeWidth != openedTreeWidth_;
    if (hasIni && (dragged || storedTree)) {
        IniFile ini(stateIni);
        const QString value = dragged ? QString::number(treeWidth) : *storedTree;
        if (ini.value(placement, treeKey) != value) {
            ini.writeString(placement, treeKey, value);
            ini.save();  // a failed write only loses the width
        }
    }
    QWidget::closeEvent(e);
}

}  // namespace movra
