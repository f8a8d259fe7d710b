// The user SCADA and TMC protocol pages on their headless models: reading the
// reference column, the setting labels, the source list and the pairs with
// their duplicate tests, the update, the validity checks, and what Apply
// writes for both protocols.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/console_editor_state.h"
#include "console/console_ini.h"
#include "console/console_polz_prot.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

// Every test starts from a reset console state and the same six parameters. Their IDs and pairs
// are 101 at 1/0, 102 at 1/1, 201 at 2/3, 301 at 3/1, 302 at 3/2 and 4711 at 5/7. No parameter
// sits in groups 8 or 9 and none has ID 999, so the tests use those as parameters the project
// lacks.
class PolzProtTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        model().TblParam = {tableParam(u"Ud", u"Напряжение Ud", 101, 1, 0), tableParam(u"Iact", u"Активный ток", 102, 1, 1),
                            tableParam(u"Fout", u"Выходная частота", 201, 2, 3), tableParam(u"Adr", u"Адрес АСУ", 301, 3, 1),
                            tableParam(u"Spd", u"Скорость АСУ", 302, 3, 2), tableParam(u"Kp", u"Коэффициент", 4711, 5, 7)};
    }
    // Flips the project between the two keys the pages and checks use. With Base IDs on,
    // parameters are matched by ID; with it off, by group and number.
    void baseId(bool on) { model().ProjectNastr.YesBaseID = on ? 1 : 0; }
    // The protocol settings, the source list and the TMC pairs that the pages write and the checks
    // read all live in these tables.
    ConsoleTables& t() { return consoleTables(); }
    // These are the dialog texts in the order they were shown. Tests compare the whole list, so an
    // extra or missing dialog fails as surely as a wrong text.
    QStringList messages() const { return ui.dialogs.texts(); }

    ScopedUi ui;
    // Passed by reference to every page. Setting grids to true makes a grid click do nothing, and
    // the update leaves it false.
    ConsoleFillingFlags locks;
    bool bounded = false;
    // The pages get a callable rather than a value, so it reads bounded each time it is called; no
    // test here changes bounded.
    std::function<bool()> box = [this] { return bounded; };
};

// Each part of "ID(group/number)" is read on its own, and a part that is not a number reads 0. A
// missing "/" keeps only the ID, and a missing "(" yields all zeros. The ID is read as an unsigned
// 32-bit value, so 4294967295 survives intact.
TEST(ParseIdGrInGrTest, ReadsTheReferenceColumn) {
    struct Case {
        const char* text;
        IdGrInGr want;
    } cases[] = {
        {"12(3/4)", {12, 3, 4}},
        {" 7 ( 1 / 2 )", {7, 1, 2}},
        {"4294967295(1/2)", {4294967295u, 1, 2}},
        {"0(-1/-1)", {0, -1, -1}},
        {"x(3/4)", {0, 3, 4}},   // a part that is no number reads 0, the others stand
        {"5(a/b)", {5, 0, 0}},
        {"5(1/)", {5, 1, 0}},
        {"12(3", {12, 0, 0}},     // no "/": the ID only
        {"12", {0, 0, 0}},        // no "(": nothing
        {"", {0, 0, 0}},
    };
    // The source text is streamed with each failure so the failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(ParseIdGrInGr(QString::fromLatin1(c.text)), c.want) << c.text;
    // The inverse formatter writes no spaces and keeps negative group and number as they are.
    EXPECT_EQ(idGrInGrText(4294967295u, -1, 3), QStringLiteral("4294967295(-1/3)"));
}

