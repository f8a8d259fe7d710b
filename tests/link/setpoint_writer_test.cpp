// The setpoint writer: the frames it sends (0x06, 0x10 and the read-back), the
// addressing by groups, and every outcome text, against a recorded local drive.
#include "serial_fixture.h"
#include "serial_pty_peer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace movra::test {
namespace {

// A register drive on the pool's local exchange: 0x03, 0x06 and 0x10 on a map
// of registers; records every frame (without its CRC). A forced exception code
// answers every write; `silentFn` never answers that function.
class RegisterDrive {
public:
    RegisterDrive() {
        setLocalExchangeEntry([this](std::uint8_t* buf, std::uint8_t len, std::uint8_t) { return answer(buf, len); });
        linkState().DebugEnabled = true;
    }
    std::vector<Frame> frames() const {
        std::lock_guard lk(mutex_);
        return frames_;
    }
    std::map<int, std::uint16_t> regs;
    int exceptionCode = 0;
    int silentFn = 0;
    int corruptReadBack = 0;  // added to every register read
    std::function<void()> onWrite;

private:
    int finish(std::uint8_t* buf, int n) {
        appendModbusCRC(buf, static_cast<std::size_t>(n));
        return n + 2;
    }
    int answer(std::uint8_t* buf, std::uint8_t len) {
        const Frame f(buf, buf + len - 2);
        std::lock_guard lk(mutex_);
        frames_.push_back(f);
        const int fn = buf[1];
        if (fn == silentFn) return 0;
        const int reg = buf[2] << 8 | buf[3];
        if (fn != 0x03) {
            if (onWrite) onWrite();
            if (exceptionCode) {
                buf[1] = static_cast<std::uint8_t>(fn | 0x80);
                buf[2] = static_cast<std::uint8_t>(exceptionCode);
                return finish(buf, 3);
            }
        }
        if (fn == 0x06) {
            regs[reg] = static_cast<std::uint16_t>(buf[4] << 8 | buf[5]);
            return finish(buf, 6);
        }
        if (fn == 0x10) {
            regs[reg] = static_cast<std::uint16_t>(buf[7] << 8 | buf[8]);
            regs[reg + 1] = static_cast<std::uint16_t>(buf[9] << 8 | buf[10]);
            return finish(buf, 6);
        }
        if (fn == 0x03) {
            const int n = buf[5];
            buf[2] = static_cast<std::uint8_t>(2 * n);
            for (int i = 0; i < n; ++i) {
                const std::uint16_t v = static_cast<std::uint16_t>(regs[reg + i] + corruptReadBack);
                buf[3 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
                buf[4 + 2 * i] = static_cast<std::uint8_t>(v);
            }
            return finish(buf, 3 + 2 * n);
        }
        return 0;
    }
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
};

class SetpointWriterTest : public SerialTest {
protected:
    void mark(int i, std::uint16_t value) {
        model().TblParam[static_cast<std::size_t>(i)].Changed = 1;
        model().TblParam[static_cast<std::size_t>(i)].ValNew = value;
    }
    int ustWritten() const {
        int n = 0;
        for (const auto& m : ui.sink.messages()) n += m.msg == WM_UstWritten && !m.sent;
        return n;
    }
};

TEST_F(SetpointWriterTest, SixteenBitValuesAreWrittenWithFunction6AndReadBack) {
    RegisterDrive drive;
    makeParams(30);
    mark(5, 0x0102);
    mark(9, 300);
    std::vector<QString> shown;
    setpointWriter().ShowResult = [&](const QString& t) { shown.push_back(t); };
    ASSERT_TRUE(StartWriteUstToControl(0));
    EXPECT_EQ(drive.frames(), (std::vector<Frame>{{0x01, 0x06, 0x40, 0x05, 0x01, 0x02},
                                                  {0x01, 0x03, 0x40, 0x05, 0x00, 0x01},
                                                  {0x01, 0x06, 0x40, 0x09, 0x01, 0x2C},
                                                  {0x01, 0x03, 0x40, 0x09, 0x00, 0x01}}));
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral(u"Запись успешна завершена")}));
    const auto& tbl = model().TblParam;
    EXPECT_EQ(tbl[5].ValDrive, 0x0102);
    EXPECT_EQ(tbl[9].ValDrive, 300);
    EXPECT_EQ(tbl[5].Changed, 0);
    EXPECT_EQ(tbl[9].Changed, 0);
    EXPECT_EQ(ustWritten(), 1);
    EXPECT_FALSE(setpointWriter().thread);
}

