// Groups, menus and journal tables from small netlists.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/func_order.h"
#include "compiler/groups_builder.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "test_support.h"

namespace movra {
namespace {

using test::NetlistWriter;

// The fixture swaps the compiler's resetProject hook for a counter that expects newProject false
// and returns true, then restores the saved hook in TearDown. Tests read resets to see how many
// failed builds asked for a project reset: 0 on success, 1 for each failing build call. SetUp
// writes the netlist header before any component is added.
class GroupsBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        model().reset();
        savedReset_ = netCompilerHooks().resetProject;
        netCompilerHooks().resetProject = [this](bool newProject) {
            ++resets;
            EXPECT_FALSE(newProject);
            return true;
        };
        w.header();
    }
    void TearDown() override {
        netCompilerHooks().resetProject = savedReset_;
        resetNetlist();
        model().reset();
    }
    // Parameters using these groups (number in group 1).
    static void useGroups(std::initializer_list<int> groups) {
        for (int g : groups) {
            TParam p;
            p.IDGR = static_cast<std::uint8_t>(g);
            p.IDPRM = 1;
            p.FLGPRM = 3;
            model().TblParam.push_back(p);
        }
    }
    // Derives nets from the pins written so far, then adds the SPARE net. The file is saved as
    // drive.net and read back into the global netlist. It must be called after all components are
    // written.
    void read() {
        w.netsFromPins();
        // The reader wants at least one net block.
        w.net(QStringLiteral("SPARE"));
        const QString path = dir.filePath(QStringLiteral("drive.net"));
        w.save(path);
        // An ASSERT inside this void helper only returns from the helper, so a test that calls it
        // keeps running after a read failure.
        ASSERT_TRUE(ReadNetList(path));
    }
    // Linear search of the component table by instance name, returning -1 when absent. Tests use
    // it to check the CompIndex fields.
    int compIndex(const QString& inst) const {
        const auto& t = netlist().TblOpisComponentAll;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].compInst == inst) return static_cast<int>(i);
        return -1;
    }
    // The Gr of every group record, in table order, to check how BuildGroups sorted them.
    std::vector<int> groupNumbers() const {
        std::vector<int> out;
        for (const TGroup& g : model().TblGroup) out.push_back(g.Gr);
        return out;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
    NetlistWriter w;
    int resets = 0;

private:
    // The resetProject hook that was in place before SetUp, restored in TearDown.
    std::function<bool(bool)> savedReset_;
};

