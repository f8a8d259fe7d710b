// An event parameter lives across sessions or is refused where it is typed.
// On the console demo with a trend block that gives one alarm state a
// parameter: the event page takes a column name for the parameter the
// netlist gives, and refuses a parameter the netlist does not give (on an
// event turned to a kind that carries parameters, and in place of the
// netlist's own). Then save (the editor's close), close, reopen, build,
// reopen, build: after each build the list holds what was taken, and no
// build says it dropped a parameter.
#include <gtest/gtest.h>

#include "console/console_event_page.h"
#include "console/console_events.h"
#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_session.h"
#include "pipeline/build_command.h"
#include "console_demo_project.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

// A trend block JT1 recording parameter 1/4 (address 132) from state 1 of
// event 0 (the demo's alarm word), its other pins on the net "0".
void addTrendBlock(const QString& net) {
    QByteArray b = readAll(net);
    QByteArray comps =
        "  (compInst \"JT1\"\r\n    (compRef \"JT1\")\r\n    (originalName \"TREND\")\r\n"
        "    (attr \"NUM\" \"11\" (isVisible False))\r\n  )\r\n"
        "  (compInst \"CONST91\"\r\n    (compRef \"CONST91\")\r\n    (originalName \"CONST\")\r\n"
        "    (compValue \"132\")\r\n  )\r\n"
        "  (compInst \"CONST92\"\r\n    (compRef \"CONST92\")\r\n    (originalName \"CONST\")\r\n"
        "    (compValue \"1\")\r\n  )\r\n"
        "  (net \"NET_JT_P1\"\r\n    (node \"JT1\" \"1\")\r\n    (node \"CONST91\" \"1\")\r\n  )\r\n"
        "  (net \"NET_JT_E1\"\r\n    (node \"JT1\" \"65\")\r\n    (node \"CONST92\" \"1\")\r\n  )\r\n";
    const qsizetype firstNet = b.indexOf("  (net \"");
    ASSERT_GT(firstNet, 0);
    b.insert(firstNet, comps);
    QByteArray zero;
    for (int pin = 2; pin <= 96; ++pin)
        if (pin != 65) zero += "    (node \"JT1\" \"" + QByteArray::number(pin) + "\")\r\n";
    const QByteArray netZero = "  (net \"0\"\r\n";
    const qsizetype at = b.indexOf(netZero);
    ASSERT_GT(at, 0);
    b.insert(at + netZero.size(), zero);
    writeAll(net, b);
}

class TrendSessionTest : public ConsoleDemoTest {
protected:
    void TearDown() override {
        resetProjectSession();
        ConsoleDemoTest::TearDown();
    }
    std::vector<TTrend_type>& list() { return consoleTables().MassTrend_type; }
    QString said() const {
        return ui.dialogs.texts().join(QLatin1Char('|')) + QLatin1Char('\n') + ui.sink.logLines().join(QLatin1Char('\n'));
    }
    // "Собрать все"; no build may say it dropped an event's parameter.
    void build() {
        ui.dialogs.clear();
        ui.sink.clear();
        N29Click();
        ASSERT_TRUE(ProjectBuilt()) << said().toStdString();
        EXPECT_FALSE(ui.sink.logLines().join(QLatin1Char('\n')).contains(QStringLiteral(u"параметры тренда взяты из netlist")))
            << said().toStdString();
    }
    // The program closed and the project opened again.
    void reopen(const QString& pjk) {
        ResetProjectModel();
        ASSERT_TRUE(OpenAnotherProject(pjk));
    }
    // The event page as the editor shows it, on the event of that ID and its
    // first parameter row.
    void select(ConsoleEventPage& page, int id) {
        page.RefrMassTrend();
        page.RefrMassPrmTrend();
        for (int row = 1; row < page.trendGrid().rowCount(); ++row)
            if (page.trendGrid().cell(row, 0) == QString::number(id)) page.trendGrid().setRow(row);
        page.StGr_TrendClick();
        ASSERT_EQ(list()[std::size_t(page.selectedEvent())].ID, id);
        page.prmGrid().setRow(1);
        page.StGr_PrmTrendClick();
    }
    // What the list says of events 0 and 1 after a build.
    void expectTheSessionsEdits() {
        ASSERT_GE(list().size(), 2u);
        const TTrend_type& alarm = list()[1];
        ASSERT_EQ(alarm.MassAdrPrm.size(), 1u);
        EXPECT_EQ(alarm.MassAdrPrm[0].Gr, 1);
        EXPECT_EQ(alarm.MassAdrPrm[0].InGr, 4);
        EXPECT_EQ(alarm.MassAdrPrm[0].NamCool, QStringLiteral(u"Iогр"));
        EXPECT_EQ(list()[0].Typ, 8);
        EXPECT_EQ(list()[0].CountPrm, 0);
        EXPECT_TRUE(list()[0].MassAdrPrm.empty());
    }
};

