// The synchronisation of the netlist's Base ID list with the working list:
// the first-free pairing, the timer's counters and enables, the moves with
// their questions, generation, the resets, "+ ID" / "- ID", the walkers and
// the activation refresh.
#include <gtest/gtest.h>

#include <random>

#include "core/project_model.h"
#include "core/project_session.h"
#include "params/base_id_sync.h"
#include "test_support.h"

namespace movra::test {
namespace {


TBaseIDParam E(std::int32_t id, const QString& name, std::uint32_t flags = 3, std::uint16_t min = 0,
               std::uint16_t max = 100, std::uint32_t mask = 0, std::uint16_t version = 0, std::uint16_t variants = 0) {
    TBaseIDParam e;
    e.ID = id;
    e.Name = name;
    e.Flags = flags;
    e.Min = min;
    e.Max = max;
    e.Mask = mask;
    e.Version = version;
    e.VariantMask = variants;
    return e;
}

class BaseIDSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        // The project type index also fixes the variant bit the operations set. The activation
        // test sets type 5 and expects 32, which is 1 << 5. Under type 1 the expected masks below
        // gain 2.
        model().ProjectNastr.IndexProj = 1;
    }
    void TearDown() override { resetProjectSession(); }

    // The netlist list and a parameter table that agrees with it.
    static void setNet(const std::vector<TBaseIDParam>& net) {
        baseID().BaseIDNet = net;
        // The parameter table is rebuilt row for row from the netlist list, with Mask going into
        // SHORTNAME and Version into VER. Both lists then have the same length and IDs, which the
        // moves, resets and generation rely on when they write IDs to both.
        auto& tbl = model().TblParam;
        // assign replaces the whole table, so rows left from an earlier case or round are dropped.
        tbl.assign(net.size(), TParam{});
        for (std::size_t i = 0; i < net.size(); ++i) {
            tbl[i].ID = net[i].ID;
            tbl[i].FullName = net[i].Name;
            tbl[i].FLGPRM = net[i].Flags;
            tbl[i].LOWLIM = net[i].Min;
            tbl[i].HIGHLIM = net[i].Max;
            tbl[i].SHORTNAME = net[i].Mask;
            tbl[i].VER = net[i].Version;
        }
    }
    static std::vector<std::int32_t> ids(const std::vector<TBaseIDParam>& l) {
        std::vector<std::int32_t> out;
        for (const auto& e : l) out.push_back(e.ID);
        return out;
    }
    // Reading IDs from TblParam shows which operations write through to the parameter table and
    // which touch only the lists.
    static std::vector<std::int32_t> paramIDs() {
        std::vector<std::int32_t> out;
        for (const auto& p : model().TblParam) out.push_back(p.ID);
        return out;
    }

    // ui is declared before sync, so it is constructed first and destroyed last.
    ScopedUi ui;
    BaseIDSync sync;
};

