// The console setpoint tree from the project tables: keys, members, groups,
// megagroups, journals and their parameters, the refusals; the save's group
// order; a group's functional word; the ECO question at close.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "console/pult_tree.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/recovery_file.h"
#include "core/project_session.h"
#include "core/shell_services.h"
#include "eco/eco_file.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Builds a parameter row of group gr and number num, both cut to one byte; FLGPRM holds the
// format, and in these tests format 3 shows under its group, 14 under a journal and 0 nowhere.
TParam prm(int gr, int num, int format, const char16_t* name) {
    TParam p;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = std::uint32_t(format);
    p.FullName = QString::fromUtf16(name);
    return p;
}

// parent is an index into TblGroup (-1 for a top row), mega sets IsMenu for a megagroup, and flags
// come back as the node's selected index.
TGroup grp(int gr, const char16_t* name, int parent = -1, bool mega = false, int flags = 15) {
    TGroup g;
    g.Gr = std::uint8_t(gr);
    g.Name = QString::fromUtf16(name);
    g.Parent = parent;
    g.IsMenu = mega ? 1 : 0;
    g.Flags = std::uint8_t(flags);
    return g;
}

// "text|state|image|selected" of every node, children indented by two blanks.
QStringList dumpTree(const std::vector<PultTreeNode>& nodes, int depth = 0) {
    QStringList out;
    for (const PultTreeNode& n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) +
                   QStringLiteral("%1|%2|%3|%4").arg(n.text).arg(n.stateIndex).arg(n.imageIndex).arg(n.selectedIndex);
        out << dumpTree(n.children, depth + 1);
    }
    return out;
}

class PultTreeTest : public ::testing::Test {
protected:
    // The model, the language tables and the change flag are process-wide, so every test starts
    // and ends with them reset; TearDown also drops the SaveBaseIDFile and WriteEcoFileTo hooks
    // the ECO tests install.
    void SetUp() override {
        model().reset();
        langTables().reset();
        PultTreeChanged() = false;
    }
    void TearDown() override {
        model().reset();
        langTables().reset();
        PultTreeChanged() = false;
        resetShellServices();
    }
    ScopedUi ui;
};

// Megagroups read "M" plus the two-digit group number, groups and records the two digits,
// parameters four digits of group and number. A group's image is its index in TblGroup and its
// selected index its flags. Group 4 holds only a format-0 parameter and stays empty, group 99 has
// no group row, and record 08, whose third field is 2 where 07 has 3, does not appear.
TEST_F(PultTreeTest, GroupsMegagroupsJournalsAndTheirParameters) {
    auto& m = model();
    // Journal kind 3 on the megagroup, kind 4 ("Группа журналов") on record 07.
    m.TblGroup = {grp(1, u"Привод", -1, true, 15), grp(3, u"Скорость", 0), grp(4, u"Пусто", 0),
                  grp(9, u"Журналы", -1, true, makeFlags(7, pultkind::Journal))};
    m.TblParam = {
        prm(3, 5, 3, u"Пять"),   prm(3, 2, 3, u"Два"),        prm(3, 6, 0, u"второе слово"),
        prm(7, 1, 14, u"Ток"),   prm(4, 1, 0, u"Только второе"), prm(99, 99, 3, u"Не в группе"),
        prm(7, 0, 14, u"Время"),
    };
    m.TblJrnRec = {TJrnRec{7, QStringLiteral(u"Аварии"), 3, {}, 0, {}, std::uint8_t(makeFlags(5, pultkind::JournalGroup))},
                   TJrnRec{8, QStringLiteral(u"Другой"), 2, {}, 0, {}, 7}};
    std::vector<PultTreeNode> roots;
    ASSERT_TRUE(BuildPultTree(roots));
    const QStringList expected = {
        QStringLiteral(u"M01 Привод|-1|0|15"),
        QStringLiteral(u"  03 Скорость|-1|1|15"),
        QStringLiteral(u"    0302 Два|2|-1|0"),  // sorted by number
        QStringLiteral(u"    0305 Пять|5|-1|0"),
        QStringLiteral(u"  04 Пусто|-1|2|15"),    // only second words: no children
        QStringLiteral(u"M09 Журналы|-1|3|31"),
        QStringLiteral(u"  07 Аварии|100|-1|37"),
        QStringLiteral(u"    0700 Время|6|-1|0"),  // journal parameters, by position in TblParam
        QStringLiteral(u"    0701 Ток|3|-1|0"),
    };
    EXPECT_EQ(dumpTree(roots), expected) << dumpTree(roots).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.dialogs.records().empty());

    // A multilingual project takes its records from the N table.
    m.ProjectNastr.YesPoliLang = 1;
    // Here TblJrnRecN replaces TblJrnRec: record 07 and its two parameters leave, and record 02
    // takes row 6 with its flags 7 and no children, since group 2 has no parameters, leaving seven
    // lines.
    m.TblJrnRecN = {TJrnRecN{2, QStringLiteral(u"Пуски"), 3, {}, 0, {}, 7}};
    ASSERT_TRUE(BuildPultTree(roots));
    EXPECT_EQ(dumpTree(roots)[6], QStringLiteral(u"  02 Пуски|100|-1|7"));
    EXPECT_EQ(dumpTree(roots).size(), 7);
}