// The builders differ only in layout. Fill labels write "ID(g/n)" and assign labels write "ID(g /
// n)", each after four spaces. The number of spaces before the name depends on the setting and on
// the Base ID flag.
TEST_F(PolzProtTest, SettingLabelTextsByModeAndMoment) {
    // Names are resolved against the parameter table loaded in SetUp.
    const ConsoleParamLookup look;
    const TPrmRef r{102, 1, 1};
    const QString n = QStringLiteral(u"Активный ток");
    using S = ProtSetting;
    struct Case {
        QString got;
        QString want;
    } cases[] = {
        {polzProtFillLabel(r, S::Adr, true, look), QStringLiteral("    102(1/1) ") + n},
        {polzProtFillLabel(r, S::Speed, false, look), QStringLiteral("    102(1/1) ") + n},
        {polzProtFillLabel(r, S::StopByte, true, look), QStringLiteral("    102(1/1)  ") + n},
        {polzProtFillLabel(r, S::EdIzm, false, look), QStringLiteral("    102(1/1)  ") + n},
        {polzProtASUAssignLabel(r, S::Adr, true, look), QStringLiteral("    102(1 / 1)") + n},
        {polzProtASUAssignLabel(r, S::Speed, false, look), QStringLiteral("    102(1 / 1)") + n},
        {polzProtASUAssignLabel(r, S::StopByte, true, look), QStringLiteral("    102(1 / 1)  ") + n},
        {polzProtASUAssignLabel(r, S::EdIzm, false, look), QStringLiteral("    102(1 / 1) ") + n},
        {polzProtTMCAssignLabel(r, true, look), QStringLiteral("    102(1 / 1)") + n},
        {polzProtTMCAssignLabel(r, false, look), QStringLiteral("    102(1 / 1)") + n},
        // The name follows the key of the mode: the ID with Base IDs, else the pair.
        {polzProtFillLabel({999, 1, 1}, S::Adr, false, look), QStringLiteral("    999(1/1) ") + n},
        {polzProtFillLabel({999, 1, 1}, S::Adr, true, look), QStringLiteral("    999(1/1) ")},
        {polzProtFillLabel({0, -1, -1}, S::Adr, false, look), QStringLiteral("    0(-1/-1) ")},
    };
    // The index is streamed because the cases carry no label of their own.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

// ---------------------------------------------------------------------------
// "АСУ"

TEST_F(PolzProtTest, AsuLabelsStayEmptyUntilTheFirstSourceAndTheFillLoadsTheStopBits) {
    // The exchange spins at 3/2 resolve to 302. Assigning Speed and StopByte stores that reference
    // in both settings and writes assign-style labels at once.
    PolzProtASUPage page(locks, box);
    page.exchange.group.setValue(3);
    page.exchange.number.setValue(2);
    page.assignSetting(ProtSetting::Speed);
    page.assignSetting(ProtSetting::StopByte);  // the same parameter twice is accepted
    EXPECT_EQ(t().NastrPolzProtASU.PrmSpeed, (TPrmRef{302, 3, 2}));
    EXPECT_EQ(t().NastrPolzProtASU.PrmStopByte, (TPrmRef{302, 3, 2}));
    EXPECT_EQ(page.settingLabels[1], QStringLiteral(u"    302(3 / 2)Скорость АСУ"));
    EXPECT_EQ(page.settingLabels[2], QStringLiteral(u"    302(3 / 2) Скорость АСУ"));

    // With no source row yet, the refresh empties all four labels, even the two just assigned. The
    // grid is left with a header and one blank row.
    page.RefrPolzProtASU();
    for (const QString& l : page.settingLabels) EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(page.grid.rowCount(), 2);
    EXPECT_TRUE(page.grid.cell(1, 2).isEmpty());

    // The exchange spins are zeroed so the test can show that the fill reloads them rather than
    // keeping the user's entry.
    page.exchange.group.setValue(0);
    page.exchange.number.setValue(0);
    page.source.group.setValue(1);
    page.source.number.setValue(1);
    // The source spins at 1/1 resolve to 102, and the stored row carries that ID even though it
    // was entered by pair.
    page.Button60Click();
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{102, 1, 1}}));
    // The count is kept equal to the list's size.
    EXPECT_EQ(t().NastrPolzProtASU.countPrmIsxProt, 1);
    // An unset setting reads 0(-1/-1) with no name. After the first source row the labels switch
    // to the fill layout.
    EXPECT_EQ(page.settingLabels[0], QStringLiteral("    0(-1/-1) "));
    EXPECT_EQ(page.settingLabels[1], QStringLiteral(u"    302(3/2) Скорость АСУ"));
    EXPECT_EQ(page.settingLabels[2], QStringLiteral(u"    302(3/2)  Скорость АСУ"));
    // Data row 1 shows the 1-based position, the parameter's name and its reference text.
    EXPECT_EQ((QStringList{page.grid.cell(1, 0), page.grid.cell(1, 1), page.grid.cell(1, 2)}),
              (QStringList{QStringLiteral("1"), QStringLiteral(u"Активный ток"), QStringLiteral("102(1/1)")}));
    // The fill loads the stop-bit setting into the exchange spins.
    EXPECT_EQ(page.exchange.group.value(), 3);
    // StopByte is the setting loaded last, so its 3/2 and ID 302 end up in the exchange spins.
    EXPECT_EQ(page.exchange.number.value(), 2);
    EXPECT_EQ(page.exchange.id.value(), 302);

    // A label click loads its setting back.
    page.loadSetting(ProtSetting::Speed);
    // Clicking the Speed label loads 302 at 3/2, which also matches the StopByte that was already
    // shown.
    EXPECT_EQ(page.exchange.id.value(), 302);
    EXPECT_EQ(page.exchange.number.value(), 2);
}

TEST_F(PolzProtTest, AsuAddRefusesDuplicatesAndAnUnsetId) {
    // The list already holds 102 at 1/1. Adding 1/1 by pair is refused, and under Base IDs an ID
    // of 0 is refused before any duplicate check. ID 102 is then refused as a duplicate, and 201
    // is added without a dialog.
    PolzProtASUPage page(locks, box);
    t().MassPrmIsxPolzProtASU = {{102, 1, 1}};
    t().NastrPolzProtASU.countPrmIsxProt = 1;
    page.source.group.setValue(1);
    page.source.number.setValue(1);
    page.Button60Click();
    // From here on, duplicates are compared by ID instead of by pair.
    baseId(true);
    page.source.id.setValue(0);
    page.Button60Click();
    page.source.id.setValue(102);
    page.Button60Click();
    page.source.id.setValue(201);
    page.Button60Click();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral(u"Параметр уже выбран!"), QStringLiteral(u"ID неопределен !!!"),
                                       QStringLiteral(u"Параметр уже выбран!")}));
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{102, 1, 1}, {201, 2, 3}}));
    EXPECT_EQ(t().NastrPolzProtASU.countPrmIsxProt, 2);
    // The last row is selected and its parameter shown.
    EXPECT_EQ(page.grid.row(), 2);
    // The ID label shows the added parameter's pair, separated by a comma.
    EXPECT_EQ(page.source.name, QStringLiteral(u"Выходная частота"));
    EXPECT_EQ(page.source.idLabel, QStringLiteral("(2, 3)"));
}

