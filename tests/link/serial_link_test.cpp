// The serial link on a pseudo-terminal against a scripted drive: time-outs
// from the speed, identification (16 and 17 bytes), and how one request is
// served: whole, in two pieces, short, a bad CRC then a good answer, silence,
// exception answers; the counters and the exchange log.
#include "serial_fixture.h"
#include "serial_pty_peer.h"

#include <QFile>
#include <QRegularExpression>

#include "link/block_transfer.h"
#include "link/drive_frames.h"
#include "platform/cp1251.h"

namespace movra::test {
namespace {

TEST(SerialSettings, TimeoutsFollowTheSpeedAndPortNamesBecomeDevices) {
    struct Case {
        int baud, interval, multiplier;
    } cases[] = {{9600, 50, 2}, {115200, 41, 0}, {19200, 45, 2}, {1200, 123, 16}};
    for (const Case& c : cases) {
        const SerialPortTimeouts t = serialPortTimeouts(c.baud);
        EXPECT_EQ(t.intervalMs, c.interval) << c.baud;
        EXPECT_EQ(t.multiplierMs, c.multiplier) << c.baud;
        EXPECT_EQ(t.constantMs, 1000);
    }
    EXPECT_EQ(serialDevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("COM12")), QStringLiteral("/dev/COM12"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("/tmp/drive")), QStringLiteral("/tmp/drive"));
}

TEST_F(SerialTest, ExchangeLogLinesGoToTheFileAndThePaneOnlyWithTheLogOn) {
    std::vector<QStringList> pane;
    serialLink().ExchangeMemo = [&](const QStringList& lines) { pane.push_back(lines); };
    QFile::remove(exchangeLogFile());
    LogExchange(QString(), QStringLiteral(u"Сброс счетчиков"));
    EXPECT_FALSE(QFile::exists(exchangeLogFile()));
    EXPECT_TRUE(pane.empty());

    mainState().ExchangeLogOn = 1;
    LogExchange(QStringLiteral(u"Запрос:"), QStringLiteral("01 03"));
    LogExchange(QString(), QStringLiteral(u"Сброс счетчиков"));
    EXPECT_TRUE(exchangeLogFile().endsWith(QStringLiteral("/Prot_ErrRs") + QString::number(QCoreApplication::applicationPid()) +
                                           QStringLiteral(".csv")));
    QFile f(exchangeLogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QStringList lines = fromCp1251(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);  // two lines, each ended by CR LF
    // date;time;kind;text with the workstation's date and time.
    const QRegularExpression line(QStringLiteral(u"^\\d\\d\\.\\d\\d\\.\\d{4};\\d\\d:\\d\\d:\\d\\d;Запрос:;01 03$"));
    EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(u";;Сброс счетчиков")));
    EXPECT_TRUE(bytes.contains(QByteArray("\xd1\xe1\xf0\xee\xf1")));  // "Сброс" in CP1251
    ASSERT_EQ(pane.size(), 2u);
    EXPECT_TRUE(pane[0][0].startsWith(QStringLiteral(u"Запрос:---->")));
    EXPECT_TRUE(pane[0][0].endsWith(QLatin1Char(';')));
    EXPECT_EQ(pane[0][1], QStringLiteral("01 03"));
    EXPECT_EQ(pane[0][2], QString());
}

TEST_F(SerialTest, SeventeenByteIdentificationBringsTheLinkUp) {
    // The shortest identification there is: empty vendor and product, revision "7".
    const Frame ident = identAnswer(5, "", "", "7");
    ASSERT_EQ(ident.size(), 17u);
    PtyPeer peer([&](const Frame&, int) { return std::vector<AnswerPiece>{{ident, 0}}; });
    ASSERT_TRUE(peer.ok());
    ASSERT_TRUE(linkUpOn(peer.path()));
    EXPECT_EQ(linkState().DevAddr, 5);
    EXPECT_EQ(linkState().DevRevision, 7);
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"  7, адрес 5"));
    // The probe: Read Device Identification to address 0.
    const Frame probe = peer.requests().front();
    EXPECT_EQ(probe, (Frame{0x00, 0x2B, 0x0E, 0x01, 0x00, 0x4D, 0xB7}));
}

