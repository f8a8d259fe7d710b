// The TCP links on loopback: Modbus TCP and RTU frames over TCP against
// movra-drivesim, against pymodbus as an independent server (both framings)
// and through a socat TCP <-> pseudo-terminal bridge; the faults of a server
// that never answers, answers in pieces, closes the connection or answers
// another transaction; identification and supervision. Time-outs are short.
#include "serial_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <shared_mutex>
#include <thread>

#include "core/shell_services.h"
#include "drivesim_process.h"
#include "fake_tcp_server.h"
#include "link/drive_file_threads.h"
#include "link/drive_frames.h"
#include "link/exchange_journal.h"
#include "link/link_control.h"
#include "link/scale_readers.h"
#include "link/tcp_link.h"
#include "link/link_panel_texts.h"
#include "platform/cp1251.h"
#include "platform/workstation_dir.h"

namespace movra::test {
namespace {

TEST(TcpLinkTexts, NormaliseIPv4) {
    const std::pair<const char*, const char*> cases[] = {
        {"010.001.002.003", "10.1.2.3"}, {" 127.000.000.001 ", "127.0.0.1"}, {"000.0.00.100", "0.0.0.100"},
        {"host.name", "host.name"},      {" 10.1.2 ", " 10.1.2 "},            {"a.b.c.d", "a.b.c.d"},
        {"1.2.3.4.5", "1.2.3.4.5"},
    };
    for (const auto& [in, out] : cases) {
        QString s = QString::fromLatin1(in);
        NormaliseIPv4(s);
        EXPECT_EQ(s, QLatin1StringView(out)) << in;
    }
}

TEST(TcpLinkTexts, WsaCodesAndTexts) {
    EXPECT_EQ(wsaErrorCode(ECONNREFUSED), 10061);
    EXPECT_EQ(wsaErrorCode(ETIMEDOUT), 10060);
    EXPECT_EQ(wsaErrorCode(ENETUNREACH), 10051);
    EXPECT_EQ(wsaErrorCode(ECONNABORTED), 10053);
    EXPECT_EQ(WsaErrorText(10050), QStringLiteral(u"Сеть неработоспособна."));
    EXPECT_EQ(WsaErrorText(10060), QStringLiteral(u"Истекло время ожидания соединения. "));
    EXPECT_TRUE(WsaErrorText(10061).startsWith(QStringLiteral(u"Соединенение отклонено.")));
    EXPECT_TRUE(WsaErrorText(10054).isEmpty());
    QString text;
    int code = 0;
    const std::uint8_t busy[] = {'x', 'P', 'o', 'r', 't', ' ', 'a', 'l', 'r', 'e', 'a', 'd', 'y', ' ',
                                 'i', 'n', ' ', 'u', 's', 'e', 0};
    EXPECT_TRUE(MatchErrorText(busy, sizeof busy - 1, text, code));
    EXPECT_EQ(code, 128);
    EXPECT_EQ(text, QStringLiteral("xPort already in use"));
    code = 0;
    EXPECT_FALSE(MatchErrorText(busy + 1, 4, text, code));
    EXPECT_EQ(code, 0);
}

// A loopback port in the listening state (from the kernel's socket table).
bool listening(int port) {
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() > 3 && w[1] == local && w[3] == "0A") return true;
    }
    return false;
}

class TcpLinkTest : public SerialTest {
protected:
    void SetUp() override {
        SerialTest::SetUp();
        resetTcpLink();
        resetShellServices();
        useShortTcpTiming();
        tcpLink().settings.Pause_CommTCP_G = 2;
        tcpLink().settings.Pause_CommTCPz_G = 2;
        linkState().Pause_CommTCP = 1;
        serialLink().StatusPanel = [this](int p, const QString& text) { panels[p] = text; };
        // The main window's link-state handler, reduced to what the link needs.
        shellServices().LinkStateMessage = [this](std::intptr_t, std::intptr_t ev) {
            events.push_back(int(ev));
            if (ev == 6) {
                tcpLink().LinkFound = 1;
                CancelAllRequests(0);
                linkState().LastExchangeAlive = true;
                StartSupervision();
            }
        };
    }
    void TearDown() override {
        resetTcpLink();
        resetShellServices();
        SerialTest::TearDown();
    }
    bool connect(int type, int port) {
        linkState().TipProtocolConect = type;
        if (type == 1) {
            tcpLink().settings.NomPort = port;
        } else {
            tcpLink().settings.NomPortZ = port;
        }
        return StartTcpLink();
    }
    // The journal's latest identification row holds an answer and an outcome
    // beginning with `status`, not "Ожидание ответа".
    static void expectPingRowCompleted(const QString& status) {
        std::shared_lock lock(exchangeJournal().ExchJournalLock);
        const ExchJournal& r = exchangeJournal().rings[DrivePing];
        ASSERT_GT(r.fillCount, 0);
        const ExchJournalEntry& e = r.entries[std::size_t((r.writePos + kJournalSize - 1) % kJournalSize)];
        EXPECT_TRUE(e.answerStored);
        EXPECT_NE(e.answerText, QStringLiteral(u"Ожидание ответа"));
        EXPECT_TRUE(e.statusText.startsWith(status)) << e.statusText.toStdString();
    }
    // Waits for the job thread's verdict: 6 drive found, 27 not found.
    int identification() {
        waitUntil([this] { return std::count(events.begin(), events.end(), 6) + std::count(events.begin(), events.end(), 27) > 0; },
                  5000);
        for (int e : events)
            if (e == 6 || e == 27) return e;
        return 0;
    }
    // Link events the threads posted to the main window.
    std::vector<int> posted() const {
        std::vector<int> out;
        for (const auto& m : ui.sink.messages())
            if (m.msg == WM_LinkState) out.push_back(int(m.lParam));
        return out;
    }
    // The events posted once there are `count` of them (or 5 s have passed):
    // the link thread may post its state after it has ended the request.
    std::vector<int> postedWhen(std::size_t count) {
        waitUntil([&] { return posted().size() >= count; }, 5000);
        return posted();
    }
    // One request through the pool, as a drive operation sends it.
    PoolAnswer request(const std::vector<std::uint8_t>& pdu, std::uint32_t rxExpected, std::uint32_t timeoutMs,
                       bool crc, bool exact = false) {
        movra::Event ev(false, false);
        const int slot = QueueRequest(&ev, std::uint32_t(pdu.size()), rxExpected, pdu.data(), exact, false, timeoutMs, crc);
        EXPECT_NE(slot, 0);
        waitUntil([&] { return ev.isSet(); }, 20000);
        PoolAnswer a = ReadAnswer(slot);
        ReleaseRequest(slot);
        return a;
    }
    // No supervision probe during a test: set before the first link thread
    // starts (the supervision thread reads the timing while it lives).
    static void noProbes() {
        tcpLink().timing.probeAgeTcpMs = 60000;
        tcpLink().timing.probeAgeRtuMs = 60000;
    }
    // Connects to the peer (its identification answered at once), then reads
    // two registers from 0x4000 + each offset: every read must get its own
    // registers (0x10 + offset, 0x11 + offset), whatever else the peer sends.
    void readsGetTheirOwnRegisters(FakeTcpServer& server, int type, std::uint32_t timeoutMs,
                                   std::initializer_list<std::uint8_t> offsets) {
        const FakeTcpServer::Mode mode = server.mode;
        const int delay = server.delayMs;
        server.mode = FakeTcpServer::Mode::Answer;
        server.delayMs = 0;
        events.clear();
        linkState().LastExchangeStampMs = 0;  // the connect's probe goes out
        ASSERT_TRUE(connect(type, server.port()));
        ASSERT_EQ(identification(), 6);
        server.mode = mode;
        server.delayMs = delay;
        const bool crc = type == 2;
        for (const std::uint8_t at : offsets) {
            const PoolAnswer a = request({1, 0x03, 0x40, at, 0x00, 0x02}, 9, timeoutMs, crc, true);
            ASSERT_EQ(a.ErrorCode, 0u) << int(at);
            ASSERT_EQ(a.RxLen, crc ? 9u : 7u);
            EXPECT_EQ(a.word(0), 0x10 + at);
            EXPECT_EQ(a.word(1), 0x11 + at);
        }
        StopLink();
    }
    // Starts the simulator with `faultArgs` armed for SIGUSR1, connects to it
    // over `type`, reads twelve setpoints fresh, then arms the faults.
    void connectThenArmFaults(Drivesim& sim, int type, const QStringList& faultArgs) {
        ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, QStringList{QStringLiteral("--tcp"), QStringLiteral("0"),
                                                               QStringLiteral("--rtu-tcp"), QStringLiteral("0"),
                                                               QStringLiteral("--faults-on-signal")} + faultArgs));
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
        ASSERT_EQ(identification(), 6);
        makeParams(12);
        for (auto& p : model().TblParam) p.ValDrive = 0xFFFF;
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        ASSERT_EQ(setpointValueState(3), DriveValueState::Fresh);
        sim.process().signal(SIGUSR1);
    }
    QString protocolText() const {
        QFile f(protocolFilePath());
        return f.open(QIODevice::ReadOnly) ? fromCp1251(f.readAll()) : QString();
    }
    static unsigned tcpCounter(int i) { return mainState().ExchCounters[std::size_t(3 + i)]; }

    std::map<int, QString> panels;
    std::vector<int> events;
};