// Each case reloads both lists and the filters, because the fixture state carries over between
// cases. pairs is indexed by netlist row and holds {working index, netlist row}, or {-1, -1} when
// unpaired. In "by ID", netlist ID 2 pairs with working row 1, giving {1, 0}. In "data criteria",
// the first netlist entry has max 10 and the working one has 11, so only the second netlist entry
// pairs.
TEST_F(BaseIDSyncTest, ComparisonPairsEachNetEntryWithTheFirstFreeAgreeingWorkingEntry) {
    const QString a = S(u"Ток"), b = S(u"Скорость"), c = S(u"Момент");
    const struct {
        const char* what;
        std::vector<TBaseIDParam> net, work;
        bool compare;
        BaseIDCriteria criteria;
        std::vector<char> netMarks, baseMarks;
        std::vector<std::pair<int, int>> pairs;
    } cases[] = {
        {"comparison off", {E(1, a), E(2, b)}, {E(1, a), E(2, b)}, false, {.id = true}, {0, 0}, {0, 0},
         {{-1, -1}, {-1, -1}}},
        {"by ID", {E(2, a), E(7, b), E(1, c)}, {E(1, a), E(2, b)}, true, {.id = true}, {1, 0, 1}, {1, 1},
         {{1, 0}, {-1, -1}, {0, 2}}},
        // The second netlist entry agrees with working entries 0 and 2; 0 is
        // taken, and the later one is not looked for.
        {"two agree with one", {E(5, a), E(5, a)}, {E(5, a), E(9, b), E(5, a)}, true, {.id = true, .name = true},
         {1, 0}, {1, 0, 0}, {{0, 0}, {-1, -1}}},
        {"longer working list", {E(3, a)}, {E(1, a), E(2, b), E(3, c), E(4, a)}, true, {.name = true}, {1},
         {1, 0, 0, 0}, {{0, 0}}},
        {"names trimmed", {E(1, a + QStringLiteral("  "))}, {E(9, a)}, true, {.name = true}, {1}, {1}, {{0, 0}}},
        {"no criterion: the first entry agrees", {E(1, a), E(2, b)}, {E(8, c), E(9, c)}, true, {}, {1, 0}, {1, 0},
         {{0, 0}, {-1, -1}}},
        {"data criteria", {E(1, a, 3, 0, 10, 7, 2), E(1, a, 3, 0, 11, 7, 2)}, {E(4, b, 3, 0, 11, 7, 2)}, true,
         {.min = true, .max = true, .flags = true, .mask = true, .version = true}, {0, 1}, {1}, {{-1, -1}, {0, 1}}},
        {"empty working list", {E(1, a)}, {}, true, {.id = true}, {0}, {}, {{-1, -1}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        setNet(t.net);
        baseID().BaseIDWork = t.work;
        sync.filters.compare = t.compare;
        sync.filters.criteria = t.criteria;
        sync.compare();
        EXPECT_EQ(sync.netMarks(), t.netMarks);
        EXPECT_EQ(sync.baseMarks(), t.baseMarks);
        EXPECT_EQ(sync.pairs(), t.pairs);
        // Each pair marks one entry on each side, so both counts equal the number of 1s in the
        // netlist marks. For example, "by ID" has 2.
        const int matched = int(std::count(t.netMarks.begin(), t.netMarks.end(), 1));
        EXPECT_EQ(sync.matchedNet(), matched);
        EXPECT_EQ(sync.matchedBase(), matched);
        for (std::size_t k = 0; k < t.pairs.size(); ++k)
            if (t.pairs[k].first >= 0) EXPECT_EQ(sync.netPartnerOf(t.pairs[k].first), int(k));
    }
}

TEST_F(BaseIDSyncTest, TimerEnablesButtonsAndWritesCounters) {
    // Nothing loaded: only "+ ID"; the counters are hidden while not comparing.
    BaseIDTimerView v = sync.tick();
    EXPECT_FALSE(v.generate || v.moveIDs || v.moveData || v.netReset || v.baseDelete || v.countersShown);
    EXPECT_TRUE(v.add);
    // Without a count the panel labels carry no number in brackets.
    EXPECT_EQ(v.netNorm, S(u"Норма"));
    EXPECT_EQ(v.baseDiff, S(u"Отличие"));

    // With only the netlist list loaded, generation and the netlist-side selection and reset turn
    // on. Every button that needs working entries stays off.
    setNet({E(1, QStringLiteral("a")), E(2, QStringLiteral("b")), E(3, QStringLiteral("c"))});
    v = sync.tick();
    EXPECT_TRUE(v.generate && v.netSelectAll && v.netReset);
    EXPECT_FALSE(v.moveIDs || v.baseSelectAll || v.baseReset || v.baseDelete);

    // By ID, netlist IDs 1, 2 and 3 each find a working entry, while working ID 9 finds none. That
    // gives netlist counts 3 and 0, and Base ID counts 3 and 1.
    baseID().BaseIDWork = {E(1, QStringLiteral("a")), E(3, QStringLiteral("x")), E(9, QStringLiteral("y")),
                           E(2, QStringLiteral("z"))};
    sync.filters.compare = true;
    sync.filters.criteria.id = true;
    sync.compare();
    v = sync.tick();
    EXPECT_FALSE(v.generate);
    EXPECT_TRUE(v.moveIDs && v.moveData && v.baseReset && v.baseDelete && v.countersShown);
    EXPECT_EQ(v.netNorm, S(u"Норма(3)"));
    EXPECT_EQ(v.netDiff, S(u"Отличие(0)"));
    EXPECT_EQ(v.baseNorm, S(u"Норма(3)"));
    EXPECT_EQ(v.baseDiff, S(u"Отличие(1)"));
    // The walk enables follow the counts: the netlist unpaired walk is off because no netlist
    // entry is unpaired.
    EXPECT_TRUE(v.netPairedWalk && v.basePairedWalk && v.baseUnpairedWalk);
    EXPECT_FALSE(v.netUnpairedWalk);

    // No criterion: the counts drop to 0 and the panels read plain.
    sync.filters.criteria = {};
    sync.compare();
    v = sync.tick();
    EXPECT_TRUE(v.countersShown);
    EXPECT_EQ(v.netNorm, S(u"Норма"));
    EXPECT_EQ(v.baseDiff, S(u"Отличие"));
    EXPECT_EQ(sync.matchedNet(), 0);
    EXPECT_FALSE(v.netPairedWalk || v.baseUnpairedWalk);

    // Comparison off: hidden, counts 0.
    sync.filters.compare = false;
    // The ID criterion is turned back on without a new compare; the tick alone hides the counters
    // and zeroes the counts.
    sync.filters.criteria.id = true;
    v = sync.tick();
    EXPECT_FALSE(v.countersShown);
    EXPECT_EQ(sync.matchedBase(), 0);
}

TEST_F(BaseIDSyncTest, MoveIDsPairsTheShorterSelectionAndAsksAboutTheFirstDifferingPair) {
    // All netlist entries start with ID 0 and variant mask 2. The last netlist row lies outside
    // the selection of the first move.
    setNet({E(0, S(u"Ток"), 3, 0, 100, 0, 0, 2), E(0, S(u"Скорость"), 3, 0, 100, 0, 0, 2),
            E(0, S(u"Момент"), 3, 0, 100, 0, 0, 2), E(0, QStringLiteral("rest"), 3)});
    baseID().BaseIDWork = {E(11, S(u"Ток"), 4, 1, 100, 0, 0, 8), E(12, S(u"Скорость")), E(13, S(u"Момент")),
                           E(14, QStringLiteral("x")), E(15, QStringLiteral("y"))};
    const auto before = baseID();

    // Five Base ID rows against three netlist rows move three IDs; the first
    // pair differs in ID, flags and min.
    const QString q = sync.moveIDsQuestion({0, 4}, {0, 2});
    EXPECT_EQ(q, S(u"В выделенных областях есть несовпадение критериев параметра:  ID,  флага,  мин, ! Подтверждаете "
                   u"операцию перенос ID? "));
    ui.dialogs.queue(id::No);
    // A No leaves both lists unchanged and does not set WorkFilled.
    EXPECT_FALSE(sync.moveIDs({0, 4}, {0, 2}));
    EXPECT_EQ(baseID().BaseIDNet, before.BaseIDNet);
    EXPECT_EQ(baseID().BaseIDWork, before.BaseIDWork);
    EXPECT_FALSE(baseID().WorkFilled);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, q);
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::YesNo | mb::IconError);
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());

    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(sync.moveIDs({0, 4}, {0, 2}));
    // IDs 11, 12 and 13 land in netlist rows 0–2 and in the matching parameter rows. Netlist row 3
    // keeps its 0.
    EXPECT_EQ(ids(baseID().BaseIDNet), (std::vector<std::int32_t>{11, 12, 13, 0}));
    EXPECT_EQ(paramIDs(), (std::vector<std::int32_t>{11, 12, 13, 0}));
    // Working row 0 keeps its own 8 and gains 2. Working row 3 was outside the three moved pairs
    // and keeps 0.
    EXPECT_EQ(baseID().BaseIDWork[0].VariantMask, 8 | 2);
    EXPECT_EQ(baseID().BaseIDWork[3].VariantMask, 0);
    EXPECT_TRUE(baseID().WorkFilled);

    // Agreeing pairs move without a question; pairs outside a list are passed over.
    ui.dialogs.clear();
    // Working row 1 (ID 12) and netlist row 1, which now also holds 12, agree on every criterion,
    // so nothing is asked.
    EXPECT_TRUE(sync.moveIDs({1, 2}, {1, 2}));
    // Only working row 4 and netlist row 3 lie inside both lists. That one pair moves ID 15 into
    // netlist row 3, and the other rows are passed over.
    EXPECT_TRUE(sync.moveIDs({4, 6}, {3, 5}));
    EXPECT_EQ(ui.dialogs.records().size(), 1u);  // the last pair inside both lists differs
    EXPECT_EQ(baseID().BaseIDNet[3].ID, 15);
}

