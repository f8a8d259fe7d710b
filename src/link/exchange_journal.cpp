/*
 * Keeps the exchange journal: four rings of the last kJournalSize exchanges and the day's protocol
 * file of finished exchanges. A request takes the next slot of its ring and gets a serial. Its
 * answer finds that slot by serial, or else lands on the ring's current entry. JournalResult then
 * stamps the outcome on every ring awaiting one and writes each such entry as one
 * semicolon-separated line. The rings are shared with the journal window through JournalChanged,
 * while the file has its own mutex; until OpenProtocolFile succeeds, every line is dropped
 * silently.
 */
#include "link/exchange_journal.h"
#include "link/request_pool.h"

#include "link/link_state.h"
#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/workstation.h"
#include "platform/workstation_dir.h"

#include <QFileInfo>

namespace movra {
namespace {

// Longest text an entry keeps; cut() trims request, answer and status texts to it.
constexpr int kTextMax = 50;

// Guards the replaceable clock; an empty function makes journalNow fall back to the system time.
std::mutex g_clockMutex;
std::function<QDateTime()>& clockFn() {
    static std::function<QDateTime()> fn;
    return fn;
}

// The open protocol file. Lines come from the link threads and the main thread;
// each line is written whole under this small mutex.
struct ProtocolFile {
    std::mutex mutex;
    QFile file;
    QString name;  // the file's path (a file opened through the door keeps no name)
    bool open = false;
    std::function<bool(QFile&, QIODevice::OpenMode)> opener;
    QString error;  // why the last open failed, naming the file
    bool openFile(QIODevice::OpenMode mode) {
        error.clear();
        if (opener) return opener(file, mode);
        return openUserFile(name, file, mode, &error);
    }
};
// Function-local static, built on first use whatever the order of static initialisation.
ProtocolFile& protocol() {
    static ProtocolFile p;
    return p;
}

QString cut(const QString& s) { return s.left(kTextMax); }

// Only the low byte is printed, as two hex digits: 0x183 prints the digits of 0x83.
QString hex2(int v) { return IntToHex(std::uint64_t(v & 0xFF), 2); }

// The open check and the write share one lock, so a concurrent close cannot cut a line in half;
// each line is CP1251 text ended by CRLF, flushed only when written in full.
void writeProtocolLine(const QString& line) {
    ProtocolFile& p = protocol();
    std::lock_guard lock(p.mutex);
    if (!p.open) return;
    QByteArray bytes = toCp1251(line);
    bytes.append("\r\n");
    // Errors are ignored: the exchange goes on without its protocol line.
    if (p.file.write(bytes) == bytes.size()) p.file.flush();
}

// Uses the slot at writePos, makes it current and advances writePos with wrap-around: with 20
// slots, position 19 goes back to 0, overwriting the oldest entry, while fillCount stops at 20.
// Clearing outcomeAwaited keeps a JournalResult that comes before the answer from writing this
// entry.
std::uint64_t requestWriter(ExchJournal& r, int function, int length, const QDateTime& at) {
    r.outcomeAwaited = false;
    r.current = r.writePos;
    ExchJournalEntry& e = r.entries[static_cast<std::size_t>(r.writePos)];
    // Serials start at 1, so 0 can mean "no serial" in answerWriter and JournalUnanswered.
    static std::atomic<std::uint64_t> nextSerial{1};  // one count for all rings
    e.serial = nextSerial++;
    e.requestTime = at.isValid() ? at : journalNow();
    e.requestStored = true;
    e.answerStored = false;
    e.requestLength = length;
    e.requestText = cut(QStringLiteral("  ") + FunctionText(function));
    // Placeholder answer text, shown until an answer is stored.
    e.answerText = QStringLiteral("Ожидание ответа");
    r.writePos = r.writePos >= kJournalSize - 1 ? 0 : r.writePos + 1;
    if (r.fillCount < kJournalSize) ++r.fillCount;
    return e.serial;
}

// With a serial, the filled slot holding it becomes current; with no match, current is kept, so
// the answer goes to the latest request. A current of -1 (outcome already written, or rings reset)
// drops the answer.
void answerWriter(ExchJournal& r, int function, int length, const QString* text, const QDateTime& at,
                  std::uint64_t serial) {
    if (serial != 0) {
        for (int i = 0; i < r.fillCount; ++i)
            if (r.entries[static_cast<std::size_t>(i)].serial == serial) r.current = i;
    }
    if (r.current < 0 || r.current >= kJournalSize) return;
    // Makes the next JournalResult write this entry to the protocol file.
    r.outcomeAwaited = true;
    ExchJournalEntry& e = r.entries[static_cast<std::size_t>(r.current)];
    e.answerTime = at.isValid() ? at : journalNow();
    e.answerStored = true;
    e.answerLength = length;
    // With a text, that text alone is kept; otherwise two spaces and the function's word with its
    // hex code.
    e.answerText = cut(text ? *text : QStringLiteral("  ") + FunctionText(function));
}

// The last field is the response time, from request time to answer time.
void writeExchangeLine(const ExchJournalEntry& e) {
    const std::int64_t ms = e.requestTime.msecsTo(e.answerTime);
    const QString sep = QStringLiteral(";");
    writeProtocolLine(FormatLogDate(e.requestTime) + sep + FormatLogTime(e.requestTime) + sep + e.requestText + sep +
                      QString::number(e.requestLength) + sep + FormatLogDate(e.answerTime) + sep +
                      FormatLogTime(e.answerTime) + sep + e.answerText + sep + QString::number(e.answerLength) + sep +
                      e.statusText + sep + FormatLogDuration(ms));
}

}  // namespace

ExchangeJournalState& exchangeJournal() {
    static ExchangeJournalState s;
    return s;
}

// The file is closed first, while the replaced clock still stamps its closing line; the rings are
// then cleared under the journal lock, and the clock and opener restored last.
void resetExchangeJournalState() {
    CloseProtocolFile();
    ExchangeJournalState& s = exchangeJournal();
    {
        std::unique_lock lock(s.ExchJournalLock);
        for (auto& r : s.rings) r = ExchJournal{};
        s.JournalChanged = false;
        s.clearJournalGrids = nullptr;
        s.winsockReady = true;
    }
    setJournalClock(nullptr);
    setProtocolFileOpener(nullptr);
}

void setJournalClock(std::function<QDateTime()> now) {
    std::lock_guard lock(g_clockMutex);
    clockFn() = std::move(now);
}

// The replaced clock is called under its mutex; the system clock is read outside it.
QDateTime journalNow() {
    {
        std::lock_guard lock(g_clockMutex);
        if (clockFn()) return clockFn()();
    }
    return QDateTime::currentDateTime();
}

QString FormatLogDate(const QDateTime& t) {
    const QDate d = t.date();
    return QString::number(d.year()) + QLatin1Char('.') + QString::number(d.month()).rightJustified(2, QLatin1Char('0')) +
           QLatin1Char('.') + QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
}

QString FormatLogTime(const QDateTime& t) {
    const QTime tm = t.time();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(tm.hour(), 2, 10, QLatin1Char('0'))
        .arg(tm.minute(), 2, 10, QLatin1Char('0'))
        .arg(tm.second(), 2, 10, QLatin1Char('0'))
        .arg(tm.msec(), 3, 10, QLatin1Char('0'));
}

// Example: 90061001 ms (one day, 1 h 1 min 1.001 s) prints 01:01:01.001.
QString FormatLogDuration(std::int64_t ms) {
    // A time of day: whole days drop out. A span below zero (two clocks a
    // millisecond apart) is no span at all, never the end of a day.
    constexpr std::int64_t day = 24LL * 3600 * 1000;
    if (ms < 0) ms = 0;
    ms %= day;
    // The date is a placeholder; FormatLogTime reads only the time part.
    return FormatLogTime(QDateTime(QDate(2000, 1, 1), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))));
}

