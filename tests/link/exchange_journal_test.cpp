/*
 * Tests the exchange journal: the texts it gives for function codes, statuses, times and byte
 * dumps, the twenty-entry rings it keeps per drive exchange, and the CSV protocol file that
 * finished exchanges and socket events go to. The clock is pinned and moved by hand, so every time
 * written to the file can be checked exactly. Each file test opens the protocol with
 * OpenProtocolFile and ends it with CloseProtocolFile, which adds a closing line.
 */
#include "link_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/cp1251.h"
#include "platform/workstation.h"
#include "platform/workstation_dir.h"

namespace movra::test {
namespace {

// Fixture that gives the journal a clock under the test's control and starts each test with no
// protocol files in the workstation folder.
class JournalTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        now_ = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3, 7));
        // The journal calls this clock each time it stamps an entry, so advance() moves every
        // later timestamp by exactly the milliseconds given.
        setJournalClock([this] { return now_; });
        // Each test gets its own workstation folder, so protocol files start absent.
        for (const QString& f : QDir(workstationDir()).entryList({QStringLiteral("Prot_*")}, QDir::Files))
            QFile::remove(workstationFile(f));
    }
    void TearDown() override {
        // Restores the pinned workstation, because the file-name test changes its date separator.
        setWorkstation(Workstation::pinned());
        LinkTest::TearDown();
    }
    void advance(int ms) { now_ = now_.addMSecs(ms); }
    static QStringList fileLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Protocol lines end in CRLF and are stored in CP1251; empty pieces are dropped. A file
        // that cannot be opened yields an empty list.
        return fromCp1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QDateTime now_;
};

TEST(JournalTexts, FunctionAndStatusTexts) {
    // Known codes give a name, two spaces and the hex code; the unknown 0x10 gives the hex alone,
    // and the error codes 0x86 and 0xE9 take three spaces.
    EXPECT_EQ(FunctionText(0x03), QStringLiteral("Чтение  03"));
    EXPECT_EQ(FunctionText(0x10), QStringLiteral("10"));
    EXPECT_EQ(FunctionText(0x2B), QStringLiteral("Пинг СУ  2B"));
    EXPECT_EQ(FunctionText(0x68), QStringLiteral("Чтение файла  68"));
    EXPECT_EQ(FunctionText(0x86), QStringLiteral("Ошибка записи   86"));
    EXPECT_EQ(FunctionText(0xE9), QStringLiteral("Ошибка записи файла   E9"));
    // Success gives the normal text whatever the code; on failure 64, 65 and 255 have their own
    // texts, 128 puts the server's message right after a fixed prefix, and any other code, such as
    // 7, gets the generic text.
    EXPECT_EQ(JournalStatusText(true, 64, {}), QStringLiteral("Норма"));
    EXPECT_EQ(JournalStatusText(false, 64, {}), QStringLiteral("Истекло время ожидания ответа"));
    EXPECT_EQ(JournalStatusText(false, 65, {}), QStringLiteral("Ошибка контрольной суммы matbus"));
    EXPECT_EQ(JournalStatusText(false, 128, QStringLiteral("Port already in use")),
              QStringLiteral("СерверPort already in use"));
    EXPECT_EQ(JournalStatusText(false, 255, {}), QStringLiteral("Брак команды"));
    EXPECT_EQ(JournalStatusText(false, 7, {}), QStringLiteral("Брак"));
}

TEST(JournalTexts, DatesTimesAndHexDumps) {
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 3, 7));
    EXPECT_EQ(FormatLogDate(t), QStringLiteral("2024.03.07"));
    EXPECT_EQ(FormatLogTime(t), QStringLiteral("09:05:03.007"));
    // 61001 ms is 1 min, 1 s and 1 ms, giving 00:01:01.001.
    EXPECT_EQ(FormatLogDuration(61001), QStringLiteral("00:01:01.001"));
    EXPECT_EQ(FormatLogDuration(-1), QStringLiteral("00:00:00.000"));  // never "23:59:59.999"
    const std::uint8_t b[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xAB, 0xFF};
    EXPECT_EQ(HexText(b, 2), QStringLiteral(";;;00; 01; "));
    // Each byte is written as "XX; ". After sixteen bytes a CRLF starts a new ";;;" row, so the
    // seventeenth byte, FF, sits alone on the second row.
    EXPECT_EQ(HexText(b, 17), QStringLiteral(";;;00; 01; 02; 03; 04; 05; 06; 07; 08; 09; 0A; 0B; 0C; 0D; 0E; AB; "
                                             "\r\n;;;FF; "));
}

