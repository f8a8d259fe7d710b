#pragma once
// The in-memory exchange journal of the TCP links (four rings of the last 20
// exchanges) and the day's protocol file that every finished exchange goes to.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>

#include "core/main_state.h"
#include "platform/hook_list.h"

namespace movra {

struct ExchJournalEntry {
    QString requestText;  // at most 50 characters
    bool answerStored = false;
    QDateTime answerTime;
    int answerLength = 0;
    bool requestStored = false;
    QDateTime requestTime;
    QString answerText;  // at most 50 characters
    int requestLength = 0;
    QString statusText;  // at most 50 characters
    // Names the exchange for the answer that belongs to it (never 0 once used).
    std::uint64_t serial = 0;
};

constexpr int kJournalSize = 20;

struct ExchJournal {
    std::array<ExchJournalEntry, kJournalSize> entries{};
    int writePos = 0;    // the next entry to use
    int fillCount = 0;   // 0..20
    int current = -1;    // entry whose outcome is awaited, -1 none
    bool outcomeAwaited = false;
    // Row marks of the interval calculator.
    bool mark1Set = false;
    int mark1Entry = 0;
    QDateTime mark1Time;
    bool mark2Set = false;
    int mark2Entry = 0;
    QDateTime mark2Time;
    bool calculatorShown = false;
    // Stopwatch.
    bool swRunning = false;
    bool swStopped = false;
    QDateTime swStart;
    QDateTime swStop;
};

// The four rings, one per page of the journal window.
enum JournalRing { ServerPing = 0, ServerExchange = 1, DrivePing = 2, DriveExchange = 3 };
enum class JournalDirection { Request, Answer };

struct ExchangeJournalState {
    std::array<ExchJournal, 4> rings{};
    // Set by every journal write, cleared by the journal window when it refreshes.
    std::atomic<bool> JournalChanged{false};
    // Guards the rings (made by the main window). Writers hold it exclusively
    // (the link threads, CompleteRequest); the window copies a ring under it
    // shared. Always taken after PoolLock, never before.
    std::shared_mutex& ExchJournalLock = shellLocks().ExchJournalLock;
    // Called when a rewritten protocol file starts a fresh journal (the journal
    // window clears its grids); may be empty.
    std::function<void()> clearJournalGrids;
    // Winsock start-up cannot fail here; kept so the warning path stays visible.
    bool winsockReady = true;
};
// Every hook of ExchangeJournalState by name, for the start-up check.
HookList hookList(const ExchangeJournalState& s);

// Kept across projects on purpose: the exchange journal of the connection.
ExchangeJournalState& exchangeJournal();
// Empties the rings, closes the protocol file and restores the clock.
void resetExchangeJournalState();

// The time the journal stamps entries with; tests replace it.
void setJournalClock(std::function<QDateTime()> now);
QDateTime journalNow();

// Text helpers.
QString FormatLogDate(const QDateTime& t);  // "2024.03.07"
QString FormatLogTime(const QDateTime& t);  // "09:05:03.007"
// Milliseconds as a time of day "hh:mm:ss.zzz" (response times).
QString FormatLogDuration(std::int64_t ms);
QString HexText(const std::uint8_t* bytes, int count);
QString FunctionText(int code);
// The status text of an outcome: "Норма" when good, else by code.
QString JournalStatusText(bool good, int code, const QString& text);

// Journal writers; the caller holds ExchJournalLock exclusively. `text` null means none.
// `at` is when the frame went out or came in (null: now). A request returns
// the serial of its entry; an answer given a serial goes to that request's
// entry while the ring still holds it (a late answer to an earlier
// transmission), else to the latest request.
std::uint64_t JournalExchange(JournalDirection dir, int function, int length, const QString* text = nullptr,
                              const QDateTime& at = QDateTime(), std::uint64_t serial = 0);
void JournalResult(bool good, int code, const QString& text);
// A transmission whose time ran out with no answer: its entry (by serial)
// ends as unanswered, in the ring and the protocol file, unless an answer
// completed it already or the ring no longer holds it. The caller holds
// ExchJournalLock exclusively.
void JournalUnanswered(int function, std::uint64_t serial);
// Empties the rings; takes ExchJournalLock itself.
void ResetExchJournal();

// The TCP protocol file of the day, in the workstation folder.
QString protocolFileDate(const QDate& d);  // workstation order y m d, "/" made "."
QString protocolFileName(const QDate& d);
// Opens (creating, or asking whether to continue an existing file) the protocol file.
// True when it is open afterwards.
bool OpenProtocolFile();
void CloseProtocolFile();
bool protocolFileOpen();
QString protocolFilePath();
// Replaces how the protocol file is opened (tests make an open fail); empty restores QFile::open.
void setProtocolFileOpener(std::function<bool(QFile&, QIODevice::OpenMode)> opener);
// One event line (date time;text) to the open protocol file; nothing when closed.
void SocketLog(const QString& text, const QDateTime& time);
// The same with the file name's date order (the lines of the TCP link start).
void SocketLogFileDate(const QString& text, const QDateTime& time);

}  // namespace movra
