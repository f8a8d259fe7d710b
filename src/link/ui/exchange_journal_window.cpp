/*
 * Builds the exchange journal window, with four tab pages, one per journal ring, each a grid of
 * kJournalSize rows and twelve columns over five status panels. journalPageView turns a ring,
 * copied under the shared lock, into row texts and panel texts, and refreshPage writes them into
 * the grid items. A 2 s timer refreshes every page only when JournalChanged was set, and the
 * journal's clearJournalGrids callback refreshes them while the window lives. Left clicks on rows
 * move the calculator marks and right clicks on a grid drive its stopwatch. Both change the ring
 * under the exclusive lock and then refresh that page.
 */
#include "link/ui/exchange_journal_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <shared_mutex>

#include "link/link_state.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

constexpr int kColumns = 12;

// Milliseconds from `from` to `to`, negative when `to` is earlier.
std::int64_t spanMs(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to); }

// The whole ring is copied so the view is formatted without holding the lock; `ring` indexes
// j.rings unchecked.
ExchJournal copyRing(int ring) {
    ExchangeJournalState& j = exchangeJournal();
    std::shared_lock lk(j.ExchJournalLock);
    return j.rings[std::size_t(ring)];
}

}  // namespace

// A fill outside 1..kJournalSize gives no rows, but the panels are still filled, for example "MinT
// = " with 0.
JournalPageView journalPageView(const ExchJournal& ring, const QDateTime& now) {
    JournalPageView v;
    const int fill = ring.fillCount;
    std::int64_t minT = 0, maxT = 0, sum = 0, calc = 0;
    int complete = 0;
    if (fill >= 1 && fill <= kJournalSize) {
        int idx = ring.writePos;
        for (int n = 0; n < fill; ++n) {
            // The walk starts one slot before writePos and wraps. With writePos 2 and fill 4 the
            // rows come from entries 1, 0, kJournalSize-1, kJournalSize-2.
            idx = idx == 0 ? kJournalSize - 1 : idx - 1;  // newest first
            const ExchJournalEntry& e = ring.entries[std::size_t(idx)];
            QStringList row;
            for (int c = 0; c < kColumns; ++c) row << QString();
            // Only an entry holding both request and answer has a response time and counts toward
            // the statistics.
            const bool both = e.requestStored && e.answerStored;
            if (e.requestStored) {
                row[0] = e.requestText;
                row[1] = FormatLogDate(e.requestTime);
                row[2] = FormatLogTime(e.requestTime);
                row[3] = QString::number(e.requestLength);
            }
            // The answer text is shown even when no answer was stored.
            row[4] = e.answerText;
            if (both) {
                row[5] = FormatLogDate(e.answerTime);
                row[6] = FormatLogTime(e.answerTime);
                row[7] = QString::number(e.answerLength);
                row[8] = e.statusText;
                const std::int64_t t = spanMs(e.requestTime, e.answerTime);
                row[9] = FormatLogDuration(t);
                // A row whose entry carries either calculator mark gets "  *" after its duration.
                const bool marked = (ring.mark1Set && ring.mark1Entry == idx) || (ring.mark2Set && ring.mark2Entry == idx);
                if (marked) row[9] += QStringLiteral("  *");
                // The first complete entry seeds both the minimum and the maximum.
                if (complete == 0 || t < minT) minT = t;
                if (complete == 0 || t > maxT) maxT = t;
                sum += t;
                ++complete;
                // The calculator adds each complete entry whose request is at or after mark 1 and,
                // once mark 2 is set, whose answer is at or before mark 2.
                if (ring.mark1Set && e.requestTime >= ring.mark1Time &&
                    (!ring.mark2Set || e.answerTime <= ring.mark2Time))
                    calc += t;
            }
            // Column 10 shows the mark's time; when both marks sit on one entry, mark 1 wins.
            if (ring.mark1Set && ring.mark1Entry == idx) row[10] = FormatLogTime(ring.mark1Time);
            else if (ring.mark2Set && ring.mark2Entry == idx) row[10] = FormatLogTime(ring.mark2Time);
            // Column 11 holds the ring index, which rowClicked reads back to find the entry.
            row[11] = QString::number(idx);
            v.rows << row;
        }
    }
    v.panels[0] = QStringLiteral("MinT = ") + FormatLogDuration(minT);
    v.panels[1] = QStringLiteral("MaxT = ") + FormatLogDuration(maxT);
    // Integer mean: durations 10, 20 and 31 ms give 20. With no complete entry the SimpleT panel
    // stays empty.
    if (complete > 0) v.panels[2] = QStringLiteral("SimpleT = ") + FormatLogDuration(sum / complete);
    if (ring.mark1Set) v.panels[3] = QStringLiteral(u"Калькулятор: ") + FormatLogDuration(calc);
    if (ring.swRunning) {
        // A running stopwatch counts up to `now`; once stopped it stays frozen at swStop.
        const QDateTime stop = ring.swStopped ? ring.swStop : now;
        v.panels[4] = QStringLiteral(u"Секундомер (пуск в") + FormatLogTime(ring.swStart) + QStringLiteral(")  : ") +
                      FormatLogDuration(spanMs(ring.swStart, stop));
    } else {
        v.panels[4] = QStringLiteral(u"Секундомер:");
    }
    return v;
}

