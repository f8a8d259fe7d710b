// The event list page: the event grid and its order, the kinds and their
// filter masks, the parameter edit with its refusals, column names given to
// every event, the update by reference, the searches and the row colours.
#include <gtest/gtest.h>

#include <optional>

#include "compiler/netlist_events.h"
#include "console/console_event_page.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

TPrm_type prm(int gr, int n, std::uint32_t id, const QString& sym, const QString& column = {}) {
    TPrm_type p;
    p.Gr = std::uint16_t(gr);
    p.InGr = std::uint16_t(n);
    p.ID = id;
    p.Sym = sym;
    p.NamCool = column;
    return p;
}

TTrend_type event(int id, const QString& name, int typ, std::vector<TPrm_type> prms = {}) {
    TTrend_type e;
    e.ID = std::uint16_t(id);
    e.Name = name;
    e.Sym = QStringLiteral("Tend%1").arg(id);
    e.Typ = std::uint16_t(typ);
    e.TypIndEvent = prms.empty() ? 1 : 3;
    e.CountPrm = std::uint16_t(prms.size());
    e.MassAdrPrm = std::move(prms);
    return e;
}

class ConsoleEventPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetConsoleTables();
        resetEventTables();
        langTables().reset();
        model().ProjectNastr.VerForZuro07 = 1;
        addParam(QStringLiteral("I"), QStringLiteral(u"Ток статора"), 5, 3, 53, QStringLiteral(u"Ток фазы"));
        addParam(QStringLiteral("U"), QStringLiteral(u"Напряжение сети"), 5, 4, 54, {});
        addParam(QStringLiteral("F"), QStringLiteral(u"Частота выхода"), 2, 1, 21, {});
        TGroup g;
        g.Name = QStringLiteral(u"Измерения");
        g.Gr = 5;
        model().TblGroup = {g};
    }
    // The languages and the netlist's events are shared by every test of the program.
    void TearDown() override {
        langTables().reset();
        resetEventTables();
    }
    void addParam(const QString& name, const QString& full, int gr, int n, int id, const QString& help) {
        TParam p;
        p.Name = name;
        p.FullName = full;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(n);
        p.ID = id;
        p.OFSHLP = help;
        model().TblParam.push_back(p);
    }
    // The netlist's events as a build read them: one net per event, in the
    // list's order, each giving the event the parameters the list has
    // (listed last-first, as a project lists them).
    static GGEventNet netlistOf(const std::vector<TTrend_type>& list) {
        TGGEventNet group;
        for (const TTrend_type& e : list) {
            TREvt ev;
            ev.ValueText = e.Name;
            ev.ValueIndex = e.InGr;
            ev.countPrm = std::int32_t(e.MassAdrPrm.size());
            for (auto p = e.MassAdrPrm.rbegin(); p != e.MassAdrPrm.rend(); ++p) {
                TTrendPrm ref;
                ref.Gr = p->Gr;
                ref.InGr = p->InGr;
                ev.MassPrm.push_back(ref);
            }
            TEventNet net;
            net.EventNum = e.nGr;
            net.MassValue = {ev};
            group.MassGrEvent.push_back(net);
        }
        return {group};
    }
    // The list a build made of the netlist (netlistOf the list, unless given).
    void setEvents(std::vector<TTrend_type> list, std::optional<GGEventNet> netlist = std::nullopt) {
        eventTables().MassGEventNet = netlist ? *netlist : netlistOf(list);
        consoleTables().MassTrend_type = std::move(list);
        consoleTables().CountMassTrend = std::int32_t(consoleTables().MassTrend_type.size());
        page.RefrMassTrend();
        page.RefrMassPrmTrend();
    }
    // Selects an event row and a parameter row as the user's clicks do.
    void select(int eventRow, int prmRow = 1) {
        page.trendGrid().setRow(eventRow);
        page.StGr_TrendClick();
        page.prmGrid().setRow(prmRow);
        page.StGr_PrmTrendClick();
    }
    std::vector<TTrend_type>& list() { return consoleTables().MassTrend_type; }

    ScopedUi ui;
    ConsoleFillingFlags locks;
    ConsoleEventPage page{locks};
};