TEST_F(TrendSessionTest, AnEventParameterIsKeptByEveryLaterBuildOrRefusedWhereItIsTyped) {
    const QString pjk = copyDemo();
    addTrendBlock(file("demo_console.net"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenProjectFile(pjk));
    build();
    if (HasFatalFailure()) return;
    // The trend gives state 1 of the alarm word (event 1) parameter 1/4; state 0 none.
    ASSERT_GE(list().size(), 2u);
    ASSERT_EQ(list()[1].MassAdrPrm.size(), 1u);
    EXPECT_EQ(list()[1].MassAdrPrm[0].Gr, 1);
    EXPECT_EQ(list()[1].MassAdrPrm[0].InGr, 4);
    EXPECT_TRUE(list()[0].MassAdrPrm.empty());

    ConsoleFillingFlags locks;
    ConsoleEventPage page(locks);
    // The netlist's parameter gets its column name.
    select(page, 1);
    ASSERT_EQ(page.prmNumber.value(), 4);
    page.columnEdit = QStringLiteral(u"Iогр");
    EXPECT_TRUE(page.Button6Click()) << said().toStdString();
    // Another parameter in its place is refused, saying why; the name stays.
    ui.dialogs.clear();
    page.prmNumber.setValue(5);
    page.columnEdit = QStringLiteral(u"Другой");
    EXPECT_FALSE(page.Button6Click());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"не принят: netlist не дает его событию 1")))
        << said().toStdString();
    EXPECT_EQ(list()[1].MassAdrPrm[0].InGr, 4);
    EXPECT_EQ(list()[1].MassAdrPrm[0].NamCool, QStringLiteral(u"Iогр"));
    // State 0 turned into "Событие+Prm": the kind is taken, a parameter typed for it is not.
    select(page, 0);
    page.RadButSobClick(8);
    page.Button3Click();
    ASSERT_EQ(list()[0].Typ, 8);
    ui.dialogs.clear();
    page.prmGroup.setValue(1);
    page.prmNumber.setValue(1);
    page.columnEdit = QStringLiteral("Speed");
    EXPECT_FALSE(page.Button6Click());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"не принят: netlist не дает его событию 0")))
        << said().toStdString();
    EXPECT_TRUE(list()[0].MassAdrPrm.empty());

    // The editor's close, "Да" to saving the event data.
    ASSERT_TRUE(SaveIniTrend());
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        reopen(pjk);
        if (HasFatalFailure()) return;
        // Reopened, before a build: the saved choices are what was taken.
        const auto& saved = consoleTables().DMassTrend_type;
        ASSERT_GE(saved.size(), 2u);
        EXPECT_EQ(saved[0].Typ, 8);
        EXPECT_TRUE(saved[0].MassAdrPrm.empty());
        ASSERT_EQ(saved[1].MassAdrPrm.size(), 1u);
        EXPECT_EQ(saved[1].MassAdrPrm[0].NamCool, QStringLiteral(u"Iогр"));
        build();
        if (HasFatalFailure()) return;
        expectTheSessionsEdits();
        EXPECT_TRUE(IsHeadTableName(list()[1].MassAdrPrm[0].Sym));
    }
}

}  // namespace
}  // namespace movra::test

#endif
