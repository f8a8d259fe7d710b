// The link control driven through its event table with recording hooks, and
// the link sections of the workstation INI file with their fall-backs.
#include <QFile>
#include <QTemporaryDir>

#include "core/not_built.h"
#include "core/project_model.h"
#include "core/shell_services.h"
#include "link/link_control.h"
#include "link/link_settings.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/tcp_link.h"
#include "link_fixture.h"
#include "platform/file_guard.h"
#include "platform/paths.h"

namespace movra::test {
namespace {

class LinkControlTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        resetLinkControl();
        resetShellServices();
        resetMainState();
        LinkControlHooks& h = linkControl().hooks;
        h.setPanel = [this](int i, const QString& t) { log << QStringLiteral("panel%1=%2").arg(i).arg(t); };
        h.setModemButtons = [this](int s) { log << QStringLiteral("modem%1").arg(s); };
        h.postLinkEvent = [this](int e) { posted << e; };
        h.showLinkWait = [this] { log << QStringLiteral("wait"); };
        h.closeLinkWait = [this] { log << QStringLiteral("waitClosed"); };
        h.disconnectEnabled = [] { return true; };
        h.stopDriveOperations = [this] { log << QStringLiteral("stopOps"); };
        ShellServices& sv = shellServices();
        sv.HandleTcpLinkDown = [this] {
            log << QStringLiteral("HandleDown");
            linkState().TcpLinkUp = 0;
            linkState().RtuTcpLinkUp = 0;
        };
        sv.StartSupervision = [this] { log << QStringLiteral("supervision"); };
    }
    void TearDown() override {
        resetLinkControl();
        resetShellServices();
        resetMainState();
        LinkTest::TearDown();
    }
    QStringList log;
    QList<int> posted;
};

TEST_F(LinkControlTest, DownWithoutTcpLinkOnlyResetsPanelsAndButtons) {
    linkState().TipProtocolConect = 1;
    linkState().LinkUp = 1;
    linkControl().WMLinkState(0, LinkEventDown);
    EXPECT_EQ(linkState().LinkUp, 0);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(log, (QStringList{QStringLiteral("HandleDown"), QStringLiteral(u"panel2=Нет связи "),
                                QStringLiteral("panel3="), QStringLiteral(u"panel0=Modbus TCP"),
                                QStringLiteral(u"panel1=127.000.000.001:502"), QStringLiteral("modem0")}));
    // 27 (drive not found) and unknown events change nothing.
    log.clear();
    linkControl().WMLinkState(0, LinkEventNotFound);
    linkControl().WMLinkState(0, 99);
    EXPECT_TRUE(log.isEmpty());
}