TEST_F(ConsoleEventPageTest, EmptyListLeavesOneEmptyRowInEachGrid) {
    page.prmId.setValue(54);
    setEvents({});
    const auto& t = page.trendGrid();
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.cell(0, 5), QStringLiteral(u"Тип фильтра"));
    for (int c = 0; c < 7; ++c) EXPECT_TRUE(t.cell(1, c).isEmpty());
    ASSERT_EQ(page.prmGrid().rowCount(), 2);
    EXPECT_EQ(page.prmGrid().cell(0, 5), QStringLiteral(u"Cимв.обозн."));  // a Latin C
    EXPECT_EQ(page.eventId.value(), 0);
    EXPECT_EQ(page.kindButton, 0);
    EXPECT_TRUE(page.columnEdit.isEmpty());
    // Nothing to edit: no event gets made, no kind is written.
    EXPECT_FALSE(page.Button6Click());
    page.Button3Click();
    EXPECT_TRUE(list().empty());
}

TEST_F(ConsoleEventPageTest, SortKeepsEqualIdsInOrderAndTheSelection) {
    std::vector<TTrend_type> l = {event(3, QStringLiteral("a"), 1), event(1, QStringLiteral("b"), 14),
                                  event(3, QStringLiteral("c"), 1), event(1, QStringLiteral("d"), 20)};
    l[3].TypIndEvent = 7;
    QString editId, winterId = QStringLiteral("keep");
    page.showFilterIds = [&](const QString& e, const QString& w) {
        editId = e;
        if (!w.isNull()) winterId = w;
    };
    setEvents(l);
    QStringList names;
    for (int r = 1; r < page.trendGrid().rowCount(); ++r) names << page.trendGrid().cell(r, 3);
    EXPECT_EQ(names, (QStringList{"b", "d", "a", "c"}));
    // Kinds outside the tables show as empty text.
    EXPECT_TRUE(page.trendGrid().cell(2, 5).isEmpty());
    EXPECT_TRUE(page.trendGrid().cell(2, 6).isEmpty());
    EXPECT_EQ(page.trendGrid().cell(1, 5), QStringLiteral(u"Зима/лето"));
    EXPECT_EQ(editId, QStringLiteral("3"));
    EXPECT_EQ(winterId, QStringLiteral("1"));

    // A selected row above 1 stays selected across a refill and its fields show.
    page.trendGrid().setRow(3);
    list().push_back(event(0, QStringLiteral("e"), 14));
    page.RefrMassTrend();
    EXPECT_EQ(page.trendGrid().row(), 3);
    EXPECT_EQ(page.trendGrid().cell(1, 3), QStringLiteral("e"));
    EXPECT_EQ(page.namTrend, page.trendGrid().cell(3, 3));
    EXPECT_EQ(winterId, QStringLiteral("1"));  // the last event of kind 14 wins
}

TEST_F(ConsoleEventPageTest, FirstRowShowsItsOwnKindsSoAnEditKeepsThem) {
    setEvents({event(0, QStringLiteral(u"Авария"), 13, {prm(5, 3, 53, "I")})});
    EXPECT_EQ(page.kindButton, 13);
    EXPECT_EQ(page.rashButton, 3);
    page.Button3Click();
    EXPECT_EQ(list()[0].Typ, 13);
    EXPECT_EQ(list()[0].TypIndEvent, 3);
}