// The setpoint reader and a verified write over the link, on the simulator's image.
void readAndWriteSetpoints() {
    makeParams(12);
    for (auto& p : model().TblParam) p.ValDrive = 0xFFFF;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model().TblParam[std::size_t(i)].ValDrive, 1000 * (i + 1)) << i;
    model().TblParam[3].Changed = 1;
    model().TblParam[3].ValNew = 777;
    ASSERT_TRUE(StartWriteUstToControl(0));  // writes, then reads back to verify
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    model().TblParam[3].Changed = 1;
    model().TblParam[3].ValNew = 30000;  // beyond the drive's limits: refused
    EXPECT_FALSE(StartWriteUstToControl(0));
    EXPECT_NE(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    model().TblParam[3].Changed = 0;
    model().TblParam[3].ValDrive = 0;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(model().TblParam[3].ValDrive, 777);
    model().TblParam[3].Changed = 1;  // as it was
    model().TblParam[3].ValNew = 4000;
    ASSERT_TRUE(StartWriteUstToControl(0));
    model().TblParam[3].Changed = 0;
}

#ifdef MOVRA_DRIVESIM_PATH
TEST_F(TcpLinkTest, BothFramingsAgainstTheSimulator) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                                QStringLiteral("0")}));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        events.clear();
        mainState().setStatusText(QString());
        linkState().LastExchangeStampMs = 0;  // no probe for 3 s after the last one
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
        EXPECT_EQ(panels[5], QStringLiteral(u"Сокет подключен "));
        EXPECT_EQ(identification(), 6);
        EXPECT_EQ(panels[5], QStringLiteral(u"СУ обнаружено."));
        EXPECT_TRUE(mainState().statusText().startsWith(QStringLiteral(u"Movra DRIVESIM ver 1.00, адрес "))) << mainState().statusText().toStdString();
        EXPECT_TRUE(tcpLink().Supervision != nullptr);
        readAndWriteSetpoints();
        EXPECT_EQ(tcpCounter(2), 1u);  // the one write the drive refused
        const QString protocol = protocolFilePath();
        StopLink();
        EXPECT_EQ(linkState().TcpLinkUp + linkState().RtuTcpLinkUp + linkState().LinkUp, 0);
        EXPECT_FALSE(tcpLinkRunning());
        EXPECT_EQ(panels[5], QStringLiteral(u"Cокет закрыт"));
        // The link a connect would open again, never an empty "Порт: : ".
        EXPECT_EQ(panels[0], type == 1 ? QStringLiteral("Modbus TCP") : QStringLiteral("Modbus RTU TCP"));
        EXPECT_EQ(panels[1], QStringLiteral("127.000.000.001:%1").arg(type == 1 ? sim.tcpPort() : sim.rtuPort()));
        QFile f(protocol);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = fromCp1251(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral(u"Cокет открыт")));
        EXPECT_TRUE(text.contains(QStringLiteral(u"Пинг СУ")));
        EXPECT_TRUE(text.contains(QStringLiteral(u"Норма")));
        EXPECT_TRUE(QFileInfo(protocol).fileName().startsWith(type == 1 ? QStringLiteral("Prot_SoketTCP_")
                                                                        : QStringLiteral("Prot_SoketMRTU_TCP_")));
    }
}

// A drive that refuses the identification answered: on both framings the
// refusal is told with its code, the journal's probe holds the answer rather
// than waiting for one, and the refused answer counts as an error.
TEST_F(TcpLinkTest, RefusedIdentificationIsToldOnBothFramings) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                                QStringLiteral("0"), QStringLiteral("--exception"), QStringLiteral("2B:4")}));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));  // counters start anew
        EXPECT_EQ(identification(), 27);
        const QString told = QStringLiteral(u"СУ не обнаружена: Отказ привода: исключение 4");
        EXPECT_EQ(panels[5], told);
        // Panel 5 goes back to the counters: the status text and the log keep it.
        EXPECT_EQ(panels[3], told);
        ASSERT_TRUE(waitUntil([&] { return mainSink().logLines().contains(told); }));
        EXPECT_EQ(tcpCounter(2), 1u);
        expectPingRowCompleted(QStringLiteral(u"Отказ привода: исключение 4"));
        const QString protocol = protocolText();
        StopLink();
        EXPECT_FALSE(protocol.contains(QStringLiteral("Ожидание ответа"))) << protocol.toStdString();
    }
}

// The class by construction on the two TCP link kinds: answer faults (the
// drive's refusal, a damaged frame) × request kinds (a read of setpoints, a
// write): each is told as what it was, never as a silence; a value read is
// marked not refreshed, a write the drive may have taken unknown, one it
// refused keeps the drive's value; and the link stays up.
TEST_F(TcpLinkTest, AnswerFaultsAreToldAsWhatTheyWereByRequestAndLinkKind) {
    struct Fault {
        const char* what;
        QStringList args;
        bool rtuOnly;     // Modbus TCP frames carry no CRC
        QString readWhy;  // the start of why a read value is not fresh
        QString writeText;
        DriveValueState written;
    };
    const Fault faults[] = {
        {"refused read", {QStringLiteral("--exception"), QStringLiteral("3:4")}, false,
         QStringLiteral(u"Отказ привода: исключение 4"), QStringLiteral(u"Ошибка контроля записи: Отказ привода: исключение 4"),
         DriveValueState::Unconfirmed},
        {"refused write", {QStringLiteral("--exception"), QStringLiteral("6:4")}, false, QString(),
         QStringLiteral(u"Отказ записи"), DriveValueState::Fresh},
        {"bad CRC", {QStringLiteral("--bad-crc")}, true, QStringLiteral(u"Неверный ответ привода"),
         QStringLiteral(u"Неверный ответ привода: контрольная сумма не сходится"), DriveValueState::Unconfirmed},
    };
    for (const int type : {1, 2}) {
        for (const Fault& f : faults) {
            if (f.rtuOnly && type == 1) continue;
            SCOPED_TRACE(std::string(type == 1 ? "Modbus TCP, " : "RTU over TCP, ") + f.what);
            Drivesim sim;
            ASSERT_NO_FATAL_FAILURE(connectThenArmFaults(sim, type, f.args));
            // The read.
            StartReadUstFromControll(0);
            WaitReadUstFromControll();
            QString why;
            const DriveValueState read = setpointValueState(3, &why);
            if (f.readWhy.isEmpty()) {
                EXPECT_EQ(read, DriveValueState::Fresh);
            } else {
                EXPECT_NE(read, DriveValueState::Fresh);
                EXPECT_TRUE(why.contains(f.readWhy)) << why.toStdString();
            }
            // The write.
            model().TblParam[3].Changed = 1;
            model().TblParam[3].ValNew = 777;
            EXPECT_FALSE(StartWriteUstToControl(0));
            EXPECT_TRUE(setpointWriter().LastResultText.startsWith(f.writeText))
                << setpointWriter().LastResultText.toStdString();
            EXPECT_EQ(setpointValueState(3), f.written);
            model().TblParam[3].Changed = 0;
            // The link stays: the drive answered, if badly.
            QThread::msleep(100);
            QCoreApplication::processEvents();
            EXPECT_TRUE(tcpLinkRunning());
            const std::vector<int> p = posted();
            EXPECT_EQ(std::count(p.begin(), p.end(), 7), 0);
            StopLink();
        }
    }
}