// The link panel speaks of the link type chosen: switching from the serial
// link (off) to a TCP type drops "Связь с приводом ВЫКЛ", and back again
// brings it; staying on one type leaves the panel alone.
TEST_F(LinkControlTest, ChangingTheLinkTypeChangesTheLinkPanel) {
    LinkControl& lc = linkControl();
    const struct {
        int type;
        const char16_t* panel;  // nullptr: untouched
    } steps[] = {{0, nullptr}, {0, nullptr}, {2, u"panel2=Нет связи "}, {1, nullptr}, {0, u"panel2=Связь с приводом ВЫКЛ"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.type);
        log.clear();
        linkState().TipProtocolConect = s.type;
        lc.EnableLinkControls();
        if (s.panel) EXPECT_EQ(log, QStringList{QString::fromUtf16(s.panel)});
        else EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(LinkControlTest, FoundThenDownPostsLostOnceAndLostDisconnects) {
    LinkControl& lc = linkControl();
    linkState().TipProtocolConect = 1;
    linkState().TcpLinkUp = 1;
    mainState().ProjectBuilt = 1;
    lc.WMLinkState(0, LinkEventFound);
    EXPECT_EQ(lc.state.LinkFound, 1);
    EXPECT_TRUE(linkState().LastExchangeAlive);
    EXPECT_TRUE(log.contains(QStringLiteral(u"panel2=Устройство на связи")));
    EXPECT_TRUE(log.contains("supervision"));

    log.clear();
    lc.WMLinkState(0, LinkEventDown);
    EXPECT_EQ(posted, QList<int>{LinkEventLost});
    EXPECT_EQ(lc.state.LinkFound, 0);
    EXPECT_TRUE(log.contains("HandleDown"));
    EXPECT_FALSE(linkState().LastExchangeAlive);
    lc.WMLinkState(0, LinkEventDown);
    EXPECT_EQ(posted.size(), 1);  // LinkFound was cleared first

    // 201 with the link up again: drive operations stop, the link goes down, then disconnect.
    linkState().TcpLinkUp = 1;
    log.clear();
    lc.WMLinkState(0, LinkEventLost);
    EXPECT_EQ(lc.state.LinkLost, 1);
    EXPECT_EQ(log.first(), QStringLiteral("stopOps"));
    EXPECT_TRUE(log.contains(QStringLiteral(u"panel2=Связь с контроллером потеряна!")));
    EXPECT_EQ(linkState().TcpLinkUp, 0);
}

TEST_F(LinkControlTest, ReconnectionShowsAndClosesTheWaitAndBreakingOffTakesTheLinkDown) {
    LinkControl& lc = linkControl();
    linkState().TipProtocolConect = 2;
    linkState().RtuTcpLinkUp = 1;
    lc.WMLinkState(0, LinkEventReconnecting);
    EXPECT_EQ(lc.state.LinkLost, 1);
    EXPECT_TRUE(log.contains(QStringLiteral(u"panel2=Связь с контроллером потеряна! Ожидайте, идет восстановление соединения")));
    EXPECT_TRUE(log.contains("wait"));
    lc.WMLinkState(0, LinkEventReconnected);
    EXPECT_EQ(lc.state.LinkLost, 0);
    EXPECT_TRUE(log.contains("waitClosed"));

    // "Прервать": the link goes down as a lost link does.
    lc.WMLinkState(0, LinkEventReconnecting);
    log.clear();
    lc.linkWaitClosed();
    EXPECT_EQ(lc.state.LinkLost, 0);
    EXPECT_TRUE(log.contains("HandleDown"));
    EXPECT_TRUE(log.contains(QStringLiteral(u"panel2=Нет связи ")));
    // A window closed after the reconnection ended changes nothing.
    log.clear();
    lc.linkWaitClosed();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LinkControlTest, GuardsOfTheTcpButtonsAndTheDriveWindows) {
    LinkControl& lc = linkControl();
    linkState().TipProtocolConect = 1;
    lc.sbModemClick();
    lc.sbModem1Click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList(2, notBuiltText()));
    EXPECT_FALSE(CheckEthernet());
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Нет соединения по Ethernet!!"));
    linkState().TcpLinkUp = 1;
    EXPECT_TRUE(CheckEthernet());
    linkState().TcpLinkUp = 0;
    linkState().TipProtocolConect = 0;
    EXPECT_TRUE(CheckEthernet());

    // The link button (and Alt+C) connects the configured TCP link through its
    // service, and disconnects it once it is up.
    linkState().TipProtocolConect = 1;
    mainState().ProjectBuilt = 1;
    shellServices().StartTcpLink = [this] {
        log << QStringLiteral("StartTcpLink");
        linkState().TcpLinkUp = 1;
        return true;
    };
    log.clear();
    lc.SpeedButton3Click();
    EXPECT_EQ(log, QStringList{QStringLiteral("StartTcpLink")});
    lc.SpeedButton3Click();
    EXPECT_TRUE(log.contains("stopOps"));
    EXPECT_TRUE(log.contains("HandleDown"));
    EXPECT_EQ(linkState().TcpLinkUp, 0);
}

// A TCP link the program takes down (the drive lost, a reconnection broken
// off) stays switched on: requests end without an answer, never on the
// simulation, and the values read before are old ones. Only the user's own
// disconnect, or another link type chosen, brings the simulation back.
TEST_F(LinkControlTest, OnlyTheUserSwitchesALostLinkOff) {
    LinkControl& lc = linkControl();
    LinkState& ls = linkState();
    mainState().ProjectBuilt = 1;
    ls.DebugEnabled = true;
    int simulated = 0;
    // The simulation acknowledges a write by repeating it (the frame comes with its CRC).
    setLocalExchangeEntry([&simulated](std::uint8_t*, std::uint8_t len, std::uint8_t) {
        ++simulated;
        return int(len);
    });
    const std::uint8_t pdu[] = {1, 0x06, 0x40, 0x01, 0x00, 0x78};
    // A write as the drive windows send it: true when the simulation answered.
    const auto write = [&] {
        movra::Event ev(false, false);
        const int slot = QueueRequest(&ev, 6, 8, pdu, true, false, 100, true);
        EXPECT_NE(slot, 0);
        EXPECT_TRUE(ev.isSet());
        const PoolAnswer a = ReadAnswer(slot);
        ReleaseRequest(slot);
        return a.RxLen > 0;
    };
    model().TblParam.assign(3, TParam{});
    resetSetpointReader();

    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        ls.TipProtocolConect = type;
        (type == 1 ? ls.TcpLinkUp : ls.RtuTcpLinkUp) = 1;
        ls.LinkUp = 1;
        ls.LinkSwitchedOn = true;
        lc.WMLinkState(0, LinkEventFound);
        log.clear();
        posted.clear();
        lc.WMLinkState(0, LinkEventDown);
        EXPECT_EQ(posted, QList<int>{LinkEventLost});
        lc.WMLinkState(0, LinkEventLost);
        EXPECT_TRUE(ls.LinkSwitchedOn);
        // Both buttons: connect again, or switch the link off.
        EXPECT_EQ(log.filter(QStringLiteral("modem")).last(), QStringLiteral("modem2"));
        EXPECT_FALSE(setpointValueRefreshed(0));
        EXPECT_EQ(setpointValuesNotRefreshed(), 3);
        EXPECT_FALSE(write());
        EXPECT_EQ(simulated, 0);

        log.clear();
        lc.sbModem1Click();
        EXPECT_FALSE(ls.LinkSwitchedOn);
        EXPECT_EQ(log.filter(QStringLiteral("modem")).last(), QStringLiteral("modem0"));
        EXPECT_TRUE(write());
        EXPECT_EQ(simulated, 1);
        simulated = 0;
        resetSetpointReader();
    }

    // The user's own disconnect of a link that is up leaves nothing marked old.
    ls.TcpLinkUp = 1;
    ls.TipProtocolConect = 1;
    ls.LinkUp = 1;
    ls.LinkSwitchedOn = true;
    lc.sbModem1Click();
    EXPECT_FALSE(ls.LinkSwitchedOn);
    EXPECT_TRUE(setpointValueRefreshed(0));

    // Another link type chosen switches a lost link off; the same type keeps it.
    ls.LinkSwitchedOn = true;
    lc.linkTypeChosen(1);
    EXPECT_TRUE(ls.LinkSwitchedOn);
    lc.linkTypeChosen(0);
    EXPECT_FALSE(ls.LinkSwitchedOn);
    EXPECT_EQ(ls.TipProtocolConect, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("panel5=")));  // no socket state left under a serial link
    setLocalExchangeEntry(nullptr);
    model().TblParam.clear();
    resetSetpointReader();
}