// Groups 12, 3, 7, 3 come out as 3, 7, 12: sorted, with the repeated 3 kept once. With no group
// component, each gets the default name, Flags 15, no component, no parent and Order 1 to 3. A
// successful build triggers no reset.
TEST_F(GroupsBuilderTest, WithoutGroupComponentsEveryGroupInUseIsPlainInNumberOrder) {
    w.component(QStringLiteral("U1"), QStringLiteral("AND2")).pin(1, QStringLiteral("N1"));
    read();
    useGroups({12, 3, 7, 3});
    // A default parameter adds no group.
    TParam none;  // group 99 number 99: no group
    model().TblParam.push_back(none);
    // Format 14 keeps this parameter out of the groups even though it names group 50, so 50 is
    // absent from the result.
    TParam jrnRef;  // display format 14 belongs to no group
    jrnRef.IDGR = 50;
    jrnRef.IDPRM = 1;
    jrnRef.FLGPRM = 14;
    model().TblParam.push_back(jrnRef);

    ASSERT_TRUE(BuildGroups());
    EXPECT_EQ(groupNumbers(), (std::vector<int>{3, 7, 12}));
    for (std::size_t i = 0; i < model().TblGroup.size(); ++i) {
        const TGroup& g = model().TblGroup[i];
        EXPECT_EQ(g.Name, QStringLiteral(u"Группа"));
        EXPECT_EQ(g.Flags, 15);
        EXPECT_EQ(g.HasComp, 0);
        EXPECT_EQ(g.CompIndex, -1);
        EXPECT_EQ(g.Parent, -1);
        EXPECT_EQ(g.Order, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(resets, 0);
}

// Only a default parameter exists, so no group is in use. BuildGroups still succeeds, clears the
// record left from an earlier build, and shows a single error dialog instead of a log line.
TEST_F(GroupsBuilderTest, NoParameterInAnyGroupWarnsAndBuildsNoGroups) {
    w.component(QStringLiteral("GRP1"), QStringLiteral("GRP")).pin(2, QStringLiteral("N1"));
    read();
    model().TblParam.push_back(TParam{});  // 99/99
    model().TblGroup.push_back(TGroup{});   // left from an earlier build

    EXPECT_TRUE(BuildGroups());
    EXPECT_TRUE(model().TblGroup.empty());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    const DialogRecord r = ui.dialogs.records()[0];
    EXPECT_EQ(r.text, QStringLiteral(u"Не задана привязка параметров к группам!"));
    EXPECT_EQ(r.caption, QStringLiteral(u"Ошибка"));
    EXPECT_EQ(r.flags & mb::IconMask, mb::IconError);
}

// GRP5 passes the number check. The other three fail and are logged in netlist order. One failed
// build means one reset.
TEST_F(GroupsBuilderTest, BadGroupNumbersFailWithTheirLines) {
    w.component(QStringLiteral("GRP100"), QStringLiteral("GRP"));
    w.component(QStringLiteral("GRPx"), QStringLiteral("GRP"));
    w.component(QStringLiteral("MGRPy"), QStringLiteral("MGRP"));
    w.component(QStringLiteral("GRP5"), QStringLiteral("GRP"));
    read();
    useGroups({1});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(), (QStringList{QStringLiteral(u"Группа GRP100 имеет неверный номер!"),
                                               QStringLiteral(u"Группа GRPx имеет неверный номер!"),
                                               QStringLiteral(u"Группа MGRPy имеет неверный номер!")}));
    EXPECT_TRUE(ui.sink.logPanelShown());
    EXPECT_EQ(ui.sink.logColor(), 0xFF000000u);
    EXPECT_EQ(resets, 1);
}

// Two groups of one kind with one NUM have no order anybody chose: the build
// fails naming both and where each number comes from. A menu group and a
// group may share a number (the demo's MGRP1 and GRP1 both carry NUM 1), and
// groups without NUM are not compared.
TEST_F(GroupsBuilderTest, TwoGroupsOfOneKindWithOneNumFailNamingBoth) {
    // MGRP1 and GRP1 share NUM 3 without conflict because they are of different kinds. GRP1's "3"
    // and GRP2's "03" both read as 3 and clash. GRP3 and GRP4 have no NUM and are not compared. On
    // failure TblGroup stays empty.
    w.component(QStringLiteral("MGRP1"), QStringLiteral("MGRP")).attr(QStringLiteral("NUM"), QStringLiteral("3"));
    w.component(QStringLiteral("GRP1"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("3"));
    w.component(QStringLiteral("GRP2"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("03"));
    w.component(QStringLiteral("GRP3"), QStringLiteral("GRP"));
    w.component(QStringLiteral("GRP4"), QStringLiteral("GRP"));
    read();
    useGroups({1, 2, 3, 4});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(),
              QStringList{QStringLiteral(u"Группы GRP1 и GRP2 имеют одинаковый порядковый номер NUM = 3 (GRP1: в схеме; "
                                         u"GRP2: в схеме): их порядок в дереве уставок не определен. Задайте им разные "
                                         u"NUM.")});
    EXPECT_TRUE(model().TblGroup.empty());
}

// GRP5 exists as a component, but no parameter uses group 5. The build fails even though group 1
// is fine.
TEST_F(GroupsBuilderTest, GroupComponentWithoutParametersFails) {
    w.component(QStringLiteral("GRP5"), QStringLiteral("GRP"));
    w.component(QStringLiteral("GRP1"), QStringLiteral("GRP"));
    read();
    useGroups({1});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Группа 5 отсутствует в системе параметров!")});
    EXPECT_EQ(resets, 1);
}

// Expected order: group 7, which has no component, first. Then MGRP2 (NUM 1) before MGRP1 (NUM 2),
// and GRP3 last with no NUM. Names come from the component value, otherwise the default. Flags are
// 7 for a menu group without FLAGS, 9 from MGRP1's attribute, and 15 for GRP3's FLAGS 0. Help is
// trimmed.
TEST_F(GroupsBuilderTest, OrderPlainGroupsFirstThenNumThenUnnumberedAndParents) {
    // Group 7 has no component (Order 0); menu groups with NUM 2 and 1; GRP3
    // without NUM keeps its place at the end. GRP3's pin 1 hangs it under MGRP1.
    w.component(QStringLiteral("GRP3"), QStringLiteral("GRP"))
        .value(QStringLiteral("Скорость"))
        .attr(QStringLiteral("FLAGS"), QStringLiteral("0"))
        .attr(QStringLiteral("HELP"), QStringLiteral("  справка  "))
        .attr(QStringLiteral("NUMFILE"), QStringLiteral("12"))
        .pin(1, QStringLiteral("TOP"))
        .pin(2, QStringLiteral("G3"));
    w.component(QStringLiteral("MGRP1"), QStringLiteral("MGRP"))
        .attr(QStringLiteral("NUM"), QStringLiteral("2"))
        .attr(QStringLiteral("FLAGS"), QStringLiteral("9"))
        .pin(2, QStringLiteral("TOP"));
    w.component(QStringLiteral("MGRP2"), QStringLiteral("MGRP"))
        .value(QStringLiteral("Меню"))
        .attr(QStringLiteral("NUM"), QStringLiteral("1"))
        .pin(1, QStringLiteral("TOP"))
        .pin(2, QStringLiteral("M2"));
    read();
    useGroups({7, 3});

    ASSERT_TRUE(BuildGroups());
    // After sorting, index 2 is MGRP1, whose pin 2 is on TOP. Each group with pin 1 on TOP gets
    // Parent 2.
    ASSERT_EQ(groupNumbers(), (std::vector<int>{7, 2, 1, 3}));
    const auto& g = model().TblGroup;
    EXPECT_EQ(g[0].HasComp, 0);
    EXPECT_EQ(g[1].Name, QStringLiteral(u"Меню"));
    EXPECT_EQ(g[1].IsMenu, 1);
    EXPECT_EQ(g[1].Flags, 7);
    EXPECT_EQ(g[2].Name, QStringLiteral(u"Группа"));
    EXPECT_EQ(g[2].Flags, 9);
    EXPECT_EQ(g[3].Name, QStringLiteral(u"Скорость"));
    EXPECT_EQ(g[3].Flags, 15);
    EXPECT_EQ(g[3].Help, QStringLiteral(u"справка"));
    EXPECT_EQ(g[3].VERPO, 0);
    EXPECT_EQ(g[3].NUMFILE, 12);
    EXPECT_EQ(g[3].CompIndex, compIndex(QStringLiteral("GRP3")));
    for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i].Order, static_cast<int>(i) + 1);
    // GRP3 and MGRP2 both have pin 1 on the net of MGRP1's pin 2.
    EXPECT_EQ(g[3].Parent, 2);
    EXPECT_EQ(g[1].Parent, 2);
    EXPECT_EQ(g[2].Parent, -1);
    EXPECT_EQ(g[0].Parent, -1);
}