TEST_F(PultTreeTest, RefusalsLeaveTheTreeAsItWas) {
    struct Case {
        std::vector<TParam> params;
        QStringList messages;
    };
    // No parameters, none in an existing group, and duplicated group-and-number pairs; the last
    // case has two such pairs, group 2 number 1 and group 5 number 1, each reported in its own
    // message.
    const std::vector<Case> cases = {
        {{}, {QStringLiteral(u"Не создана система параметров!")}},
        {{prm(99, 99, 3, u"a")}, {QStringLiteral(u"Не задана привязка параметров к группам!")}},
        {{prm(2, 1, 3, u"a"), prm(5, 1, 3, u"b"), prm(5, 1, 3, u"c"), prm(2, 1, 3, u"d")},
         {QStringLiteral(u"Дублирование номеров в группе для параметра 3"),
          QStringLiteral(u"Дублирование номеров в группе для параметра 2")}},
    };
    for (const Case& c : cases) {
        model().TblParam = c.params;
        model().TblGroup = {grp(2, u"x")};
        ui.dialogs.clear();
        // A one-node tree named "old" shows that a refused build leaves the caller's nodes alone.
        std::vector<PultTreeNode> roots(1);
        roots[0].text = QStringLiteral("old");
        EXPECT_FALSE(BuildPultTree(roots));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0].text, QStringLiteral("old"));
        EXPECT_EQ(ui.dialogs.texts(), c.messages);
        for (const auto& r : ui.dialogs.records()) EXPECT_EQ(r.caption, QStringLiteral(u"Ошибка"));
    }
}

TEST_F(PultTreeTest, SaveNumbersGroupsInTreeOrderAndRefreshesTheSourceLanguageOnly) {
    auto& m = model();
    m.TblGroup = {grp(1, u"A"), grp(2, u"B"), grp(3, u"C")};
    m.ProjectNastr.YesPoliLang = 1;
    // English first: its group texts are its own and stay.
    TListLang english;
    english.PageHead.NameLang = QStringLiteral("English");
    english.CountGrp = 2;
    english.GrpUni.resize(3);
    english.GrpUni[0].Name = QStringLiteral("drive");
    TListLang source;
    source.PageHead.NameLang = QStringLiteral(u"Русский");
    source.CountGrp = 2;
    source.GrpUni.resize(3);
    // English is listed first, yet only the Russian entry gets GrpUni rewritten from the reordered
    // groups, and only up to its CountGrp of 2.
    langTables().ListLang = {english, source};
    // Entry i names the old index of the group moving to position i, so {2, 0, 1} gives C, A, B;
    // the trailing 7 points past the table and adds no row, and Order is renumbered 1 to 3.
    SavePultTreeOrder({2, 0, 1, 7});
    ASSERT_EQ(m.TblGroup.size(), 3u);
    EXPECT_EQ(m.TblGroup[0].Name, QStringLiteral("C"));
    EXPECT_EQ(m.TblGroup[1].Name, QStringLiteral("A"));
    EXPECT_EQ(m.TblGroup[2].Name, QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.TblGroup[std::size_t(i)].Order, i + 1);
    EXPECT_EQ(langTables().ListLang[0].GrpUni, english.GrpUni);
    const auto& uni = langTables().ListLang[1].GrpUni;
    EXPECT_EQ(uni[0], m.TblGroup[0]);
    EXPECT_EQ(uni[1], m.TblGroup[1]);
    EXPECT_EQ(uni[2], TGroupUni{});  // beyond the language's group count
}

// A translation follows its group to the group's new place: after a reorder
// the second language's texts stand beside the groups they translate.
TEST_F(PultTreeTest, ReorderCarriesEachTranslationWithItsGroup) {
    auto& m = model();
    m.TblGroup = {grp(1, u"Привод"), grp(2, u"Уставки"), grp(3, u"Текущие")};
    m.ProjectNastr.YesPoliLang = 1;
    TListLang source;
    source.PageHead.NameLang = QStringLiteral(u"Русский");
    TListLang english;
    english.PageHead.NameLang = QStringLiteral("English");
    // Both languages start with the same group numbers, source names and help texts, so any entry
    // left behind after the reorder would stand beside the wrong group.
    for (TListLang* l : {&source, &english}) {
        l->CountGrp = 3;
        l->GrpUni.resize(3);
        for (int i = 0; i < 3; ++i) l->GrpUni[std::size_t(i)].Gr = i + 1;
        l->GrpNameSrc = {QStringLiteral(u"Привод"), QStringLiteral(u"Уставки"), QStringLiteral(u"Текущие")};
        l->GrpHelpSrc = {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3")};
    }
    english.GrpUni[0].Name = QStringLiteral("drive");
    english.GrpUni[1].Name = QStringLiteral("sets");
    english.GrpUni[2].Name = QStringLiteral("curr");
    langTables().ListLang = {source, english};
    // Old index 2 moves to the front, bringing group 3 with "curr" and h3, followed by "drive" and
    // "sets".
    SavePultTreeOrder({2, 0, 1});
    const TListLang& en = langTables().ListLang[1];
    ASSERT_EQ(m.TblGroup[0].Gr, 3);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(en.GrpUni[b].Gr, m.TblGroup[b].Gr) << b;
        EXPECT_EQ(en.GrpNameSrc[b], m.TblGroup[b].Name) << b;
    }
    EXPECT_EQ(en.GrpUni[0].Name, QStringLiteral("curr"));
    EXPECT_EQ(en.GrpUni[1].Name, QStringLiteral("drive"));
    EXPECT_EQ(en.GrpUni[2].Name, QStringLiteral("sets"));
    EXPECT_EQ(en.GrpHelpSrc[0], QStringLiteral("h3"));
}