TEST_F(PolzProtTest, AsuEditWritesOnlyTheSelectedRow) {
    // Grid rows are 1-based below the header, so row 3 is list entry 2. Editing replaces only that
    // entry, and ID 4711 brings its pair 5/7 with it.
    baseId(true);
    t().MassPrmIsxPolzProtASU = {{101, 1, 0}, {102, 1, 1}, {201, 2, 3}, {301, 3, 1}};
    t().NastrPolzProtASU.countPrmIsxProt = 4;
    PolzProtASUPage page(locks, box);
    page.RefrPolzProtASU();
    page.grid.setRow(3);
    page.source.id.setValue(4711);
    page.Button57Click();
    EXPECT_EQ(t().MassPrmIsxPolzProtASU,
              (std::vector<TPrmIsxPolzProt>{{101, 1, 0}, {102, 1, 1}, {4711, 5, 7}, {301, 3, 1}}));
    EXPECT_EQ(page.grid.row(), 3);
    EXPECT_EQ(page.grid.cell(3, 2), QStringLiteral("4711(5/7)"));

    // Another row's ID is refused; the row's own ID is not a duplicate.
    page.source.id.setValue(101);
    // ID 101 belongs to entry 0 and is refused. 4711 is the edited entry's own ID, so it passes
    // silently, leaving exactly one dialog.
    page.Button57Click();
    page.source.id.setValue(4711);
    page.Button57Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Параметр уже выбран!")});
    EXPECT_EQ(t().MassPrmIsxPolzProtASU[2].ID, 4711u);

    // By pair: the empty list's one row takes the first entry.
    baseId(false);
    // An empty list still shows one blank row. Editing that row appends a first entry instead of
    // failing, and the count becomes 1.
    t().MassPrmIsxPolzProtASU.clear();
    t().NastrPolzProtASU.countPrmIsxProt = 0;
    page.RefrPolzProtASU();
    page.source.group.setValue(2);
    page.source.number.setValue(3);
    page.Button57Click();
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{201, 2, 3}}));
    EXPECT_EQ(t().NastrPolzProtASU.countPrmIsxProt, 1);
}

TEST_F(PolzProtTest, AsuDeleteSelectsTheRowAbove) {
    // Deleting grid row 2 removes 102. The selection moves up to row 1, and the remaining rows are
    // renumbered, so 201 now shows position 2.
    t().MassPrmIsxPolzProtASU = {{101, 1, 0}, {102, 1, 1}, {201, 2, 3}};
    t().NastrPolzProtASU.countPrmIsxProt = 3;
    PolzProtASUPage page(locks, box);
    page.RefrPolzProtASU();
    page.grid.setRow(2);
    page.Button58Click();
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{101, 1, 0}, {201, 2, 3}}));
    EXPECT_EQ(t().NastrPolzProtASU.countPrmIsxProt, 2);
    EXPECT_EQ(page.grid.row(), 1);
    EXPECT_EQ(page.grid.cell(2, 0), QStringLiteral("2"));
    // Two deletes empty the list. The third finds nothing and changes nothing, and the grid keeps
    // its header and blank row.
    page.Button58Click();
    page.Button58Click();
    page.Button58Click();  // nothing left: nothing happens
    EXPECT_TRUE(t().MassPrmIsxPolzProtASU.empty());
    EXPECT_EQ(t().NastrPolzProtASU.countPrmIsxProt, 0);
    EXPECT_EQ(page.grid.rowCount(), 2);
}

TEST_F(PolzProtTest, AsuUpdateRenewsEveryRowButNotTheSettings) {
    // This update by pair is run with the selection on row 2 and one setting whose ID and pair
    // disagree.
    PolzProtASUPage page(locks, box);
    // A stale exchange setting: its ID is Adr's, its pair Spd's.
    t().NastrPolzProtASU.PrmAdr = {301, 3, 2};
    // By pair: every row's ID, the first included.
    t().MassPrmIsxPolzProtASU = {{0, 1, 1}, {77, 2, 3}, {5, 9, 9}};
    t().NastrPolzProtASU.countPrmIsxProt = 3;
    page.RefrPolzProtASU();
    page.grid.setRow(2);
    // The update returns the entries it could not reconcile, so the test can look for the
    // setting's key among them.
    const QStringList stale = page.Button62Click();
    // The entry with ID 0 at 1/1 gets 102 from its pair; the other two entries come back
    // unchanged.
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{102, 1, 1}, {77, 2, 3}, {5, 9, 9}}));  // stale rows are left as they are
    EXPECT_EQ(t().NastrPolzProtASU.PrmAdr, (TPrmRef{301, 3, 2}));
    // The stale exchange setting is not renewed, but it is named with the rows.
    EXPECT_EQ(stale.filter(QStringLiteral("[NastrPolzProtASU] PrmAdr")).size(), 1) << stale.join('\n').toStdString();
    // The selection survives the update, the source spins show entry 1's group, and the grid lock
    // is released.
    EXPECT_EQ(page.grid.row(), 2);
    EXPECT_EQ(page.source.group.value(), 2);
    EXPECT_FALSE(locks.grids);
    // By ID: rows with an ID take its pair; a row without its ID (which the
    // console needs to find it) takes the ID of its pair.
    baseId(true);
    t().MassPrmIsxPolzProtASU = {{4711, 0, 0}, {0, 1, 1}, {999, 1, 1}};
    page.Button62Click();
    // Under Base IDs, 4711 at 0/0 takes its pair 5/7 and the entry without an ID takes 102 from
    // 1/1. The unknown 999 keeps its stale pair.
    EXPECT_EQ(t().MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{4711, 5, 7}, {102, 1, 1}, {999, 1, 1}}));  // an ID that names nothing: left, named
}