ExchangeJournalWindow::ExchangeJournalWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormSocket"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The title follows TipProtocolConect: 1 gives the TCP journal, 2 the plain journal, any other
    // value the GPRS test.
    const int type = linkState().TipProtocolConect;
    setWindowTitle(type == 1   ? QStringLiteral(u"Журнал обмена по TCP")
                   : type == 2 ? QStringLiteral(u"Журнал обмена")
                               : QStringLiteral(u"Тестирование  обмена по GPRS"));
    pages_ = new QTabWidget(this);
    const QString names[4] = {QStringLiteral(u"Пинг сервера"), QStringLiteral(u"Обмен с сервером"),
                              QStringLiteral(u"Пинг СУ"), QStringLiteral(u"Обмен с СУ")};
    const QStringList heads = {QStringLiteral(u"Событие S"), QStringLiteral(u"S дата"), QStringLiteral(u"S время"),
                               QStringLiteral(u"S байт"),    QStringLiteral(u"Событие R"), QStringLiteral(u"R дата"),
                               QStringLiteral(u"R время"),   QStringLiteral(u"R байт"), QStringLiteral(u"Результат"),
                               QStringLiteral(u"Время"),     QStringLiteral(u"Z время"), QStringLiteral(u"ID массива")};
    for (int r = 0; r < 4; ++r) {
        auto* page = new QWidget(pages_);
        auto* grid = new QTableWidget(kJournalSize, kColumns, page);
        grid->setObjectName(QStringLiteral("StringGrid%1").arg(r + 1));
        grid->setHorizontalHeaderLabels(heads);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->setDefaultSectionSize(20);
        // The filter sits on the viewport because that is where mouse presses land; eventFilter
        // turns right presses into stopwatch clicks.
        grid->viewport()->installEventFilter(this);
        // `r` is captured so each grid's clicks reach its own ring.
        connect(grid, &QTableWidget::cellClicked, this, [this, r](int row, int) { rowClicked(r, row); });
        grids_[std::size_t(r)] = grid;
        auto* bar = new QHBoxLayout;
        bar->setSpacing(2);
        for (int i = 0; i < 5; ++i) {
            auto* l = new QLabel(page);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setObjectName(QStringLiteral("Panel%1").arg(i));
            panels_[std::size_t(r)][std::size_t(i)] = l;
            // Only panel 0 stretches; the other four keep their minimum widths.
            bar->addWidget(l, i == 0 ? 1 : 0);
        }
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(grid, 1);
        pl->addLayout(bar);
        pages_->addTab(page, names[r]);
    }
    // Column widths are taken from the page shown, so they are split again on each page change.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) { splitColumns(); });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pages_);
    // Wide enough for the ten columns at their least widths without scrolling.
    resize(1100, 520);

    timer_ = new QTimer(this);
    timer_->setInterval(2000);
    // exchange(false) reads and clears the flag at once, so several journal changes between ticks
    // make one refresh.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (exchangeJournal().JournalChanged.exchange(false)) refreshAll();
    });
    // A rewritten protocol file starts a fresh journal: the grids are cleared.
    QPointer<ExchangeJournalWindow> self(this);
    // The QPointer keeps the callback from reaching a deleted window (WA_DeleteOnClose), and
    // closeEvent also clears it.
    exchangeJournal().clearJournalGrids = [self] {
        if (self) self->refreshAll();
    };
    selectStartPage();
    refreshAll();
    timer_->start();
}