// Each byte becomes "XX; "; after every 16th byte a new line starts with ";;;", so the bytes stay
// in later CSV columns. A count that is a multiple of 16 ends in a bare ";;;".
QString HexText(const std::uint8_t* bytes, int count) {
    QString s = QStringLiteral(";;;");
    for (int i = 0; i < count; ++i) {
        s += hex2(bytes[i]) + QStringLiteral("; ");
        if ((i + 1) % 16 == 0) s += QStringLiteral("\r\n;;;");
    }
    return s;
}

// Only the low byte chooses the word; an unknown code gives just its hex digits.
QString FunctionText(int code) {
    QString word;
    switch (code & 0xFF) {
        case 0x03: word = QStringLiteral("Чтение  "); break;
        case 0x06:
        case 0x0A: word = QStringLiteral("Запись  "); break;
        case 0x2B: word = QStringLiteral("Пинг СУ  "); break;
        case 0x67:
        case 0x68: word = QStringLiteral("Чтение файла  "); break;
        case 0x69: word = QStringLiteral("Запись файла  "); break;
        case 0x83: word = QStringLiteral("Ошибка чтения  "); break;
        case 0x86: word = QStringLiteral("Ошибка записи   "); break;
        case 0xE7:
        case 0xE8: word = QStringLiteral("Ошибка чтения файла   "); break;
        case 0xE9: word = QStringLiteral("Ошибка записи файла   "); break;
        default: break;
    }
    return word + hex2(code);
}

