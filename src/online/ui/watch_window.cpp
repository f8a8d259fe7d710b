/*
 * Watches chosen project variables, one row each with name, type, address, value and IQ value,
 * taken either from the plug-in's work memory ("локальная") or from the drive over the link ("по
 * СОМ"). The list lives in the shared watch lists as indices into the variables of the last build,
 * kept in vars_; rebuild refreshes vars_ and the rows, and repaintValues fills the cells. Local
 * reads repaint on a timer. Drive reads hand a read plan to the dump reader, whose
 * WM_RefreshDebugGrid messages mark which variables were given and trigger a repaint. Closing
 * first stops a running watch read, then saves the list.
 */
#include "online/ui/watch_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/build_state.h"
#include "core/project_file.h"
#include "core/ui/damage_label.h"
#include "core/ui/failed_save.h"
#include "core/ui/window_placement.h"
#include "core/ui/open_cell_edits.h"
#include "link/dump_reader.h"
#include "link/scale_readers.h"
#include "online/ui/runner_placement.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
// Each name in quotes: a name with a blank at its end ("N_GT ") would read
// as the variable without it.
QString quotedNames(const QStringList& names) {
    QStringList out;
    // For example, the names N_GT with a trailing blank and X give "N_GT ", "X".
    for (const QString& n : names) out << QLatin1Char('"') + n + QLatin1Char('"');
    return out.join(QStringLiteral(", "));
}
}  // namespace

WatchWindow::WatchWindow(QWidget* parent)
    : WatchGridWindow(parent, QStringLiteral("Form10"), QStringLiteral("Watch"), QStringLiteral("Dec")) {
    auto* top = new QHBoxLayout;
    const char16_t* captions[] = {u"Чтение данных", u"Чтение данных по времени", u"Остановить чтение данных"};
    // buttons_ holds read once, periodic read and stop in this order, and setReading relies on
    // that order.
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        top->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QPushButton::clicked, this, [this] {
        // A value still open in an editor is committed first; when commitOpenEdits returns false,
        // the read does not start.
        if (commitOpenEdits(this)) readOnceClick();
    });
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        if (commitOpenEdits(this)) readPeriodicClick();
    });
    connect(buttons_[2], &QPushButton::clicked, this, &WatchWindow::stopClick);
    period_ = new QSpinBox(this);
    period_->setRange(100, 10000);
    period_->setSingleStep(10);
    period_->setValue(500);
    period_->setSuffix(QStringLiteral(u" мс"));
    top->addWidget(period_);
    local_ = new QRadioButton(QStringLiteral(u"локальная"), this);
    drive_ = new QRadioButton(QStringLiteral(u"по СОМ"), this);
    local_->setChecked(true);
    top->addWidget(local_);
    top->addWidget(drive_);
    top->addWidget(dec_);
    top->addStretch();
    layout_->insertLayout(0, top);
    listNotice_ = makeDamageLabel(this, QStringLiteral("WatchListNotice"));
    layout_->insertWidget(1, listNotice_);
    readNotice_ = makeDamageLabel(this, QStringLiteral("WatchReadNotice"));
    layout_->insertWidget(2, readNotice_);
    localTimer_ = new QTimer(this);
    connect(localTimer_, &QTimer::timeout, this, &WatchWindow::repaintValues);
    connect(local_, &QRadioButton::toggled, this, [this] {
        cancelEdit();
        // Local reads end with the choice: "по СОМ" reads the drive anew.
        if (!local() && localTimer_->isActive()) {
            // The local timer stops only on the switch to drive reads; switching back to local
            // starts nothing.
            localTimer_->stop();
            setReading(false);
        }
        repaintValues();
    });

    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("address"),
                                      QStringLiteral("Value"), QStringLiteral("Value_IQ")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 160);
    grid_->setColumnWidth(1, 50);  // "FLOAT" whole in the default font
    grid_->setColumnWidth(2, 70);
    grid_->setColumnWidth(3, 70);

    // closeEvent starts this timer when it refuses a close while a watch read is running.
    timer1_ = closeWhenIdleTimer(this, [] { return dumpReaderKind() != 0; });
    // Also while a build restores its windows (before it counts as built):
    // the list's names are found among the variables the build just made.
    if (ProjectBuilt() || BuildBusy()) loadWatchList(projectFileState().ProjectPath);
    // A watch read already running when the window opens leaves the read buttons disabled and stop
    // enabled.
    setReading(dumpReaderKind() == kDumpKindWatch);
    rebuild();
    resize(sizeHint());
}