TEST_F(LinkControlTest, ConcurrentPollingHidesTheExchangeGroup) {
    LinkControlHooks& h = linkControl().hooks;
    int count = 2;
    h.pollingCount = [&] { return count; };
    h.stopExchangeLogging = [this] { log << QStringLiteral("logOff"); };
    h.setExchangeGroupVisible = [this](bool v) { log << (v ? QStringLiteral("shown") : QStringLiteral("hidden")); };
    linkControl().CheckConcurrentPolling();
    count = 1;
    linkControl().CheckConcurrentPolling();
    EXPECT_EQ(log, (QStringList{"logOff", "hidden", "shown"}));
}

class LinkIniTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        resetSerialLink();
        SetDefaultLinkSettings();
        ini = dir.filePath(QStringLiteral("movra.ini"));
    }
    void TearDown() override {
        resetSerialLink();
        SetDefaultLinkSettings();
        LinkTest::TearDown();
    }
    QTemporaryDir dir;
    QString ini;
};

TEST_F(LinkIniTest, MissingFileKeepsTheDefaultsAndCreatesNothing) {
    ReadLinkIni(ini);
    EXPECT_FALSE(QFile::exists(ini));
    const TcpLinkSettings& t = tcpLink().settings;
    EXPECT_EQ(linkSettings().Mask, QStringLiteral("255.255.255.000"));
    EXPECT_EQ(serialLink().ComPortName, QStringLiteral("COM1"));
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("115200"));
    EXPECT_EQ(serialLink().StopBits, 2);
    EXPECT_EQ(linkState().TipProtocolConect, 0);
    // No default dials another host.
    EXPECT_EQ(t.Adres, QStringLiteral("127.000.000.001"));
    EXPECT_EQ(t.AdresZ, QStringLiteral("127.000.000.001"));
    EXPECT_EQ(t.NomPort, 502);
    EXPECT_EQ(t.NomPortZ, 23);
    EXPECT_EQ(t.Adr2B, 1);
    EXPECT_EQ(linkSettings().TD2B, 2);
}