void ExchangeJournalWindow::selectStartPage() {
    const LinkState& ls = linkState();
    // A TCP link to the drive (TcpLinkUp or RtuTcpLinkUp) opens the drive ping page, else the
    // server ping page.
    pages_->setCurrentIndex(ls.TcpLinkUp || ls.RtuTcpLinkUp ? DrivePing : ServerPing);
    splitColumns();
}

void ExchangeJournalWindow::splitColumns() {
    // Shares of seventeen of the grid's width less 30 pixels.
    static constexpr int shares[kColumns] = {3, 1, 2, 1, 3, 1, 2, 1, 1, 2, 0, 0};
    // Every page has the size of the page shown.
    const int gridWidth = grids_[std::size_t(std::max(0, pages_->currentIndex()))]->width();
    // The max(0, …) covers currentIndex -1. The same widths are then applied to all four grids.
    for (QTableWidget* g : grids_) {
        const int w = std::max(0, gridWidth - 30);
        // A one-seventeenth column of a window of ordinary width cuts the date
        // to "2026…" and the head "Результат": no column gets less than its
        // head and a date or time need (the grid scrolls instead).
        const QFontMetrics fm(g->font());
        // The padding is twice the style's focus frame margin plus 8 px, added to every text-based
        // least width.
        const int pad = 2 * g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 8;
        const int dateWidth = fm.horizontalAdvance(QStringLiteral("0000.00.00")) + pad;
        const int timeWidth = fm.horizontalAdvance(QStringLiteral("00:00:00.000")) + pad;
        int widths[kColumns] = {};
        int least[kColumns] = {};
        int sum = 0;
        for (int c = 0; c < kColumns; ++c) {
            // Columns 10 and 11 have no share, so they keep width 0 and are hidden below.
            if (shares[c] == 0) continue;
            const QTableWidgetItem* head = g->horizontalHeaderItem(c);
            least[c] = head ? fm.horizontalAdvance(head->text()) + pad : 0;
            if (c == 1 || c == 5) least[c] = std::max(least[c], dateWidth);
            if (c == 2 || c == 6 || c == 9) least[c] = std::max(least[c], timeWidth);
            // With w = 1000, column 0 gets 3·1000/17 = 176. Column 1 would get 58 but is raised to
            // dateWidth when the date needs more.
            widths[c] = std::max(w * shares[c] / 17, least[c]);
            sum += widths[c];
        }
        // What the least widths added comes off the columns wider than they
        // need, the two wide event columns first.
        const int half = std::max(0, sum - w) / 2;
        for (int c : {0, 4}) {
            const int take = std::min(half, widths[c] - least[c]);
            if (take <= 0) continue;
            widths[c] -= take;
            sum -= take;
        }
        // Any overflow left is taken column by column in this order until it is gone or every
        // column sits at its least width; in that case the grid scrolls.
        for (int c : {0, 4, 2, 6, 9, 1, 3, 5, 7, 8}) {
            const int take = std::min(sum - w, widths[c] - least[c]);
            if (take <= 0) continue;
            widths[c] -= take;
            sum -= take;
        }
        for (int c = 0; c < kColumns; ++c) {
            g->setColumnWidth(c, widths[c]);
            g->setColumnHidden(c, shares[c] == 0);
        }
    }
    for (auto& ps : panels_) {
        // Panel 0 gets at least a third of its page's width, and every other panel at least 50 px.
        const int bw = ps[0]->parentWidget() ? ps[0]->parentWidget()->width() : width();
        ps[0]->setMinimumWidth(bw / 3);
        for (int i = 1; i < 5; ++i) ps[std::size_t(i)]->setMinimumWidth(50);
    }
}

void ExchangeJournalWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    splitColumns();
}

void ExchangeJournalWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    splitColumns();
}

void ExchangeJournalWindow::refreshAll() {
    for (int r = 0; r < 4; ++r) refreshPage(r);
}