// Only the menu group's missing pin 2 is logged, once. GRP1 and GRP2 also lack pin 2 but produce
// no line.
TEST_F(GroupsBuilderTest, MenuGroupWithOpenPin2IsReportedOnce) {
    w.component(QStringLiteral("GRP1"), QStringLiteral("GRP")).pin(1, QStringLiteral("A"));
    w.component(QStringLiteral("GRP2"), QStringLiteral("GRP")).pin(1, QStringLiteral("B"));
    w.component(QStringLiteral("MGRP4"), QStringLiteral("MGRP")).pin(1, QStringLiteral("C"));
    read();
    useGroups({1, 2});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Для MGRP4/MGRP не подключен вывод номер 2")});
}

// An empty NUM is damage, never the end of the component's attributes; a
// negative one leaves the group unnumbered.
TEST_F(GroupsBuilderTest, NumAttributeEmptyFailsAndNegativeIsIgnored) {
    w.component(QStringLiteral("GRP1"), QStringLiteral("GRP"))
        .attr(QStringLiteral("NUM"), QStringLiteral(""))
        .attr(QStringLiteral("NUMFILE"), QStringLiteral("5"));
    w.component(QStringLiteral("GRP2"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("-3"));
    w.component(QStringLiteral("GRP3"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("0"));
    read();
    useGroups({1, 2, 3});
    // The empty NUM stops the build with one line that names the component, the attribute and the
    // empty value.
    EXPECT_FALSE(BuildGroups());
    ASSERT_EQ(ui.sink.logLines().size(), 1);
    EXPECT_TRUE(ui.sink.logLines()[0].contains(QStringLiteral(u"компонент GRP1, атрибут NUM = \"\": не число")))
        << ui.sink.logLines()[0].toStdString();

    // A second netlist without the empty NUM. GRP1 keeps NUMFILE 5, so its remaining attributes
    // are still read.
    NetlistWriter w2;
    w2.header();
    w2.component(QStringLiteral("GRP1"), QStringLiteral("GRP")).attr(QStringLiteral("NUMFILE"), QStringLiteral("5"));
    w2.component(QStringLiteral("GRP2"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("-3"));
    w2.component(QStringLiteral("GRP3"), QStringLiteral("GRP")).attr(QStringLiteral("NUM"), QStringLiteral("0"));
    // Replacing the writer makes read() save only the new components. Clearing the sink keeps only
    // this run's lines in the failure message.
    w = w2;
    read();
    ui.sink.clear();
    ASSERT_TRUE(BuildGroups()) << ui.sink.logLines().join(u'\n').toStdString();
    // GRP3 (NUM 0) first, the others unnumbered in their order.
    EXPECT_EQ(groupNumbers(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(model().TblGroup[1].NUMFILE, 5);
}

// Records are ordered by Order, then Gr, up to the first record with Order -1. From (8,-1) on,
// everything keeps its place, so (2,0) stays last despite its Order 0.
TEST(SortGroupsTest, SortsUpToTheFirstUnorderedRecordByOrderThenGroup) {
    auto grp = [](int gr, int order) {
        TGroup g;
        g.Gr = static_cast<std::uint8_t>(gr);
        g.Order = order;
        return g;
    };
    std::vector<TGroup> t{grp(9, 2), grp(5, 0), grp(4, 2), grp(1, 0), grp(8, -1), grp(2, 0)};
    SortGroups(t);
    std::vector<std::pair<int, int>> got;
    for (const TGroup& g : t) got.emplace_back(g.Gr, g.Order);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {5, 0}, {4, 2}, {9, 2}, {8, -1}, {2, 0}}));
}

struct JournalCase {
    bool poliLang;
};

// Reuses the groups fixture and runs each test with YesPoliLang off and on.
class JournalRecordsTest : public GroupsBuilderTest, public ::testing::WithParamInterface<JournalCase> {};

// With YesPoliLang the records go to TblJrnRecN, otherwise to TblJrnRec; the other table stays
// empty. Records keep netlist order (1, 10, 2), not numeric order. A record's Group comes from the
// group whose pin 2 shares the record's pin 1 net.
TEST_P(JournalRecordsTest, RecordsInTextOrderLinkedToTheirGroup) {
    model().ProjectNastr.YesPoliLang = GetParam().poliLang ? 1 : 0;
    w.component(QStringLiteral("GRP2"), QStringLiteral("GRP")).pin(2, QStringLiteral("J"));
    w.component(QStringLiteral("JRN1"), QStringLiteral("JRN"))
        .value(QStringLiteral("Авария"))
        .attr(QStringLiteral("FLAGS"), QStringLiteral("0"))
        .pin(1, QStringLiteral("J"));
    w.component(QStringLiteral("JRN10"), QStringLiteral("JRN"))
        .attr(QStringLiteral("FLAGS"), QStringLiteral("255"))
        .attr(QStringLiteral("HELP"), QStringLiteral(" помощь "))
        .pin(1, QStringLiteral("X"));
    w.component(QStringLiteral("JRN2"), QStringLiteral("JRN")).pin(1, QStringLiteral("J"));
    read();
    useGroups({1, 2});

    ASSERT_TRUE(BuildGroups());
    struct Got {
        int num, group, flags;
        QString name, help;
        int comp;
    };
    std::vector<Got> got;
    auto collect = [&](const auto& table) {
        for (const auto& r : table) got.push_back({r.Num, r.Group, r.Flags, r.Name, r.Help, r.CompIndex});
    };
    if (GetParam().poliLang) {
        collect(model().TblJrnRecN);
        EXPECT_TRUE(model().TblJrnRec.empty());
    } else {
        collect(model().TblJrnRec);
        EXPECT_TRUE(model().TblJrnRecN.empty());
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].num, 1);
    EXPECT_EQ(got[1].num, 10);
    EXPECT_EQ(got[2].num, 2);
    EXPECT_EQ(got[0].name, QStringLiteral(u"Авария"));
    // JRN10 has no value, so it gets the default name.
    EXPECT_EQ(got[1].name, QStringLiteral(u"ЖЗ"));
    EXPECT_EQ(got[0].flags, 0x20);
    EXPECT_EQ(got[1].flags, 0xE7);
    EXPECT_EQ(got[2].flags, 0x37);  // out of range: the default stays
    EXPECT_EQ(got[1].help, QStringLiteral(u"помощь"));
    EXPECT_EQ(got[0].comp, compIndex(QStringLiteral("JRN1")));
    // Group 2 is record 1 of TblGroup; its item kind becomes 3.
    EXPECT_EQ(got[0].group, 1);
    EXPECT_EQ(got[1].group, 0);
    EXPECT_EQ(got[2].group, 1);
    // Group 2, which has journal records under it, changes from Flags 15 to 0x1F. Group 1 keeps
    // 15.
    EXPECT_EQ(model().TblGroup[1].Flags, 0x1F);
    EXPECT_EQ(model().TblGroup[0].Flags, 15);
}

INSTANTIATE_TEST_SUITE_P(BothLanguageModes, JournalRecordsTest, ::testing::Values(JournalCase{false}, JournalCase{true}));

// JRN4 has no pin 1 and JRNa has no numeric suffix. Both are logged, in netlist order, from one
// failed build with one reset.
TEST_F(GroupsBuilderTest, JournalRecordErrors) {
    w.component(QStringLiteral("JRN4"), QStringLiteral("JRN"));
    w.component(QStringLiteral("JRNa"), QStringLiteral("JRN")).pin(1, QStringLiteral("J"));
    read();
    useGroups({1});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(), (QStringList{QStringLiteral(u"Для JRN4/JRN не подключен вывод номер 1"),
                                               QStringLiteral(u"Журнальная запись JRNa имеет неверный номер!")}));
    EXPECT_EQ(resets, 1);
}

