#pragma once
// The exchange journal window (TFormSocket): the four rings of the exchange
// journal, one page each, newest first, with the shortest, longest and mean
// response time, a calculator of the response times between two marked rows
// and a stopwatch per page. It only reads the journal; JournalChanged tells
// its 2 s timer when to refresh.
#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>

#include "core/ui/shell_window.h"
#include "link/exchange_journal.h"

class QLabel;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace movra {

// What one page shows: up to 20 rows of 12 columns, newest first, and the five
// status panels.
struct JournalPageView {
    QList<QStringList> rows;
    std::array<QString, 5> panels;
};
JournalPageView journalPageView(const ExchJournal& ring, const QDateTime& now);

class ExchangeJournalWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit ExchangeJournalWindow(QWidget* parent = nullptr);

    // Refreshes the four pages from the journal.
    void refreshAll();
    void refreshPage(int ring);
    // A click on a row of a page (the interval calculator's marks).
    void rowClicked(int ring, int row);
    // The right mouse button on a page (the stopwatch).
    void stopwatchClicked(int ring);
    // Selects "Пинг СУ" with a TCP link up, else "Пинг сервера".
    void selectStartPage();

    QTabWidget* pages() const { return pages_; }
    QTableWidget* grid(int ring) const { return grids_[std::size_t(ring)]; }
    QLabel* panel(int ring, int i) const { return panels_[std::size_t(ring)][std::size_t(i)]; }
    QTimer* refreshTimer() const { return timer_; }

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void splitColumns();
    QTabWidget* pages_;
    std::array<QTableWidget*, 4> grids_{};
    std::array<std::array<QLabel*, 5>, 4> panels_{};
    QTimer* timer_;
};

}  // namespace movra