TEST_F(SetpointWriterTest, ThirtyTwoBitValueIsOneFunction16WriteAndATwoRegisterRead) {
    RegisterDrive drive;
    makeParams(30);
    model().TblParam[20].FLGPRM = 7;
    model().TblParam[21].FLGPRM = 0;
    mark(20, 0x1234);
    model().TblParam[21].ValNew = 1;
    ASSERT_TRUE(StartWriteUstToControl(1));  // a setpoint-file window
    EXPECT_EQ(drive.frames(),
              (std::vector<Frame>{{0x01, 0x10, 0x40, 0x14, 0x00, 0x02, 0x04, 0x12, 0x34, 0x00, 0x01},
                                  {0x01, 0x03, 0x40, 0x14, 0x00, 0x02}}));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    // Mode 1 keeps the values as the file's, and as the drive's: it confirmed them.
    EXPECT_EQ(model().TblParam[20].ValFile, 0x1234);
    EXPECT_EQ(model().TblParam[21].ValFile, 1);
    EXPECT_EQ(model().TblParam[20].ValDrive, 0x1234);
    EXPECT_EQ(setpointValueState(20), DriveValueState::Fresh);
}

// The window's hook that shows a write's outcome is installed once at
// start-up: opening another project keeps it.
TEST_F(SetpointWriterTest, AProjectResetKeepsTheWindowsHook) {
    RegisterDrive drive;
    std::vector<QString> shown;
    setpointWriter().ShowResult = [&](const QString& t) { shown.push_back(t); };
    resetProjectSession();
    ASSERT_TRUE(setpointWriter().ShowResult);
    makeParams(12);
    mark(3, 5);
    drive.exceptionCode = 3;
    EXPECT_FALSE(StartWriteUstToControl(0));
    // Which value the drive refused, and the likely cause.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral(u"Неверные данные: привод не принял значение 5 уставки №3 (вне ее "
                                                          u"пределов в приводе?)")}));
}

TEST_F(SetpointWriterTest, GroupAddressingInTheSetpointWindowOnly) {
    RegisterDrive drive;
    makeParams(10);
    model().TblParam[4].IDGR = 3;
    model().TblParam[4].IDPRM = 7;
    mark(4, 9);
    projectSettings().ReadGroup = true;
    ASSERT_TRUE(StartWriteUstToControl(0));
    ASSERT_EQ(drive.frames().size(), 2u);
    EXPECT_EQ(drive.frames()[0], (Frame{0x01, 0x06, 0x01, 0x87, 0x00, 0x09}));  // 3 * 128 + 7 = 391
    mark(4, 10);
    ASSERT_TRUE(StartWriteUstToControl(2));
    EXPECT_EQ(drive.frames()[2], (Frame{0x01, 0x06, 0x40, 0x04, 0x00, 0x0A}));
}