// A good outcome wins over any code; code 128 appends the text, the refusal code returns the text
// alone, and any unlisted code gives the generic word.
QString JournalStatusText(bool good, int code, const QString& text) {
    if (good) return QStringLiteral("Норма");
    switch (code) {
        case 60: return QStringLiteral("Брак чтения данных с сервера");
        case 61: return QStringLiteral("Ошибка ПО приема данных");
        case 62: return QStringLiteral("Превышение длины квитанции");
        case 63: return QStringLiteral("Истекло время ожидания ответа при чтении остатка");
        case 64: return QStringLiteral("Истекло время ожидания ответа");
        case 65: return QStringLiteral("Ошибка контрольной суммы matbus");
        case 66: return QStringLiteral("Ошибка записи данных в сервер");
        case 128: return QStringLiteral("Сервер") + text;
        case int(kRefusedErrorCode): return text;  // the drive's refusal, with its exception code
        case 252: return QStringLiteral("Error пинг");
        case 253: return QStringLiteral("Error 2B");
        case 254: return QStringLiteral("Error ");
        case 255: return QStringLiteral("Брак команды");
        default: return QStringLiteral("Брак");
    }
}

std::uint64_t JournalExchange(JournalDirection dir, int function, int length, const QString* text,
                              const QDateTime& at, std::uint64_t serial) {
    ExchangeJournalState& s = exchangeJournal();
    std::uint64_t written = 0;
    if (dir == JournalDirection::Request) {
        // A request with function 0x2B goes to the drive ping ring, every other function to the
        // drive exchange ring; the server rings are never written here.
        written = requestWriter(s.rings[function == 0x2B ? DrivePing : DriveExchange], function, length, at);
    } else {
        // An exception answer goes to the ring of the request it refuses.
        const int asked = function & 0x7F;
        ExchJournal& r = s.rings[(asked == 0x2B || asked == 0x6F) ? DrivePing : DriveExchange];
        answerWriter(r, function, length, nullptr, at, serial);
        // With a text, the entry is written twice: first with the function's word, then with the
        // text and its length, which replace it.
        if (text) answerWriter(r, function, static_cast<int>(text->size()), text, at, serial);
    }
    // Answers return 0; only a request returns a serial.
    s.JournalChanged = true;
    return written;
}

// The status is built and cut once, then given to every ring awaiting an outcome; the fillCount
// check skips a current left over from before a reset.
void JournalResult(bool good, int code, const QString& text) {
    ExchangeJournalState& s = exchangeJournal();
    const QString status = cut(JournalStatusText(good, code, text));
    for (ExchJournal& r : s.rings) {
        if (!r.outcomeAwaited || r.current < 0 || r.current >= r.fillCount) continue;
        ExchJournalEntry& e = r.entries[static_cast<std::size_t>(r.current)];
        e.statusText = status;
        writeExchangeLine(e);
        r.outcomeAwaited = false;
        // Current is cleared, so a later answer without a matching serial is dropped rather than
        // rewriting this entry.
        r.current = -1;
    }
    s.JournalChanged = true;
}

// Only the ring chosen by the function is searched. A serial of 0 matches nothing, and an entry
// already overwritten by a later request is not found, so nothing is written.
void JournalUnanswered(int function, std::uint64_t serial) {
    ExchangeJournalState& s = exchangeJournal();
    ExchJournal& r = s.rings[function == 0x2B ? DrivePing : DriveExchange];
    for (int i = 0; i < r.fillCount; ++i) {
        ExchJournalEntry& e = r.entries[static_cast<std::size_t>(i)];
        if (serial == 0 || e.serial != serial) continue;
        if (e.answerStored) return;
        // Written as the failure of a whole request with no answer is.
        e.answerTime = journalNow();
        e.answerStored = true;
        e.answerLength = 0;
        e.answerText = cut(QStringLiteral("  ") + FunctionText(function));
        // The same status as code 64 from a failing request, so both read alike in the file.
        e.statusText = cut(JournalStatusText(false, 64, QString()));
        writeExchangeLine(e);
        // Its outcome is told: the request's own end does not tell it again.
        if (r.current == i) {
            r.current = -1;
            r.outcomeAwaited = false;
        }
        s.JournalChanged = true;
        return;
    }
}

// Only positions, stored flags, times and lengths are cleared; texts, row marks and stopwatch
// stay, unlike resetExchangeJournalState.
void ResetExchJournal() {
    ExchangeJournalState& s = exchangeJournal();
    std::unique_lock lock(s.ExchJournalLock);
    for (ExchJournal& r : s.rings) {
        r.writePos = 0;
        r.fillCount = 0;
        r.current = -1;
        r.outcomeAwaited = false;
        for (ExchJournalEntry& e : r.entries) {
            e.requestStored = false;
            e.answerStored = false;
            e.requestTime = QDateTime();
            e.answerTime = QDateTime();
            e.answerLength = 0;
            e.requestLength = 0;
        }
    }
    s.JournalChanged = true;
}