// The class by construction on the two TCP link kinds: each answer fault of
// a drive that answered (its refusal, a damaged CRC where the frame has one)
// × each request kind (the identification, a setpoint read, a setpoint write,
// the base table, a file block) is told as what it was, never as a silence,
// with the value marks it leaves, an error counted, and the link kept.
TEST_F(TcpLinkTest, EveryAnswerFaultIsToldByRequestAndLinkKind) {
    struct Fault {
        const char* what;
        QStringList args;
        bool rtuOnly;
        QString told;       // the start of why a request failed
        QString writeText;  // the start of the write's result
        DriveValueState written;
    };
    const QString bad = QStringLiteral(u"Неверный ответ привода");
    const Fault faults[] = {
        {"refusal", {QStringLiteral("--exception"), QStringLiteral("*:4")}, false,
         QStringLiteral(u"Отказ привода: исключение 4"), QStringLiteral(u"Отказ записи"), DriveValueState::Old},
        {"bad CRC", {QStringLiteral("--bad-crc")}, true, bad, bad, DriveValueState::Unconfirmed},
        // Whole in its own framing (CRC, header length), two bytes short of
        // what its function carries: this request's answer, and a bad one.
        {"short answer", {QStringLiteral("--short")}, false, bad, bad, DriveValueState::Unconfirmed},
    };
    QTemporaryDir dir;
    for (const int type : {1, 2}) {
        for (const Fault& f : faults) {
            if (f.rtuOnly && type == 1) continue;
            SCOPED_TRACE(std::string(type == 1 ? "Modbus TCP, " : "RTU over TCP, ") + f.what);
            Drivesim sim;
            ui.sink.clear();
            ASSERT_NO_FATAL_FAILURE(connectThenArmFaults(sim, type, f.args));
            QThread::msleep(50);
            const unsigned errorsBefore = tcpCounter(2);
            // A setpoint read: the value is marked not refreshed, and why.
            StartReadUstFromControll(0);
            WaitReadUstFromControll();
            QString why;
            EXPECT_NE(setpointValueState(3, &why), DriveValueState::Fresh);
            EXPECT_TRUE(why.contains(f.told)) << "read: " << why.toStdString();
            // A setpoint write.
            model().TblParam[3].Changed = 1;
            model().TblParam[3].ValNew = 777;
            EXPECT_FALSE(StartWriteUstToControl(0));
            EXPECT_TRUE(setpointWriter().LastResultText.startsWith(f.writeText))
                << "write: " << setpointWriter().LastResultText.toStdString();
            EXPECT_EQ(setpointValueState(3), f.written);
            model().TblParam[3].Changed = 0;
            // The base table.
            {
                TThread_ReadBase bases;
                bases.Start();
                bases.WaitFor();
                EXPECT_FALSE(bases.complete());
                EXPECT_TRUE(bases.failure().startsWith(f.told)) << "bases: " << bases.failure().toStdString();
            }
            // A file block: the PC file stays untouched.
            {
                const QString path = dir.filePath(QStringLiteral("f7-%1-%2.bin").arg(type).arg(QString::fromLatin1(f.what)));
                TTread_ReadFile r(7, path, 64);
                r.Start();
                r.WaitFor();
                EXPECT_EQ(r.Status, -1);
                EXPECT_TRUE(r.Failure.contains(f.told)) << "file: " << r.Failure.toStdString();
                EXPECT_FALSE(QFileInfo::exists(path));
            }
            // Every failed exchange is an error of the link.
            EXPECT_GT(tcpCounter(2), errorsBefore);
            // The link: a drive that answered keeps it.
            QCoreApplication::processEvents();
            const std::vector<int> p = posted();
            EXPECT_TRUE(tcpLinkRunning());
            EXPECT_EQ(std::count(p.begin(), p.end(), 7), 0);
            StopLink();
            // The identification of a drive reached again.
            events.clear();
            linkState().LastExchangeStampMs = 0;
            ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
            EXPECT_EQ(identification(), 27);
            EXPECT_TRUE(panels[3].startsWith(QStringLiteral(u"СУ не обнаружена"))) << panels[3].toStdString();
            EXPECT_TRUE(panels[3].contains(f.told)) << "identification: " << panels[3].toStdString();
            expectPingRowCompleted(QString());
            StopLink();
        }
    }
}

// An identification answer whose CRC is wrong, behind a gateway: told as a
// bad answer, where the user reads, and its journal row holds what came.
TEST_F(TcpLinkTest, DamagedIdentificationIsToldOverRtuTcp) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--rtu-tcp"), QStringLiteral("0"), QStringLiteral("--bad-crc")}));
    linkState().LastExchangeStampMs = 0;
    ASSERT_TRUE(connect(2, sim.rtuPort()));
    EXPECT_EQ(identification(), 27);
    EXPECT_TRUE(panels[3].startsWith(QStringLiteral(u"СУ не обнаружена: Неверный ответ привода"))) << panels[3].toStdString();
    ASSERT_TRUE(waitUntil([&] { return mainSink().logLines().contains(panels[3]); }));
    expectPingRowCompleted(QStringLiteral(u"Ошибка контрольной суммы"));
    StopLink();
}

// movra-drivesim answering 150 ms late and sending every answer again 20 ms
// later, in both framings: setpoints read, written and verified, and a file
// of 400 words written in blocks, read back and read whole, each request with
// its own data.
TEST_F(TcpLinkTest, SimulatorAnsweringLateAndTwiceInBothFramings) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                                QStringLiteral("0"), QStringLiteral("--delay"), QStringLiteral("150"),
                                                QStringLiteral("--repeat"), QStringLiteral("20")}));
    QTemporaryDir dir;
    QByteArray body(800, '\0');
    for (int i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 256);
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
        ASSERT_EQ(identification(), 6);
        readAndWriteSetpoints();

        TTread_WriteFile w(7, body, 0, 0);
        w.Start();
        w.WaitFor();
        EXPECT_EQ(w.Status, 0);
        const QString path = dir.filePath(QStringLiteral("f7-%1.bin").arg(type));
        TTread_ReadFile r(7, path, 400);
        r.Start();
        r.WaitFor();
        ASSERT_EQ(r.Status, 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray got = f.readAll();
        ASSERT_EQ(got.size(), body.size());
        for (int i = 0; i + 1 < got.size(); i += 2) std::swap(got[i], got[i + 1]);  // saved low byte first
        EXPECT_EQ(got, body);
        StopLink();
    }
}

// The drive behind a TCP link goes away while the link is on and debugging
// is switched on: reads and writes end without an answer, and the simulation
// never answers in the drive's place.
TEST_F(TcpLinkTest, VanishedDriveIsNeverServedByTheSimulation) {
    tcpLink().timing.probeAgeTcpMs = 60000;
    tcpLink().timing.probeAgeRtuMs = 60000;
    linkState().DebugEnabled = true;
    int simulated = 0;
    setLocalExchangeEntry([&simulated](std::uint8_t*, std::uint8_t, std::uint8_t) {
        ++simulated;
        return 0;
    });
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        Drivesim sim;
        ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"),
                                                    QStringLiteral("--rtu-tcp"), QStringLiteral("0")}));
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
        ASSERT_EQ(identification(), 6);
        makeParams(12);
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        ASSERT_EQ(model().TblParam[1].ValDrive, 2000);

        sim.process().stop();
        for (auto& p : model().TblParam) p.ValDrive = 0xEEEE;
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        for (const TParam& p : model().TblParam) EXPECT_EQ(p.ValDrive, 0xEEEE);
        model().TblParam[1].Changed = 1;
        model().TblParam[1].ValNew = 120;
        EXPECT_FALSE(StartWriteUstToControl(0));
        EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Не получен ответ от контроллера"));
        EXPECT_EQ(simulated, 0);
        StopLink();
    }
    setLocalExchangeEntry(nullptr);
}

// Modbus TCP with a drive that falls silent: once a request timed out the
// link panel no longer says "Устройство на связи" but that the drive does
// not answer (and how many in a row); the next answer puts it back.
TEST_F(TcpLinkTest, ASilentDriveIsToldAsNotAnsweringUntilItAnswers) {
    tcpLink().timing.probeAgeTcpMs = 60000;
    Drivesim sim;
    connectThenArmFaults(sim, 1, {QStringLiteral("--silence")});
    // The main window's handler of event 6, as far as the panel goes.
    linkControl().state.LinkFound = 1;
    panels[2] = link_panel::kDeviceOnline;
    makeParams(2);
    ASSERT_TRUE(StartReadUstFromControll(0));
    EXPECT_TRUE(waitUntil([&] { return panels[2].startsWith(QStringLiteral(u"Устройство не отвечает, без ответа подряд: ")); }))
        << panels[2].toStdString();
    // The drive answers again while the link still repeats the request.
    sim.process().signal(SIGUSR2);
    WaitReadUstFromControll();
    EXPECT_EQ(setpointValueState(1), DriveValueState::Fresh);
    EXPECT_TRUE(waitUntil([&] { return panels[2] == link_panel::kDeviceOnline; })) << panels[2].toStdString();
    linkControl().state.LinkFound = 0;
    StopLink();
}