TEST_F(JournalTest, RingKeepsTheLastTwentyExchanges) {
    // Only the DriveExchange ring takes function 0x03; the ping ring stays empty.
    for (int i = 0; i < 25; ++i) JournalExchange(JournalDirection::Request, 0x03, 8);
    const ExchJournal& r = exchangeJournal().rings[DriveExchange];
    // 25 writes into 20 slots: the fill stops at 20, writePos wraps to 25 mod 20 = 5, and current
    // is the slot written last, 4.
    EXPECT_EQ(r.fillCount, 20);
    EXPECT_EQ(r.writePos, 5);
    EXPECT_EQ(r.current, 4);
    EXPECT_EQ(r.entries[4].requestText, QStringLiteral("  Чтение  03"));
    EXPECT_EQ(r.entries[4].answerText, QStringLiteral("Ожидание ответа"));
    EXPECT_EQ(exchangeJournal().rings[DrivePing].fillCount, 0);
    EXPECT_TRUE(exchangeJournal().JournalChanged);
    // The reference r still points at the same ring, so it shows the reset: nothing filled and no
    // open entry (-1).
    ResetExchJournal();
    EXPECT_EQ(r.fillCount, 0);
    EXPECT_EQ(r.current, -1);
}

TEST_F(JournalTest, UnansweredProbeAndItsProtocolLine) {
    // With both flags up, the file name is built from the RTU-over-TCP link.
    linkState().RtuTcpLinkUp = 1;
    linkState().LinkUp = 1;
    ASSERT_TRUE(OpenProtocolFile());
    const QString path = protocolFilePath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Prot_SoketMRTU_TCP_2024.03.07.csv"));

    // The link journals the probe request, then gives up on it (error 64).
    movra::Event ev;
    const Bytes probe = {1, 0x2B, 0x0E, 0x01, 0x00};
    const int s = QueueRequest(&ev, 5, 255, probe.data(), false, false, 3000, true);
    ASSERT_EQ(s, 1);
    JournalExchange(JournalDirection::Request, 0x2B, 7);
    const ExchJournal& ping = exchangeJournal().rings[DrivePing];
    EXPECT_EQ(ping.entries[0].answerText, QStringLiteral("Ожидание ответа"));
    advance(3000);
    ServedRequest taken;
    ASSERT_TRUE(TakePendingRequest(taken));
    FinishServedRequest(taken, nullptr, 0, 64, QString());
    // Finishing with code 64 fills the answer with the function text and the time-out status, and
    // closes the open ping entry.
    EXPECT_EQ(ping.entries[0].answerText, QStringLiteral("  Пинг СУ  2B"));
    EXPECT_EQ(ping.entries[0].statusText, QStringLiteral("Истекло время ожидания ответа"));
    EXPECT_EQ(ping.current, -1);

    // A good read with its answer.
    advance(10);
    JournalExchange(JournalDirection::Request, 0x03, 8);
    advance(25);
    JournalExchange(JournalDirection::Answer, 0x03, 7);
    JournalResult(true, 0, QString());
    SocketLog(QStringLiteral("Соединение"), now_);
    CloseProtocolFile();
    EXPECT_FALSE(protocolFileOpen());

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4);
    // Fields: request date and time, text and length 7, answer time 3 s later, answer text, answer
    // length 0, status, and duration.
    EXPECT_EQ(lines[0], QStringLiteral("2024.03.07;09:05:03.007;  Пинг СУ  2B;7;2024.03.07;09:05:06.007;  Пинг СУ  2B;0;"
                                       "Истекло время ожидания ответа;00:00:03.000"));
    // The request comes 10 ms after 09:05:06.007 and the answer 25 ms later, so the duration is
    // 00:00:00.025.
    EXPECT_EQ(lines[1], QStringLiteral("2024.03.07;09:05:06.017;  Чтение  03;8;2024.03.07;09:05:06.042;  Чтение  03;7;"
                                       "Норма;00:00:00.025"));
    EXPECT_EQ(lines[2], QStringLiteral("2024.03.07 09:05:06.042;Соединение"));
    // Closing appends this end line, stamped with the current clock.
    EXPECT_EQ(lines[3], QStringLiteral("2024.03.07 09:05:06.042;  Конец протокола"));
    ReleaseRequest(s);
}

