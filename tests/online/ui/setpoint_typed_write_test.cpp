// What a value typed for a based setpoint sends to the drive, in the
// read/write window and in the setpoint file editor alike, over the serial
// link, Modbus TCP and RTU over TCP: each view ("по Base", "Проценты", "Без
// пересчета") with the drive's base table read, not read, or refused by the
// drive, and a positive, a negative, a past-the-field and a fractional value.
// The word the simulator holds afterwards is read by libmodbus over its own
// Modbus TCP port, beside the link's line; the words are worked out by hand
// from the simulator's base 8 (800).
#include "../setpoint_drivesim.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QThread>

#include <csignal>

#include <modbus.h>

#include "core/commands.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/tcp_link.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_commands_ui.h"
#include "online/ui/setpoint_file_choice.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_window.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

// UST_2 (register 0x4002) on base 8 with one decimal. The netlist's base 8
// says 1500 and the session's BaseSpoValue holds 1500 too (an offline tool,
// an earlier drive): neither may convert a value for the drive, whose base 8
// is 800.
constexpr int kUst = 2;
constexpr int kRegister = 0x4002;
constexpr int kSentinel = 777;  // what the register holds before each value

enum class Bases { Read, NotRead, Refused };
const char* basesName(Bases b) {
    return b == Bases::Read ? "bases read" : b == Bases::NotRead ? "bases not read" : "bases refused";
}

int readRegister(int port) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx) return -1;
    modbus_set_slave(ctx, 1);
    std::uint16_t v = 0;
    const bool ok = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, kRegister, 1, &v) == 1;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok ? int(v) : -1;
}

bool writeRegister(int port, int value) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx) return false;
    modbus_set_slave(ctx, 1);
    const bool ok = modbus_connect(ctx) == 0 && modbus_write_register(ctx, kRegister, value) == 1;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok;
}

class SetpointTypedWriteTest : public SetpointDrivesimTest {
protected:
    void SetUp() override {
        SetpointDrivesimTest::SetUp();
        resetMainState();
        resetShellServices();
        clearWindowRegistry();
        resetProjectFileState();
        window = std::make_unique<MainWindow>();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        writeAll(dir.filePath(QStringLiteral("p.ini")), QByteArray("[Nastr]\r\n"));
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        connectOnlineSetpointCommands(*window);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        resetSetpointReader();
        if (window) {
            for (QMdiSubWindow* f : window->mdiArea()->subWindowList()) f->close();
            QApplication::processEvents();
        }
        resetTcpLink();
        setMainSink(nullptr);
        sink.reset();
        window.reset();
        clearWindowRegistry();
        resetShellServices();
        resetMainState();
        model().BaseViewMode = BaseViewByBase;
        SetpointDrivesimTest::TearDown();
    }
    // The simulator on the pseudo-terminal and both TCP framings; its base
    // table refused (exception 2 to every file read) while SIGUSR1 holds.
    bool startAll() {
        const QString ports = dir.filePath(QStringLiteral("ports"));
        if (!startSim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"), QStringLiteral("0"),
                       QStringLiteral("--port-file"), ports, QStringLiteral("--exception"), QStringLiteral("68:02"),
                       QStringLiteral("--faults-on-signal")}))
            return false;
        if (!waitUntil([&] { return readAll(ports).contains("rtu-tcp "); }, 5000)) return false;
        for (const QByteArray& l : readAll(ports).split('\n')) {
            if (l.startsWith("tcp ")) tcpPort = l.mid(4).toInt();
            if (l.startsWith("rtu-tcp ")) rtuPort = l.mid(8).toInt();
        }
        return tcpPort > 0 && rtuPort > 0;
    }
    static void basedProject() {
        demoProject();
        model().TblParam[kUst].FLGPRM = flgWithBase(3, 8);
        model().TblPrmUnitPow[kUst].Pow = 1;
        model().BaseNames.assign(15, {});
        for (int k = 0; k < 15; ++k) model().BaseNames[std::size_t(k)].Value = 1500;
        mainState().ProjectBuilt = 1;
    }
    bool linkTo(int type) {
        StopSerialLink();
        StopLink();
        linkState().TipProtocolConect = type;
        if (type == 0) return linkUpOn(link);
        useShortTcpTiming();
        tcpLink().settings.NomPort = tcpPort;
        tcpLink().settings.NomPortZ = rtuPort;
        return StartTcpLink() && waitUntil([] { return linkState().LinkUp == 1; });
    }
    // The session's knowledge of the drive's bases before a value is typed.
    void prepare(Bases b) {
        sim.signal(SIGUSR2);
        QThread::msleep(20);
        if (b == Bases::Read) {
            ASSERT_TRUE(readDriveBaseTable());
        } else {
            // A drive reached anew: what was read before is another session's.
            ++linkState().LinkSession;
            if (b == Bases::Refused) sim.signal(SIGUSR1);
        }
        // The fault switch is the simulator's to take before the next request.
        QThread::msleep(20);
        model().BaseSpoValue.fill(1500);
    }
    // Types `text` as a paste would (the key filter of the view aside) and
    // presses Enter; the status panel's text afterwards.
    QString type(bool fileEditor, const QString& text) {
        UstCellEditors* e = fileEditor ? file->editors() : rw->editors();
        // The file editor takes an unchanged text for no edit: its value is
        // one no case types.
        model().TblParam[kUst].ValFile = 0;
        // The read/write window's editor opens on the drive's word as last known.
        model().TblParam[kUst].ValDrive = kSentinel;
        const bool opened = fileEditor ? file->startEdit(kUst) : rw->startEdit(0);
        EXPECT_TRUE(opened);
        if (!opened) return {};
        e->textEdit()->setText(text);
        QTest::keyClick(e->textEdit(), Qt::Key_Return);
        QApplication::processEvents();
        return (fileEditor ? file->statusPanel() : rw->statusPanel())->text();
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
    SetpointWindow* rw = nullptr;
    SetpointFileWindow* file = nullptr;
    int tcpPort = 0, rtuPort = 0;
};