TEST_F(BaseIDSyncTest, MoveDataAgreesOnIDOrNameAndCopiesEverythingButTheID) {
    const struct {
        const char* what;
        TBaseIDParam net, work;
        // The expected question is built from this text. An empty text means moveDataQuestion
        // returns an empty string.
        const char16_t* differences;  // empty: no question
    } cases[] = {
        {"same ID, other name", E(5, QStringLiteral("a")), E(5, QStringLiteral("b")), u""},
        {"same name, other ID", E(5, QStringLiteral("a")), E(6, QStringLiteral("a ")), u""},
        {"neither", E(5, QStringLiteral("a")), E(6, QStringLiteral("b")), u" ID,  наименования, "},
        {"data differ", E(5, QStringLiteral("a"), 3, 1, 2, 3, 4), E(5, QStringLiteral("a"), 4, 0, 9, 8, 7),
         u" флага,  мин,  мах,  маски,  версии, "},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        setNet({t.net});
        baseID().BaseIDWork = {t.work};
        const QString q = sync.moveDataQuestion({0, 0}, {0, 0});
        const QString d = QString::fromUtf16(t.differences);
        EXPECT_EQ(q, d.isEmpty() ? QString()
                                 : S(u"В выделенных областях есть несовпадение критериев параметра: ") + d +
                                       S(u"! Подтверждаете операцию переноса данных? "));
    }

    // The first pair differs in both ID and name, so the move asks first; the queued Yes lets it
    // go on.
    setNet({E(5, QStringLiteral("a"), 3, 1, 2, 3, 4, 2), E(6, QStringLiteral("b"), 7, 8, 9, 10, 11, 2)});
    baseID().BaseIDWork = {E(40, QStringLiteral("x")), E(41, QStringLiteral("y"), 0, 0, 0, 0, 0, 16),
                           E(42, QStringLiteral("z"))};
    ui.dialogs.queue(id::Yes);
    // Two netlist rows into three Base ID rows from row 1.
    EXPECT_TRUE(sync.moveData({0, 1}, {1, 2}));
    // Working row 0 is untouched. Rows 1 and 2 take the netlist names and data but keep IDs 41 and
    // 42. Row 1's 16 gains 2. The parameter table keeps IDs 5 and 6.
    const auto& w = baseID().BaseIDWork;
    EXPECT_EQ(w[0], E(40, QStringLiteral("x")));
    EXPECT_EQ(w[1], E(41, QStringLiteral("a"), 3, 1, 2, 3, 4, 16 | 2));
    EXPECT_EQ(w[2], E(42, QStringLiteral("b"), 7, 8, 9, 10, 11, 2));
    EXPECT_EQ(paramIDs(), (std::vector<std::int32_t>{5, 6}));
    EXPECT_TRUE(baseID().WorkFilled);
}