TEST_F(SetpointWriterTest, RefusalsAndFailuresStopTheWriteWithTheirText) {
    struct Case {
        const char* name;
        int exceptionCode;
        int silentFn;
        int corrupt;
        bool noSimulation;
        const char* text;
        int framesSent;
        // What is known of UST 3's value afterwards: a refusal or a request
        // never sent leaves the old value; a write sent without a confirmation
        // leaves it unknown; a read-back of another value gives that value.
        DriveValueState state;
        std::uint16_t valueAfter;
    } cases[] = {
        {"exception 1", 1, 0, 0, false, "Недопустимая код функции", 1, DriveValueState::Fresh, 33},
        {"exception 2", 2, 0, 0, false, "Неверный адрес", 1, DriveValueState::Fresh, 33},
        {"exception 3", 3, 0, 0, false, "Неверные данные", 1, DriveValueState::Fresh, 33},
        {"exception 4", 4, 0, 0, false, "Отказ записи", 1, DriveValueState::Fresh, 33},
        {"exception 5", 5, 0, 0, false, "Код ошибки не расшифрован", 1, DriveValueState::Fresh, 33},
        {"exception 6", 6, 0, 0, false, "Устройство занято завершением предыдущей операции", 1,
         DriveValueState::Fresh, 33},
        {"no answer to the write", 0, 0x06, 0, false, "Не получен ответ от контроллера", 1,
         DriveValueState::Unconfirmed, 33},
        {"no answer to the read-back", 0, 0x03, 0, false, "Ошибка контроля записи", 2, DriveValueState::Unconfirmed,
         33},
        {"read-back differs", 0, 0, 1, false, "Ошибка контроля записи", 2, DriveValueState::Fresh, 2},
        {"pool refuses", 0, 0, 0, true, "Проблемы сетевой службы", 0, DriveValueState::Fresh, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDrive drive;
        drive.exceptionCode = c.exceptionCode;
        drive.silentFn = c.silentFn;
        drive.corruptReadBack = c.corrupt;
        if (c.noSimulation) linkState().DebugEnabled = false;
        makeParams(12);
        resetSetpointReader();
        model().TblParam[3].ValDrive = 33;
        model().TblParam[7].ValDrive = 77;
        for (int i : {3, 7}) markSetpointValueConfirmed(i);  // as read
        mark(3, 1);
        mark(7, 2);
        // A failed write says so to its caller, which then reads nothing after it.
        EXPECT_FALSE(StartWriteUstToControl(0));
        EXPECT_FALSE(setpointWriter().thread);
        if (c.exceptionCode == 3)  // with the value refused named
            EXPECT_TRUE(setpointWriter().LastResultText.startsWith(QString::fromUtf8(c.text) + QStringLiteral(u": привод не принял")));
        else
            EXPECT_EQ(setpointWriter().LastResultText, QString::fromUtf8(c.text));
        EXPECT_EQ(static_cast<int>(drive.frames().size()), c.framesSent);
        // Nothing counts as written; the marks are gone all the same.
        EXPECT_EQ(model().TblParam[3].ValDrive, c.valueAfter);
        EXPECT_EQ(model().TblParam[7].ValDrive, 77);
        QString why;
        EXPECT_EQ(setpointValueState(3, &why), c.state) << why.toStdString();
        if (c.state == DriveValueState::Unconfirmed) EXPECT_TRUE(why.contains(QString::fromUtf8(c.text)));
        EXPECT_EQ(setpointValueState(7), DriveValueState::Fresh);
        EXPECT_EQ(model().TblParam[3].Changed, 0);
        EXPECT_EQ(model().TblParam[7].Changed, 0);
    }
}

// On a Modbus TCP link a write the drive refuses is said as such, not as
// "no answer": the exception answer (no CRC on TCP) is accepted.
TEST_F(SetpointWriterTest, ExceptionOverModbusTcpIsSaidByItsCode) {
    makeParams(12);
    model().TblParam[3].ValDrive = 33;
    mark(3, 1);
    linkState().TipProtocolConect = 1;
    linkState().TcpLinkUp = 1;
    linkState().LinkUp = 1;
    std::atomic<bool> stop{false};
    std::vector<std::uint8_t> seen;
    std::thread server([&] {
        // The TCP link thread's part: take each request and answer exception 3.
        while (!stop) {
            ServedRequest r;
            if (!TakePendingRequest(r)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const std::uint8_t fn = r.Tx[r.HeaderLen + 1];
            seen.push_back(fn);
            const std::uint8_t answer[3] = {r.Tx[r.HeaderLen], static_cast<std::uint8_t>(fn | 0x80), 3};
            FinishServedRequest(r, answer, 3, 0, QString());
        }
    });
    const bool started = StartWriteUstToControl(0);
    stop = true;
    server.join();
    linkState().TcpLinkUp = 0;
    linkState().LinkUp = 0;
    linkState().TipProtocolConect = 0;
    EXPECT_FALSE(started);
    EXPECT_TRUE(setpointWriter().LastResultText.startsWith(QStringLiteral(u"Неверные данные: привод не принял значение")));
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x06}));
    EXPECT_EQ(model().TblParam[3].ValDrive, 33);
}

TEST_F(SetpointWriterTest, StoppedByTheUserAndNothingMarked) {
    RegisterDrive drive;
    makeParams(12);
    EXPECT_TRUE(StartWriteUstToControl(0));  // nothing marked
    EXPECT_TRUE(drive.frames().empty());
    EXPECT_EQ(ustWritten(), 0);

    mark(2, 5);
    mark(4, 6);
    drive.onWrite = [] { StopWriteUstToControl(); };
    EXPECT_FALSE(StartWriteUstToControl(0));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись прервана пользователем"));
    // The parameter in hand is finished (written and read back); the next is not tried.
    EXPECT_EQ(drive.frames().size(), 2u);
    EXPECT_EQ(model().TblParam[2].ValDrive, 5);
    EXPECT_EQ(model().TblParam[4].ValDrive, 0);
    EXPECT_EQ(model().TblParam[4].Changed, 0);
}

}  // namespace
}  // namespace movra::test