// The functional word goes to the parameters of the group's number, not of
// its position in the group table.
TEST_F(PultTreeTest, GroupVerpoGoesToTheParametersOfItsNumber) {
    auto& m = model();
    // Group 5 sits at index 0 and group 1 at index 1, so index 0 must reach the IDGR 5 rows and
    // leave the group-1 row at VER 0.
    m.TblGroup = {grp(5, u"A"), grp(1, u"B")};
    m.TblParam = {prm(1, 1, 3, u"p"), prm(5, 1, 3, u"q"), prm(5, 2, 3, u"r")};
    m.TblParamRes = m.TblParam;
    m.TblGroup[0].VERPO = 0;
    EXPECT_FALSE(CopyGroupVerpo(0));
    m.TblGroup[0].VERPO = 6;
    EXPECT_TRUE(CopyGroupVerpo(0));
    EXPECT_EQ(m.TblParam[0].VER, 0);
    EXPECT_EQ(m.TblParam[1].VER, 6);
    EXPECT_EQ(m.TblParam[2].VER, 6);
}

TEST_F(PultTreeTest, EcoQuestionYesWritesTheProjectsVariantAndNoAsksAgain) {
    auto& m = model();
    m.TblParam = {prm(1, 1, 3, u"p")};
    m.TblParamRes = m.TblParam;
    // TblParam's VER of 3 against 0 in TblParamRes is what a yes answer must carry over; IndexProj
    // 4 is what SaveBaseIDFile should then receive.
    m.TblParam[0].VER = 3;
    m.ProjectNastr.YesBaseID = 1;
    m.ProjectNastr.IndexProj = 4;
    int baseId = -1;
    shellServices().SaveBaseIDFile = [&](int v) { baseId = v; };

    AskSavePultTreeChanges();  // nothing changed: no question
    EXPECT_TRUE(ui.dialogs.records().empty());

    PultTreeChanged() = true;
    // No keeps the flag and TblParamRes as they were, so the next close asks again.
    ui.dialogs.queue(id::No);
    AskSavePultTreeChanges();
    EXPECT_TRUE(PultTreeChanged());
    EXPECT_EQ(m.TblParamRes[0].VER, 0);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Предупреждение"));

    QTemporaryDir dir;
    ui.dialogs.clear();
    // The second queued answer is the file name the save dialog returns.
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(dir.filePath(QStringLiteral("T.eco")));
    AskSavePultTreeChanges();
    EXPECT_EQ(ui.dialogs.texts().first(),
              QStringLiteral(u"Дерево уставок было изменено. Хотите сохранить изменения в ECO-файле?"));
    EXPECT_FALSE(PultTreeChanged());
    EXPECT_EQ(m.TblParamRes[0].VER, 3);
    EXPECT_EQ(baseId, 4);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("T.eco"))));
}

// A stop signal nobody answers: no question, and the changed tree goes into
// an ECO file of its own beside the project; the change stays marked.
TEST_F(PultTreeTest, OnAStopSignalTheChangedTreeGoesIntoARecoveryEcoFile) {
    auto& m = model();
    m.TblParam = {prm(1, 1, 3, u"p")};
    m.TblParamRes = m.TblParam;
    m.TblParam[0].VER = 3;
    QTemporaryDir dir;
    // The recovery file goes beside the project and takes its base name, hence the
    // T_recovery_params_*.eco pattern below.
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("T.pjk"));
    shellServices().WriteEcoFileTo = [](const QString& path) { return writeProjectEcoFileTo(path); };
    PultTreeChanged() = true;
    // Cleared right after the call so the stop state does not reach later tests.
    setStopRequestedBySignal(true);
    const bool goesOn = AskSavePultTreeChanges();
    setStopRequestedBySignal(false);
    // The close goes on with no dialog, but the tree still counts as changed, since only a
    // recovery copy was written.
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(PultTreeChanged());
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("T_recovery_params_*.eco")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_GT(QFileInfo(dir.filePath(kept[0])).size(), 0);
}

}  // namespace
}  // namespace movra::test