TEST_F(ConsoleEventPageTest, KindChangeSetsTheFilterMaskAndWarnsOnlyAboutParameters) {
    struct Case {
        int kind;
        bool withPrm;
        bool warns;
    };
    for (const Case c : {Case{3, false, false}, Case{3, true, true}, Case{9, true, false}, Case{13, true, false},
                         Case{14, true, true}}) {
        SCOPED_TRACE(c.kind);
        consoleTables().FiltrTrend = {};
        consoleTables().FiltrTrend[0].CheckFiltr[3] = true;  // F0 "Пуск" ticked
        consoleTables().FiltrTrend[4].CheckFiltr[9] = true;
        std::vector<TPrm_type> prms;
        if (c.withPrm) prms.push_back(prm(5, 3, 53, "I"));
        setEvents({event(0, QStringLiteral("x"), 0), event(1, QStringLiteral("y"), 7, prms)});
        select(2);
        ui.dialogs.clear();  // selecting an event of kind 7 with parameters warns as well
        page.RadButSobClick(c.kind);
        page.RadioButton20Click(4);
        EXPECT_EQ(ui.dialogs.texts().contains(QString::fromUtf16(kTrendMustHaveNoPrm)), c.warns);
        page.Button3Click();
        EXPECT_EQ(list()[1].Typ, c.kind);  // a warning does not refuse
        EXPECT_EQ(list()[1].TypIndEvent, 4);
        EXPECT_EQ(list()[1].MaskFiltr, FiltrMask(c.kind));
        EXPECT_EQ(page.trendGrid().cell(2, 5), NameTypeTrend(c.kind));
        EXPECT_EQ(page.trendGrid().row(), 2);
    }
    EXPECT_EQ(list()[1].MaskFiltr, 0);  // kind 14: no filter ticked
    // Kind 3 against F0's ticked "Пуск": bit 0.
    setEvents({event(0, QStringLiteral("x"), 0)});
    select(1);
    page.RadButSobClick(3);
    page.Button3Click();
    EXPECT_EQ(list()[0].MaskFiltr, 0x0001);
}

TEST_F(ConsoleEventPageTest, ColumnNameReachesTheParameterInEveryEventAndTheHeads) {
    model().ProjectNastr.YesBaseID = 0;
    setEvents({event(0, QStringLiteral("a"), 13, {prm(5, 4, 54, "U"), prm(5, 3, 53, "I", QStringLiteral("old"))}),
               event(1, QStringLiteral("b"), 13, {prm(5, 3, 53, "I"), prm(5, 3, 53, "I", QStringLiteral("second"))}),
               event(2, QStringLiteral("c"), 8, {prm(2, 1, 21, "F")}),
               event(3, QStringLiteral("d"), 8, {prm(5, 3, 53, "I")})});
    // The source language, empty until an edit rebuilds its copies.
    TListLang ru;
    ru.PageHead.NameLang = QStringLiteral(u"Русский");
    langTables().ListLang = {ru};
    select(4, 1);
    EXPECT_EQ(page.prmGroup.value(), 5);
    EXPECT_EQ(page.prmNumber.value(), 3);
    EXPECT_EQ(page.monG, QStringLiteral(u"Ток статора"));
    page.columnEdit = QStringLiteral(u"Ток");
    ASSERT_TRUE(page.Button6Click());
    EXPECT_EQ(list()[3].MassAdrPrm[0].NamCool, QStringLiteral(u"Ток"));
    EXPECT_EQ(list()[0].MassAdrPrm[1].NamCool, QStringLiteral(u"Ток"));
    EXPECT_EQ(list()[1].MassAdrPrm[0].NamCool, QStringLiteral(u"Ток"));
    EXPECT_EQ(list()[1].MassAdrPrm[1].NamCool, QStringLiteral("second"));  // only the first one
    EXPECT_TRUE(list()[2].MassAdrPrm[0].NamCool.isEmpty());
    EXPECT_EQ(list()[0].MassAdrPrm[0].NamCool, QString());
    // The head of I comes from its first event, which got the name too.
    const auto& heads = consoleTables().HeadTable;
    const auto i = std::find_if(heads.begin(), heads.end(), [](const THeadTable& h) { return h.Name == "I"; });
    ASSERT_NE(i, heads.end());
    EXPECT_EQ(i->NameColumn, QStringLiteral(u"Ток,"));
    // The language's heads and filter names follow the edit.
    const TListLang& lang = langTables().ListLang[0];
    ASSERT_EQ(lang.HeadTab.Count, heads.size());
    ASSERT_EQ(lang.HeadTabSrc.Items.size(), heads.size());
    const auto at = std::size_t(i - heads.begin());
    EXPECT_EQ(lang.HeadTab.Items[at].Key, QStringLiteral("I"));
    EXPECT_EQ(lang.HeadTabSrc.Items[at].Heading, QStringLiteral(u"Ток,"));
    EXPECT_EQ(lang.CountFiltr, kFiltrCount);
}