// A drive that answers every request only after its time-out (the
// simulator's --delay) is told as not answering, one more in the count per
// request: the late answer still completes its request, but it neither puts
// «Устройство на связи» back nor ends the run; only an answer in time does.
// The drive's base table read before the silence is dropped, and one read
// during it is dropped once a request is answered in time again: the drive
// answering then may be another one behind the gateway.
TEST_F(TcpLinkTest, ALateAnswerNeverShowsTheDriveAsAnswering) {
    noProbes();
    std::array<std::uint16_t, kBaseCount> bases{};
    for (int k = 0; k < kBaseCount; ++k) bases[std::size_t(k)] = std::uint16_t(100 * (k + 1));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        Drivesim sim;
        ASSERT_NO_FATAL_FAILURE(connectThenArmFaults(sim, type, {QStringLiteral("--delay"), QStringLiteral("450")}));
        linkControl().state.LinkFound = 1;
        panels[2] = link_panel::kDeviceOnline;
        takeDriveBaseTable(bases);
        ASSERT_TRUE(driveBaseTable().has_value());
        const bool crc = type == 2;
        const std::vector<std::uint8_t> read = {1, 0x03, 0x40, 0x00, 0x00, 0x01};
        for (int n = 1; n <= 3; ++n) {
            const PoolAnswer a = request(read, 7, 300, crc, true);
            EXPECT_EQ(a.ErrorCode, 0u) << n;
            EXPECT_TRUE(waitUntil([&] { return panels[2] == link_panel::deviceNotAnswering(n); }))
                << n << ": " << panels[2].toStdString();
            EXPECT_FALSE(driveBaseTable().has_value()) << n;
            // Read while the drive answers late: the one that answers it.
            if (n == 3) takeDriveBaseTable(bases);
        }
        ASSERT_TRUE(driveBaseTable().has_value());
        sim.process().signal(SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const PoolAnswer a = request(read, 7, 300, crc, true);
        EXPECT_EQ(a.ErrorCode, 0u);
        EXPECT_TRUE(waitUntil([&] { return panels[2] == link_panel::kDeviceOnline; })) << panels[2].toStdString();
        EXPECT_FALSE(driveBaseTable().has_value());
        EXPECT_TRUE(driveBaseTableMissingText().contains(QStringLiteral(u"перерыва в ответах привода")));
        linkControl().state.LinkFound = 0;
        StopLink();
    }
    resetScaleState();
}

// Another link type chosen while a periodic setpoint read runs, with the
// link-down messages of the loss queued behind it (so the stop is asked again
// from inside its own wait): the switch returns, every thread of the link and
// the reader has ended, and the next connection works.
TEST_F(TcpLinkTest, SwitchingTheLinkTypeDuringAPeriodicReadNeitherHangsNorAborts) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                                QStringLiteral("0")}));
    noProbes();
    resetLinkControl();
    mainState().ProjectBuilt = 1;
    installTcpLinkServices();
    shellServices().StartTcpLink = [] { return StartTcpLink(); };
    shellServices().HandleTcpLinkDown = [] { HandleTcpLinkDown(); };
    makeParams(12);
    for (const int type : {2, 1}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
        ASSERT_EQ(identification(), 6);
        linkControl().state.LinkFound = 1;
        ASSERT_TRUE(StartReadUstFromControll(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        postToMainThread([] { linkControl().WMLinkState(0, LinkEventDown); });
        postToMainThread([] { linkControl().WMLinkState(0, LinkEventLost); });
        linkControl().linkTypeChosen(0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tcpLinkRunning());
        EXPECT_FALSE(setpointReaderRegistered());
        EXPECT_EQ(linkState().TcpLinkUp + linkState().RtuTcpLinkUp + linkState().LinkUp, 0);
        linkState().TipProtocolConect = type;
    }
    // A connection after the switches serves requests again.
    events.clear();
    linkState().LastExchangeStampMs = 0;
    ASSERT_TRUE(connect(1, sim.tcpPort()));
    EXPECT_EQ(identification(), 6);
    StopLink();
    resetLinkControl();
    model().TblParam.clear();
}

// The simulator stops in the middle of a session and the program itself takes
// the link down, by "Прервать" in the link-wait window or once the
// reconnection gave up: the link stays switched on, so a setpoint write fails
// rather than "succeeding" into the simulation, and the values read before are
// marked old. The user's own disconnect brings the simulation back.
TEST_F(TcpLinkTest, LinkTakenDownByTheProgramNeverHandsAWriteToTheSimulation) {
    noProbes();
    resetLinkControl();
    mainState().ProjectBuilt = 1;
    linkState().DebugEnabled = true;
    shellServices().StartTcpLink = [] { return StartTcpLink(); };
    shellServices().HandleTcpLinkDown = [] { HandleTcpLinkDown(); };
    linkControl().hooks.stopDriveOperations = [] {};
    int simulated = 0;
    setLocalExchangeEntry([&simulated](std::uint8_t*, std::uint8_t, std::uint8_t) {
        ++simulated;
        return 0;
    });
    LinkControl& lc = linkControl();
    for (const int type : {1, 2})
        for (const bool breakOff : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(type == 1 ? "Modbus TCP" : "RTU over TCP",
                                                     breakOff ? "Прервать" : "given up")
                             .toStdString());
            // Broken off while it still tries, or given up after two attempts;
            // no link thread (the supervision included) reads the timing meanwhile.
            StopTcpLinkThreads();
            tcpLink().timing.reconnectAttempts = breakOff ? 1000 : 2;
            Drivesim sim;
            ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"),
                                                        QStringLiteral("--rtu-tcp"), QStringLiteral("0")}));
            events.clear();
            ui.sink.clear();
            linkState().LastExchangeStampMs = 0;
            ASSERT_TRUE(connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()));
            ASSERT_EQ(identification(), 6);
            lc.WMLinkState(0, LinkEventFound);
            makeParams(12);
            ASSERT_TRUE(StartReadUstFromControll(0));
            WaitReadUstFromControll();
            ASSERT_EQ(model().TblParam[1].ValDrive, 2000);
            ASSERT_TRUE(setpointValueRefreshed(1));

            sim.process().stop();
            const auto postedEvent = [this](int e) {
                const std::vector<int> p = posted();
                return std::find(p.begin(), p.end(), e) != p.end();
            };
            if (breakOff) {
                ASSERT_TRUE(waitUntil([&] { return postedEvent(LinkEventReconnecting); }));
                lc.state.LinkLost = 1;  // the link-wait window is up
                lc.linkWaitClosed();
            } else {
                ASSERT_TRUE(waitUntil([&] { return postedEvent(LinkEventDown); }));
                lc.WMLinkState(0, LinkEventDown);
                lc.WMLinkState(0, LinkEventLost);
            }
            EXPECT_FALSE(tcpLinkRunning());
            EXPECT_EQ(linkState().TcpLinkUp + linkState().RtuTcpLinkUp + linkState().LinkUp, 0);
            EXPECT_TRUE(linkState().LinkSwitchedOn);
            EXPECT_FALSE(setpointValueRefreshed(1));

            model().TblParam[1].Changed = 1;
            model().TblParam[1].ValNew = 120;
            EXPECT_FALSE(StartWriteUstToControl(0));
            EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Не получен ответ от контроллера"));
            EXPECT_EQ(model().TblParam[1].ValDrive, 2000);
            EXPECT_EQ(simulated, 0);

            lc.sbModem1Click();
            EXPECT_FALSE(linkState().LinkSwitchedOn);
            model().TblParam[1].Changed = 1;
            EXPECT_FALSE(StartWriteUstToControl(0));  // the test's simulation answers nothing
            EXPECT_GT(simulated, 0);
            simulated = 0;
            resetSetpointReader();
        }
    setLocalExchangeEntry(nullptr);
    resetLinkControl();
}