WatchWindow::~WatchWindow() = default;

bool WatchWindow::local() const { return local_->isChecked(); }

const WatchVar* WatchWindow::varOfRow(int row) const {
    const std::vector<int>& list = watchLists().ListWatch();
    if (row < 0 || std::size_t(row) >= list.size()) return nullptr;
    const int k = list[std::size_t(row)];
    // A listed index past the current variables gives no variable, and repaintValues then leaves
    // that row's cells as resetItems made them.
    return k >= 0 && std::size_t(k) < vars_.size() ? &vars_[std::size_t(k)] : nullptr;
}

namespace {
bool sameVars(const std::vector<WatchVar>& a, const std::vector<WatchVar>& b) {
    // The four-iterator std::equal also compares lengths, so sets match only with equal size and
    // the same name, type and address at each position.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WatchVar& x, const WatchVar& y) {
        return x.name == y.name && x.type == y.type && x.address == y.address;
    });
}
}  // namespace

void WatchWindow::rebuild() {
    std::vector<WatchVar> vars = projectNetVars();
    // Another build: what the drive gave belongs to the variables of the last one.
    if (!sameVars(vars, vars_)) {
        // The indices in readVars_ and plan_ refer to the previous set. The first rebuild compares
        // against an empty vars_, so any nonempty set clears them.
        readVars_.clear();
        plan_ = {};
    }
    vars_ = std::move(vars);
    // Without a build there is no list: the add row alone.
    resetItems(vars_.empty() ? 1 : int(watchLists().ListWatch().size()) + 1);
    repaintValues();
    // The load's word on <project>.wt stays in view, not in the log alone.
    const WatchLists& w = watchLists();
    const QString file = QDir::toNativeSeparators(watchListPath(projectFileState().ProjectPath));
    // A refused load takes precedence over unloaded names; with neither, the notice gets empty
    // text.
    showDamage(listNotice_, !w.refusedReason.isEmpty()
                                ? QStringLiteral(u"Список наблюдения не загружен (файл оставлен как есть): ") +
                                      w.refusedReason
                            : !w.unloadedNames.isEmpty()
                                ? QStringLiteral(u"Файл %1: нет таких переменных (оставлены в файле): %2")
                                      .arg(file, quotedNames(w.unloadedNames))
                                : QString());
}

bool WatchWindow::driveValuesOld() const {
    // The reader keeps the last good read when a read fails: what is shown
    // then is not the drive's now.
    const DumpReport& r = dumpReader().watchReport;
    // Only drive mode can be old: at least one read happened and the last one was not fresh.
    return !local() && r.reads > 0 && !r.fresh;
}

void WatchWindow::repaintValues() {
    const WatchMemory m = local() ? workMemVars() : driveMemVars();
    const std::uint32_t start = imageVarAreaStart();
    const bool h = hex();
    const bool old = driveValuesOld();
    const DumpReport& report = dumpReader().watchReport;
    QString why;
    if (old) why = QStringLiteral(u"Значения не обновлены") + dumpStaleText(report);
    // Variables the drive's reads cannot reach are named, never shown as 0.
    const bool remote = !local();
    QHash<int, QString> refusedWhy;
    if (remote) {
        // The plan is built here from the same inputs a read uses, only to learn which listed
        // variables the drive cannot give.
        const WatchReadPlan plan = watchReadPlan(vars_, watchLists().ListWatch(), m.wordBytes, start);
        for (const QString& entry : plan.refused) {
            // Each refused entry is "name — reason". For "X — reason", the index of X is mapped to
            // "reason" so that X's row can show it; a name not among the variables is left out.
            const QString name = entry.section(QStringLiteral(u" — "), 0, 0);
            const int k = findNetVar(vars_, name);
            if (k >= 0) refusedWhy.insert(k, entry.section(QStringLiteral(u" — "), 1));
        }
        if (!plan.refused.isEmpty()) {
            if (!why.isEmpty()) why += QLatin1Char('\n');
            why += QStringLiteral(u"Не читаются из привода (%1): %2").arg(plan.refused.size()).arg(plan.refused.join(QStringLiteral("; ")));
        }
    }
    showDamage(readNotice_, why);
    // Old values are drawn in the palette's disabled text colour, current ones in black.
    const QBrush valueBrush = old ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush(Qt::black);
    for (int r = 0; r + 1 < grid_->rowCount(); ++r) {
        const WatchVar* v = varOfRow(r);
        if (!v) continue;
        QTableWidgetItem* name = grid_->item(r, 0);
        name->setText(v->name);
        if (name->icon().isNull()) name->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        grid_->item(r, 1)->setText(watchTypeText(v->type));
        grid_->item(r, 2)->setText(watchAddressText(*v, start, h));
        const int k = watchLists().ListWatch()[std::size_t(r)];
        // In drive mode a value shows only after a completed read reached its variable; until then
        // both value cells stay empty.
        const bool given = !remote || std::find(readVars_.begin(), readVars_.end(), k) != readVars_.end();
        grid_->item(r, 3)->setText(given ? watchValueText(*v, m, h) : QString());
        grid_->item(r, 4)->setText(given ? watchIqText(*v, m, h) : QString());
        // Shown values carry the staleness and refusal notice; unshown ones name their own refusal
        // reason, or that they were not read.
        const QString tip = given ? why
                            : refusedWhy.contains(k) ? QStringLiteral(u"Не читается из привода: ") + refusedWhy.value(k)
                                                     : QStringLiteral(u"Не прочитано из привода");
        for (int c = 3; c <= 4; ++c) {
            QTableWidgetItem* it = grid_->item(r, c);
            it->setForeground(valueBrush);
            it->setToolTip(tip);
        }
    }
}