TEST_F(SerialTest, PortIsRawWithTheSpeedAndStopBitsOfTheSettings) {
    struct Case {
        int stopBits;
        const char* baud;
        speed_t speed;
        bool twoStopBits;
        bool logged;  // one and a half stop bits fall back to one, and the log says so
    } cases[] = {{0, "9600", B9600, false, false}, {1, "115200", B115200, false, true}, {2, "19200", B19200, true, false}};
    const QString note = QStringLiteral(u"Стоп-биты 1,5 не поддерживаются, установлен 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopBits);
        PtyPeer peer([&](const Frame&, int) { return std::vector<AnswerPiece>{{identAnswer(1, "V", "P", "1"), 0}}; });
        QFile::remove(exchangeLogFile());
        mainState().ExchangeLogOn = 1;
        serialLink().StopBits = c.stopBits;
        serialLink().BaudText = QString::fromLatin1(c.baud);
        ASSERT_TRUE(linkUpOn(peer.path()));
        EXPECT_EQ(serialLink().BaudRate, QString::fromLatin1(c.baud).toInt());
        termios t{};
        ASSERT_EQ(::tcgetattr(peer.lineFd(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & PARENB, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        StopSerialLink();
        QFile f(exchangeLogFile());
        const QString log = f.open(QIODevice::ReadOnly) ? fromCp1251(f.readAll()) : QString();
        EXPECT_EQ(log.contains(note), c.logged);
    }
}

TEST_F(SerialTest, SixteenByteAnswerIsNoAnswerAndClearsTheStatus) {
    Frame sixteen = identAnswer(1, "", "", "");
    ASSERT_EQ(sixteen.size(), 16u);
    PtyPeer peer([&](const Frame&, int) { return std::vector<AnswerPiece>{{sixteen, 0}}; });
    mainState().setStatusText(QStringLiteral("old"));
    serialLink().ComPortName = peer.path();
    StartSerialLink();
    // The link keeps probing, once per pause.
    ASSERT_TRUE(waitUntil([&] { return peer.probes() >= 2; }));
    EXPECT_EQ(linkState().LinkUp, 0);
    EXPECT_TRUE(mainState().statusText().isEmpty());
    const auto msgs = ui.sink.messages();
    EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(), [](const auto& m) { return m.msg == WM_StatusText && !m.sent; }));
    StopSerialLink();
    EXPECT_FALSE(serialLinkRunning());
}

TEST_F(SerialTest, IdentificationWithABadCrcIsRefused) {
    Frame ident = identAnswer(1, "VEND", "PROD", "ver 1.02");
    ident.back() ^= 0x55;
    PtyPeer peer([&](const Frame&, int) { return std::vector<AnswerPiece>{{ident, 0}}; });
    serialLink().ComPortName = peer.path();
    StartSerialLink();
    ASSERT_TRUE(waitUntil([&] { return peer.probes() >= 2; }));
    EXPECT_EQ(linkState().LinkUp, 0);
    StopSerialLink();
}

// A drive that refuses the identification answered: the status bar tells
// its refusal, a damaged answer stays "с ошибкой", and neither connects.
TEST_F(SerialTest, RefusedIdentificationIsToldAsARefusal) {
    Frame bad = identAnswer(1, "VEND", "PROD", "ver 1.02");
    bad.back() ^= 0x55;
    const struct Case {
        const char* name;
        Frame answer;
        const char16_t* panel;
    } cases[] = {
        {"refused", crcFrame({0x01, 0xAB, 0x01}), u"2Связь с приводом ВКЛ: Отказ привода: исключение 1"},
        {"damaged", bad, u"2Связь с приводом ВКЛ: ответ привода с ошибкой"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex m;
        std::vector<QString> panels;
        serialLink().StatusPanel = [&](int i, const QString& t) {
            std::lock_guard lk(m);
            panels.push_back(QString::number(i) + t);
        };
        PtyPeer peer([&](const Frame&, int) { return std::vector<AnswerPiece>{{c.answer, 0}}; });
        serialLink().ComPortName = peer.path();
        StartSerialLink();
        const QString want = QString::fromUtf16(c.panel);
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lk(m);
            return std::find(panels.begin(), panels.end(), want) != panels.end();
        }));
        EXPECT_EQ(linkState().LinkUp, 0);
        StopSerialLink();
        serialLink().StatusPanel = nullptr;
    }
}