TEST_F(LinkIniTest, MissingKeysFallBackByTheirRow) {
    writeAll(ini, "[COM-port]\r\nNum=/tmp/drive-tty\r\nSpeed=12345\r\nStopBit=1\r\n"
                  "[ServTCP]\r\nPause_CommTCP=7\r\n"
                  "[ServTCPz]\r\nYes_BlocTimeCommTCPz=1\r\nAdresZ=010.000.000.001\r\n");
    linkState().DevAddr = 5;
    EXPECT_TRUE(ReadLinkIni(ini));
    const LinkSettings& s = linkSettings();
    const TcpLinkSettings& t = tcpLink().settings;
    EXPECT_EQ(serialLink().ComPortName, QStringLiteral("/tmp/drive-tty"));
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("12345"));
    EXPECT_EQ(linkState().DevAddr, 5);          // missing: unchanged
    EXPECT_EQ(serialLink().StopBits, 1);        // one and a half, though the window offers 0 and 2
    EXPECT_EQ(s.TD2B, 2);
    EXPECT_EQ(t.Adr2B, 0);                      // missing: 0, not the built-in 1
    EXPECT_EQ(linkState().TipProtocolConect, 0);
    EXPECT_EQ(t.NomPort, 502);
    EXPECT_FALSE(s.Yes_BlocTimeCommTCP);
    EXPECT_TRUE(s.Yes_BlocTimeCommTCPz);
    EXPECT_EQ(linkState().Pause_CommTCP, 7);
    EXPECT_EQ(t.AdresZ, QStringLiteral("010.000.000.001"));
    writeAll(ini, "[COM-port]\r\nAddr=0\r\n");
    EXPECT_TRUE(ReadLinkIni(ini));
    EXPECT_EQ(linkState().DevAddr, 5);          // the broadcast address 0 keeps it too
    EXPECT_TRUE(linkIniDamage().clean());
}

// The sections the program's own "Применить" writes, mutated value by value:
// each damaged value is named with file, key and value, the setting keeps
// what it had, and the next write leaves the file's text for it.
TEST_F(LinkIniTest, EveryDamagedValueIsNamedKeptAndNotWrittenOver) {
    ASSERT_TRUE(WriteLinkIni(ini));
    const QByteArray good = readAll(ini);
    ASSERT_TRUE(ReadLinkIni(ini));
    const struct {
        const char* key;
        std::vector<const char*> bad;
    } keys[] = {
        {"Addr", {"257", "x", "-1", "1.5"}},
        {"StopBit", {"abc", "3"}},
        {"TD2B", {"1", "2001", "x"}},
        {"Adr2B", {"248", "a"}},
        {"TipProtocolConect", {"1.5", "3", "tcp"}},
        {"NomPort", {"0", "65536", "abc"}},
        {"Yes_BlocTimeCommTCP", {"yes", "2"}},
        {"BlocTimeCommTCP", {"abc", "181", "0"}},
        {"Pause_CommTCP", {"41", "x"}},
        {"Pause_CommTCP_G", {"101"}},
        {"NomPortZ", {"-23"}},
        {"Yes_BlocTimeCommTCPz", {"on"}},
        {"BlocTimeCommTCPz", {"1e3"}},
        {"Pause_CommTCPz", {"0"}},
        {"Pause_CommTCPz_G", {"abc"}},
        {"GuardTimeZ", {"99999", "-1", "x"}},
    };
    for (const auto& k : keys) {
        for (const char* bad : k.bad) {
            SCOPED_TRACE(std::string(k.key) + "=" + bad);
            const QByteArray mutated = test::withIniValue(good, k.key, bad);
            ASSERT_FALSE(mutated.isEmpty());
            writeAll(ini, mutated);
            resetSerialLink();
            SetDefaultLinkSettings();
            EXPECT_FALSE(ReadLinkIni(ini));
            ASSERT_EQ(linkIniDamage().size(), 1u) << linkIniDamage().summary().toStdString();
            const FieldDamage& d = linkIniDamage().damages().front();
            EXPECT_TRUE(d.place.endsWith(QStringLiteral("] ") + QString::fromLatin1(k.key)));
            EXPECT_EQ(d.value, QString::fromLatin1(bad));
            EXPECT_TRUE(d.message().contains(QStringLiteral("movra.ini")));
            // The settings are those of the unmutated file (its values are the defaults).
            ASSERT_TRUE(WriteLinkIni(ini));
            EXPECT_EQ(readAll(ini), mutated);
        }
    }
    // A damaged value the user then sets is written.
    QByteArray mutated = good;
    mutated.replace("GuardTimeZ=100", "GuardTimeZ=99999");
    writeAll(ini, mutated);
    EXPECT_FALSE(ReadLinkIni(ini));
    tcpLink().settings.GuardTimeZ = 250;
    ASSERT_TRUE(WriteLinkIni(ini));
    EXPECT_TRUE(readAll(ini).contains("GuardTimeZ=250\r\n"));
}