TEST_F(TcpLinkTest, ThroughASocatBridgeToTheSimulatorsTerminal) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) GTEST_SKIP() << "socat not installed";
    QTemporaryDir dir;
    const QString pty = dir.filePath(QStringLiteral("drive-tty"));
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--pty"), pty}));
    // The gateway: a listening port in front of the drive's serial line.
    int port = 0;
    {
        FakeTcpServer probe(false);  // borrows a free port
        port = probe.port();
    }
    ChildProcess bridge;
    ASSERT_TRUE(bridge.start(socat.toLocal8Bit(),
                             {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                              QStringLiteral("FILE:%1,raw,echo=0").arg(pty)}));
    // socat serves one connection: it is watched listening, not tried.
    ASSERT_TRUE(waitUntil([&] { return listening(port); }));
    ASSERT_TRUE(connect(2, port));
    EXPECT_EQ(identification(), 6);
    EXPECT_TRUE(mainState().statusText().startsWith(QStringLiteral(u"Movra DRIVESIM ver 1.00, адрес "))) << mainState().statusText().toStdString();
    readAndWriteSetpoints();
    StopLink();
}
#endif

TEST_F(TcpLinkTest, PymodbusAsAnIndependentServer) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        ChildProcess py;
        QTemporaryDir dir;
        const QString portFile = dir.filePath(QStringLiteral("port"));
        ASSERT_TRUE(py.start("/usr/bin/python3", {QStringLiteral(MOVRA_SOURCE_DIR "/tests/link/pymodbus_server.py"),
                                                  type == 1 ? QStringLiteral("tcp") : QStringLiteral("rtu"), portFile}));
        int port = 0;
        waitUntil([&] {
            QFile f(portFile);
            if (f.open(QIODevice::ReadOnly)) port = f.readAll().split(' ').value(1).trimmed().toInt();
            return port != 0 || py.wait(0) != -1;
        }, 20000);
        if (port == 0) {
            if (py.err().contains("ModuleNotFoundError")) GTEST_SKIP() << "pymodbus not installed";
            FAIL() << py.err().toStdString();
        }
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, port));
        EXPECT_EQ(identification(), 6) << tcpCounter(0) << " " << tcpCounter(1) << " " << tcpCounter(2) << " "
                                       << protocolText().toStdString();
        EXPECT_TRUE(mainState().statusText().startsWith(QStringLiteral(u"PyMod PM 3.0.0, адрес "))) << mainState().statusText().toStdString();
        EXPECT_EQ(linkState().DevRevision, 300);
        const LinkRow row = linkRow();
        const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x03}, 11, row.timeoutMs, row.addCRC, true);
        ASSERT_EQ(a.RxLen, type == 1 ? 9u : 11u);
        EXPECT_EQ(a.word(0), 11);
        EXPECT_EQ(a.word(2), 33);
        EXPECT_EQ(a.ErrorCode, 0u);
        StopLink();
    }
}

TEST_F(TcpLinkTest, ConnectRefusedIsToldAndTheLinkClosed) {
    int port = 0;
    {
        FakeTcpServer gone(false);
        port = gone.port();
    }
    EXPECT_FALSE(connect(1, port));
    const QStringList texts = ui.dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral(u"Ошибка соединения 10061 для 127.0.0.1: ") + QString::number(port) +
                                QStringLiteral("\n\r") + WsaErrorText(10061));
    EXPECT_FALSE(tcpLinkRunning());
    // Nothing would serve the link: it is closed, and a request ends at once
    // without an answer (the user asked for the drive: never the simulation).
    EXPECT_EQ(linkState().TcpLinkUp + linkState().LinkUp, 0);
    EXPECT_EQ(panels[5], QStringLiteral(u"Cокет закрыт"));
    EXPECT_TRUE(linkState().LinkSwitchedOn);
    linkState().DebugEnabled = true;
    int simulated = 0;
    setLocalExchangeEntry([&simulated](std::uint8_t*, std::uint8_t, std::uint8_t) {
        ++simulated;
        return 0;
    });
    const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, false, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorText, QStringLiteral(u"Нет связи с приводом"));
    EXPECT_EQ(simulated, 0);
    setLocalExchangeEntry(nullptr);
}

// The connect and disconnect buttons after a refused connection: the user
// corrects the port and connects; disconnecting resets the link.
TEST_F(TcpLinkTest, ConnectAgainAfterARefusedConnection) {
    resetLinkControl();
    mainState().ProjectBuilt = 1;
    shellServices().StartTcpLink = [] { return StartTcpLink(); };
    shellServices().HandleTcpLinkDown = [] { HandleTcpLinkDown(); };
    linkControl().hooks.stopDriveOperations = [] {};
    int port = 0;
    {
        FakeTcpServer gone(false);
        port = gone.port();
    }
    LinkControl& lc = linkControl();
    linkState().TipProtocolConect = 1;
    tcpLink().settings.NomPort = port;
    lc.sbModemClick();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(QStringLiteral(u"Ошибка соединения 10061")));
    EXPECT_FALSE(tcpLinkRunning());

    FakeTcpServer server(false);
    tcpLink().settings.NomPort = server.port();
    lc.sbModemClick();
    EXPECT_TRUE(tcpLinkRunning());
    EXPECT_EQ(linkState().TcpLinkUp, 1);
    EXPECT_EQ(server.accepted, 1);
    EXPECT_EQ(identification(), 6);

    lc.sbModem1Click();
    EXPECT_FALSE(tcpLinkRunning());
    EXPECT_EQ(linkState().TcpLinkUp + linkState().LinkUp, 0);

    // Flags left over with nothing serving them do not block the button either.
    linkState().TcpLinkUp = 1;
    linkState().LinkUp = 1;
    lc.sbModemClick();
    EXPECT_TRUE(tcpLinkRunning());
    EXPECT_EQ(server.accepted, 2);
    lc.sbModem1Click();
    EXPECT_FALSE(tcpLinkRunning());
    resetLinkControl();
}

TEST_F(TcpLinkTest, ModbusTcpAnswersInPiecesAndFromAnotherTransaction) {
    FakeTcpServer server(false);
    // No supervision probe runs during the test (set before the link threads
    // start, which read it).
    tcpLink().timing.probeAgeTcpMs = 60000;
    ASSERT_TRUE(connect(1, server.port()));
    EXPECT_EQ(identification(), 6);
    EXPECT_TRUE(mainState().statusText().startsWith(QStringLiteral(u"Fake GW ver 2.05, адрес "))) << mainState().statusText().toStdString();

    server.mode = FakeTcpServer::Mode::Pieces;
    PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x02}, 9, 1000, false, true);
    ASSERT_EQ(a.RxLen, 7u);
    EXPECT_EQ(a.word(1), 0x11);

    // An answer from another unit than the one asked is no answer to it.
    server.mode = FakeTcpServer::Mode::OtherUnit;
    a = request({1, 0x03, 0x40, 0x00, 0x00, 0x02}, 9, 40, false, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_NE(a.ErrorCode, 0u);
    StopLink();
    events.clear();
    server.mode = FakeTcpServer::Mode::Answer;
    linkState().LastExchangeStampMs = 0;
    ASSERT_TRUE(connect(1, server.port()));
    EXPECT_EQ(identification(), 6);
    ui.sink.clear();

    // Answers that belong to no transmission of the request are dropped: it
    // goes unanswered, fails with 64 and the link is reported down.
    server.mode = FakeTcpServer::Mode::OtherTransaction;
    a = request({1, 0x03, 0x40, 0x00, 0x00, 0x02}, 9, 40, false, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorCode, 64u);
    EXPECT_EQ(postedWhen(1), std::vector<int>{7});
    StopLink();
}

// The journal's exchanges of the drive ring, oldest first.
std::vector<ExchJournalEntry> journalledExchanges() {
    ExchangeJournalState& j = exchangeJournal();
    std::shared_lock lock(j.ExchJournalLock);
    const ExchJournal& r = j.rings[DriveExchange];
    std::vector<ExchJournalEntry> out;
    for (int i = 0; i < r.fillCount; ++i) out.push_back(r.entries[std::size_t(i)]);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.serial < b.serial; });
    return out;
}