TEST_F(SetpointTypedWriteTest, BothWindowsWriteByTheDrivesBaseOrRefuseOverEveryLink) {
    ASSERT_TRUE(startAll());
    ASSERT_TRUE(linkUpOn(link));
    basedProject();
    window->setDebugEnabled(true);
    window->command(cmd::CreateFileUst)->trigger();
    QApplication::processEvents();
    file = qobject_cast<SetpointFileWindow*>(window->childWindow(QStringLiteral("FormCreateFileUst")));
    window->command(cmd::Setpoints)->trigger();
    QApplication::processEvents();
    rw = qobject_cast<SetpointWindow*>(window->childWindow(QStringLiteral("Form17")));
    ASSERT_TRUE(file && rw);
    rw->addParameter(kUst);

    // -1: refused where it is typed, nothing sent. Every other value is
    // refused too while the drive's bases are refused: a based value is
    // checked and converted by the drive's base alone.
    const struct Case {
        int view;
        const char* typed;
        int word;
    } cases[] = {
        // The register as it stands, one decimal; its field ends at 16 bases
        // (12799 for 800, the image word's 65535) within 32767.
        {BaseViewByBase, "12,5", 125},
        {BaseViewByBase, "-1,5", -1},
        {BaseViewByBase, "3276,8", -1},  // 32768
        {BaseViewByBase, "12,25", 122},  // 122.5, ties to even
        // Per cent of the drive's 800: x * 8 (the netlist's 1500 made 1,5 % a word of 22).
        {BaseViewPercent, "1,5", 12},
        {BaseViewPercent, "-1,5", -1},   // once 0xFFFE
        {BaseViewPercent, "5000", -1},   // 40000
        {BaseViewPercent, "0,35", 3},    // 2.8
        // Image words: x * 800 / 4096.
        {BaseViewRaw, "4096", 800},
        {BaseViewRaw, "-4096", -1},
        {BaseViewRaw, "70000", -1},      // past the image word's 16 bits
        {BaseViewRaw, "100,5", 20},      // 19.63
    };
    const struct {
        const char* name;
        int type;
    } links[] = {{"serial", 0}, {"Modbus TCP", 1}, {"RTU over TCP", 2}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(linkTo(l.type));
        for (const Bases b : {Bases::Read, Bases::NotRead, Bases::Refused}) {
            for (const Case& c : cases) {
                for (const bool fileEditor : {false, true}) {
                    SCOPED_TRACE(std::string(basesName(b)) + ", view " + std::to_string(c.view) + ", «" + c.typed +
                                 "», " + (fileEditor ? "file editor" : "read/write window"));
                    ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
                    prepare(b);
                    model().BaseViewMode = c.view;
                    const QString said = type(fileEditor, QString::fromLatin1(c.typed));
                    const bool refused = c.word < 0 || b == Bases::Refused;
                    EXPECT_EQ(readRegister(tcpPort), refused ? kSentinel : c.word) << said.toStdString();
                    if (refused) {
                        EXPECT_TRUE(said.startsWith(QStringLiteral(u"Значение «%1» не").arg(QString::fromLatin1(c.typed))))
                            << said.toStdString();
                        EXPECT_EQ(model().TblParam[kUst].Changed, 0);
                    }
                    // A value refused for want of the drive's bases says so.
                    if (refused && c.word >= 0)
                        EXPECT_TRUE(said.contains(QStringLiteral(u"базы привода не прочитаны"))) << said.toStdString();
                }
            }
        }
    }
    sim.signal(SIGUSR2);
}

}  // namespace
}  // namespace movra::test

#endif
