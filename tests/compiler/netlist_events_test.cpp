// Events and trends from the journal-group and trend blocks of the netlist.
#include <gtest/gtest.h>

#include "compiler/component_model.h"
#include "compiler/netlist_events.h"
#include "core/project_file.h"
#include "compiler/netlist_trends.h"
#include "core/project_model.h"
#include "test_support.h"

namespace movra::test {
namespace {

class NetlistEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        resetEventTables();
        model().reset();
    }

    OpisComponent_type& comp(const QString& inst, const QString& value, std::initializer_list<std::pair<int, QString>> pins) {
        OpisComponent_type c;
        c.compInst = inst;
        c.compValue = value;
        for (const auto& [pin, net] : pins) c.setPinNet(pin, net);
        netlist().TblOpisComponentAll.push_back(c);
        return netlist().TblOpisComponentAll.back();
    }
    TOpisJG& jg(const QString& name, int number) {
        TOpisJG b;
        b.Name = name;
        b.Number = number;
        netlist().TblOpisJG.push_back(b);
        return netlist().TblOpisJG.back();
    }
    TOpisJT& jt(const QString& name, int number) {
        TOpisJT b;
        b.Name = name;
        b.Number = number;
        netlist().TblOpisJT.push_back(b);
        return netlist().TblOpisJT.back();
    }
    // A list parameter (display format 1) with its value texts.
    int listParam(const QString& name, int group, int number, std::vector<QString> texts) {
        TParam p;
        p.Name = name;
        p.IDGR = static_cast<std::uint8_t>(group);
        p.IDPRM = static_cast<std::uint8_t>(number);
        p.FLGPRM = 1;
        p.CompIndex = -1;  // no component of its own: found by its name
        p.Texts = std::move(texts);
        model().TblParam.push_back(p);
        return static_cast<int>(model().TblParam.size()) - 1;
    }

    ScopedUi ui;
};

// A block that finds no slot would be dropped with its events: the read
// fails naming it, the netlist and why.
TEST_F(NetlistEventsTest, BlocksAreOrderedByNumberAndStraysFailTheRead) {
    netlist().SourcePath = QStringLiteral("/x/demo.net");
    jg(QStringLiteral("JG3"), 3).PinNet[1] = QStringLiteral("E3");
    jg(QStringLiteral("JG1"), 1).PinNet[2] = QStringLiteral("E1");
    jg(QStringLiteral("JG9"), 9).PinNet[1] = QStringLiteral("E9");      // beyond count + 1 = 6
    jg(QStringLiteral("JG1B"), 1).PinNet[1] = QStringLiteral("E1B");    // second block numbered 1
    jg(QStringLiteral("JG2"), 2).PinNet[1] = QStringLiteral("0");       // a net named "0" is no event
    EXPECT_FALSE(FormNetToTrend());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0],
              QStringLiteral(u"Файл demo.net: блок JG JG9 со своими событиями не учтен: номер 9 вне ряда 1..6, "
                             u"пропуск в нумерации блоков JG\n"
                             u"Файл demo.net: блок JG JG1B со своими событиями не учтен: номер 1 уже занят другим блоком"));

    const auto& g = eventTables().MassGEventNet;
    ASSERT_EQ(g.size(), 5u);  // one slot per block; unplaced blocks leave empty slots
    EXPECT_EQ(g[0].Name, QStringLiteral("JG1"));
    ASSERT_EQ(g[0].MassGrEvent.size(), 1u);
    EXPECT_EQ(g[0].MassGrEvent[0].EventNum, 1);  // pin 2 of the first block
    EXPECT_EQ(g[1].Name, QStringLiteral("JG2"));
    EXPECT_EQ(g[1].countEvent, 0);
    EXPECT_EQ(g[2].Name, QStringLiteral("JG3"));
    EXPECT_EQ(g[2].MassGrEvent[0].EventNum, 64);
    EXPECT_TRUE(g[3].Name.isEmpty());
}

// A gap of one is closed up, as it always was: the blocks keep their order.
TEST_F(NetlistEventsTest, AGapOfOneClosesUp) {
    jg(QStringLiteral("JG1"), 1).PinNet[1] = QStringLiteral("E1");
    jg(QStringLiteral("JG3"), 3).PinNet[1] = QStringLiteral("E3");
    EXPECT_TRUE(FormNetToTrend());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(eventTables().MassGEventNet.at(1).MassGrEvent.at(0).EventNum, 32);
}