TEST_F(GroupsBuilderTest, JournalNumberBeyondSixteenBitsEndsTheBuild) {
    // 70000 does not fit in 16 bits, so the number check fails and no journal record is stored.
    w.component(QStringLiteral("JRN70000"), QStringLiteral("JRN")).pin(1, QStringLiteral("J"));
    read();
    useGroups({1});

    EXPECT_FALSE(BuildGroups());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Журнальная запись JRN70000 имеет неверный номер!")});
    EXPECT_TRUE(model().TblJrnRec.empty());
}

// Only MENU1's LINK1 and LINK4 values appear in Links, in that order. Neither LINK2's 12771 nor
// LINKAB's 7 appears.
TEST_F(GroupsBuilderTest, MenusTakeTheirAttributes) {
    w.component(QStringLiteral("MENU1"), QStringLiteral("MENU"))
        .attr(QStringLiteral("FLAGS"), QStringLiteral("3"))
        .attr(QStringLiteral("LEVEL"), QStringLiteral("0"))
        .attr(QStringLiteral("HELP"), QStringLiteral(" Главное "))
        .attr(QStringLiteral("LINK1"), QStringLiteral("130"))
        .attr(QStringLiteral("LINK2"), QStringLiteral("12771"))
        .attr(QStringLiteral("LINKAB"), QStringLiteral("7"))
        .attr(QStringLiteral("LINK4"), QStringLiteral("5"));
    w.component(QStringLiteral("MENU2"), QStringLiteral("MENU"));
    w.component(QStringLiteral("MENU3"), QStringLiteral("MENU")).attr(QStringLiteral("LEVEL"), QStringLiteral("4"));
    read();
    // The parameters the links name: 130 is 1/2, 5 is 0/5.
    for (const auto& [g, n] : {std::pair{1, 2}, std::pair{0, 5}}) {
        TParam p;
        p.IDGR = std::uint8_t(g);
        p.IDPRM = std::uint8_t(n);
        model().TblParam.push_back(p);
    }

    ASSERT_TRUE(BuildMenus());
    const auto& m = model().TblMenuU;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Name, QStringLiteral("MENU1"));
    EXPECT_EQ(m[0].Flags, 3);
    EXPECT_EQ(m[0].LEVEL, 0);
    EXPECT_EQ(m[0].Help, QStringLiteral(u"Главное"));
    EXPECT_EQ(m[0].Links, (std::vector<std::uint16_t>{130, 5}));
    EXPECT_EQ(m[0].CompIndex, compIndex(QStringLiteral("MENU1")));
    // MENU2 has no attribute lines and ends up with an empty name. MENU3 has one attribute line
    // and gets its instance name.
    EXPECT_EQ(m[1].Name, QString());  // no attribute lines: no name
    EXPECT_EQ(m[2].Name, QStringLiteral("MENU3"));
    EXPECT_EQ(m[2].LEVEL, 4);
}