// The separator comes from the workstation settings; a slash becomes a dot so the file name holds
// no path separator: with "/", 7 March 2024 gives "2024.03.07".
QString protocolFileDate(const QDate& d) {
    QString sep = QString(workstation().dateSeparator);
    QString text = QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + sep +
                   QString::number(d.month()).rightJustified(2, QLatin1Char('0')) + sep +
                   QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
    text.replace(QLatin1Char('/'), QLatin1Char('.'));
    return text;
}

// The prefix names the TCP link that is up, Modbus TCP checked first; with neither up, the plain
// prefix is used.
QString protocolFileName(const QDate& d) {
    const LinkState& ls = linkState();
    QString prefix = QStringLiteral("Prot_Soket_");
    if (ls.TcpLinkUp) prefix = QStringLiteral("Prot_SoketTCP_");
    else if (ls.RtuTcpLinkUp) prefix = QStringLiteral("Prot_SoketMRTU_TCP_");
    return workstationFile(prefix + protocolFileDate(d) + QStringLiteral(".csv"));
}

// The lock is released before any dialog, so link threads writing lines are not held up during a
// modal question.
bool OpenProtocolFile() {
    ProtocolFile& p = protocol();
    {
        std::lock_guard lock(p.mutex);
        if (p.open) return true;
    }
    const QString warning = QStringLiteral("Предупреждение");
    if (!exchangeJournal().winsockReady) {
        dialogs().messageBox(QStringLiteral("Библиотека WinSock не открыта!"), warning, mb::Ok | mb::IconWarning);
        return false;
    }
    const QString name = protocolFileName(journalNow().date());
    bool fresh = true;
    bool ok = false;
    {
        std::lock_guard lock(p.mutex);
        p.file.setFileName(name);
        p.name = name;
    }
    // An existing file is appended to only on Yes; No leaves fresh set and the file is truncated.
    if (QFileInfo::exists(name)) {
        const int answer = dialogs().messageDlg(
            QStringLiteral("Продолжать запись в файл протокола обмена СПО-сервер-ЗУРО?\n\rВ противном случае предыдущие "
                           "записи будут утеряны!"),
            DlgKind::Confirmation, btn::Yes | btn::No);
        if (answer == id::Yes) {
            fresh = false;
            std::lock_guard lock(p.mutex);
            // A file that cannot be appended to is reported and left as it was:
            // rewriting it would throw away the protocol the user chose to keep.
            ok = p.openFile(QIODevice::WriteOnly | QIODevice::Append);
        }
    }
    if (fresh) {
        std::lock_guard lock(p.mutex);
        ok = p.openFile(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok) {
        dialogs().messageBox(QStringLiteral("Ошибка создания файла ") + name +
                                 (p.error.isEmpty() ? QString() : QLatin1Char('\n') + p.error),
                             warning, mb::Ok | mb::IconWarning);
        return false;
    }
    // Only a rewritten file empties the rings and the window's grids; an appended file keeps the
    // journal that matches it.
    if (fresh) {
        ResetExchJournal();
        if (exchangeJournal().clearJournalGrids) exchangeJournal().clearJournalGrids();
    }
    // Open is set last, so no line reaches the file before the journal is reset.
    std::lock_guard lock(p.mutex);
    p.open = true;
    return true;
}

void CloseProtocolFile() {
    // The end line goes out while the file is still open; the mutex is taken only afterwards,
    // because SocketLog takes it itself.
    if (!protocolFileOpen()) return;
    SocketLog(QStringLiteral("  Конец протокола"), journalNow());
    ProtocolFile& p = protocol();
    std::lock_guard lock(p.mutex);
    p.file.close();
    p.open = false;
}

void setProtocolFileOpener(std::function<bool(QFile&, QIODevice::OpenMode)> opener) {
    ProtocolFile& p = protocol();
    std::lock_guard lock(p.mutex);
    p.opener = std::move(opener);
}

bool protocolFileOpen() {
    ProtocolFile& p = protocol();
    std::lock_guard lock(p.mutex);
    return p.open;
}

QString protocolFilePath() {
    ProtocolFile& p = protocol();
    std::lock_guard lock(p.mutex);
    return p.name;
}

void SocketLog(const QString& text, const QDateTime& time) {
    writeProtocolLine(FormatLogDate(time) + QLatin1Char(' ') + FormatLogTime(time) + QLatin1Char(';') + text);
}

// Same as SocketLog, but the date uses the file name's order and separator.
void SocketLogFileDate(const QString& text, const QDateTime& time) {
    writeProtocolLine(protocolFileDate(time.date()) + QLatin1Char(' ') + FormatLogTime(time) + QLatin1Char(';') + text);
}

HookList hookList(const ExchangeJournalState& s) {
    return {
        optionalHook("clearJournalGrids", s.clearJournalGrids),  // installed while the journal window is open
    };
}

}  // namespace movra