TEST_F(NetlistEventsTest, EventValuesTrendsTextsAndTheFlatForm) {
    // Parameter 0 is the event's current value: the first entry of the table counts too.
    listParam(QStringLiteral("TEK1"), 1, 2, {QStringLiteral("Норма"), QStringLiteral("Авария"), QStringLiteral("Сбой")});
    listParam(QStringLiteral("EVL"), 3, 4, {QStringLiteral("Защита"), QStringLiteral("Питание")});
    model().SpezPrmU07.EVENTGROUPLIST = 3 * 128 + 4;

    comp(QStringLiteral("TEK1"), QStringLiteral("E0"), {{1, QStringLiteral("E0")}});
    jg(QStringLiteral("JG1"), 1).PinNet[1] = QStringLiteral("E0");  // event 0

    // Trend JT1 records parameters 2/5 and 0/7, started by value 2 of event 0.
    TOpisJT& t = jt(QStringLiteral("JT1"), 1);
    t.PinNet[1] = QStringLiteral("NET_A");
    t.PinNet[2] = QStringLiteral("NET_B");
    t.PinNet[66] = QStringLiteral("NET_S");
    comp(QStringLiteral("CONST1"), QStringLiteral("261"), {{1, QStringLiteral("NET_A")}});
    comp(QStringLiteral("CONST2"), QStringLiteral("7"), {{1, QStringLiteral("NET_B")}});
    comp(QStringLiteral("CONST3"), QStringLiteral("2"), {{1, QStringLiteral("NET_S")}});  // 0 * 256 + 2

    ResolveJTConsts();
    FormNetToTrend();
    FormNetToTrend_toPogl();

    const TEventNet& e = eventTables().MassGEventNet[0].MassGrEvent[0];
    EXPECT_EQ(e.TekName, QStringLiteral("TEK1"));
    EXPECT_EQ(e.CountValue, 3);
    EXPECT_EQ(e.EventPrmAdr, 1 * 128 + 2);
    EXPECT_EQ(e.EventText, QStringLiteral(u"Защита"));  // text number EventNum of EventGroupList
    ASSERT_EQ(e.MassValue.size(), 3u);
    EXPECT_EQ(e.MassValue[2].ValueText, QStringLiteral(u"Сбой"));
    EXPECT_EQ(e.MassValue[2].TrendName, QStringLiteral("JT1"));
    EXPECT_TRUE(e.MassValue[1].TrendName.isEmpty());
    ASSERT_EQ(e.MassValue[2].MassPrm.size(), 2u);
    EXPECT_EQ(e.MassValue[2].MassPrm[0], (TTrendPrm{2, 5, 0.0f, 0, 1}));
    EXPECT_EQ(e.MassValue[2].MassPrm[1], (TTrendPrm{0, 7, 0.0f, 1, 1}));

    const TSumEventNet& sum = eventTables().SumEventNet;
    EXPECT_EQ(sum.EventGroupListAdr, 3 * 128 + 4);
    EXPECT_EQ(sum.Count, 1);
    ASSERT_EQ(sum.Events.size(), 1u);
    EXPECT_EQ(sum.Events[0].PrmAdr, 130);
    EXPECT_EQ(sum.Events[0].CountValue, 3);
    ASSERT_EQ(sum.Events[0].Values.size(), 3u);
    EXPECT_EQ(sum.Events[0].Values[2], (TEventTree{2, 2, {{0, 2, 5, 0.0f}, {1, 0, 7, 0.0f}}}));

    EXPECT_EQ(GetEventGroupText(0, 2), QStringLiteral(u"Группа событий:  Защита"));
    EXPECT_EQ(GetEventGroupText(0, 3), QString());
    EXPECT_EQ(GetEventGroupText(5, 0), QString());

    // Without an event-group list the event is named by its alarm word's
    // full name, then by the word's symbol, then by its net.
    TEventNet& edit = eventTables().MassGEventNet[0].MassGrEvent[0];
    edit.EventText.clear();
    const int tek = IndexPrmByName(QStringLiteral("TEK1"));
    ASSERT_GE(tek, 0);
    model().TblParam[std::size_t(tek)].FullName = QStringLiteral(u"Слово аварий ");
    EXPECT_EQ(GetEventGroupText(0, 2), QStringLiteral(u"Группа событий:  Слово аварий"));
    model().TblParam[std::size_t(tek)].FullName.clear();
    EXPECT_EQ(GetEventGroupText(0, 2), QStringLiteral(u"Группа событий:  TEK1"));
    edit.TekName = QStringLiteral("NOSUCH");
    EXPECT_EQ(GetEventGroupText(0, 2), QStringLiteral(u"Группа событий:  NOSUCH"));
    edit.TekName.clear();
    EXPECT_EQ(GetEventGroupText(0, 2), QStringLiteral(u"Группа событий:  ") + edit.EventNetName);
}