// movra-drivesim answering 80 ms late while the link thread rests 400 ms
// between its rounds: the journal shows when the request went out and when
// its answer came in, not when the thread next looked. And with the answer
// (300 ms) later than the time-out (120 ms), the request goes out again
// before the answer comes: the journal pairs the answer with the
// transmission it answers (the first), and the repetitions end unanswered.
TEST_F(TcpLinkTest, JournalShowsTheWireTimeAndPairsALateAnswerWithItsTransmission) {
    noProbes();
    const auto simulator = [](Drivesim& sim, const char* delay) {
        return sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                               QStringLiteral("0"), QStringLiteral("--delay"), QLatin1String(delay)});
    };
    Drivesim fast, slow;
    ASSERT_TRUE(simulator(fast, "80"));
    ASSERT_TRUE(simulator(slow, "300"));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        const bool crc = type == 2;
        const std::vector<std::uint8_t> read = {1, 0x03, 0x40, 0x00, 0x00, 0x02};
        const std::uint32_t answerLen = crc ? 9u : 7u;
        const auto connectResting = [&](Drivesim& sim, int restMs) {
            events.clear();
            linkState().LastExchangeStampMs = 0;
            tcpLink().settings.Pause_CommTCP_G = restMs;
            tcpLink().settings.Pause_CommTCPz_G = restMs;
            return connect(type, type == 1 ? sim.tcpPort() : sim.rtuPort()) && identification() == 6;
        };
        ASSERT_TRUE(connectResting(fast, 1000));
        // Each answer seen at its arrival: never the thread's 1000 ms rest.
        for (int i = 0; i < 3; ++i) {
            ResetExchJournal();
            const PoolAnswer a = request(read, 9, 3000, crc, true);
            ASSERT_EQ(a.RxLen, answerLen);
            const std::vector<ExchJournalEntry> e = journalledExchanges();
            ASSERT_EQ(e.size(), 1u);
            ASSERT_TRUE(e[0].answerStored);
            const qint64 shown = e[0].requestTime.msecsTo(e[0].answerTime);
            EXPECT_GE(shown, 70) << i;
            EXPECT_LT(shown, 700) << i;  // generous under load (and the thread checker), yet short of the rest
        }
        StopLink();

        ASSERT_TRUE(connectResting(slow, 2));
        ResetExchJournal();
        const PoolAnswer a = request(read, 9, 120, crc, true);
        ASSERT_EQ(a.RxLen, answerLen);
        const std::vector<ExchJournalEntry> e = journalledExchanges();
        ASSERT_GE(e.size(), 2u);
        ASSERT_TRUE(e[0].answerStored);
        EXPECT_GE(e[0].requestTime.msecsTo(e[0].answerTime), 290);
        EXPECT_EQ(e[0].statusText, QStringLiteral(u"Норма"));
        // The transmissions whose answer never came end as unanswered,
        // none of them left waiting.
        for (std::size_t i = 1; i < e.size(); ++i) {
            EXPECT_TRUE(e[i].answerStored) << i;
            EXPECT_NE(e[i].answerText, QStringLiteral(u"Ожидание ответа")) << i;
            EXPECT_EQ(e[i].statusText, QStringLiteral(u"Истекло время ожидания ответа")) << i;
        }
        StopLink();
    }
}

// A peer that answers after the time-out: the late copy of a repeated
// transmission must not complete the next request. Every read asks for the
// same count, so only its registers tell the answers apart.
TEST_F(TcpLinkTest, LateAnswersNeverCompleteTheNextRequest) {
    noProbes();
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        FakeTcpServer server(type == 2);
        server.delayMs = 100;  // every answer comes 100 ms late; the time-out is 60 ms
        readsGetTheirOwnRegisters(server, type, 60, {0x00, 0x20, 0x40, 0x60});
    }
}

// A peer that answers every request late, though inside the time-out, and
// sends every answer again 20 ms later (a gateway passing a late answer on
// twice): every read still gets its own registers. On RTU over TCP the copy
// comes in the guard time after the answer, which marks the peer, and from
// then on every request goes out on a new connection.
TEST_F(TcpLinkTest, LateAnswersSentTwiceNeverCompleteAnotherRequest) {
    noProbes();
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        FakeTcpServer server(type == 2);
        server.delayMs = 150;
        server.repeatMs = 20;
        readsGetTheirOwnRegisters(server, type, 1000, {0x00, 0x20, 0x40, 0x60, 0x20});
        if (type == 2) {
            EXPECT_TRUE(protocolText().contains(QStringLiteral(u"Сервер повторяет ответы")));
            EXPECT_GE(server.accepted.load(), 5);
        }
    }
}

// A write answered with the echo of another address (or count) is a wrong
// answer: it is dropped, the request waits out its time-out and goes out
// again, and its own echo completes it. Both framings, 0x06 and 0x10.
TEST_F(TcpLinkTest, AWriteAnsweredWithAnotherEchoWaitsForItsOwn) {
    noProbes();
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        FakeTcpServer server(type == 2);
        events.clear();  // the identification below is this link's
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, server.port()));
        ASSERT_EQ(identification(), 6);
        server.mode = FakeTcpServer::Mode::WrongEchoFirst;
        const bool crc = type == 2;
        const std::vector<std::vector<std::uint8_t>> writes = {{1, 0x06, 0x40, 0x03, 0x03, 0x09},
                                                               {1, 0x10, 0x40, 0x04, 0x00, 0x02, 0x04, 0, 1, 0, 2}};
        for (const auto& pdu : writes) {
            const int before = server.requests;
            const PoolAnswer a = request(pdu, 8, 300, crc, true);
            EXPECT_EQ(a.ErrorCode, 0u) << int(pdu[1]);
            ASSERT_EQ(a.RxLen, crc ? 8u : 6u) << int(pdu[1]);
            EXPECT_TRUE(std::equal(pdu.begin(), pdu.begin() + 6, a.Rx.begin())) << int(pdu[1]);
            // Sent again after the time-out (more than once on a slow machine).
            EXPECT_GE(server.requests - before, 2) << int(pdu[1]);
        }
        StopLink();
    }
}

// A peer that sends a copy of its previous answer just before each answer,
// as a frame of its own or glued to the answer: every request still gets its
// own registers.
TEST_F(TcpLinkTest, CopiesOfThePreviousAnswerNeverCompleteARequest) {
    noProbes();
    for (const int type : {1, 2}) {
        for (const auto mode : {FakeTcpServer::Mode::CopyFirst, FakeTcpServer::Mode::CopyGlued}) {
            SCOPED_TRACE(std::string(type == 1 ? "Modbus TCP" : "RTU over TCP") +
                         (mode == FakeTcpServer::Mode::CopyFirst ? ", copy apart" : ", copy glued"));
            FakeTcpServer server(type == 2);
            server.mode = mode;
            readsGetTheirOwnRegisters(server, type, 1000, {0x00, 0x20, 0x40, 0x20});
        }
    }
}

// A peer that accepts and never answers: the request is repeated and the
// connection re-made a bounded number of times, then the request fails and
// the link is reported down; what is queued afterwards fails at once.
TEST_F(TcpLinkTest, SilentPeerFailsTheRequestAndTakesTheLinkDown) {
    tcpLink().timing.probeAgeTcpMs = 60000;
    FakeTcpServer server(false);
    ASSERT_TRUE(connect(1, server.port()));
    ASSERT_EQ(identification(), 6);
    ui.sink.clear();
    server.mode = FakeTcpServer::Mode::Silent;
    const int before = server.requests;
    PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 40, false, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorCode, 64u);
    const int perConnection = 4, connections = 1 + tcpLink().timing.reconnectsPerRequest;
    EXPECT_EQ(server.requests - before, perConnection * connections);
    EXPECT_EQ(server.accepted, connections);
    EXPECT_EQ(postedWhen(1), std::vector<int>{7});
    // Until the window stops the link, a request fails at once (its time-out
    // alone would take minutes).
    a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 600000, false, true);
    EXPECT_EQ(a.ErrorCode, 64u);
    EXPECT_EQ(server.requests - before, perConnection * connections);
    StopLink();
}

// A peer that drops every connection: on a request, or at once after the accept.
TEST_F(TcpLinkTest, PeerThatDropsEveryConnectionTakesTheLinkDown) {
    tcpLink().timing.probeAgeTcpMs = 60000;
    {
        FakeTcpServer server(false);
        ASSERT_TRUE(connect(1, server.port()));
        ASSERT_EQ(identification(), 6);
        ui.sink.clear();
        server.mode = FakeTcpServer::Mode::CloseOnRequest;
        const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, false, true);
        EXPECT_EQ(a.ErrorCode, 64u);
        EXPECT_EQ(server.accepted, 1 + tcpLink().timing.reconnectsPerRequest);
        EXPECT_EQ(postedWhen(1), std::vector<int>{7});
        StopLink();
    }
    {
        FakeTcpServer server(false);
        server.mode = FakeTcpServer::Mode::CloseOnAccept;
        ui.sink.clear();
        events.clear();
        ASSERT_TRUE(connect(1, server.port()));
        ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }));
        EXPECT_EQ(identification(), 27);
        QThread::msleep(100);  // and nothing after it
        EXPECT_EQ(posted(), std::vector<int>{7});
        EXPECT_LE(server.accepted, 1 + tcpLink().timing.shortConnectionsMax + tcpLink().timing.reconnectsPerRequest);
        StopLink();
    }
}

