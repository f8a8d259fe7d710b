// The serial link watching its port: a device that goes away (idle or in the
// middle of a request) is said in the protocol pane and the status bar, the
// port is closed and opened again until a drive is back under the same name; a
// port that can not be opened is said once, without a box; requests in a row
// without an answer show in the status bar.
#include "dump_drivesim_fixture.h"
#include "serial_fixture.h"
#include "serial_pty_peer.h"

#include <QFile>
#include <QTemporaryDir>

#include <mutex>

#include "link/block_transfer.h"
#include "link/drive_frames.h"

namespace movra::test {
namespace {

const QString kOn = QStringLiteral(u"Связь с приводом ВКЛ");

// Identifies itself, and answers 0x03 with register values 0x0100 + i unless silent.
PeerScript driveScript(const std::atomic<bool>* silent = nullptr) {
    return [silent](const Frame& req, int) -> std::vector<AnswerPiece> {
        if (req[1] == 0x2B) return {{identAnswer(1, "VEND", "PROD", "ver 1.02"), 0}};
        if (req[1] != 0x03 || (silent && *silent)) return {};
        const int n = req[5];
        Frame f = {req[0], 0x03, static_cast<std::uint8_t>(2 * n)};
        for (int i = 0; i < n; ++i) {
            f.push_back(0x01);
            f.push_back(static_cast<std::uint8_t>(i));
        }
        return {{crcFrame(f), 0}};
    };
}

class SerialSupervisionTest : public SerialTest {
protected:
    void SetUp() override {
        SerialTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        serialLink().timing.searchPauseMs = 30;
        // Panel texts arrive on the main thread, the protocol pane's from the link thread.
        serialLink().StatusPanel = [this](int i, const QString& t) { panels.push_back(QString::number(i) + t); };
        serialLink().ExchangeMemo = [this](const QStringList& lines) {
            std::lock_guard lk(memoMutex);
            memo.push_back(lines.value(1));
        };
    }
    std::vector<QString> memoTexts() {
        std::lock_guard lk(memoMutex);
        return memo;
    }
    void clearRecords() {
        panels.clear();
        std::lock_guard lk(memoMutex);
        memo.clear();
    }
    QString lastPanel2() const {
        for (auto it = panels.rbegin(); it != panels.rend(); ++it)
            if (it->startsWith(QLatin1Char('2'))) return it->mid(1);
        return {};
    }
    // The port name the link uses, a symbolic link, now leads to this drive's line.
    void pointAt(const PtyPeer& peer) {
        QFile::remove(portLink);
        ASSERT_TRUE(QFile::link(peer.path(), portLink));
    }
    static PoolAnswer readOne(ExchangeOutcome* outcome = nullptr) {
        movra::Event ev;
        PoolAnswer a;
        const ExchangeOutcome o = exchangeRequest(readRegistersRequest(1, 0x4000, 1), linkRow(), ev, a);
        if (outcome) *outcome = o;
        return a;
    }

    QTemporaryDir dir;
    const QString portLink = dir.filePath(QStringLiteral("drive"));
    std::vector<QString> panels;
    std::mutex memoMutex;
    std::vector<QString> memo;
};

TEST_F(SerialSupervisionTest, PortThatWentAwayIsReportedAndReopenedWhenTheDriveIsBack) {
    const QString down = kOn + QStringLiteral(u": порт ") + portLink + QStringLiteral(u" недоступен");
    for (const bool midRequest : {false, true}) {
        SCOPED_TRACE(midRequest ? "while a request waits for its answer" : "while the link is idle");
        clearRecords();
        std::atomic<bool> silent{midRequest};
        auto peer = std::make_unique<PtyPeer>(driveScript(&silent));
        ASSERT_TRUE(peer->ok());
        pointAt(*peer);
        ASSERT_TRUE(linkUpOn(portLink));
        EXPECT_EQ(mainState().statusText(), QStringLiteral(u"VEND PROD ver 1.02, адрес 1"));

        PoolAnswer pending;
        std::thread requester;
        if (midRequest) {
            serialLink().timing.readConstantMs = 5000;  // the answer is long awaited, the hang-up is not
            requester = std::thread([&] { pending = readOne(); });
            ASSERT_TRUE(waitUntil([&] { return !peer->driveRequests().empty(); }));
        }
        peer.reset();  // the drive and its line go away
        // The device's name goes with it (as a USB adapter's does): the pseudo-terminal
        // number it named may be handed to another process meanwhile.
        QFile::remove(portLink);
        ASSERT_TRUE(waitUntil([&] { return linkState().LinkUp == 0 && lastPanel2() == down; }));
        if (midRequest) {
            requester.join();
            EXPECT_EQ(pending.RxLen, 0u);
            EXPECT_EQ(pending.ErrorCode, 255u);
        }
        // The old drive's identification is no longer shown.
        EXPECT_TRUE(mainState().statusText().isEmpty());
        const auto msgs = ui.sink.messages();
        EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(), [](const auto& m) { return m.msg == WM_StatusText; }));
        // Several reopening attempts later the failure is still said once.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200) waitUntil([] { return false; }, 20);
        EXPECT_EQ(memoTexts(), (std::vector<QString>{QStringLiteral(u"Порт ") + portLink +
                                                     QStringLiteral(u": устройство отключено. Порт закрыт, "
                                                                    u"повторное открытие раз в секунду")}));
        // Nothing waits for the vanished device meanwhile: a request ends at
        // once without an answer (the link is still switched on).
        ExchangeOutcome outcome{};
        const PoolAnswer none = readOne(&outcome);
        EXPECT_EQ(outcome, ExchangeOutcome::Answered);
        EXPECT_EQ(none.RxLen, 0u);
        EXPECT_EQ(none.ErrorCode, 255u);