TEST_F(SerialTest, StopWhileSearchingAMissingPort) {
    serialLink().ComPortName = QStringLiteral("/nonexistent/movra-port");
    std::vector<QString> panels;
    serialLink().StatusPanel = [&](int i, const QString& t) { panels.push_back(QString::number(i) + t); };
    StartSerialLink();
    EXPECT_TRUE(serialLinkRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    StopSerialLink();
    EXPECT_FALSE(serialLinkRunning());
    // What the port's state put in between is the supervision's test.
    ASSERT_GE(panels.size(), 3u);
    EXPECT_EQ(panels.front(), QStringLiteral(u"2Связь с приводом ВКЛ"));
    EXPECT_EQ(std::vector<QString>(panels.end() - 2, panels.end()),
              (std::vector<QString>{QStringLiteral(u"2Связь с приводом ВЫКЛ"), QStringLiteral("3")}));
}

// How the drive answers one attempt of the served request.
enum class Reply { Whole, TwoPieces, ShortSecondPiece, FirstPieceOnly, BadCrc, Silence, Exception, FramedShort };

TEST_F(SerialTest, ServesARequestWhateverTheLineDoes) {
    // 0x03, two registers from 0x4000: 9 bytes expected.
    const Frame good = crcFrame({0x01, 0x03, 0x04, 0x00, 0x0A, 0x00, 0x0B});
    Frame bad = good;
    bad.back() ^= 0xFF;
    const Frame exception = crcFrame({0x01, 0x83, 0x02});
    std::atomic<int> replies[2] = {static_cast<int>(Reply::Whole), static_cast<int>(Reply::Whole)};
    std::atomic<int> attempt{0};
    PtyPeer peer([&](const Frame& req, int) -> std::vector<AnswerPiece> {
        if (req[1] == 0x2B) return {{identAnswer(1, "VEND", "PROD", "ver 1.02"), 0}};
        const Reply r = static_cast<Reply>(replies[std::min(attempt++, 1)].load());
        const Frame head(good.begin(), good.begin() + 4);
        switch (r) {
            case Reply::Whole: return {{good, 0}};
            case Reply::TwoPieces: return {{head, 0}, {Frame(good.begin() + 4, good.end()), 80}};
            case Reply::ShortSecondPiece: return {{head, 0}, {Frame(good.begin() + 4, good.begin() + 6), 80}};
            case Reply::FirstPieceOnly: return {{head, 0}};
            case Reply::BadCrc: return {{bad, 0}};
            case Reply::Silence: return {};
            case Reply::Exception: return {{exception, 0}};
            // Two bytes short of its byte count, with a CRC that holds over what came.
            case Reply::FramedShort: return {{crcFrame({0x01, 0x03, 0x04, 0x00, 0x0A}), 0}};
        }
        return {};
    });
    ASSERT_TRUE(linkUpOn(peer.path()));
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"VEND PROD ver 1.02, адрес 1"));
    mainState().ExchangeControl = 1;
    mainState().ExchangeLogOn = 1;

    struct Case {
        const char* name;
        Reply first, second;
        bool acceptErr;
        std::uint32_t rxLen;
        std::uint32_t errorCode;
        unsigned requests, answers, bad;
        const char* logText;  // a text the control switch writes for this case
        const char* said;     // what the requester is told (ErrorText), when not nothing
    } cases[] = {
        {"whole", Reply::Whole, Reply::Whole, false, 9, 0, 1, 1, 0, nullptr, nullptr},
        {"two pieces", Reply::TwoPieces, Reply::Whole, false, 9, 0, 1, 1, 0, nullptr, nullptr},
        {"bad CRC then good", Reply::BadCrc, Reply::Whole, false, 9, 0, 2, 2, 1,
         " вычитаны из буфера 9 количество 9. Ошибка KZ", nullptr},
        // A bad answer is told as one (code 65 with what was wrong), never as a silence.
        {"bad CRC twice", Reply::BadCrc, Reply::BadCrc, false, 0, kDamagedAnswerErrorCode, 2, 2, 2,
         " вычитаны из буфера 9 количество 9. Ошибка KZ",
         "Неверный ответ привода: контрольная сумма не сходится, принято байт: 9"},
        {"second piece short", Reply::ShortSecondPiece, Reply::ShortSecondPiece, false, 0, kDamagedAnswerErrorCode, 2,
         2, 2, " Длина 6 вместо 9 - не дочитано!!!", "Неверный ответ привода: принято байт: 6 из 9"},
        {"first piece only", Reply::FirstPieceOnly, Reply::FirstPieceOnly, false, 0, kDamagedAnswerErrorCode, 2, 2, 2,
         "Длина 0 вместо 4", "Неверный ответ привода: принято байт: 4 из 9"},
        {"silence", Reply::Silence, Reply::Silence, false, 0, 255, 2, 0, 0, nullptr, nullptr},
        // This request's answer come short, not another request's: told once as what it is.
        {"short, framed whole", Reply::FramedShort, Reply::Whole, false, 0, 255, 1, 1, 1, nullptr,
         "Неверный ответ привода: длина ответа 7 байт вместо 9"},
        // An exception answer is the drive's refusal: an error of the exchange, counted.
        {"exception accepted", Reply::Exception, Reply::Whole, true, 5, 0, 1, 1, 1, nullptr, nullptr},
        {"exception refused", Reply::Exception, Reply::Exception, false, 0, kRefusedErrorCode, 1, 1, 1, nullptr,
         "Отказ привода: исключение 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replies[0] = static_cast<int>(c.first);
        replies[1] = static_cast<int>(c.second);
        attempt = 0;
        mainState().zeroExchCounters();
        QFile::remove(exchangeLogFile());
        DriveRequest req = readRegistersRequest(1, 0x4000, 2);
        if (c.acceptErr) {
            req.exactLen = false;
            req.acceptErr = true;
        }
        movra::Event ev;
        PoolAnswer a;
        ASSERT_EQ(exchangeRequest(req, linkRow(), ev, a), ExchangeOutcome::Answered);
        EXPECT_EQ(a.RxLen, c.rxLen);
        EXPECT_EQ(a.ErrorCode, c.errorCode);
        EXPECT_EQ(a.answerFault(), c.said ? QString::fromUtf8(c.said) : QString());
        if (c.rxLen == 9) EXPECT_EQ(Frame(a.Rx.begin(), a.Rx.begin() + 9), good);
        EXPECT_EQ(counter(0), c.requests);
        EXPECT_EQ(counter(1), c.answers);
        EXPECT_EQ(counter(2), c.bad);
        QFile f(exchangeLogFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString log = fromCp1251(f.readAll());
        // Every attempt leaves its request and answer texts with the control switch on.
        EXPECT_TRUE(log.contains(QStringLiteral(u";Запрос: ;01 03 40 00 00 02 D1 CB")));
        if (c.logText) EXPECT_TRUE(log.contains(QString::fromUtf8(c.logText))) << log.toStdString();
    }
    const auto msgs = ui.sink.messages();
    EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(), [](const auto& m) { return m.msg == WM_ExchangeStat; }));
    // No request is served twice after its answer: one frame per attempt reached the drive.
    EXPECT_EQ(peer.driveRequests().size(), 15u);
}