// A peer that streams bytes nobody asked for: they go at once, and a request
// queued meanwhile is sent and answered.
TEST_F(TcpLinkTest, StrayStreamDoesNotHoldRequestsBack) {
    tcpLink().settings.Pause_CommTCP_G = 30;  // the working pause between rounds
    FakeTcpServer server(false);
    ASSERT_TRUE(connect(1, server.port()));
    ASSERT_EQ(identification(), 6);
    std::thread pusher([&] { server.push(std::string(400000, 'x')); });
    movra::Event ev(false, false);
    const std::uint8_t pdu[] = {1, 0x03, 0x40, 0x00, 0x00, 0x01};
    const int slot = QueueRequest(&ev, 6, 7, pdu, true, false, 1000, false);
    ASSERT_NE(slot, 0);
    // Read 256 bytes a round, 400 kB would hold the request back for 50 s.
    EXPECT_TRUE(waitUntil([&] { return ev.isSet(); }));
    pusher.join();
    const PoolAnswer a = ReadAnswer(slot);
    ReleaseRequest(slot);
    EXPECT_EQ(a.ErrorCode, 0u);
    EXPECT_EQ(a.RxLen, 5u);
    StopLink();
}

TEST_F(TcpLinkTest, RtuOverTcpAnswersInPiecesAndBadCrc) {
    FakeTcpServer server(true);
    ASSERT_TRUE(connect(2, server.port()));
    EXPECT_EQ(identification(), 6);
    server.mode = FakeTcpServer::Mode::Pieces;
    PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x02}, 9, 1000, true, true);
    ASSERT_EQ(a.RxLen, 9u);
    EXPECT_EQ(a.word(1), 0x11);
    StopLink();

#ifdef MOVRA_DRIVESIM_PATH
    // Seven bytes with a wrong CRC: "Принято 7байт", error 65.
    Drivesim sim;
    ASSERT_TRUE(sim.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--rtu-tcp"), QStringLiteral("0"), QStringLiteral("--bad-crc")}));
    events.clear();
    linkState().LastExchangeStampMs = 0;  // the probe goes out at once
    ASSERT_TRUE(connect(2, sim.rtuPort()));
    EXPECT_EQ(identification(), 27);
    EXPECT_TRUE(panels[5].startsWith(QStringLiteral(u"СУ не обнаружена: Неверный ответ привода: контрольная сумма не сходится")))
        << panels[5].toStdString();
    a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, true, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorCode, 65u);
    EXPECT_EQ(a.ErrorText, QStringLiteral(u"Принято 7байт"));
    StopLink();
#endif
}

// A peer that answers one byte every 80 ms and never stops: each read ends
// at its request's deadline on both framings (it used to wait for 1,024
// bytes, 82 s, holding the link thread), and the link then serves the next
// request.
TEST_F(TcpLinkTest, TricklingPeerEndsEveryReadAtItsDeadline) {
    for (const int type : {2, 1}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        FakeTcpServer server(type == 2);
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(type, server.port()));
        EXPECT_EQ(identification(), 6);
        server.mode = FakeTcpServer::Mode::Trickle;
        const unsigned sent = tcpCounter(0), answers = tcpCounter(1), errors = tcpCounter(2);
        movra::Event ev(false, false);
        const std::uint8_t pdu[] = {1, 0x03, 0x40, 0x00, 0x00, 0x02};
        const int slot = QueueRequest(&ev, sizeof pdu, 9, pdu, true, false, 400, type == 2);
        ASSERT_NE(slot, 0);
        // Four transmissions of 400 ms at most, and a reconnection: far
        // below the 82 s a full buffer took.
        ASSERT_TRUE(waitUntil([&] { return ev.isSet(); }));
        const PoolAnswer a = ReadAnswer(slot);
        ReleaseRequest(slot);
        EXPECT_EQ(a.RxLen, 0u);
        EXPECT_NE(a.ErrorCode, 0u);
        // "Запросов/Ответов/Ошибок": each transmission is one request, came
        // to one answer at most and to one error, however many pieces the
        // trickle made of it.
        const unsigned sentNow = tcpCounter(0) - sent;
        EXPECT_GE(sentNow, 1u);
        EXPECT_LE(tcpCounter(1) - answers, sentNow);
        EXPECT_EQ(tcpCounter(2) - errors, sentNow);
        StopLink();
    }
}

TEST_F(TcpLinkTest, StrayBytesAreDroppedAndTheGatewaysTextIsAnError) {
    FakeTcpServer server(true);
    ASSERT_TRUE(connect(2, server.port()));
    EXPECT_EQ(identification(), 6);
    // Between requests: bytes that belong to no request go, and the link goes on.
    ASSERT_TRUE(server.push("\x01\x02\x03"));
    ASSERT_TRUE(server.push("Port already in use"));
    QThread::msleep(50);
    PoolAnswer ok = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, true, true);
    EXPECT_EQ(ok.RxLen, 7u);
    // As the answer of a request: error 128 with the text.
    server.mode = FakeTcpServer::Mode::Silent;
    movra::Event ev(false, false);
    const std::uint8_t pdu[] = {1, 0x03, 0x40, 0x00, 0x00, 0x01};
    const int slot = QueueRequest(&ev, 6, 7, pdu, true, false, 1000, true);
    ASSERT_TRUE(waitUntil([&] { return server.requests >= 3; }));
    ASSERT_TRUE(server.push("Port already in use"));
    ASSERT_TRUE(waitUntil([&] { return ev.isSet(); }))
        << server.requests << " sent " << tcpCounter(0) << " answers " << tcpCounter(1) << " bad " << tcpCounter(2)
        << " ok " << ok.RxLen << "/" << ok.ErrorCode;
    const PoolAnswer a = ReadAnswer(slot);
    ReleaseRequest(slot);
    EXPECT_EQ(a.ErrorCode, 128u);
    EXPECT_EQ(a.ErrorText, QStringLiteral("Port already in use"));
    StopLink();
}

TEST_F(TcpLinkTest, SilentServerFourTransmissionsThenReconnect) {
    tcpLink().timing.reconnectAttempts = 100;  // time enough to come back
    FakeTcpServer server(false);
    ASSERT_TRUE(connect(1, server.port()));
    EXPECT_EQ(identification(), 6);
    server.mode = FakeTcpServer::Mode::Silent;
    server.stopListeningAt = server.requests + 4;
    const unsigned sentBefore = tcpCounter(0), errorsBefore = tcpCounter(2);
    movra::Event ev(false, false);
    const std::uint8_t pdu[] = {1, 0x03, 0x40, 0x00, 0x00, 0x01};
    const int slot = QueueRequest(&ev, 6, 7, pdu, true, false, 80, false);
    ASSERT_NE(slot, 0);
    // The fourth time-out closes the socket; connects fail while the server is away.
    ASSERT_TRUE(waitUntil([&] { return posted() == std::vector<int>{202}; }));
    EXPECT_EQ(tcpCounter(0) - sentBefore, 4u);
    // Each unanswered transmission is an error of the exchange.
    EXPECT_EQ(tcpCounter(2) - errorsBefore, 4u);
    server.mode = FakeTcpServer::Mode::Answer;
    ASSERT_TRUE(server.comeBack());
    ASSERT_TRUE(waitUntil([&] { return ev.isSet(); }));
    EXPECT_EQ(postedWhen(2), (std::vector<int>{202, 203}));
    const PoolAnswer a = ReadAnswer(slot);
    ReleaseRequest(slot);
    EXPECT_EQ(a.RxLen, 5u);  // sent again on the new connection and answered
    EXPECT_EQ(tcpCounter(0) - sentBefore, 5u);
    EXPECT_EQ(server.accepted, 2);
    StopLink();
}