// A zero number and a non-numeric suffix are both rejected, each with its own line. Both come from
// one failed build.
TEST_F(GroupsBuilderTest, MenuNumberZeroOrMissingFails) {
    w.component(QStringLiteral("MENU0"), QStringLiteral("MENU"));
    w.component(QStringLiteral("MENUq"), QStringLiteral("MENU"));
    read();

    EXPECT_FALSE(BuildMenus());
    EXPECT_EQ(ui.sink.logLines(), (QStringList{QStringLiteral(u"Меню MENU0 имеет неверный номер!"),
                                               QStringLiteral(u"Меню MENUq имеет неверный номер!")}));
    EXPECT_EQ(resets, 1);
}

// Expected order is by IDJRN then IDPRM: JPRM10 (1/2), JPRM2 (1/5), then JPRM1 with the defaults
// 99/99 and K 0. FLGPRM defaults to 3 and always gets bit 28 set. K is read with a decimal comma
// ("1,5" gives 1.5). The reserve copies must equal the main tables in both modes.
TEST_F(GroupsBuilderTest, JournalParametersSortedWithReserveCopyInBothModes) {
    w.component(QStringLiteral("JPRM2"), QStringLiteral("JPRM"))
        .value(QStringLiteral("Ток"))
        .attr(QStringLiteral("IDJRN"), QStringLiteral("1"))
        .attr(QStringLiteral("IDPRM"), QStringLiteral("5"))
        .attr(QStringLiteral("K"), QStringLiteral("1,5"))
        .attr(QStringLiteral("UNITRAZM"), QStringLiteral("4"));
    w.component(QStringLiteral("JPRM10"), QStringLiteral("JPRM"))
        .attr(QStringLiteral("IDJRN"), QStringLiteral("1"))
        .attr(QStringLiteral("IDPRM"), QStringLiteral("2"))
        .attr(QStringLiteral("FLGPRM"), QStringLiteral("8"));
    w.component(QStringLiteral("JPRM1"), QStringLiteral("JPRM"));
    read();

    ASSERT_TRUE(BuildJrnPrm());
    ASSERT_TRUE(BuildJrnPrmN());
    const auto& t = model().TblJrnPrm;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Name, QStringLiteral("JPRM10"));
    EXPECT_EQ(t[0].FLGPRM, 8u | (1u << 28));
    EXPECT_EQ(t[1].Name, QStringLiteral("JPRM2"));
    EXPECT_EQ(t[1].FullName, QStringLiteral(u"Ток"));
    EXPECT_FLOAT_EQ(t[1].K, 1.5f);
    EXPECT_EQ(t[1].UNITRAZM, 4);
    EXPECT_EQ(t[1].FLGPRM, 3u | (1u << 28));
    EXPECT_EQ(t[2].Name, QStringLiteral("JPRM1"));
    EXPECT_EQ(t[2].IDJRN, 99);
    EXPECT_EQ(t[2].IDPRM, 99);
    EXPECT_FLOAT_EQ(t[2].K, 0.0f);
    EXPECT_EQ(model().TblJrnPrmRes, t);
    ASSERT_EQ(model().TblJrnPrmN.size(), 3u);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(model().TblJrnPrmN[i].Name, t[i].Name);
    EXPECT_EQ(model().TblJrnPrmNRes, model().TblJrnPrmN);
}