void ExchangeJournalWindow::refreshPage(int ring) {
    try {
        // journalNow supplies the live end of a running stopwatch.
        const JournalPageView v = journalPageView(copyRing(ring), journalNow());
        QTableWidget* g = grids_[std::size_t(ring)];
        for (int row = 0; row < kJournalSize; ++row)
            for (int c = 0; c < kColumns; ++c) {
                // Rows beyond the view are set empty so text from older, longer fills is cleared.
                const QString text = row < v.rows.size() ? v.rows[row][c] : QString();
                QTableWidgetItem* item = g->item(row, c);
                // Items are created on the first refresh and reused afterwards.
                if (!item) g->setItem(row, c, item = new QTableWidgetItem);
                item->setText(text);
            }
        for (int i = 0; i < 5; ++i) panels_[std::size_t(ring)][std::size_t(i)]->setText(v.panels[std::size_t(i)]);
    } catch (...) {
        // A page that fails to refresh keeps what it showed.
    }
}

void ExchangeJournalWindow::rowClicked(int ring, int row) {
    // The timer is paused while the marks change and started again after this page is refreshed.
    timer_->stop();
    QTableWidgetItem* item = grids_[std::size_t(ring)]->item(row, 11);
    // A row with no index text, such as an empty row, maps to entry 0.
    const int entry = item && !item->text().isEmpty() ? item->text().toInt() : 0;
    {
        ExchangeJournalState& j = exchangeJournal();
        std::unique_lock lk(j.ExchJournalLock);
        ExchJournal& r = j.rings[std::size_t(ring)];
        const ExchJournalEntry& e = r.entries[std::size_t(entry)];
        // First click: a row with a stored request sets mark 1 at its request time. Second click:
        // a complete row sets mark 2 at its answer time. Third click: both marks clear.
        if (!r.mark1Set) {
            if (e.requestStored) {
                r.mark1Set = true;
                r.mark1Entry = entry;
                r.mark1Time = e.requestTime;
                r.calculatorShown = true;
            }
        } else if (!r.mark2Set) {
            if (e.requestStored && e.answerStored) {
                // An answer time equal to mark 1 clears both marks instead of setting an empty
                // interval.
                if (e.answerTime == r.mark1Time) {
                    r.mark1Set = r.mark2Set = false;
                } else if (e.answerTime < r.mark1Time) {
                    // The first mark stays the earlier one.
                    r.mark2Set = true;
                    // A click on an earlier answer swaps the marks. The old mark 1 becomes mark 2,
                    // and mark 1 moves to the clicked entry's answer time.
                    r.mark2Entry = r.mark1Entry;
                    r.mark2Time = r.mark1Time;
                    r.mark1Entry = entry;
                    r.mark1Time = e.answerTime;
                } else {
                    r.mark2Set = true;
                    r.mark2Entry = entry;
                    r.mark2Time = e.answerTime;
                }
            }
        } else {
            // Any click with both marks set resets the calculator and hides it.
            r.mark1Set = r.mark2Set = false;
            r.calculatorShown = false;
        }
    }
    refreshPage(ring);
    timer_->start();
}

void ExchangeJournalWindow::stopwatchClicked(int ring) {
    ExchangeJournalState& j = exchangeJournal();
    {
        std::unique_lock lk(j.ExchJournalLock);
        ExchJournal& r = j.rings[std::size_t(ring)];
        const QDateTime now = journalNow();
        // Right clicks cycle the stopwatch through start, stop and reset.
        if (!r.swRunning) {
            r.swRunning = true;
            r.swStopped = false;
            r.swStart = r.swStop = now;
        } else if (!r.swStopped) {
            r.swStopped = true;
            r.swStop = now;
        } else {
            r.swRunning = r.swStopped = false;
        }
    }
    refreshPage(ring);
}

bool ExchangeJournalWindow::eventFilter(QObject* watched, QEvent* e) {
    // Right presses on any grid's viewport are consumed; every other event goes on to QWidget.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        for (int r = 0; r < 4; ++r)
            if (watched == grids_[std::size_t(r)]->viewport()) {
                stopwatchClicked(r);
                return true;
            }
    }
    return QWidget::eventFilter(watched, e);
}

void ExchangeJournalWindow::shellMessage(int msg, std::intptr_t wParam, std::intptr_t) {
    // Only WM_RefreshDebugGrid with wParam 34 refreshes, and only the drive exchange page.
    if (msg == WM_RefreshDebugGrid && wParam == 34) refreshPage(DriveExchange);
}

void ExchangeJournalWindow::closeEvent(QCloseEvent* e) {
    timer_->stop();
    // Cleared so the journal no longer calls into a closing window.
    exchangeJournal().clearJournalGrids = nullptr;
    QWidget::closeEvent(e);
}

}  // namespace movra