// A drive that never answers the identification, on both framings: every
// transmission of the probe has its journal row ended as unanswered, none of
// them left "Ожидание ответа", in the journal and in the protocol file.
TEST_F(TcpLinkTest, AnUnansweredProbeLeavesNoRowWaiting) {
    tcpLink().timing.probeTimeoutMs = 60;
    tcpLink().timing.reconnectsPerRequest = 1;
    for (const bool rtu : {false, true}) {
        SCOPED_TRACE(rtu ? "RTU over TCP" : "Modbus TCP");
        FakeTcpServer server(rtu);
        server.mode = FakeTcpServer::Mode::Silent;
        events.clear();
        ResetExchJournal();
        linkState().LastExchangeStampMs = 0;
        const QDateTime start = QDateTime::currentDateTime().addMSecs(-1);
        ASSERT_TRUE(connect(rtu ? 2 : 1, server.port()));
        EXPECT_EQ(identification(), 27);
        {
            std::shared_lock lock(exchangeJournal().ExchJournalLock);
            const ExchJournal& r = exchangeJournal().rings[DrivePing];
            // Four transmissions on each of two connections.
            EXPECT_EQ(r.fillCount, 8);
            for (int i = 0; i < r.fillCount; ++i) {
                const ExchJournalEntry& e = r.entries[std::size_t(i)];
                EXPECT_TRUE(e.answerStored) << i;
                EXPECT_NE(e.answerText, QStringLiteral(u"Ожидание ответа")) << i;
                EXPECT_EQ(e.statusText, QStringLiteral(u"Истекло время ожидания ответа")) << i;
            }
        }
        // The protocol file (kept across runs of the day) has a line for each.
        const QString protocol = protocolText();
        StopLink();
        int told = 0;
        for (const QString& line : protocol.split(QStringLiteral("\r\n"))) {
            const QDateTime at = QDateTime::fromString(line.left(23), QStringLiteral("yyyy.MM.dd;HH:mm:ss.zzz"));
            if (at.isValid() && at >= start && line.contains(QStringLiteral(u"Пинг СУ")) &&
                line.contains(QStringLiteral(u";Истекло время ожидания ответа;")))
                ++told;
        }
        EXPECT_EQ(told, 8) << protocol.toStdString();
    }
}

TEST_F(TcpLinkTest, ServerThatStaysAwayFailsTheRequestWith64) {
    FakeTcpServer server(true);
    ASSERT_TRUE(connect(2, server.port()));
    EXPECT_EQ(identification(), 6);
    server.mode = FakeTcpServer::Mode::Silent;
    server.stopListeningAt = server.requests + 4;
    const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 60, true, true);
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorCode, 64u);
    // 203 also when the attempts gave up, and then the link is down.
    EXPECT_EQ(postedWhen(3), (std::vector<int>{202, 203, 7}));
    StopLink();
}

TEST_F(TcpLinkTest, ServerClosingTheConnectionIsReconnected) {
    tcpLink().timing.reconnectAttempts = 100;
    FakeTcpServer server(false);
    ASSERT_TRUE(connect(1, server.port()));
    EXPECT_EQ(identification(), 6);
    ui.sink.clear();
    server.goAway();  // the connection closes, and the server is away a moment
    ASSERT_TRUE(waitUntil([&] { return posted() == std::vector<int>{202}; }));
    ASSERT_TRUE(server.comeBack());
    ASSERT_TRUE(waitUntil([&] { return posted() == std::vector<int>{202, 203}; }));
    const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, false, true);
    EXPECT_EQ(a.RxLen, 5u);
    EXPECT_EQ(server.accepted, 2);
    StopLink();
}

// A drive that restarts: the first connect attempt finds it still away; once
// it listens again, the link is back within a few short pauses that double,
// not after the minute that separates the attempts to a drive that stays away.
TEST_F(TcpLinkTest, ADriveBackAfterARestartIsConnectedAgainWithinSeconds) {
    TcpLinkTiming& t = tcpLink().timing;
    t.reconnectAttempts = 15;
    t.reconnectPauseMs = 60000;
    t.reconnectFirstPauseMs = 200;
    for (const bool rtu : {false, true}) {
        SCOPED_TRACE(rtu ? "RTU over TCP" : "Modbus TCP");
        FakeTcpServer server(rtu);
        events.clear();
        linkState().LastExchangeStampMs = 0;
        ASSERT_TRUE(connect(rtu ? 2 : 1, server.port()));
        EXPECT_EQ(identification(), 6);
        ui.sink.clear();
        server.goAway();
        ASSERT_TRUE(waitUntil([&] { return posted() == std::vector<int>{202}; }));
        QThread::msleep(300);
        ASSERT_TRUE(server.comeBack());
        QElapsedTimer back;
        back.start();
        ASSERT_TRUE(waitUntil([&] { return posted() == std::vector<int>{202, 203}; }));
        EXPECT_LT(back.elapsed(), 20000);  // not the minute between attempts to a drive that stays away
        const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, rtu, true);
        EXPECT_EQ(a.RxLen, rtu ? 7u : 5u);
        StopLink();
    }
}

TEST_F(TcpLinkTest, SupervisionProbesQuietLinksAndTakesRtuDownOnce) {
    tcpLink().timing.probeAgeRtuMs = 100;
    tcpLink().timing.probeAgeTcpMs = 100;
    tcpLink().timing.probeTimeoutMs = 60;
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        FakeTcpServer server(type == 2);
        events.clear();
        ui.sink.clear();
        ASSERT_TRUE(connect(type, server.port()));
        EXPECT_EQ(identification(), 6);
        // A quiet link is probed again and again.
        const int before = server.requests;
        ASSERT_TRUE(waitUntil([&] { return server.requests >= before + 2; }));
        // No probe while a drive operation polls.
        {
            const PollingOperationGuard busy;
            QThread::msleep(60);  // a probe already sent finishes
            const int during = server.requests;
            QThread::msleep(300);
            EXPECT_EQ(server.requests, during);
        }
        // The drive goes away for good: the link goes down once (on Modbus TCP
        // because it cannot be connected again, not because a probe failed).
        auto downs = [this] {
            const std::vector<int> p = posted();
            return std::count(p.begin(), p.end(), 7);
        };
        server.mode = FakeTcpServer::Mode::Silent;
        QThread::msleep(200);
        server.goAway();
        EXPECT_TRUE(waitUntil([&] { return downs() > 0; }));
        QThread::msleep(500);  // and no second one
        EXPECT_EQ(downs(), 1);
        EXPECT_FALSE(linkState().LastExchangeAlive);
        StopLink();
    }
}

// RTU over TCP: a damaged answer to the periodic identification probe is an
// answer, not a silence: the link stays (as on a serial line), the log says
// what came once, and the next read goes through. Only silence takes the
// link down, and the log says why.
TEST_F(TcpLinkTest, ABadAnswerToTheProbeKeepsTheRtuLinkAndSilenceIsToldWhenItCloses) {
    tcpLink().timing.probeAgeRtuMs = 100;
    tcpLink().timing.probeAgeTcpMs = 100;
    tcpLink().timing.probeTimeoutMs = 60;
    FakeTcpServer server(true);
    ASSERT_TRUE(connect(2, server.port()));
    ASSERT_EQ(identification(), 6);
    ui.sink.clear();
    auto downs = [this] {
        const std::vector<int> p = posted();
        return std::count(p.begin(), p.end(), 7);
    };
    auto logged = [this](const QString& start) {
        int n = 0;
        for (const QString& l : ui.sink.logLines()) n += l.startsWith(start) ? 1 : 0;
        return n;
    };
    const QString bad = QStringLiteral(u"Связь с приводом ВКЛ, неверный ответ на запрос идентификации: Неверный ответ привода");
    server.mode = FakeTcpServer::Mode::BadCrc;
    const int before = server.requests;
    ASSERT_TRUE(waitUntil([&] { return server.requests >= before + 3; }));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(downs(), 0);
    EXPECT_TRUE(linkState().LastExchangeAlive);
    EXPECT_EQ(logged(bad), 1) << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    server.mode = FakeTcpServer::Mode::Answer;
    const PoolAnswer a = request({1, 0x03, 0x40, 0x00, 0x00, 0x01}, 7, 1000, true, true);
    EXPECT_EQ(a.ErrorCode, 0u);
    EXPECT_EQ(a.RxLen, 7u);

    server.mode = FakeTcpServer::Mode::Silent;
    ASSERT_TRUE(waitUntil([&] { return downs() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(logged(QStringLiteral(u"Связь закрыта: ")), downs())
        << ui.sink.logLines().join(QLatin1Char('\n')).toStdString();
    StopLink();
}

TEST_F(TcpLinkTest, ReconnectWithinTheProbeAgeFindsNoDrive) {
    FakeTcpServer server(false);
    ASSERT_TRUE(connect(1, server.port()));
    EXPECT_EQ(identification(), 6);
    StopLink();
    events.clear();
    ASSERT_TRUE(connect(1, server.port()));  // less than 3 s after the last probe
    EXPECT_EQ(identification(), 27);
    EXPECT_EQ(panels[5], QStringLiteral(u"СУ не обнаружена"));
    StopLink();
}

}  // namespace
}  // namespace movra::test