TEST_F(BaseIDSyncTest, ResetClearsTheSelectedIDsOfEachSide) {
    setNet({E(1, QStringLiteral("a")), E(2, QStringLiteral("b")), E(3, QStringLiteral("c"))});
    baseID().BaseIDWork = {E(7, QStringLiteral("a")), E(8, QStringLiteral("b")), E(9, QStringLiteral("c"))};

    // A Base ID selection ending at the last row clears the last entry too;
    // rows beyond the list are passed over. The parameters keep their IDs.
    sync.resetBaseIDs({1, 5});
    EXPECT_EQ(ids(baseID().BaseIDWork), (std::vector<std::int32_t>{7, 0, 0}));
    EXPECT_EQ(paramIDs(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(ids(baseID().BaseIDNet), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(baseID().WorkFilled);

    // The netlist side clears the parameters' IDs with the entries'.
    sync.resetNetIDs({2, 2});
    EXPECT_EQ(ids(baseID().BaseIDNet), (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(paramIDs(), (std::vector<std::int32_t>{1, 2, 0}));
}

TEST_F(BaseIDSyncTest, GenerateGivesFreeIDsAndTheSecondWordTheIDOfTheFirst) {
    using V = std::vector<std::int32_t>;
    const struct {
        const char* what;
        V ids;
        std::vector<std::uint32_t> formats;
        V expected;
    } cases[] = {
        {"zeros in order", {0, 5, 0}, {3, 3, 3}, {1, 5, 2}},
        {"second word", {0, 0, 4}, {6, 0, 3}, {1, 1, 4}},
        // A first parameter of format 0 has no parameter before it: a free ID.
        {"first of format 0", {0, 0}, {0, 0}, {1, 1}},
        {"all taken", {0, 1, 2}, {3, 3, 3}, {3, 1, 2}},
        // A second word whose own ID is replaced frees that ID for later ones.
        {"second word frees its ID", {0, 1, 0}, {3, 0, 3}, {2, 2, 1}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        resetBaseID();
        std::vector<TBaseIDParam> net;
        for (std::size_t i = 0; i < t.ids.size(); ++i)
            net.push_back(E(t.ids[i], QStringLiteral("P%1").arg(i), t.formats[i], std::uint16_t(i), 50, 9, 1, 2));
        setNet(net);
        ASSERT_TRUE(sync.generate());
        EXPECT_EQ(ids(baseID().BaseIDWork), t.expected);
        EXPECT_EQ(ids(baseID().BaseIDNet), t.expected);
        EXPECT_EQ(paramIDs(), t.expected);
        for (std::size_t i = 0; i < net.size(); ++i) {
            TBaseIDParam want = net[i];
            want.ID = t.expected[i];
            EXPECT_EQ(baseID().BaseIDWork[i], want);
        }
        EXPECT_TRUE(baseID().WorkFilled);
    }

    // With a Base ID file read it only refreshes.
    resetBaseID();
    // With a Base ID file list present, generate returns false. It leaves the working list empty
    // and unfilled.
    setNet({E(0, QStringLiteral("a"))});
    baseID().BaseIDFile = {E(3, QStringLiteral("a"))};
    EXPECT_FALSE(sync.generate());
    EXPECT_TRUE(baseID().BaseIDWork.empty());
    EXPECT_FALSE(baseID().WorkFilled);
}

// The generation's running free ID is FreeBaseIDNet over the list as it
// stands at each step; checked against that search on random lists.
TEST_F(BaseIDSyncTest, GenerateTakesTheSameIDsAsTheFreeIDSearchStepByStep) {
    // The fixed seed makes the 40 random lists the same on every run.
    std::mt19937 rng(47);
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + int(rng() % 30);
        std::vector<TBaseIDParam> net;
        for (int i = 0; i < n; ++i)
            net.push_back(E(rng() % 3 ? 0 : std::int32_t(rng() % (n + 2)), QString(), rng() % 4 ? 3 : 0));
        // Reference: the steps with FreeBaseIDNet on the live list.
        setNet(net);
        auto& live = baseID().BaseIDNet;
        auto& tbl = model().TblParam;
        for (int i = 0; i < n; ++i) {
            // The reference repeats the generation rule. A format-0 row after row 0 copies the
            // previous parameter ID. Any other row with ID 0 takes FreeBaseIDNet over the live
            // list, which already holds the IDs given to earlier rows.
            if ((tbl[std::size_t(i)].FLGPRM & flg::FormatMask) == 0 && i > 0)
                live[std::size_t(i)].ID = tbl[std::size_t(i - 1)].ID;
            else if (live[std::size_t(i)].ID == 0)
                live[std::size_t(i)].ID = FreeBaseIDNet();
            // Writing the parameter ID at each step lets the next format-0 row copy the updated
            // value.
            tbl[std::size_t(i)].ID = live[std::size_t(i)].ID;
        }
        const std::vector<std::int32_t> expected = ids(live);
        // The state is reset before the real run, so generate starts from the original list rather
        // than the reference's result.
        resetBaseID();
        setNet(net);
        ASSERT_TRUE(sync.generate());
        ASSERT_EQ(ids(baseID().BaseIDWork), expected) << "round " << round;
    }
}

TEST_F(BaseIDSyncTest, AddAndDeleteEntries) {
    baseID().BaseIDWork = {E(1, QStringLiteral("a")), E(3, QStringLiteral("b"))};
    // With IDs 1 and 3 in use, the new entry is appended at index 2. It takes the gap 2, and all
    // its other fields are default.
    EXPECT_EQ(sync.addEntry(), 2);
    EXPECT_EQ(baseID().BaseIDWork[2], TBaseIDParam{.ID = 2});
    EXPECT_TRUE(baseID().WorkFilled);

    // An entry with an ID is deleted only on Yes.
    ui.dialogs.queue(id::No);
    EXPECT_FALSE(sync.deleteEntry(0));
    EXPECT_EQ(baseID().BaseIDWork.size(), 3u);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{S(u"ID параметра занят! Подтверждаете удаление параметра из базы ID? ")});
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::YesNo | mb::IconError);
    EXPECT_TRUE(sync.deleteEntry(0));
    // Deleting row 0 shifts the rest up, leaving IDs 3 and 2.
    EXPECT_EQ(ids(baseID().BaseIDWork), (std::vector<std::int32_t>{3, 2}));

    // An entry without an ID goes without a question; the only entry leaves an empty list.
    ui.dialogs.clear();
    baseID().BaseIDWork = {E(0, QStringLiteral("a"))};
    EXPECT_TRUE(sync.deleteEntry(0));
    EXPECT_TRUE(baseID().BaseIDWork.empty());
    EXPECT_TRUE(ui.dialogs.records().empty());
    // On an empty list deleteEntry returns false.
    EXPECT_FALSE(sync.deleteEntry(0));
}

TEST_F(BaseIDSyncTest, WalkersFindTheNearestMarkAndThePairedOnesThePartner) {
    setNet({E(1, QStringLiteral("a")), E(9, QStringLiteral("x")), E(2, QStringLiteral("b")),
            E(8, QStringLiteral("y")), E(3, QStringLiteral("c"))});
    baseID().BaseIDWork = {E(3, QStringLiteral("c")), E(7, QStringLiteral("q")), E(1, QStringLiteral("a")),
                           E(2, QStringLiteral("b"))};
    sync.filters.compare = true;
    sync.filters.criteria.id = true;
    // By ID the pairs are netlist 0 with working 2, netlist 2 with working 3, and netlist 4 with
    // working 0.
    sync.compare();
    // Net marks 1 0 1 0 1; Base marks 1 0 1 1.
    EXPECT_EQ(sync.walk(BaseIDSide::Net, true, 0, false), 2);  // whatever the Base marks are
    EXPECT_EQ(sync.walk(BaseIDSide::Net, true, 2, false), 4);
    EXPECT_EQ(sync.walk(BaseIDSide::Net, true, 4, false), -1);
    EXPECT_EQ(sync.walk(BaseIDSide::Net, true, 4, true), 2);
    EXPECT_EQ(sync.walk(BaseIDSide::Net, false, 0, false), 1);
    EXPECT_EQ(sync.walk(BaseIDSide::Net, false, 1, true), -1);
    EXPECT_EQ(sync.walk(BaseIDSide::Base, false, 3, true), 1);
    EXPECT_EQ(sync.walk(BaseIDSide::Base, true, 1, false), 2);
    // partner maps a row to the paired row on the other side, or gives -1. Netlist 2 (ID 2) maps
    // to working 3.
    EXPECT_EQ(sync.partner(BaseIDSide::Net, 2), 3);
    EXPECT_EQ(sync.partner(BaseIDSide::Net, 4), 0);
    EXPECT_EQ(sync.partner(BaseIDSide::Base, 0), 4);
    EXPECT_EQ(sync.partner(BaseIDSide::Base, 1), -1);
    EXPECT_EQ(sync.partner(BaseIDSide::Net, 1), -1);
}

TEST_F(BaseIDSyncTest, ActivationRefreshesEveryFieldButTheID) {
    setNet({E(4, QStringLiteral("old"))});
    TParam& p = model().TblParam[0];
    p.ID = 99;
    p.FullName = QStringLiteral("new");
    p.FLGPRM = 0x206;
    p.LOWLIM = 1;
    p.HIGHLIM = 0xFFFF;
    p.SHORTNAME = 0x01020304;
    p.VER = 7;
    model().ProjectNastr.IndexProj = 5;
    // The netlist entry takes name, flags, limits, SHORTNAME as Mask, and VER as Version from the
    // parameter row. It keeps its own ID 4 rather than the parameter's 99. The variant mask
    // becomes 32 for type 5.
    BaseIDSync::refreshNetFromParams();
    EXPECT_EQ(baseID().BaseIDNet[0], E(4, QStringLiteral("new"), 0x206, 1, 0xFFFF, 0x01020304, 7, 32));
}

TEST_F(BaseIDSyncTest, CellTexts) {
    // The arguments are ID -2, flags 0x1A, min 65535, max 7, mask 0xABCDEF, version 12 and
    // variants 34.
    const TBaseIDParam e = E(-2, S(u"Ток"), 0x1A, 65535, 7, 0xABCDEF, 12, 34);
    const struct {
        int column;
        bool decimal, digits;
        QString text;
    } cases[] = {
        {1, false, false, QStringLiteral("FFFFFFFE")}, {1, true, false, QStringLiteral("-2")},
        {2, false, false, S(u"Ток")},                  {3, false, false, QStringLiteral("65535")},
        {4, false, false, QStringLiteral("7")},        {5, false, false, QStringLiteral("0000001A")},
        {6, false, false, QStringLiteral("00ABCDEF")}, {7, false, false, QStringLiteral("12")},
        {8, false, true, QStringLiteral("100010")},    {8, false, false, QStringLiteral("RV57, \n\rZuro07_universal")},
    };
    // IDs show as 8-digit hex, so -2 is two's complement FFFFFFFE, or as decimal. Flags and mask
    // are hex padded to 8 digits. Min, max and version are decimal. Variants 34 is binary 100010,
    // bits 1 and 5, which show as digits or as the two type names.
    for (const auto& c : cases) EXPECT_EQ(BaseIDCellText(e, c.column, c.decimal, c.digits), c.text) << c.column;
}

}  // namespace
}  // namespace movra::test
