/*
 * Builds the drive memory dump window. Four buttons start a single or a timed read, stop it, or
 * reset the drive log, and a table shows the words read into buildState().DumpBuffer. Reads are
 * started with StartReadDump; their end comes back through the callback given there, and each
 * refresh arrives through shellMessage. shellMessage relays out the model and tells showReport
 * whether the data is fresh. DumpGridModel formats each word from the buffer on demand and reads
 * the Base spin box and the Dec check box live, so changing either needs only a repaint. The
 * window refuses to close while its log read runs.
 */
#include "online/ui/dump_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/build_state.h"
#include "link/dump_reader.h"
#include "online/ui/runner_placement.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/workstation.h"

namespace movra {

namespace {
// Grows the shared buffer to at least DumpBufferSize zero bytes and never shrinks it, so the model
// and the reader can index up to that size.
std::vector<std::uint8_t>& dumpBuffer() {
    std::vector<std::uint8_t>& b = buildState().DumpBuffer;
    if (b.size() < DumpBufferSize) b.resize(DumpBufferSize, 0);
    return b;
}
}  // namespace

// The words of DumpBuffer as the grid shows them; the layout is taken from the
// header by relayout() only, so a reader writing the buffer meanwhile never
// changes the row count under the view.
class DumpGridModel : public QAbstractTableModel {
public:
    DumpGridModel(QObject* parent, const QSpinBox* scale, const QCheckBox* dec)
        : QAbstractTableModel(parent), scale_(scale), dec_(dec) {}

    void relayout() {
        beginResetModel();
        const std::vector<std::uint8_t>& b = dumpBuffer();
        const DumpHeader h = readDumpHeader(b.data(), b.size());
        const int rows = dumpRowsShown(b.data(), b.size());
        // Entries of four words take 9 columns; 16-bit entries and an empty or
        // unknown layout take 3 (one empty row for the latter).
        cols_ = h.entryKind == 4 && rows > 0 ? 9 : 3;
        // The one blank row keeps the table from being empty; empty_ makes data() return nothing
        // for it.
        rows_ = rows > 0 ? rows : 1;
        empty_ = rows <= 0;
        endResetModel();
    }
    // A grid whose data did not come from the last read is drawn grey.
    void setStale(bool stale) {
        stale_ = stale;
        // Repaints so that the text colour changes at once.
        repaint();
    }
    bool stale() const { return stale_; }
    void repaint() {
        // Covers every cell, since Base and Dec change the text of all of them.
        if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : cols_; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Vertical) return section + 1;
        static const char* const texts[] = {"", "+0", "+0 (Base)", "+1", "+1 (Base)", "+2", "+2 (Base)", "+3", "+3 (Base)"};
        return section >= 0 && section < 9 ? QString::fromLatin1(texts[section]) : QString();
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role == Qt::ForegroundRole && stale_ && !empty_) return QColor(Qt::gray);
        if (role != Qt::DisplayRole || empty_) return {};
        const int r = i.row(), c = i.column(), perRow = cols_ / 2;
        // Column 0 shows the index of the row's first word. perRow is 4 with 9 columns and 1 with
        // 3, so row 2 of a 9-column grid shows word 8.
        if (c == 0) return dollarHex(std::uint32_t(r * perRow), 4);
        // Each odd column shows a word raw and the next even column shows the same word scaled.
        // Columns 1 and 2 are word 0, 3 and 4 word 1, and so on up to 7 and 8 for word 3.
        const int w = r * perRow + (c % 2 == 1 ? c / 2 : (c - 1) / 2);
        const std::vector<std::uint8_t>& b = dumpBuffer();
        // Words follow the header at two bytes each, low byte first. A word past the end of the
        // buffer shows nothing.
        const std::size_t at = std::size_t(kDumpHeaderBytes) + 2u * std::size_t(w);
        if (at + 2 > b.size()) return {};
        const std::uint16_t v = std::uint16_t(b[at] | b[at + 1] << 8);
        // Dec shows the word as signed 16-bit, so 0xFFFF shows as -1.
        if (c % 2 == 1) return dec_->isChecked() ? QString::number(std::int16_t(v)) : dollarHex(v, 4);
        // The scaled column ignores Dec and multiplies the unsigned word by Base/4096, to three
        // decimals. Base 4096 shows the word itself, while Base 1000 turns 4096 into 1000.000.
        return formatFixed(double(v) * scale_->value() / 4096.0, 3, workstation().decimalSeparator);
    }

private:
    const QSpinBox* scale_;
    const QCheckBox* dec_;
    int rows_ = 1, cols_ = 3;
    bool empty_ = true;
    // The grid counts as stale until a fresh read is reported.
    bool stale_ = true;
};