// A non-numeric suffix fails first. A second netlist with IDJRN 300 also fails and leaves
// TblJrnPrm empty. Two failed builds give two resets.
TEST_F(GroupsBuilderTest, JournalParameterErrors) {
    w.component(QStringLiteral("JPRMz"), QStringLiteral("JPRM"));
    read();
    EXPECT_FALSE(BuildJrnPrm());
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Параметр JPRMz имеет неверный номер!")});

    resetNetlist();
    NetlistWriter w2;
    w2.header();
    w2.component(QStringLiteral("JPRM1"), QStringLiteral("JPRM")).attr(QStringLiteral("IDJRN"), QStringLiteral("300"));
    w = w2;
    read();
    EXPECT_FALSE(BuildJrnPrm());
    EXPECT_TRUE(model().TblJrnPrm.empty());
    EXPECT_EQ(resets, 2);
}

// Reads the value of a line shaped "KEY" "value"). The key must match exactly, so NUMFILE does not
// match NUM. When the key matches but the value is unterminated or absent, the result is still
// true with an empty value.
TEST(AttrLineValueTest, ReadsTheQuotedValue) {
    QString v;
    EXPECT_TRUE(attrLineValue(QStringLiteral("\"NUM\" \"12\")"), QStringLiteral("NUM"), v));
    EXPECT_EQ(v, QStringLiteral("12"));
    EXPECT_FALSE(attrLineValue(QStringLiteral("\"NUMFILE\" \"12\")"), QStringLiteral("NUM"), v));
    EXPECT_TRUE(attrLineValue(QStringLiteral("\"HELP\" \"open"), QStringLiteral("HELP"), v));
    EXPECT_EQ(v, QString());
    EXPECT_TRUE(attrLineValue(QStringLiteral("\"HELP\""), QStringLiteral("HELP"), v));
    EXPECT_EQ(v, QString());
}