        // A drive on a new line under the same name.
        serialLink().timing.readConstantMs = 150;
        PtyPeer back(driveScript());
        pointAt(back);
        ASSERT_TRUE(waitUntil([&] { return linkState().LinkUp == 1 && lastPanel2() == kOn; }));
        EXPECT_GE(back.probes(), 1);
        EXPECT_EQ(mainState().statusText(), QStringLiteral(u"VEND PROD ver 1.02, адрес 1"));
        const std::vector<QString> lines = memoTexts();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], QStringLiteral(u"Порт ") + portLink + QStringLiteral(u" снова открыт"));
        const PoolAnswer a = readOne();
        EXPECT_EQ(a.RxLen, 7u);
        EXPECT_EQ(back.driveRequests().size(), 1u);
        StopSerialLink();
        EXPECT_EQ(lastPanel2(), QStringLiteral(u"Связь с приводом ВЫКЛ"));
    }
}

TEST_F(SerialSupervisionTest, PortThatCanNotBeOpenedIsSaidOnceWithoutABox) {
    const QString port = QStringLiteral("/nonexistent/movra-port");
    serialLink().ComPortName = port;
    StartSerialLink();
    ASSERT_TRUE(waitUntil([&] { return panels.size() >= 2; }));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) waitUntil([] { return false; }, 20);
    StopSerialLink();
    EXPECT_EQ(panels, (std::vector<QString>{QStringLiteral("2") + kOn,
                                            QStringLiteral("2") + kOn + QStringLiteral(u": порт ") + port +
                                                QStringLiteral(u" недоступен"),
                                            QStringLiteral(u"2Связь с приводом ВЫКЛ"), QStringLiteral("3")}));
    const QString line = QStringLiteral(u"Порт ") + port + QStringLiteral(u" не открывается: устройство не найдено");
    EXPECT_EQ(memoTexts(), (std::vector<QString>{line}));
    // The log pane takes the note on the main thread.
    ASSERT_TRUE(waitUntil([&] { return !ui.sink.logLines().isEmpty(); }));
    EXPECT_EQ(ui.sink.logLines(), QStringList{line});
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(SerialSupervisionTest, UnansweredRequestsInARowShowInTheStatusBar) {
    std::atomic<bool> silent{true};
    serialLink().timing.readConstantMs = 20;
    PtyPeer peer(driveScript(&silent));
    ASSERT_TRUE(linkUpOn(peer.path()));
    // The drive that answers after a silence may be another one on the line:
    // the session moves on when the silence begins and when it ends, so no
    // base table read before it converts a value after it.
    const std::uint32_t session = linkState().LinkSession;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readOne().RxLen, 0u);
    ASSERT_TRUE(waitUntil([&] { return lastPanel2() == kOn + QStringLiteral(u", без ответа подряд: 3"); }));
    EXPECT_EQ(serialLink().Unanswered, 3);
    const std::uint32_t silentSession = linkState().LinkSession;
    EXPECT_NE(silentSession, session);
    // A silent drive leaves the port and the link as they are.
    EXPECT_EQ(linkState().LinkUp, 1);
    silent = false;
    EXPECT_EQ(readOne().RxLen, 7u);
    ASSERT_TRUE(waitUntil([&] { return lastPanel2() == kOn; }));
    EXPECT_EQ(serialLink().Unanswered, 0);
    EXPECT_NE(linkState().LinkSession, silentSession);
    std::vector<QString> counts;
    for (const QString& p : panels)
        if (p.contains(QStringLiteral(u"без ответа"))) counts.push_back(p.section(QLatin1Char(' '), -1));
    EXPECT_EQ(counts, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(memoTexts().empty());
}

#ifdef MOVRA_DRIVESIM_PATH

class SerialDrivesimSupervisionTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        serialLink().timing.searchPauseMs = 30;
        serialLink().StatusPanel = [this](int i, const QString& t) {
            if (i == 2) panel2.push_back(t);
        };
    }
    std::vector<QString> panel2;
};

TEST_F(SerialDrivesimSupervisionTest, StoppedSimulatorIsNoticedAndReachedAgainOnceItIsBack) {
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(linkUpOn(link));
    const QString ident = mainState().statusText();
    EXPECT_FALSE(ident.isEmpty());
    demoParams();
    const auto readOnce = [] {
        if (!StartReadUstFromControll(0)) return false;
        return waitUntil([] { return !setpointReaderRegistered(); });
    };
    ASSERT_TRUE(readOnce());
    EXPECT_EQ(model().TblParam[0].ValDrive, 1000);
    EXPECT_TRUE(setpointValueRefreshed(0));

    sim.stop();
    ASSERT_TRUE(waitUntil([&] { return linkState().LinkUp == 0 && !panel2.empty() && panel2.back().contains(u"недоступен"); }));
    EXPECT_TRUE(mainState().statusText().isEmpty());
    // A read now ends, its old values kept and marked as not refreshed.
    ASSERT_TRUE(readOnce());
    EXPECT_EQ(model().TblParam[0].ValDrive, 1000);
    EXPECT_FALSE(setpointValueRefreshed(0));
    EXPECT_EQ(setpointValuesNotRefreshed(), 12);

    QFile::remove(link);
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(waitUntil([&] { return linkState().LinkUp == 1 && panel2.back() == kOn; }));
    EXPECT_EQ(mainState().statusText(), ident);
    model().TblParam[0].ValDrive = 0;
    ASSERT_TRUE(readOnce());
    EXPECT_EQ(model().TblParam[0].ValDrive, 1000);
    EXPECT_TRUE(setpointValueRefreshed(0));
    EXPECT_EQ(setpointValuesNotRefreshed(), 0);
}

#endif

}  // namespace
}  // namespace movra::test