// A watch-kind WM_RefreshDebugGrid whose lParam is not kDumpNotRefreshed adds each variable the
// current plan reached to readVars_, once only. Any WM_RefreshDebug, and any watch-kind grid
// message, repaints.
void WatchWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // A whole read gave the variables of its plan.
    if (msg == WM_RefreshDebugGrid && wParam == kDumpKindWatch && lParam != kDumpNotRefreshed)
        for (const int k : plan_.reached)
            if (std::find(readVars_.begin(), readVars_.end(), k) == readVars_.end()) readVars_.push_back(k);
    if (msg == WM_RefreshDebug || (msg == WM_RefreshDebugGrid && wParam == kDumpKindWatch)) repaintValues();
}

void WatchWindow::openChooser() {
    if (vars_.empty()) return;
    const std::vector<int>& list = watchLists().ListWatch();
    QStringList items;
    // Candidates come in projectListNetVar order, skipping indices outside vars_ and variables
    // already listed.
    for (int k : projectListNetVar())
        if (k >= 0 && std::size_t(k) < vars_.size() && std::find(list.begin(), list.end(), k) == list.end())
            items << vars_[std::size_t(k)].name;
    showChooser(items);
}

void WatchWindow::added(const QString& item) {
    // An unknown name adds nothing. listKnown is set after each change to the list, here and in
    // removeRow.
    const int k = findNetVar(vars_, item);
    if (k < 0) return;
    watchLists().ListWatch().push_back(k);
    watchLists().listKnown = true;
    rebuild();
}

void WatchWindow::removeRow(int row) {
    std::vector<int>& list = watchLists().ListWatch();
    if (row < 0 || std::size_t(row) >= list.size()) return;
    cancelEdit();
    list.erase(list.begin() + row);
    watchLists().listKnown = true;
    rebuild();
}

void WatchWindow::cellSelected(int row, int col) {
    // Only the Value column opens an editor.
    if (col == 3) beginEdit(row);
}

void WatchWindow::beginEdit(int row) {
    cancelEdit();
    const WatchVar* v = varOfRow(row);
    // The earlier editor is closed first; in drive mode, or on a row without a variable, no new
    // editor opens.
    if (!local() || !v) return;
    showEditor(row, 3, watchEditText(*v, workMemVars(), hex()), watchEditMaxLength(v->type, hex()));
}

bool WatchWindow::written(int row, int, const QString& text, QString& why) {
    const WatchVar* v = varOfRow(row);
    // A row whose variable is gone reports success, so the editor closes without a message.
    if (!v) return true;
    if (watchWriteValue(*v, workMemVars(), hex(), text)) return true;
    why = watchValueRangeText(v->type, hex());
    return false;
}

bool WatchWindow::editCharAllowed(QChar c) const {
    // With no variable for the edited row, every character passes.
    const WatchVar* v = varOfRow(editRow_);
    return !v || watchEditCharAllowed(v->type, hex(), c);
}