#ifdef MOVRA_SIMFW_PATH
// The demo project's menu group, groups, menu and journal after the assembly.
TEST(DemoProjectGroupsTest, AssemblyBuildsTheDemoGroupsMenuAndJournal) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    // Clears every global table the assembly touches. It runs before and after the test so nothing
    // leaks between tests.
    auto resetAll = [] {
        ResetProjectModel();
        resetBuildState();
        resetDerivedTables();
        resetFuncOrder();
        resetNetlist();
        model().reset();
        resetProjectFileState();
        resetMainState();
    };
    resetAll();
    for (const char* f : {"demo.net", "demo.ini"})
        test::writeAll(dir.filePath(QString::fromLatin1(f)),
                       test::readAll(test::fixturePath(QStringLiteral("../../examples/demo/") + QString::fromLatin1(f))));
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    // The project file lists the netlist name and then the firmware path, each ended by CRLF.
    test::writeAll(pjk, "demo.net\r\n" + QByteArray(MOVRA_SIMFW_PATH) + "\r\n");
    ASSERT_TRUE(OpenProjectFile(pjk));
    // AssembleProject runs the whole build. On failure the log lines are printed.
    ASSERT_TRUE(AssembleProject()) << ui.sink.logLines().join(QLatin1Char('|')).toStdString();

    struct G {
        int gr;
        QString name;
        int isMenu, parent, order;
    };
    std::vector<G> got;
    for (const TGroup& g : model().TblGroup) got.push_back({g.Gr, g.Name, g.IsMenu, g.Parent, g.Order});
    // Menu group 1 and group 1 both carry NUM 1: the one moved to the front
    // last (the menu group) stays first; both groups hang under it.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, QStringLiteral(u"Привод"));
    EXPECT_EQ(got[0].isMenu, 1);
    EXPECT_EQ(got[1].name, QStringLiteral(u"Уставки"));
    EXPECT_EQ(got[1].gr, 1);
    EXPECT_EQ(got[1].parent, 0);
    EXPECT_EQ(got[2].name, QStringLiteral(u"Текущие"));
    EXPECT_EQ(got[2].parent, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].order, i + 1);
    EXPECT_EQ(model().TblGroup[2].Flags, 0x1F);  // the journal hangs under "Текущие"

    ASSERT_EQ(model().TblMenuU.size(), 1u);
    EXPECT_EQ(model().TblMenuU[0].Name, QStringLiteral("MENU1"));
    EXPECT_EQ(model().TblMenuU[0].LEVEL, 1);
    // The demo menu links two parameters, 129 and 257.
    EXPECT_EQ(model().TblMenuU[0].Links, (std::vector<std::uint16_t>{129, 257}));

    ASSERT_EQ(model().TblJrnRec.size(), 1u);
    EXPECT_EQ(model().TblJrnRec[0].Num, 1);
    EXPECT_EQ(model().TblJrnRec[0].Group, 2);
    // Flags 7 after jrnRecFlags.
    EXPECT_EQ(model().TblJrnRec[0].Flags, jrnRecFlags(7));
    ASSERT_EQ(model().TblJrnPrm.size(), 1u);
    EXPECT_EQ(model().TblJrnPrm[0].IDJRN, 1);
    EXPECT_EQ(model().TblJrnPrmRes, model().TblJrnPrm);
    // The demo's blocks are numbered without gaps: no order dialog.
    EXPECT_FALSE(funcOrder().ListFuncNum.empty());
    // FuncNumGaps 0 confirms the function numbering has no holes, while ListFuncNum must still be
    // filled.
    EXPECT_EQ(buildState().FuncNumGaps, 0);
    resetAll();
}
#endif

}  // namespace
}  // namespace movra