TEST_F(NetlistEventsTest, TrendStartsOnlyAnExistingValue) {
    listParam(QStringLiteral("TEK1"), 1, 1, {QStringLiteral("a"), QStringLiteral("b")});
    comp(QStringLiteral("TEK1"), QStringLiteral("E"), {{1, QStringLiteral("E")}});
    TOpisJG& b = jg(QStringLiteral("JG1"), 1);
    b.PinNet[1] = QStringLiteral("E");
    TOpisJT& t = jt(QStringLiteral("JT1"), 1);
    t.PinNet[66] = QStringLiteral("S");
    comp(QStringLiteral("CONST9"), QStringLiteral("2"), {{1, QStringLiteral("S")}});  // value 2 of event 0: only 2 values
    FormNetToTrend();
    FormNetToTrend_toPogl();
    for (const TREvt& v : eventTables().MassGEventNet[0].MassGrEvent[0].MassValue) EXPECT_TRUE(v.TrendName.isEmpty());
}

TEST_F(NetlistEventsTest, EventWithoutListParameterKeepsNoValues) {
    TParam p;
    p.Name = QStringLiteral("TEK1");
    p.FLGPRM = 2;  // not a list
    p.Texts = {QStringLiteral("x")};
    model().TblParam.push_back(p);
    comp(QStringLiteral("TEK1"), QStringLiteral("E"), {{1, QStringLiteral("E")}});
    jg(QStringLiteral("JG1"), 1).PinNet[1] = QStringLiteral("E");
    jg(QStringLiteral("JG2"), 2).PinNet[3] = QStringLiteral("F");  // no current parameter at all
    FormNetToTrend();
    FormNetToTrend_toPogl();
    const TSumEventNet& sum = eventTables().SumEventNet;
    ASSERT_EQ(sum.Events.size(), 2u);
    EXPECT_EQ(sum.Events[0].CountValue, 0);
    EXPECT_EQ(sum.Events[1].EventNum, 32 + 2);
    EXPECT_TRUE(sum.Events[1].Values.empty());
}

// A constant on a trend pin whose value is no integer would drop the
// trend's parameter or start unseen: the read fails naming block, pin and value.
TEST_F(NetlistEventsTest, TrendConstantsThatAreNoIntegersFailTheRead) {
    netlist().SourcePath = QStringLiteral("/x/demo.net");
    TOpisJT& t = jt(QStringLiteral("JT1"), 1);
    t.PinNet[2] = QStringLiteral("NET_A");
    t.PinNet[66] = QStringLiteral("S");
    comp(QStringLiteral("CONST1"), QStringLiteral("2.5"), {{1, QStringLiteral("NET_A")}});
    comp(QStringLiteral("CONST2"), QStringLiteral("ARasm(5)"), {{1, QStringLiteral("S")}});
    QStringList faults;
    ResolveJTConsts(&faults);
    EXPECT_FALSE(FormNetToTrend(faults));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0],
              QStringLiteral(u"Файл demo.net: блок JT1, вывод 2: константа CONST1 = «2.5» не целое число\n"
                             u"Файл demo.net: блок JT1, вывод 66: константа CONST2 = «ARasm(5)» не целое число"));
}

TEST_F(NetlistEventsTest, NegativeStateCodeIsReportedAndIgnored) {
    TOpisJT& t = jt(QStringLiteral("JT1"), 1);
    t.PinNet[70] = QStringLiteral("S");
    comp(QStringLiteral("CONST1"), QStringLiteral("-600"), {{1, QStringLiteral("S")}});
    FormNetToTrend();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Ошибка в схеме: адрес = -600в блоке JT1(S)"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, projectCaption());
    EXPECT_EQ(netlist().TblOpisJT[0].PinEventCode[70], -600);
    FormNetToTrend_toPogl();  // e < 0: nothing to start, no failure
}

}  // namespace
}  // namespace movra::test