TEST_F(PolzProtTest, AsuRowSelectionShowsTheRowsParameter) {
    // Entry 0 has no ID, only the pair 5/7, which belongs to Kp.
    t().MassPrmIsxPolzProtASU = {{0, 5, 7}, {102, 1, 1}};
    t().NastrPolzProtASU.countPrmIsxProt = 2;
    PolzProtASUPage page(locks, box);
    page.RefrPolzProtASU();
    page.grid.setRow(1);
    // Selecting a row copies its pair into the source spins and its name and symbol into the
    // labels.
    page.StringGrid5SelectCell();
    EXPECT_EQ(page.source.group.value(), 5);
    EXPECT_EQ(page.source.number.value(), 7);
    EXPECT_EQ(page.source.name, QStringLiteral(u"Коэффициент"));
    EXPECT_EQ(page.source.sym, QStringLiteral("Kp"));
    // With Base IDs an ID of 0 is resolved from the pair.
    baseId(true);
    // Under Base IDs the zero ID is looked up through the pair 5/7, so the ID spin shows 4711 and
    // the ID label shows "(5, 7)".
    page.StringGrid5SelectCell();
    EXPECT_EQ(page.source.id.value(), 4711);
    EXPECT_EQ(page.source.idLabel, QStringLiteral("(5, 7)"));
    EXPECT_EQ(page.source.sym, QStringLiteral("Kp"));
    // The grid lock keeps the click quiet.
    locks.grids = true;
    // Row 2 holds 102, but with the grid lock set the click is ignored and the spin keeps 4711.
    page.grid.setRow(2);
    page.StringGrid5Click();
    EXPECT_EQ(page.source.id.value(), 4711);
}

TEST_F(PolzProtTest, AsuAssignWithBaseIdsNeedsAnId) {
    // Under Base IDs the exchange ID spin decides the setting. Its default of 0 is refused, and
    // the setting keeps its default value.
    baseId(true);
    PolzProtASUPage page(locks, box);
    page.assignSetting(ProtSetting::Adr);
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"ID неопределен !!!")});
    EXPECT_EQ(t().NastrPolzProtASU.PrmAdr, TPrmRef{});
    page.exchange.id.setValue(4711);
    page.assignSetting(ProtSetting::EdIzm);
    // Only the ID was entered, yet the stored reference carries the full pair from the project.
    // EdIzm's label is index 3.
    EXPECT_EQ(t().NastrPolzProtASU.PrmEdIzm, (TPrmRef{4711, 5, 7}));
    EXPECT_EQ(page.settingLabels[3], QStringLiteral(u"    4711(5 / 7)  Коэффициент"));
}

// "Адрес" refuses a parameter the project lacks, as "Добавить" does.
TEST_F(PolzProtTest, AsuSettingRefusesAParameterThatDoesNotExist) {
    // Pair 9/99 names no parameter, so the dialog names it and the setting stays unset.
    PolzProtASUPage page(locks, box);
    page.exchange.group.setValue(9);
    page.exchange.number.setValue(99);
    page.assignSetting(ProtSetting::Adr);
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Параметр 9/99 не найден в проекте!")});
    EXPECT_EQ(t().NastrPolzProtASU.PrmAdr, TPrmRef{});
}

TEST_F(PolzProtTest, AsuCheckReportsRowsFirstAndLeavesTheUnitsOut) {
    PolzProtASUPage page(locks, box);
    // CheckPolzProtASU returns true when it finds a mismatch and then overwrites out with the
    // report. When everything matches it returns false and leaves out as it was.
    auto& n = t().NastrPolzProtASU;
    n.PrmAdr = {301, 3, 1};
    n.PrmSpeed = {302, 3, 2};
    n.PrmStopByte = {0, 2, 3};
    n.PrmEdIzm = {0, 8, 8};  // missing, but the units are not checked
    t().MassPrmIsxPolzProtASU = {{102, 1, 1}};
    QString out = QStringLiteral("kept");
    EXPECT_FALSE(CheckPolzProtASU(out));
    EXPECT_EQ(out, QStringLiteral("kept"));

    // A bad row and a bad speed: the rows' block first, then the settings'.
    n.PrmSpeed = {0, 9, 1};
    t().MassPrmIsxPolzProtASU = {{102, 1, 1}, {0, 8, 2}, {0, -1, -1}};
    ASSERT_TRUE(CheckPolzProtASU(out));
    EXPECT_EQ(out, QStringLiteral(u"  -  Несоответствие  в параметрах пользователя:\n\r(IDGr =8,IDPrm =2),\n\r"
                                  u"  -  Несоответствие  в параметрах источников:\n\r(IDGr =9,IDPrm =1),\n\r"));

    // With Base IDs: an unset or unknown ID is bad; an unknown ID is named.
    baseId(true);
    n.PrmSpeed = {302, 3, 2};
    n.PrmStopByte = {302, 3, 2};
    t().MassPrmIsxPolzProtASU = {{102, 1, 1}, {999, 1, 1}, {0, 1, 1}};
    ASSERT_TRUE(CheckPolzProtASU(out));
    EXPECT_EQ(out, QStringLiteral(u"  -  Несоответствие  в параметрах пользователя:\n\rID =999(IDGr =1,IDPrm =1),\n\r"));
    // Bad entries that name nothing still count.
    t().MassPrmIsxPolzProtASU = {{0, -1, -1}};
    out = QStringLiteral("kept");
    // The check still returns true, and out is replaced by an empty report rather than keeping
    // "kept".
    EXPECT_TRUE(CheckPolzProtASU(out));
    EXPECT_TRUE(out.isEmpty());
}

// ---------------------------------------------------------------------------
// "ТМС"