// A whole frame with a good CRC whose echo is another request's (an answer
// come late) is a wrong answer on the line too: dropped, counted bad, and the
// request sent again; its own echo completes it.
TEST_F(SerialTest, AnAnswerEchoingAnotherRequestIsSentAgain) {
    std::atomic<int> writes{0};
    PtyPeer peer([&](const Frame& req, int) -> std::vector<AnswerPiece> {
        if (req[1] == 0x2B) return {{identAnswer(1, "VEND", "PROD", "ver 1.02"), 0}};
        Frame echo(req.begin(), req.begin() + 6);
        if (writes++ == 0) echo[3] = std::uint8_t(echo[3] - 1);  // the write before's address
        return {{crcFrame(echo), 0}};
    });
    ASSERT_TRUE(linkUpOn(peer.path()));
    mainState().zeroExchCounters();
    const DriveRequest req = writeRegisterRequest(1, 0x4003, 0x0309);
    movra::Event ev;
    PoolAnswer a;
    ASSERT_EQ(exchangeRequest(req, linkRow(), ev, a), ExchangeOutcome::Answered);
    EXPECT_EQ(a.ErrorCode, 0u);
    ASSERT_EQ(a.RxLen, 8u);
    EXPECT_EQ(Frame(a.Rx.begin(), a.Rx.begin() + 8), crcFrame({0x01, 0x06, 0x40, 0x03, 0x03, 0x09}));
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(counter(2), 1u);
}

TEST_F(SerialTest, SwitchingOffWakesWaitingRequesters) {
    PtyPeer peer([&](const Frame& req, int) -> std::vector<AnswerPiece> {
        if (req[1] == 0x2B) return {{identAnswer(1, "V", "P", "1"), 0}};
        return {};
    });
    ASSERT_TRUE(linkUpOn(peer.path()));
    std::atomic<bool> done{false};
    PoolAnswer a;
    std::thread requester([&] {
        movra::Event ev;
        exchangeRequest(readRegistersRequest(1, 0x4000, 1), linkRow(), ev, a);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return !peer.driveRequests().empty(); }));
    StopSerialLink();
    requester.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(linkState().LinkUp, 0);
}

}  // namespace
}  // namespace movra::test