// "Применить" with nothing changed: a value the user did not change stays
// as the file spells it (1.5 stop bits, an address with leading zeros), and
// the file is not written.
TEST_F(LinkIniTest, ApplyingWithNothingChangedKeepsTheFileAsItStands) {
    const QByteArray own = "[COM-port]\n; my note\nNum=COM1\nSpeed=115200\nAddr=1\nMyKey=42\nStopBit=1\nTD2B=2\n"
                           "Adr2B=0\n[Serv]\nTipProtocolConect=0\n[ServTCP]\nNomPort=502\nAdres=127.000.000.001\n";
    writeAll(ini, own);
    ReadLinkIni(ini);
    EXPECT_EQ(serialLink().StopBits, 1);
    // The window's "Применить" puts the address it shows back normalised.
    NormaliseIPv4(tcpLink().settings.Adres);
    ASSERT_TRUE(WriteLinkIni(ini));
    const QByteArray out = readAll(ini);
    EXPECT_TRUE(out.startsWith(own)) << out.toStdString();
    EXPECT_FALSE(out.contains('\r')) << "line ends changed";
}

// "Применить" after another program changed the file writes only the
// settings changed here since the read: a key only the other program
// changed keeps its value, one both changed is named in the question.
TEST_F(LinkIniTest, ApplyingAfterAnotherProgramsChangeWritesOnlyWhatChangedHere) {
    const QByteArray read = "[COM-port]\nNum=COM1\nSpeed=115200\nAddr=1\nStopBit=2\nTD2B=2\nAdr2B=0\n[Serv]\n"
                            "TipProtocolConect=0\n[ServTCP]\nNomPort=502\n";
    clearFileGuard();
    writeAll(ini, read);
    ReadLinkIni(ini);
    // The first "Применить" completes the sections; the other program then
    // changes the TCP port, and the user here the probe's time-out.
    ASSERT_TRUE(WriteLinkIni(ini));
    QByteArray now = readAll(ini);
    ASSERT_TRUE(now.startsWith(read)) << now.toStdString();
    now.replace("NomPort=502", "NomPort=503");
    writeAll(ini, now);
    linkSettings().TD2B = 3;
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(WriteLinkIni(ini));
    QByteArray expected = now;
    expected.replace("TD2B=2", "TD2B=3");
    EXPECT_EQ(readAll(ini), expected);
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral(u"изменения другой программы останутся")));
    // Both change TD2B: the question names it, "Да" writes this program's.
    QByteArray both = expected;
    both.replace("TD2B=3", "TD2B=4");
    writeAll(ini, both);
    linkSettings().TD2B = 5;
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(WriteLinkIni(ini));
    both.replace("TD2B=4", "TD2B=5");
    EXPECT_EQ(readAll(ini).toStdString(), both.toStdString());
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral("[COM-port] TD2B")))
        << ui.dialogs.records().back().text.toStdString();
    clearFileGuard();
}