struct TmcCase {
    // Streamed with each failure to identify the case.
    const char* what;
    // The TMC pairs present in the table before the check runs.
    std::vector<TPolzProtTMCRow> pairs;
    int sg, sn, vg, vn;  // by pair; by ID the IDs are 100 * group + number
    // The single dialog text expected, or null when the entry must be accepted without a dialog.
    const char16_t* message;
};

TEST_F(PolzProtTest, TmcConflictsOfNewAndEditedPairs) {
    // Because ID = 100·group + number, every case describes the same parameters in both modes. For
    // example, pair 1/1 is ID 101 and 2/2 is ID 202. None of these parameters exists in the
    // project, and the checks report only conflicts with the pairs.
    const auto id = [](int g, int n) { return std::uint32_t(100 * g + n); };
    const auto row = [&](int sg, int sn, int vg, int vn) {
        return TPolzProtTMCRow{id(sg, sn), sg, sn, id(vg, vn), vg, vn};
    };
    // New pairs: the same parameter twice, then the pairs in order, source
    // before value within one pair.
    const TmcCase add[] = {
        {"same", {}, 1, 1, 1, 1, u"Параметр источника и значения совпадают!"},
        {"source", {row(1, 1, 2, 2)}, 1, 1, 3, 3, u"Параметр источника уже выбран!"},
        {"value", {row(1, 1, 2, 2)}, 3, 3, 2, 2, u"Параметр значения уже выбран!"},
        {"both in one", {row(1, 1, 2, 2)}, 1, 1, 2, 2, u"Параметр источника уже выбран!"},
        {"first pair wins", {row(4, 4, 2, 2), row(1, 1, 5, 5)}, 1, 1, 2, 2, u"Параметр значения уже выбран!"},
        {"free", {row(1, 1, 2, 2)}, 3, 3, 4, 4, nullptr},
    };
    // Each case must return true exactly when it shows its one dialog. The dialogs are cleared per
    // case, so only that case's dialog is compared.
    for (bool ids : {false, true}) {
        for (const TmcCase& c : add) {
            t().MassPolzProtTMC.Rows = c.pairs;
            ui.dialogs.clear();
            const bool found = ids ? PolzProtTMCAddCheckID(id(c.sg, c.sn), id(c.vg, c.vn))
                                   : PolzProtTMCAddCheckPair(c.sg, c.sn, c.vg, c.vn);
            EXPECT_EQ(found, c.message != nullptr) << c.what << ids;
            EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf16(c.message)} : QStringList()) << c.what;
        }
    }
    // Edited pair 1 (from 0) against the others: value before source, itself
    // skipped, source equal to value accepted.
    const TmcCase edit[] = {
        {"source of pair 0", {row(1, 1, 2, 2), row(3, 3, 4, 4)}, 1, 1, 4, 4, u"Параметр источника уже выбран!"},
        {"value first", {row(1, 1, 2, 2), row(3, 3, 4, 4)}, 1, 1, 2, 2, u"Параметр значения уже выбран!"},
        {"itself", {row(1, 1, 2, 2), row(3, 3, 4, 4)}, 3, 3, 4, 4, nullptr},
        {"same parameter", {row(1, 1, 2, 2), row(3, 3, 4, 4)}, 5, 5, 5, 5, nullptr},
    };
    // Pair 1 is the one being edited. In "value first" the entry clashes with both members of pair
    // 0, and the value is reported. An entry whose source equals its value, refused when adding,
    // is accepted when editing.
    for (bool ids : {false, true}) {
        for (const TmcCase& c : edit) {
            t().MassPolzProtTMC.Rows = c.pairs;
            ui.dialogs.clear();
            const bool found = ids ? PolzProtTMCEditCheckID(1, id(c.sg, c.sn), id(c.vg, c.vn))
                                   : PolzProtTMCEditCheckPair(1, c.sg, c.sn, c.vg, c.vn);
            EXPECT_EQ(found, c.message != nullptr) << c.what << ids;
            EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf16(c.message)} : QStringList()) << c.what;
        }
    }
}