DumpWindow::DumpWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral(u"Dump памяти из привода"));
    setAttribute(Qt::WA_DeleteOnClose);

    const char16_t* captions[] = {u"Чтение данных", u"Чтение данных по времени", u"Остановить чтение данных",
                                  u"Сбросить LOG"};
    auto* top = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        top->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QPushButton::clicked, this, &DumpWindow::readOnceClick);
    connect(buttons_[1], &QPushButton::clicked, this, &DumpWindow::readPeriodicClick);
    connect(buttons_[2], &QPushButton::clicked, this, &DumpWindow::stopClick);
    connect(buttons_[3], &QPushButton::clicked, this, &DumpWindow::resetLogClick);
    auto spin = [this, top](const char16_t* label, int lo, int hi, int value) {
        top->addWidget(new QLabel(QString::fromUtf16(label), this));
        auto* s = new QSpinBox(this);
        s->setRange(lo, hi);
        s->setValue(value);
        top->addWidget(s);
        return s;
    };
    // Period and LOG can be changed only while no read runs (see setReading).
    period_ = spin(u"Период, мс", 100, 10000, 1000);
    period_->setSingleStep(100);
    log_ = spin(u"LOG", 0, 255, 1);
    // The default of 4096 makes the scaled columns equal the raw unsigned words.
    scale_ = spin(u"Base", 0, 65535, 4096);
    dec_ = new QCheckBox(QStringLiteral("Dec"), this);
    top->addWidget(dec_);
    top->addStretch();

    grid_ = new QTableView(this);
    model_ = new DumpGridModel(this, scale_, dec_);
    grid_->setModel(model_);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(scale_, &QSpinBox::valueChanged, this, [this] { model_->repaint(); });
    connect(dec_, &QCheckBox::toggled, this, [this] { model_->repaint(); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(top);
    lay->addWidget(grid_);
    status_ = new QLabel(this);
    lay->addWidget(status_);

    // If a log read is already running when the window opens, the controls start in their reading
    // state.
    setReading(dumpReaderKind() == kDumpKindLog);
    ShowDumpGrid();
    // What the buffer holds at opening is an earlier read (perhaps of a drive
    // since restarted): shown, but marked until this window reads again.
    showReport(false);
    resize(sizeHint());
    // Placement is restored once control returns to the event loop, after the constructor has
    // finished.
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

DumpWindow::~DumpWindow() = default;

void DumpWindow::ShowDumpGrid() { model_->relayout(); }

void DumpWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // Only refreshes of the log-kind read concern this window. An lParam of kDumpNotRefreshed
    // shows the grid as not fresh.
    if (msg != WM_RefreshDebugGrid || wParam != kDumpKindLog) return;
    ShowDumpGrid();
    showReport(lParam != kDumpNotRefreshed);
}

bool DumpWindow::showsFreshRead() const { return !model_->stale(); }

void DumpWindow::showReport(bool fresh) {
    model_->setStale(!fresh);
    const DumpReport& r = dumpReader().logReport;
    QString text = QStringLiteral(u"Чтений=%1; Ошибок=%2").arg(r.reads).arg(r.failures);
    // Stale data that has rows gets the note plus dumpStaleText. Stale data with nothing to show
    // falls back to the report's own text, if there is any.
    if (!fresh && dumpRowsShown(dumpBuffer().data(), dumpBuffer().size()) > 0) {
        text += QStringLiteral(u". Данные не обновлены") + dumpStaleText(r);
    } else if (!fresh && !r.text.isEmpty()) {
        text += QStringLiteral(u". ") + r.text;
    }
    status_->setText(text);
    status_->setStyleSheet(fresh ? QString() : QStringLiteral("color: #b00000"));
}

void DumpWindow::setReading(bool on) {
    // While reading, Stop is the only usable button; both start buttons, Reset LOG and the period
    // and LOG values are locked.
    buttons_[0]->setEnabled(!on);
    buttons_[1]->setEnabled(!on);
    buttons_[3]->setEnabled(!on);
    period_->setEnabled(!on);
    log_->setEnabled(!on);
    buttons_[2]->setEnabled(on);
}

void DumpWindow::startReading(int periodMs) {
    // A running read of any kind blocks a new one.
    if (dumpReaderKind() != 0) return;
    std::vector<std::uint8_t>& b = dumpBuffer();
    setReading(true);
    QPointer<DumpWindow> self(this);
    // readOnceClick passes a period of 0 and readPeriodicClick the spin box value. Through the
    // QPointer, the end callback does nothing if the window is already gone.
    StartReadDump(kDumpKindLog, b.data(), b.size(), periodMs, log_->value(), [self] {
        if (self) self->setReading(false);
    });
}

void DumpWindow::readOnceClick() { startReading(0); }
void DumpWindow::readPeriodicClick() { startReading(period_->value()); }
// This only asks the read to stop; the buttons return to idle through the end callback set in
// startReading.
void DumpWindow::stopClick() { RequestStopReadDump(); }
void DumpWindow::resetLogClick() { ResetDriveLog(log_->value()); }

void DumpWindow::closeEvent(QCloseEvent* e) {
    // The close is refused while the log read runs. Placement is saved only on an accepted close.
    if (dumpReaderKind() == kDumpKindLog) {
        dialogs().messageBox(QStringLiteral(u"Прежде чем закрыть форму, остановите чтение данных!"),
                             QStringLiteral(u"Предупреждение"), mb::IconWarning);
        e->ignore();
        return;
    }
    saveWindowPlacement(this);
    QWidget::closeEvent(e);
}

}  // namespace movra