// A key given twice with other values and a line before the first section
// are named; the key is not taken (neither value is known to be the
// user's), and "Применить" leaves both its lines and the stray line.
TEST_F(LinkIniTest, AKeyGivenTwiceWithOtherValuesAndLinesBeforeTheFirstSectionAreNamed) {
    const QByteArray own = "Speed=9600\n[COM-port]\nStopBit=1\n[ServTCP]\nNomPort=502\nNomPort=1502\n";
    writeAll(ini, own);
    tcpLink().settings.NomPort = 777;
    EXPECT_FALSE(ReadLinkIni(ini));
    const QString said = linkIniDamage().summary();
    EXPECT_TRUE(said.contains(QStringLiteral("NomPort")) && said.contains(QStringLiteral("1502"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Speed=9600"))) << said.toStdString();
    EXPECT_EQ(tcpLink().settings.NomPort, 777);
    EXPECT_TRUE(linkIniUnreadKeys().contains(QStringLiteral("NomPort")));
    ASSERT_TRUE(WriteLinkIni(ini));
    const QByteArray out = readAll(ini);
    EXPECT_TRUE(out.startsWith("Speed=9600\n[COM-port]\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("\nNomPort=502\n") && out.contains("\nNomPort=1502\n")) << out.toStdString();
    // The same value twice is no fault.
    writeAll(ini, "[ServTCP]\nNomPort=502\nNomPort=502\n");
    EXPECT_TRUE(ReadLinkIni(ini)) << linkIniDamage().summary().toStdString();
    EXPECT_EQ(tcpLink().settings.NomPort, 502);
}

TEST_F(LinkIniTest, WrittenSectionsReadBackAndKeepOtherSections) {
    writeAll(ini, "[Common]\r\nPath=/p/a.pjk\r\n");
    serialLink().ComPortName = QStringLiteral("ttyUSB0");
    serialLink().BaudText = QStringLiteral("250000");
    serialLink().StopBits = 0;
    linkState().ConfiguredDevAddr = 17;
    linkState().DevAddr = 9;  // the unit a drive answered from is not a setting
    linkState().TipProtocolConect = 2;
    tcpLink().settings.NomPortZ = 4001;
    linkSettings().Yes_BlocTimeCommTCP = true;
    tcpLink().settings.Pause_CommTCPz_G = 55;
    tcpLink().settings.GuardTimeZ = 40;
    ASSERT_TRUE(WriteLinkIni(ini));
    const QByteArray text = readAll(ini);
    EXPECT_TRUE(text.startsWith("[Common]\r\nPath=/p/a.pjk\r\n[COM-port]\r\nNum=ttyUSB0\r\nSpeed=250000\r\nAddr=17\r\n"
                                "StopBit=0\r\nTD2B=2\r\nAdr2B=1\r\n[Serv]\r\nTipProtocolConect=2\r\n"));
    EXPECT_TRUE(text.contains("Yes_BlocTimeCommTCP=1\r\n"));
    EXPECT_TRUE(text.contains("Pause_CommTCPz_G=55\r\nGuardTimeZ=40\r\n"));

    resetSerialLink();
    SetDefaultLinkSettings();
    ReadLinkIni(ini);
    EXPECT_EQ(serialLink().ComPortName, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("250000"));
    EXPECT_EQ(serialLink().StopBits, 0);
    EXPECT_EQ(linkState().DevAddr, 17);
    EXPECT_EQ(linkState().ConfiguredDevAddr, 17);
    EXPECT_EQ(linkState().TipProtocolConect, 2);
    EXPECT_EQ(tcpLink().settings.NomPortZ, 4001);
    EXPECT_TRUE(linkSettings().Yes_BlocTimeCommTCP);
    EXPECT_EQ(tcpLink().settings.Pause_CommTCPz_G, 55);
    EXPECT_EQ(tcpLink().settings.GuardTimeZ, 40);
    EXPECT_EQ(tcpLink().settings.Adr2B, 1);
}

}  // namespace
}  // namespace movra::test