TEST_F(ConsoleEventPageTest, RepeatedColumnNameOrParameterIsRefused) {
    struct Case {
        const char* what;
        bool ids;
        int group, number, id;
        QString column;
        QString message;
    };
    const Case cases[] = {
        {"column name", false, 2, 1, 0, QStringLiteral("Uc"), QStringLiteral(u"Наименование столбца Uc  уже есть!")},
        {"group and number", false, 5, 4, 0, QStringLiteral("new"), QString::fromUtf16(kPrmAlreadyChosen)},
        {"ID", true, 0, 0, 54, QStringLiteral("new"), QString::fromUtf16(kPrmAlreadyChosen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().ProjectNastr.YesBaseID = c.ids ? 1 : 0;
        ui.dialogs.clear();
        setEvents({event(0, QStringLiteral("a"), 13,
                         {prm(5, 3, 53, "I", QStringLiteral("Ia")), prm(5, 4, 54, "U", QStringLiteral("Uc"))})});
        const TTrend_type before = list()[0];
        select(1, 1);
        if (c.ids) page.prmId.setValue(c.id);
        else {
            page.prmGroup.setValue(c.group);
            page.prmNumber.setValue(c.number);
        }
        page.columnEdit = c.column;
        EXPECT_FALSE(page.Button6Click());
        EXPECT_EQ(ui.dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(list()[0], before);
        EXPECT_EQ(page.prmGrid().cell(1, 6), QStringLiteral("Ia"));
        EXPECT_FALSE(locks.grids);
    }
}

// The build takes each event's parameters from the netlist: an edit on the
// page keeps to them. A parameter the netlist gives the event goes into an
// empty row or gets its column name; one it does not give (typed into the
// empty row of an event without any, or replacing one it gives) is refused
// where it is entered, saying why, and nothing changes.
TEST_F(ConsoleEventPageTest, AParameterTheNetlistDoesNotGiveTheEventIsRefusedWhereItIsEntered) {
    const std::vector<TTrend_type> none = {event(0, QStringLiteral("a"), 8)};
    const std::vector<TTrend_type> withI = {event(0, QStringLiteral("a"), 13, {prm(5, 3, 53, "I", QStringLiteral("Ia"))})};
    struct Case {
        const char* what;
        std::vector<TTrend_type> list;
        GGEventNet netlist;
        bool ids;
        int group, number, id;
        bool taken;
        const char16_t* message;
    };
    const TTrend_type withU = event(0, QStringLiteral("a"), 8, {prm(5, 4, 54, "U")});
    const Case cases[] = {
        {"empty row, netlist gives none", none, netlistOf(none), false, 5, 4, 0, false,
         u"Параметр U (группа 5, № 4) не принят: netlist не дает его событию 0 «a»."},
        {"empty row by ID, netlist gives none", none, netlistOf(none), true, 0, 0, 54, false,
         u"Параметр U (группа 5, № 4) не принят: netlist не дает его событию 0 «a»."},
        {"the netlist's parameter replaced", withI, netlistOf(withI), false, 5, 4, 0, false,
         u"Параметр U (группа 5, № 4) не принят: netlist не дает его событию 0 «a»."},
        {"event the netlist no longer has", none, GGEventNet{}, false, 5, 4, 0, false,
         u"Параметр не принят: события 0 «a» нет в netlist последней сборки"},
        {"empty row, netlist gives it", none, netlistOf({withU}), false, 5, 4, 0, true, nullptr},
        {"empty row by ID, netlist gives it", none, netlistOf({withU}), true, 0, 0, 54, true, nullptr},
        {"the netlist's own parameter, a column name", withI, netlistOf(withI), false, 5, 3, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().ProjectNastr.YesBaseID = c.ids;
        ui.dialogs.clear();
        setEvents(c.list, c.netlist);
        const TTrend_type before = list()[0];
        const auto heads = consoleTables().HeadTable;
        select(1);
        if (c.ids) page.prmId.setValue(c.id);
        else {
            page.prmGroup.setValue(c.group);
            page.prmNumber.setValue(c.number);
        }
        page.columnEdit = QStringLiteral("U1");
        EXPECT_EQ(page.Button6Click(), c.taken);
        EXPECT_FALSE(locks.grids);
        const TTrend_type& e = list()[0];
        if (!c.taken) {
            ASSERT_EQ(ui.dialogs.texts().size(), 1);
            EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(QString::fromUtf16(c.message))) << ui.dialogs.texts()[0].toStdString();
            EXPECT_EQ(e, before);
            EXPECT_EQ(consoleTables().HeadTable, heads);
            EXPECT_EQ(page.prmGrid().cell(1, 6), before.MassAdrPrm.empty() ? QString() : before.MassAdrPrm[0].NamCool);
            continue;
        }
        EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'|').toStdString();
        ASSERT_EQ(e.CountPrm, 1);
        ASSERT_EQ(e.MassAdrPrm.size(), 1u);
        EXPECT_EQ(e.MassAdrPrm[0].Gr, 5);
        EXPECT_EQ(e.MassAdrPrm[0].NamCool, QStringLiteral("U1"));
        EXPECT_TRUE(IsHeadTableName(e.MassAdrPrm[0].Sym));
    }
}

// A trend takes no parameter: refused where it is entered, with the kind's
// warning, so that neither the event nor the journal heads (and the language
// files written from them) get one the build would drop. Every kind from 8 to
// 13 takes it.
TEST_F(ConsoleEventPageTest, ParameterForATrendKindIsRefusedWhereItIsEntered) {
    for (int kind = 0; kind < 15; ++kind) {
        SCOPED_TRACE(kind);
        ui.dialogs.clear();
        // The netlist gives the event the parameter: only the kind decides.
        setEvents({event(0, QStringLiteral("a"), kind)},
                  netlistOf({event(0, QStringLiteral("a"), kind, {prm(5, 4, 54, "U")})}));
        const auto heads = consoleTables().HeadTable.size();
        select(1);
        page.prmGroup.setValue(5);
        page.prmNumber.setValue(4);
        page.columnEdit = QStringLiteral("Speed");
        const bool mayHave = kind >= 8 && kind <= 13;
        EXPECT_EQ(KindMayHavePrm(kind), mayHave);
        EXPECT_EQ(page.Button6Click(), mayHave);
        EXPECT_EQ(list()[0].CountPrm, mayHave ? 1 : 0);
        if (mayHave) EXPECT_TRUE(IsHeadTableName(QStringLiteral("U")));
        if (!mayHave) {
            EXPECT_EQ(ui.dialogs.texts(), QStringList{QString::fromUtf16(kTrendMustHaveNoPrm)});
            EXPECT_EQ(consoleTables().HeadTable.size(), heads);
            EXPECT_TRUE(page.prmGrid().cell(1, 6).isEmpty());
        }
        EXPECT_FALSE(locks.grids);
    }
}

// Choosing an event without parameters clears the parameter reference and
// the column name: "Редактировать" must not give it the previous event's.
TEST_F(ConsoleEventPageTest, EventWithoutParametersShowsNoReference) {
    setEvents({event(0, QStringLiteral("a"), 8, {prm(5, 4, 54, QStringLiteral("U"), QStringLiteral("U1"))}),
               event(1, QStringLiteral("b"), 7)});
    select(1);
    EXPECT_EQ(page.prmNumber.value(), 4);
    EXPECT_EQ(page.columnEdit, QStringLiteral("U1"));
    select(2);
    EXPECT_EQ(page.prmGroup.value(), 0);
    EXPECT_EQ(page.prmNumber.value(), 0);
    EXPECT_EQ(page.prmId.value(), 0);
    EXPECT_TRUE(page.monG.isEmpty());
    EXPECT_TRUE(page.columnEdit.isEmpty());
}

TEST_F(ConsoleEventPageTest, UpdateDerivesReferencesAgain) {
    // Group mode: every event's names from its group and number.
    setEvents({event(0, QStringLiteral("a"), 13, {prm(5, 3, 53, "old", QStringLiteral("Ia"))}),
               event(1, QStringLiteral("b"), 13, {prm(2, 1, 21, "old")})});
    page.Button25Click();
    EXPECT_EQ(list()[0].MassAdrPrm[0].Sym, QStringLiteral("I"));
    EXPECT_EQ(list()[0].MassAdrPrm[0].NamCool, QStringLiteral("Ia"));
    EXPECT_EQ(list()[1].MassAdrPrm[0].Name, QStringLiteral(u"Частота выхода"));
    EXPECT_EQ(page.prmGrid().cell(1, 5), QStringLiteral("I"));  // the grid shows it

    // ID mode: group and number from a non-zero ID; an ID from group and number.
    model().ProjectNastr.YesBaseID = 1;
    setEvents({event(0, QStringLiteral("a"), 13, {prm(0, 0, 21, "old", QStringLiteral("F1")), prm(5, 4, 0, "old")})});
    page.Button25Click();
    EXPECT_EQ(list()[0].MassAdrPrm[0], (TPrm_type{2, 1, 21, QStringLiteral("F"), QStringLiteral(u"Частота выхода"),
                                                  QStringLiteral("F1")}));
    EXPECT_EQ(list()[0].MassAdrPrm[1].ID, 54u);
    EXPECT_FALSE(locks.grids);
}

TEST_F(ConsoleEventPageTest, ExistingColumnNameIsOfferedAndReferencesShow) {
    setEvents({event(0, QStringLiteral("a"), 13, {prm(5, 3, 53, "I", QStringLiteral("first"))}),
               event(1, QStringLiteral("b"), 13, {prm(5, 3, 53, "I"), prm(5, 3, 53, "I", QStringLiteral("last"))})});
    page.prmGroup.setValue(5);
    page.prmNumber.setValue(3);
    page.columnEdit = QStringLiteral("typed");
    page.Button61Click();
    EXPECT_EQ(page.columnEdit, QStringLiteral("last"));
    page.prmNumber.setValue(9);
    page.Button61Click();
    EXPECT_EQ(page.columnEdit, QStringLiteral("last"));

    model().ProjectNastr.YesBaseID = 1;
    page.ShowTrendPrmRef(0, 5, 7);
    EXPECT_EQ(page.prmId.value(), 7);
    EXPECT_TRUE(page.monG.isEmpty());
    page.ShowTrendPrmRef(53, 0, 0);
    EXPECT_EQ(page.monG, QStringLiteral(u"Ток статора"));
}

TEST_F(ConsoleEventPageTest, SearchesListParametersInTheirPageFormat) {
    // Words under three characters are skipped; matching ignores case; a
    // group without a record shows " ???? ".
    EXPECT_EQ(SearchPrmText(QStringLiteral(u"ток Ча"), PrmSearchStyle::EventPage),
              (QStringList{QStringLiteral("     ID = 53 (5, 3) "), QStringLiteral(u"Ток статора {Гр. Измерения}"),
                           QString(), QStringLiteral(u"        Ток фазы")}));
    EXPECT_EQ(SearchPrmText(QStringLiteral(u"выход"), PrmSearchStyle::DopPrmPage),
              (QStringList{QStringLiteral(u"ID = 21(2, 1) Частота выхода {Гр.  ???? }"), QStringLiteral("        ")}));
    EXPECT_TRUE(SearchPrmText(QStringLiteral("5 3"), PrmSearchStyle::EventPage).isEmpty());

    // The event page's own search takes the selected parameter's full name,
    // or the typed text with "Manual".
    setEvents({event(0, QStringLiteral("a"), 13, {prm(5, 4, 54, "U"), prm(5, 3, 53, "I")})});
    page.Button25Click();
    select(1, 2);
    page.Button21Click();
    ASSERT_FALSE(page.searchResult.isEmpty());
    EXPECT_EQ(page.searchResult[0], QStringLiteral("     ID = 53 (5, 3) "));
    page.searchManual = true;
    page.searchText = QStringLiteral(u"сети");
    page.Button21Click();
    EXPECT_EQ(page.searchResult[0], QStringLiteral("     ID = 54 (5, 4) "));
}

TEST_F(ConsoleEventPageTest, RowsTakeTheLegendColourOfTheirDecodingKind) {
    const std::uint32_t legend[] = {0xDCE6F5, 0xFFE1FF, 0xAEFFFF, 0xB7FFB7, 0xB4CEB3};
    ConsoleGridModel g(7, 2, 1, 0);
    for (int k = 0; k < 5; ++k) {
        g.setCell(1, 6, NameTypeRash(k));
        EXPECT_EQ(TrendRowFill(g, 1, false), legend[k]) << k;
        EXPECT_EQ(TrendRowFill(g, 1, true), 0xFFFF00u);
    }
    g.setCell(1, 6, QString());
    EXPECT_EQ(TrendRowFill(g, 1, false), kNoLegend);
}

}  // namespace
}  // namespace movra::test