TEST_F(PolzProtTest, TmcPairsByGroupAndNumberGetTheirIdsFromTheUpdate) {
    // Unlike the ASU page, the TMC refresh fills the labels without any pair present. Adr at 3/1
    // gets its name through the pair, while EdIzm at 9/9 names nothing.
    PolzProtTMCPage page(locks, box);
    auto& s = t().NastrPolzProtTMC;
    s.PrmAdr = {0, 3, 1};
    s.PrmSpeed = {0, 3, 2};
    s.PrmEdIzm = {55, 9, 9};
    page.RefrPolzProtTMC();
    // The labels are filled without any pair.
    EXPECT_EQ(page.settingLabels[0], QStringLiteral(u"    0(3/1) Адрес АСУ"));
    EXPECT_EQ(page.settingLabels[2], QStringLiteral("    0(-1/-1)  "));
    EXPECT_EQ(page.settingLabels[3], QStringLiteral("    55(9/9)  "));

    const auto add = [&](int sg, int sn, int vg, int vn) {
        page.source.group.setValue(sg);
        page.source.number.setValue(sn);
        page.value.group.setValue(vg);
        page.value.number.setValue(vn);
        page.Button70Click();
    };
    // Pairs added by group and number are stored with both IDs 0, unlike ASU rows, which take
    // their ID at once. Repeating 1/0 with 5/7 is refused on the source.
    add(1, 1, 2, 3);
    add(1, 0, 5, 7);
    add(1, 0, 5, 7);  // refused
    EXPECT_EQ(t().MassPolzProtTMC.Rows,
              (std::vector<TPolzProtTMCRow>{{0, 1, 1, 0, 2, 3}, {0, 1, 0, 0, 5, 7}}));
    EXPECT_EQ(t().MassPolzProtTMC.countPrmIsxProt, 2);
    EXPECT_EQ(page.grid.row(), 2);
    // Columns 1 to 4 of a pair row show the source's name and reference, then the value's.
    EXPECT_EQ((QStringList{page.grid.cell(2, 1), page.grid.cell(2, 2), page.grid.cell(2, 3), page.grid.cell(2, 4)}),
              (QStringList{QStringLiteral(u"Напряжение Ud"), QStringLiteral("0(1/0)"), QStringLiteral(u"Коэффициент"),
                           QStringLiteral("0(5/7)")}));

    page.grid.setRow(1);
    // The update by pair fills every pair's two IDs from the project and, unlike the ASU update,
    // renews the settings too. Adr and Speed get 301 and 302, while the unset StopByte and the
    // stale EdIzm are left alone.
    page.Button75Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows,
              (std::vector<TPolzProtTMCRow>{{102, 1, 1, 201, 2, 3}, {101, 1, 0, 4711, 5, 7}}));
    EXPECT_EQ(s.PrmAdr, (TPrmRef{301, 3, 1}));
    EXPECT_EQ(s.PrmSpeed, (TPrmRef{302, 3, 2}));
    EXPECT_EQ(s.PrmStopByte, (TPrmRef{0, -1, -1}));
    EXPECT_EQ(s.PrmEdIzm, (TPrmRef{55, 9, 9}));  // stale: left as it is
    // The selection stays on row 1, and the value spins show that pair's 2/3.
    EXPECT_EQ(page.grid.row(), 1);
    EXPECT_EQ(page.value.number.value(), 3);

    // By ID the update renews the pairs from the IDs that are set.
    baseId(true);
    // Under Base IDs, source 4711 takes its pair 5/7 and the value with ID 0 keeps 8/8. PrmAdr
    // with ID 102 becomes 1/1.
    t().MassPolzProtTMC.Rows[0] = {4711, 0, 0, 0, 8, 8};
    s.PrmAdr = {102, 0, 0};
    page.Button75Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows[0], (TPolzProtTMCRow{4711, 5, 7, 0, 8, 8}));
    EXPECT_EQ(s.PrmAdr, (TPrmRef{102, 1, 1}));
}

TEST_F(PolzProtTest, TmcEditAndDelete) {
    t().MassPolzProtTMC.Rows = {{0, 1, 1, 0, 2, 3}, {0, 1, 0, 0, 5, 7}};
    t().MassPolzProtTMC.countPrmIsxProt = 2;
    PolzProtTMCPage page(locks, box);
    page.RefrPolzProtTMC();
    page.grid.setRow(2);
    // Clicking row 2 loads pair 1 into both spin groups and both name labels.
    page.StringGridTMCClick();
    EXPECT_EQ(page.source.number.value(), 0);
    EXPECT_EQ(page.value.group.value(), 5);
    EXPECT_EQ(page.value.name, QStringLiteral(u"Коэффициент"));

    // Pair 2's source onto pair 1's: refused.
    page.source.number.setValue(1);
    // Source 1/1 belongs to pair 0, so the edit is refused and the row is untouched.
    page.Button71Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Параметр источника уже выбран!")});
    EXPECT_EQ(t().MassPolzProtTMC.Rows[1], (TPolzProtTMCRow{0, 1, 0, 0, 5, 7}));
    EXPECT_EQ(page.source.number.value(), 1);  // the entry stays for the user to mend
    // Source and value the same parameter: accepted on editing.
    page.source.group.setValue(5);
    page.source.number.setValue(7);
    // The source equals the pair's own value, which editing accepts; the selection stays on row 2.
    page.Button71Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows[1], (TPolzProtTMCRow{0, 5, 7, 0, 5, 7}));
    EXPECT_EQ(page.grid.row(), 2);

    // With Base IDs a 0 in either ID spin stops the edit.
    baseId(true);
    page.value.id.setValue(0);
    // Dialogs accumulate across this test, so only the last one is checked.
    page.Button71Click();
    EXPECT_EQ(messages().last(), QStringLiteral(u"ID неопределен !!!"));

    // The delete removes the selected pair 1 and moves the selection to row 1.
    page.Button69Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows, (std::vector<TPolzProtTMCRow>{{0, 1, 1, 0, 2, 3}}));
    EXPECT_EQ(page.grid.row(), 1);
    // The only pair gone: one empty row, both group spins at 0.
    baseId(false);
    // Deleting the only pair leaves one blank row and zeroes both group spins.
    page.Button69Click();
    EXPECT_TRUE(t().MassPolzProtTMC.Rows.empty());
    EXPECT_EQ(t().MassPolzProtTMC.countPrmIsxProt, 0);
    EXPECT_EQ(page.grid.rowCount(), 2);
    EXPECT_TRUE(page.grid.cell(1, 2).isEmpty());
    EXPECT_EQ(page.source.group.value(), 0);
    EXPECT_EQ(page.value.group.value(), 0);
    // With no pair to edit, the edit adds nothing.
    page.Button71Click();  // nothing to edit
    EXPECT_TRUE(t().MassPolzProtTMC.Rows.empty());
}