TEST_F(JournalTest, AnswerWithTextIsWrittenTwice) {
    JournalExchange(JournalDirection::Request, 0x03, 8);
    const QString text = QStringLiteral("Принято 3байт");
    JournalExchange(JournalDirection::Answer, 0x03, 3, &text);
    const ExchJournalEntry& e = exchangeJournal().rings[DriveExchange].entries[0];
    EXPECT_EQ(e.answerText, text);
    // The length stored is that of the text given, not the 3 passed.
    EXPECT_EQ(e.answerLength, text.size());
    // An answer after the outcome was written is not recorded.
    JournalResult(false, 65, text);
    JournalExchange(JournalDirection::Answer, 0x03, 99);
    EXPECT_EQ(e.answerLength, text.size());
    EXPECT_EQ(e.statusText, QStringLiteral("Ошибка контрольной суммы matbus"));
}

TEST_F(JournalTest, ProtocolFileNamesFollowTheLinkAndDateSeparator) {
    EXPECT_EQ(QFileInfo(protocolFileName(QDate(2024, 3, 7))).fileName(), QStringLiteral("Prot_Soket_2024.03.07.csv"));
    linkState().TcpLinkUp = 1;
    Workstation w = Workstation::pinned();
    w.dateSeparator = QLatin1Char('/');
    setWorkstation(w);
    // The '/' separator leaves the dotted date as it was, while '-' below is used in the name.
    EXPECT_EQ(QFileInfo(protocolFileName(QDate(2024, 3, 7))).fileName(), QStringLiteral("Prot_SoketTCP_2024.03.07.csv"));
    w.dateSeparator = QLatin1Char('-');
    setWorkstation(w);
    EXPECT_EQ(QFileInfo(protocolFileName(QDate(2024, 3, 7))).fileName(), QStringLiteral("Prot_SoketTCP_2024-03-07.csv"));
    EXPECT_EQ(QFileInfo(protocolFileName(QDate(2024, 3, 7))).absolutePath(), QDir(workstationDir()).absolutePath());
}

TEST_F(JournalTest, ExistingProtocolFileIsContinuedOrRewritten) {
    linkState().TcpLinkUp = 1;
    const QString path = protocolFileName(now_.date());
    writeAll(path, "old line\r\n");
    JournalExchange(JournalDirection::Request, 0x03, 8);

    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(OpenProtocolFile());
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records().back().text,
              QStringLiteral("Продолжать запись в файл протокола обмена СПО-сервер-ЗУРО?\n\rВ противном случае "
                             "предыдущие записи будут утеряны!"));
    // "Yes" continues the file, so the journal entry made before opening is kept.
    EXPECT_EQ(exchangeJournal().rings[DriveExchange].fillCount, 1);  // continued: journal kept
    CloseProtocolFile();
    EXPECT_EQ(fileLines(path).first(), QStringLiteral("old line"));
    // The old line plus the end line written on close.
    EXPECT_EQ(fileLines(path).size(), 2);

    bool cleared = false;
    exchangeJournal().clearJournalGrids = [&cleared] { cleared = true; };
    ui.dialogs.queue(id::No);
    ASSERT_TRUE(OpenProtocolFile());
    CloseProtocolFile();
    EXPECT_TRUE(cleared);
    // "No" rewrites the file: the grids' clear callback runs and the ring empties, leaving only
    // the new end line.
    EXPECT_EQ(exchangeJournal().rings[DriveExchange].fillCount, 0);
    EXPECT_EQ(fileLines(path).size(), 1);
}

TEST_F(JournalTest, FailedAppendLeavesTheKeptProtocolAlone) {
    linkState().TcpLinkUp = 1;
    const QString path = protocolFileName(now_.date());
    writeAll(path, "kept line\r\n");
    // The opener refuses only append mode, so continuing the file fails while other modes open
    // normally.
    setProtocolFileOpener([](QFile& f, QIODevice::OpenMode mode) {
        if (mode & QIODevice::Append) return false;
        return f.open(mode);
    });
    ui.dialogs.queue(id::Yes);
    EXPECT_FALSE(OpenProtocolFile());
    EXPECT_FALSE(protocolFileOpen());
    EXPECT_EQ(readAll(path), QByteArray("kept line\r\n"));
    const auto recs = ui.dialogs.records();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().text, QStringLiteral("Ошибка создания файла ") + path);
    EXPECT_EQ(recs.back().caption, QStringLiteral("Предупреждение"));
    // Later lines are skipped silently.
    SocketLog(QStringLiteral("x"), now_);
    // Once opening has failed, the file stays closed and SocketLog adds nothing to it.
    EXPECT_EQ(readAll(path), QByteArray("kept line\r\n"));
}

}  // namespace
}  // namespace movra::test