void WatchWindow::setReading(bool on) {
    // The read buttons and the period field are enabled exactly when stop is not.
    buttons_[0]->setEnabled(!on);
    buttons_[1]->setEnabled(!on);
    period_->setEnabled(!on);
    buttons_[2]->setEnabled(on);
}

bool WatchWindow::readingLocally() const { return localTimer_->isActive(); }

void WatchWindow::startReading(int periodMs) {
    // "локальная" shows the plug-in's work memory: a read takes it now, and
    // at the period until stopped (its values change while the function table
    // runs: "Функции" → "Таблица" or "N циклов"). No link is asked for.
    if (local()) {
        // A running local timer or a running watch drive read makes another local read do nothing.
        if (localTimer_->isActive() || dumpReaderKind() == kDumpKindWatch) return;
        repaintValues();
        // A period of 0 (read once) repaints a single time and leaves the buttons as they are.
        if (periodMs > 0) {
            localTimer_->start(periodMs);
            setReading(true);
        }
        return;
    }
    ScaleState& links = scaleState();
    // Any dump read already running blocks a drive read, as does a failing link check.
    if (dumpReaderKind() != 0) return;
    if (links.CheckEthernet && !links.CheckEthernet()) return;
    // For periodic reads the concurrent-polling hook runs before the start; the finish callback
    // below runs it again.
    if (periodMs > 0 && links.CheckConcurrentPolling) links.CheckConcurrentPolling();
    const WatchMemory drive = driveMemVars();
    if (!drive.valid()) return;
    // The watched variables where they lie in the drive's variable area, in
    // requests of their own: a large project's variables lie far past what
    // one dump of the area's start would read.
    WatchReadPlan plan = watchReadPlan(vars_, watchLists().ListWatch(), drive.wordBytes, imageVarAreaStart());
    // An empty plan repaints and logs in red either that the list has no variables or that none of
    // them can be read.
    if (plan.chunks.empty()) {
        repaintValues();
        mainSink().addLogLine(plan.refused.isEmpty()
                                  ? QStringLiteral(u"Чтение данных: в списке наблюдения нет переменных")
                                  : QStringLiteral(u"Чтение данных: ни одна переменная списка не читается из привода"),
                              LogColor(0xFFFF0000));
        return;
    }
    // The chunks are copied before the plan moves into plan_, which shellMessage later uses to
    // mark the variables reached.
    std::vector<MemoryChunk> chunks = plan.chunks;
    plan_ = std::move(plan);
    setReading(true);
    // The QPointer becomes null if the window is destroyed first, so the callback then runs only
    // the polling hook.
    QPointer<WatchWindow> self(this);
    StartReadWatchPlaces(drive.vars, drive.wordBytes, periodMs, std::move(chunks), [self] {
        if (self) self->setReading(false);
        if (scaleState().CheckConcurrentPolling) scaleState().CheckConcurrentPolling();
    });
}

void WatchWindow::readOnceClick() { startReading(0); }
void WatchWindow::readPeriodicClick() {
    // Drive reads pass the spin box's value through watchReadPeriod; local reads use it as is.
    startReading(local() ? period_->value() : watchReadPeriod(period_->value()));
}
void WatchWindow::stopClick() {
    // Stop ends the local timer when one runs; otherwise it asks the dump reader to stop.
    if (localTimer_->isActive()) {
        localTimer_->stop();
        setReading(false);
        return;
    }
    RequestStopReadDump();
}

void WatchWindow::closeEvent(QCloseEvent* e) {
    // While a watch drive read runs, the close is refused after asking the read to stop, and
    // timer1_ is started.
    if (dumpReaderKind() == kDumpKindWatch) {
        RequestStopReadDump();
        timer1_->start();
        e->ignore();
        return;
    }
    // A list that could not be written is named with its file and the reason;
    // the window and its list stay unless the user lets them go.
    QString why;
    const QString project = projectFileState().ProjectPath;
    // When the list fails to save, the window stays open unless closeWithoutSaving returns true.
    // Placement is saved, or asked about, only when the list was saved.
    const bool listFailed = !saveWatchList(project, &why);
    if (listFailed && !closeWithoutSaving(QStringLiteral(u"Список наблюдения"), watchListPath(project), why,
                                         {QStringLiteral("watch"), QStringLiteral(".wt"),
                                          recoveryKindText(QStringLiteral("watch")), writeWatchListTo})) {
        e->ignore();
        return;
    }
    if (!listFailed && !savePlacementOrAsk(this)) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace movra