// A refused "Добавить" keeps both spin groups as the user set them.
TEST_F(PolzProtTest, TmcRefusedAddKeepsTheEntry) {
    // Source 1/1 clashes with pair 0 while value 3/2 is free. The refusal leaves the list at two
    // pairs and all four spins as entered.
    t().MassPolzProtTMC.Rows = {{0, 1, 1, 0, 2, 2}, {0, 4, 4, 0, 6, 6}};
    t().MassPolzProtTMC.countPrmIsxProt = 2;
    PolzProtTMCPage page(locks, box);
    page.RefrPolzProtTMC();
    page.source.group.setValue(1);
    page.source.number.setValue(1);
    page.value.group.setValue(3);
    page.value.number.setValue(2);
    page.Button70Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Параметр источника уже выбран!")});
    EXPECT_EQ(t().MassPolzProtTMC.Rows.size(), 2u);
    EXPECT_EQ(page.source.group.value(), 1);
    EXPECT_EQ(page.source.number.value(), 1);
    EXPECT_EQ(page.value.group.value(), 3);
    EXPECT_EQ(page.value.number.value(), 2);
}

// Neither protocol list takes a parameter the project does not have: "Добавить"
// and "Редактировать" name the missing one and leave the list and the spins.
TEST_F(PolzProtTest, ListsRefuseAParameterTheProjectHasNot) {
    // Each refused click shows exactly one dialog. The 9/9 entry reports only its source, and the
    // later 2/0 edit is refused with the row unchanged. Under Base IDs, value ID 999 is named as a
    // value. On the ASU page, both add and edit on the empty list report ID 999, and the last add
    // by pair reports 2/0.
    PolzProtTMCPage tmc(locks, box);
    tmc.RefrPolzProtTMC();
    const auto setTmc = [&](int sg, int sn, int vg, int vn) {
        tmc.source.group.setValue(sg);
        tmc.source.number.setValue(sn);
        tmc.value.group.setValue(vg);
        tmc.value.number.setValue(vn);
    };
    setTmc(1, 1, 2, 0);  // no parameter 2/0
    tmc.Button70Click();
    setTmc(9, 9, 2, 3);
    tmc.Button70Click();
    EXPECT_TRUE(t().MassPolzProtTMC.Rows.empty());
    EXPECT_EQ(tmc.value.group.value(), 2);
    setTmc(1, 1, 2, 3);
    tmc.Button70Click();
    ASSERT_EQ(t().MassPolzProtTMC.Rows.size(), 1u);
    tmc.grid.setRow(1);
    setTmc(1, 1, 2, 0);
    tmc.Button71Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows[0], (TPolzProtTMCRow{0, 1, 1, 0, 2, 3}));
    baseId(true);
    tmc.source.id.setValue(102);
    tmc.value.id.setValue(999);
    tmc.Button70Click();
    EXPECT_EQ(t().MassPolzProtTMC.Rows.size(), 1u);

    PolzProtASUPage asu(locks, box);
    asu.RefrPolzProtASU();
    asu.source.id.setValue(999);
    asu.Button60Click();
    asu.Button57Click();
    baseId(false);
    asu.source.group.setValue(2);
    asu.source.number.setValue(0);
    asu.Button60Click();
    EXPECT_TRUE(t().MassPrmIsxPolzProtASU.empty());
    EXPECT_EQ(messages(), (QStringList{QStringLiteral(u"Параметр значения 2/0 не найден в проекте!"),
                                       QStringLiteral(u"Параметр источника 9/9 не найден в проекте!"),
                                       QStringLiteral(u"Параметр значения 2/0 не найден в проекте!"),
                                       QStringLiteral(u"Параметр значения ID 999 не найден в проекте!"),
                                       QStringLiteral(u"Параметр ID 999 не найден в проекте!"),
                                       QStringLiteral(u"Параметр ID 999 не найден в проекте!"),
                                       QStringLiteral(u"Параметр 2/0 не найден в проекте!")}));
}

TEST_F(PolzProtTest, TmcCountBeyondThePairsIsNotRead) {
    // The grid is built from the pairs actually present, so a count of 5 over one pair still
    // yields a header and one data row.
    t().MassPolzProtTMC.Rows = {{0, 1, 1, 0, 2, 3}};
    t().MassPolzProtTMC.countPrmIsxProt = 5;
    PolzProtTMCPage page(locks, box);
    page.RefrPolzProtTMC();
    EXPECT_EQ(page.grid.rowCount(), 2);
    EXPECT_EQ(page.grid.cell(1, 2), QStringLiteral("0(1/1)"));
}

TEST_F(PolzProtTest, TmcCheckTakesEverySettingThenEachPair) {
    // Unlike the ASU check, the TMC check also validates the units setting and reports everything
    // in one block. It returns false and leaves out untouched when all entries match.
    auto& s = t().NastrPolzProtTMC;
    s = {{301, 3, 1}, {302, 3, 2}, {301, 3, 1}, {302, 3, 2}};
    t().MassPolzProtTMC.Rows = {{0, 1, 1, 0, 2, 3}};
    QString out = QStringLiteral("kept");
    EXPECT_FALSE(CheckPolzProtTMC(out));
    EXPECT_EQ(out, QStringLiteral("kept"));

    // A bad units setting alone is reported.
    s.PrmEdIzm = {0, 8, 8};
    ASSERT_TRUE(CheckPolzProtTMC(out));
    EXPECT_EQ(out, QStringLiteral(u"  -  Несоответствие  в параметрах:\n\r(IDGr =8,IDPrm =8),\n\r"));

    // Settings in order, then each pair's source and value.
    s.PrmAdr = {0, 9, 1};
    // Order traced: Adr 9/1, EdIzm 8/8, then pair 0's source 9/2 and pair 1's value 9/3. Pair 0's
    // value 1/1 and pair 1's source 1/1 exist and are skipped.
    t().MassPolzProtTMC.Rows = {{0, 9, 2, 0, 1, 1}, {0, 1, 1, 0, 9, 3}};
    ASSERT_TRUE(CheckPolzProtTMC(out));
    EXPECT_EQ(out, QStringLiteral(u"  -  Несоответствие  в параметрах:\n\r(IDGr =9,IDPrm =1),(IDGr =8,IDPrm =8),"
                                  u"(IDGr =9,IDPrm =2),(IDGr =9,IDPrm =3),\n\r"));

    // By ID: the pairs entered by group and number have no ID yet.
    baseId(true);
    s = {{301, 3, 1}, {302, 3, 2}, {301, 3, 1}, {999, 3, 2}};
    t().MassPolzProtTMC.Rows = {{102, 1, 1, 0, 2, 3}};
    ASSERT_TRUE(CheckPolzProtTMC(out));
    EXPECT_EQ(out, QStringLiteral(u"  -  Несоответствие  в параметрах:\n\rID =999(IDGr =2,IDPrm =3),\n\r"));
    QString text;
    // The unset reference is counted as bad, yet it adds no text, as in the ASU check.
    EXPECT_TRUE(CheckPolzProtTMCPrm(0, -1, -1, text));
    EXPECT_TRUE(text.isEmpty());
}

// ---------------------------------------------------------------------------
// Apply

QByteArray section(const QByteArray& file, const QByteArray& name) {
    // The section runs from its "[name]\r\n" header to just past the "\r\n" that ends its last
    // line, before the next "[", or to the end of the file. For example, end + 2 - at keeps that
    // final CRLF in the slice.
    const QByteArray head = "[" + name + "]\r\n";
    const qsizetype at = file.indexOf(head);
    // A missing section yields an empty array, so the comparison fails instead of reading out of
    // range.
    if (at < 0) return {};
    const qsizetype end = file.indexOf("\r\n[", at + head.size());
    return file.mid(at, end < 0 ? -1 : end + 2 - at);
}

TEST_F(PolzProtTest, ApplyWritesBothProtocols) {
    // ApplyTarget provides the editor state and the file that Apply writes to.
    ApplyTarget target;

    PolzProtASUPage asu(locks, box);
    PolzProtTMCPage tmc(locks, box);
    asu.source.group.setValue(1);
    asu.source.number.setValue(1);
    asu.Button60Click();
    asu.source.group.setValue(5);
    asu.source.number.setValue(7);
    asu.Button60Click();
    asu.exchange.group.setValue(3);
    asu.exchange.number.setValue(1);
    asu.assignSetting(ProtSetting::Adr);
    tmc.source.group.setValue(2);
    tmc.source.number.setValue(3);
    tmc.value.group.setValue(3);
    tmc.value.number.setValue(2);
    tmc.Button70Click();
    tmc.exchange.group.setValue(3);
    tmc.exchange.number.setValue(2);
    tmc.assignSetting(ProtSetting::Speed);
    // Timer1Timer reports pending edits: true after the page edits and false once Apply has
    // written them.
    EXPECT_TRUE(target.state.Timer1Timer());
    target.state.Apply();

    // The ASU rows carry IDs because its add resolves them, whereas the TMC pair added by pair is
    // written with IDs 0. Settings never assigned are written as 0, -1, -1. The ASU count sits
    // with its settings, while the TMC count sits with its pairs.
    const QByteArray file = readAll(target.spo);
    EXPECT_EQ(section(file, "NastrPolzProtASU"),
              "[NastrPolzProtASU]\r\ncountPrmIsxProt=2\r\nPrmAdr_ID=301\r\nPrmAdr_Gr=3\r\nPrmAdr_InGr=1\r\n"
              "PrmSpeed_ID=0\r\nPrmSpeed_Gr=-1\r\nPrmSpeed_InGr=-1\r\nPrmStopByte_ID=0\r\nPrmStopByte_Gr=-1\r\n"
              "PrmStopByte_InGr=-1\r\nPrmEdIzm_ID=0\r\nPrmEdIzm_Gr=-1\r\nPrmEdIzm_InGr=-1\r\n");
    EXPECT_EQ(section(file, "MassPrmIsxPolzProtASU"),
              "[MassPrmIsxPolzProtASU]\r\nID_0=102\r\nGr_0=1\r\nInGr_0=1\r\nID_1=4711\r\nGr_1=5\r\nInGr_1=7\r\n");
    EXPECT_EQ(section(file, "NastrPolzProtTMC"),
              "[NastrPolzProtTMC]\r\nPrmAdr_ID=0\r\nPrmAdr_Gr=-1\r\nPrmAdr_InGr=-1\r\nPrmSpeed_ID=302\r\n"
              "PrmSpeed_Gr=3\r\nPrmSpeed_InGr=2\r\nPrmStopByte_ID=0\r\nPrmStopByte_Gr=-1\r\nPrmStopByte_InGr=-1\r\n"
              "PrmEdIzm_ID=0\r\nPrmEdIzm_Gr=-1\r\nPrmEdIzm_InGr=-1\r\n");
    EXPECT_EQ(section(file, "MassPolzProtTMC"),
              "[MassPolzProtTMC]\r\ncountPrmIsxProt=1\r\nPrmIst_ID_0=0\r\nPrmIst_Gr_0=2\r\nPrmIst_InGr_0=3\r\n"
              "PrmValue_ID_0=0\r\nPrmValue_Gr_0=3\r\nPrmValue_InGr_0=2\r\n");
    EXPECT_FALSE(target.state.Timer1Timer());
}

}  // namespace
}  // namespace movra::test
