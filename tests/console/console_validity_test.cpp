// "Проверка достоверности": the message composed from the console tables and
// the page walk, for consistent tables and for each kind of finding, by ID and
// by group and number.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "console/console_validity.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

// Builds one parameter reference of an event with its ID, group and number, symbol, full name and
// column name; SetUp's event 12 uses the same values as the parameter table's Ia and Ub, so any
// changed field becomes a finding.
TPrm_type eventPrm(std::uint32_t id, int gr, int num, const char* sym, const char16_t* name, const char* column) {
    TPrm_type p;
    p.ID = id;
    p.Gr = std::uint16_t(gr);
    p.InGr = std::uint16_t(num);
    p.Sym = QString::fromLatin1(sym);
    p.Name = QString::fromUtf16(name);
    p.NamCool = QString::fromLatin1(column);
    return p;
}

// CountPrm is read from prms.size() before the vector is moved into MassAdrPrm, so the count
// always matches the list; after the move prms must not be read.
TTrend_type event(int id, int kind, std::vector<TPrm_type> prms) {
    TTrend_type e;
    e.ID = std::uint16_t(id);
    e.Typ = std::uint16_t(kind);
    e.CountPrm = std::uint16_t(prms.size());
    e.MassAdrPrm = std::move(prms);
    return e;
}

// Short name for the shared console tables that every test fills and the checks read.
ConsoleTables& T() { return consoleTables(); }

// The page header, the ten blanks after a checked page and the line break.
const QString H = QStringLiteral(u"     Вкладка: ");
const QString T10 = QStringLiteral("          ");
const QString NL = QStringLiteral("\n\r");

// The whole message when every page became active: the event page's text
// (or its "all good"), then each sub-page's, keyed by caption.
QString message(const QString& events, const std::map<QString, QString>& sub) {
    // The event page's "all good" has no leading space, unlike a sub-page's, and the
    // additional-definitions header gets neither the ten blanks nor a line break, so the first
    // sub-page header follows it directly.
    QString m = H + QStringLiteral(u"Перечень  событий") + T10 +
                (events.isEmpty() ? QStringLiteral(u"Данные достоверные!") : events) + NL + H +
                QStringLiteral(u"Дополнительное определение параметров->");
    // Captions in the order the walk visits the sub-pages, matching the ten names between
    // TabSheet_DopPrm and the final TabSheet6 in the first test; a caption missing from sub gets
    // the sub-page "all good", a found one its text as given, which must carry its own inner line
    // breaks.
    for (const char16_t* c : {u"Специальные", u"Авар.журналы", u"Пуск.журналы", u"Параметры UF", u"График самописца",
                              u"Доступ по АСУ", u"Слово состояния", u"АСУ", u"ТМС", u"Troubleshooting"}) {
        const auto it = sub.find(QString::fromUtf16(c));
        m += H + QString::fromUtf16(c) + T10 +
             (it == sub.end() ? QStringLiteral(u" Данные достоверные!") : it->second) + NL;
    }
    return m;
}

// A page's text followed by the lines of the build's own reference check
// for the page's sections (what the build would refuse).
QString withBuildLines(const QString& text, const QStringList& lines) {
    // No build lines: the page text comes back without the heading.
    if (lines.isEmpty()) return text;
    // For two lines a and b this gives text, NL, heading, NL, a, NL, b, NL, so every line, the
    // last included, ends with NL.
    return text + NL + QStringLiteral(u"Ссылки, которые сборка не примет:") + NL + lines.join(NL) + NL;
}

class ValidityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what the previous test or case left; the finding test calls SetUp again for each
        // case so one case's spoiling never reaches the next.
        resetConsoleState();
        // The first parameter of the table is referenced too: index 0 counts as found.
        model().TblParam = {tableParam("Ia", u"Ток фазы A", 5, 1, 1), tableParam("Ub", u"Напряжение", 6, 1, 2),
                            tableParam("Fz", u"Частота задания", 7, 2, 0),
                            // A record without a Base ID: the unset ID 0 must not resolve to it.
                            tableParam("Fz2", u"Частота задания (ст.)", 0, 2, 1)};
        // Every special row refers to Ia by ID 5 and pair 1/1 but carries its own label S0, S1 and
        // so on, so a finding names the row by its index, as "S2," in the cases below.
        for (int i = 0; i < kDopPrmCount; ++i)
            paramRow(T().DopPrmSPOZur07[std::size_t(i)], QStringLiteral("S%1").arg(i), 5, 1, 1, "Ia", u"Ток фазы A");
        // The alarm and start journal rows share the labels E and P, so a finding in one of them
        // shows just that label unless a case relabels the row.
        for (auto& r : T().ErrGPrmSPOZur07) paramRow(r, QStringLiteral("E"), 6, 1, 2, "Ub", u"Напряжение");
        for (auto& r : T().PuskGPrmSPOZur07) paramRow(r, QStringLiteral("P"), 6, 1, 2, "Ub", u"Напряжение");
        for (auto& r : T().PrmUF_SPOZur07) paramRow(r, QStringLiteral("U"), 7, 2, 0, "Fz", u"Частота задания");
        // Each recorder row names Ia as its parameter (ID 5, pair 1/1) and Fz as its setpoint (ID
        // 7, pair 2/0), with their full names and symbols.
        for (TPlotter07& p : T().MassPlotter)
            p = {QStringLiteral(u"Ток фазы A"), QStringLiteral(u"Частота задания"), 5, 7, 1, 1, 2, 0,
                 QStringLiteral("Ia"), QStringLiteral("Fz")};
        // Event 3 is of kind 1 with no parameters; event 12 is of kind 8 and carries Ia and Ub
        // exactly as the table has them.
        T().MassTrend_type = {event(3, 1, {}),
                              event(12, 8, {eventPrm(5, 1, 1, "Ia", u"Ток фазы A", "Ia"),
                                            eventPrm(6, 1, 2, "Ub", u"Напряжение", "Ub")})};
        // The status word refers to Ub by ID, by pair and by compInst at once; the last test shows
        // all three must name the same parameter.
        TStructSlowSost w;
        w.ID = 6;
        w.IDGr = 1;
        w.IDPrm = 2;
        w.compInst = QStringLiteral("Ub");
        T().SlowSostSU = {w};
        // The SCADA protocol's three settings and its single source (countPrmIsxProt 1 matches the
        // one entry), and the TMC settings and its single row, refer only to Ia, Ub and Fz.
        const TPrmRef ia{5, 1, 1}, ub{6, 1, 2}, fz{7, 2, 0};
        T().NastrPolzProtASU.PrmAdr = ia;
        T().NastrPolzProtASU.PrmSpeed = ub;
        T().NastrPolzProtASU.PrmStopByte = fz;
        T().NastrPolzProtASU.countPrmIsxProt = 1;
        T().MassPrmIsxPolzProtASU = {{6, 1, 2}};
        T().NastrPolzProtTMC = {ia, ub, fz, ia};
        T().MassPolzProtTMC = {1, {{5, 1, 1, 7, 2, 0}}};
    }

    // The walk where every page becomes active; records the pages in order.
    QString walk() {
        // Cleared so the recorded order covers this walk alone.
        visited.clear();
        // The callback answers true for every page, so each page becomes active and is checked.
        return CheckValidity([this](const ValidityPage& p) {
            visited.push_back(QString::fromLatin1(p.objectName));
            return true;
        });
    }
    std::vector<QString> visited;
};

TEST_F(ValidityTest, ConsistentTablesInBothModesAndThePageOrder) {
    const QString ok = QStringLiteral(u" Данные достоверные!\n\r");
    const QString expected =
        QStringLiteral(u"     Вкладка: Перечень  событий          Данные достоверные!\n\r"
                       u"     Вкладка: Дополнительное определение параметров->"
                       u"     Вкладка: Специальные          ") + ok +
        QStringLiteral(u"     Вкладка: Авар.журналы          ") + ok +
        QStringLiteral(u"     Вкладка: Пуск.журналы          ") + ok +
        QStringLiteral(u"     Вкладка: Параметры UF          ") + ok +
        QStringLiteral(u"     Вкладка: График самописца          ") + ok +
        QStringLiteral(u"     Вкладка: Доступ по АСУ          ") + ok +
        QStringLiteral(u"     Вкладка: Слово состояния          ") + ok +
        QStringLiteral(u"     Вкладка: АСУ          ") + ok +
        QStringLiteral(u"     Вкладка: ТМС          ") + ok +
        QStringLiteral(u"     Вкладка: Troubleshooting          ") + ok;
    // The same consistent tables must pass both when references resolve by ID (YesBaseID 1) and
    // when they resolve by group and number (0).
    for (int ids : {0, 1}) {
        model().ProjectNastr.YesBaseID = std::uint8_t(ids);
        EXPECT_EQ(walk(), expected) << "YesBaseID " << ids;
    }
    // Thirteen visits: the event page, the additional-definitions page, its ten sub-pages, then
    // the event page again at the end.
    const std::vector<QString> order = {"TabSheet6",     "TabSheet_DopPrm", "TabSheet3",       "TabSheet4",
                                        "TabSheet5",     "TabSheet8",       "TabSheet9",       "TabSheet10",
                                        "TabSheet13",    "TabSh_ProtASU",   "TabSh_ProtTMC",   "TabSh_TroublSut",
                                        "TabSheet6"};
    EXPECT_EQ(visited, order);
}

// The SCADA limits and the routes have their lines: a limit row for a
// parameter the project lacks, a transition to a window the route has not.
TEST_F(ValidityTest, LimitRowsAndRouteTransitionsAreChecked) {
    // Gr/InGr mode: gone keeps Ub's ID 6, but its pair 9/99 is not in the table, so only gone is
    // reported, by its name.
    model().ProjectNastr.YesBaseID = 0;
    TPrmDop_type ok;
    ok.Name = QStringLiteral(u"Напряжение");
    ok.Sym = QStringLiteral("Ub");
    ok.ID = 6;
    ok.Gr = 1;
    ok.InGr = 2;
    TPrmDop_type gone = ok;
    gone.Gr = 9;
    gone.InGr = 99;
    gone.Name = QStringLiteral("Lost");
    T().MassLimitPrmASU_z = {ok, gone};
    QString text;
    // The table checks return true when they found something, and text then holds the listing.
    EXPECT_TRUE(CheckLimitASU(text));
    EXPECT_EQ(text, QStringLiteral(u"Отсутствие  Gr/InGr  параметров: \n\rLost,"));

    // Three windows numbered 0 to 2; window 0 goes to 1 on "yes" and to 7 on "no", and windows 1
    // and 2 end the route, so only the "no" transition of window 0 points nowhere.
    TEventU e;
    e.Name = QStringLiteral("Alarm");
    e.YesMarsh = true;
    e.contWind = 3;
    e.MassWind.resize(3);
    for (int i = 0; i < 3; ++i) e.MassWind[std::size_t(i)].IndWind = i;
    e.MassWind[0].NomWindYes = 1;
    e.MassWind[0].NomWindNot = 7;
    e.MassWind[1].WindEnd = e.MassWind[2].WindEnd = true;
    T().EventU = {e};
    EXPECT_TRUE(CheckRoutes(text));
    EXPECT_EQ(text, QStringLiteral(u"Маршрут «Alarm»: окно № 0: переход «Нет» на окно № 7, которого нет\n\r"));
    // Window 2 exists, so the route is whole and the check returns false.
    T().EventU[0].MassWind[0].NomWindNot = 2;
    EXPECT_FALSE(CheckRoutes(text));
    // In the full walk the limit row that is still missing appears on the SCADA access page.
    EXPECT_TRUE(walk().contains(QStringLiteral(u"Вкладка: Доступ по АСУ          Отсутствие")));
}

TEST_F(ValidityTest, EachKindOfFindingInItsPage) {
    // {kw} stands for the mode's keyword, " ID " or " Gr/InGr ".
    struct Case {
        // Names the case in failure output.
        const char* what;
        int mode;  // -1 both, else YesBaseID
        // Spoils the freshly reset tables in one place.
        std::function<void()> spoil;
        const char16_t* page;  // caption; nullptr for the event page
        // The expected page text before {kw} is replaced and the build lines are added.
        const char16_t* text;
        // The build's reference lines for the page ({} none); with Base IDs
        // buildIds when given, else the same.
        QStringList build = {};
        QStringList buildIds = {};
    };
    const Case cases[] = {
        {"event of kind 7 with parameters", -1,
         [] {
             // Event 31 is of kind 7 yet has parameters; kind 8 with parameters, like event 12,
             // passes.
             T().MassTrend_type.push_back(event(31, 7, {eventPrm(5, 1, 1, "Ia", u"Ток фазы A", "Ia"),
                                                        eventPrm(6, 1, 2, "Ub", u"Напряжение", "Ub")}));
         },
         nullptr, u"Поменять тип события!!! Есть наполнение параметрами в трендах: \n\r31,\n\r"},
        {"event parameter gone", -1,
         [] { T().MassTrend_type[1].MassAdrPrm[1] = eventPrm(77, 9, 9, "X", u"Икс", "X"); }, nullptr,
         u"Отсутствие {kw} параметров: \n\r12,"},
        {"event parameter renamed", -1, [] { T().MassTrend_type[1].MassAdrPrm[0].Name = QStringLiteral("Old"); },
         nullptr, u"\n\r\n\rНесоответствие {kw} в параметрах трендов: \n\r12,\n\r"},
        {"event parameter without column name", -1, [] { T().MassTrend_type[1].MassAdrPrm[1].NamCool = QStringLiteral("  "); },
         nullptr, u"Нет наименований столбцов  в трендах : \n\r12, \n\r"},
        {"special parameter gone", -1, [] { paramRow(T().DopPrmSPOZur07[2], QStringLiteral("S2"), 77, 9, 9, "Ia", u"Ток фазы A"); },
         u"Специальные", u"Отсутствие {kw} параметров: \n\rS2,", {QStringLiteral(u"[DopPrmSPOZur07] ID_2 = \"77\": нет параметра с таким ID; [DopPrmSPOZur07] InGrp_2, "
                         u"InOfGrp_2 = \"9, 9\": нет параметра с такой группой и номером (в файле Ia)")}},
        {"special parameter renamed", -1, [] { T().DopPrmSPOZur07[0].NamePrm = QStringLiteral("Old"); },
         u"Специальные", u"Несоответствие {kw} в параметрах:\n\rS0,\n\r"},
        {"special parameter without symbol", -1, [] { T().DopPrmSPOZur07[44].NameSym.clear(); }, u"Специальные",
         u"Не заполнены наименования{kw}параметров:\n\rS44,\n\r"},
        {"alarm journal row unset", -1, [] { paramRow(T().ErrGPrmSPOZur07[3], QStringLiteral("E3"), 0, -1, -1, "", u""); },
         u"Авар.журналы", u"Отсутствие {kw} параметров: \n\rE3,"},
        // ID 0 does not resolve although the second parameter is found by its pair.
        {"start journal row with ID 0", 1, [] { T().PuskGPrmSPOZur07[5].ID = 0; }, u"Пуск.журналы",
         u"Отсутствие  ID  параметров: \n\rP,", {QStringLiteral(u"[PuskGPrmSPOZur07] ID_5 = \"0\": нет параметра с таким ID (в файле Ub)")}},
        {"U/f row with number -1", 0, [] { T().PrmUF_SPOZur07[7].InOfGrp = -1; }, u"Параметры UF",
         u"Отсутствие  Gr/InGr  параметров: \n\rU,", {QStringLiteral(u"[PrmUF_SPOZur07] InGrp_7, InOfGrp_7 = \"2, -1\": нет параметра с такой группой и номером "
                         u"(в файле Fz)")}},
        {"recorder parameter renamed", -1, [] { T().MassPlotter[1].SymNamePar = QStringLiteral("Ib"); },
         u"График самописца", u"Несоответствие {kw} в параметрах:\n\rТок фазы A,\n\r", {QStringLiteral(u"[MassPlotter] SymNamePar_1 = \"Ib\": нет параметра с таким именем (ID 5 — это Ia (1/1))")}},
        {"recorder setpoint gone", -1,
         [] {
             // The setpoint half of row 4 loses its ID and its pair together, so it resolves in
             // neither mode while the parameter half stays Ia.
             TPlotter07& p = T().MassPlotter[4];
             p.IDust = 77;
             p.InGrpUst = 9;
             p.InOfGrpUst = 9;
         },
         u"График самописца", u"\n\rОтсутствие {kw} уставок: \n\rЧастота задания,", {QStringLiteral(u"[MassPlotter] IDust_4 = \"77\": нет параметра с таким ID; [MassPlotter] InGrpUst_4, "
                         u"InOfGrpUst_4 = \"9, 9\": нет параметра с такой группой и номером (в файле Fz)")}},
        {"recorder setpoint without name", -1, [] { T().MassPlotter[0].SymNameUst.clear(); }, u"График самописца",
         u"Не заполнены наименования{kw}уставок:\n\rЧастота задания,\n\r"},
        {"status word 3/7 without name", -1,
         [] {
             // A status word with pair 3/7 and its other fields at their defaults; in ID mode the
             // build also refuses its ID 0, hence the second build list.
             TStructSlowSost w;
             w.IDGr = 3;
             w.IDPrm = 7;
             T().SlowSostSU.push_back(w);
         },
         u"Слово состояния", u"Несоответствие  в параметрах:\n\r(IDGr =3,IDPrm =7),", {QStringLiteral(u"[SlowSostSU] IDGr_1, IDPrm_1 = \"3, 7\": нет параметра с такой группой и номером")}, {QStringLiteral(u"[SlowSostSU] ID_1 = \"0\": нет параметра с таким ID; [SlowSostSU] IDGr_1, IDPrm_1 = "
                         u"\"3, 7\": нет параметра с такой группой и номером")}},
        {"SCADA source gone", -1, [] { T().MassPrmIsxPolzProtASU.push_back({77, 9, 9}); }, u"АСУ",
         u"  -  Несоответствие  в параметрах пользователя:\n\rID =77\n\r", {QStringLiteral(u"[MassPrmIsxPolzProtASU] ID_1 = \"77\": нет параметра с таким ID; [MassPrmIsxPolzProtASU] "
                         u"Gr_1, InGr_1 = \"9, 9\": нет параметра с такой группой и номером")}},
        {"TMC value gone", -1, [] {
             // Only the ID and the group change; the number stays 0, so the build line reads the
             // pair as "9, 0".
             T().MassPolzProtTMC.Rows[0].PrmValue_ID = 78;
             T().MassPolzProtTMC.Rows[0].PrmValue_Gr = 9;
         },
         u"ТМС", u"  -  Несоответствие  в параметрах:\n\rID =78\n\r", {QStringLiteral(u"[MassPolzProtTMC] PrmValue_ID_0 = \"78\": нет параметра с таким ID; [MassPolzProtTMC] "
                         u"PrmValue_Gr_0, PrmValue_InGr_0 = \"9, 0\": нет параметра с такой группой и номером")}},
    };
    for (const Case& c : cases) {
        for (int ids : {0, 1}) {
            // A case tied to one mode is skipped in the other.
            if (c.mode != -1 && c.mode != ids) continue;
            // Resets the tables so the previous case's spoiling is gone before this one's.
            SetUp();
            model().ProjectNastr.YesBaseID = std::uint8_t(ids);
            c.spoil();
            QString text = QString::fromUtf16(c.text);
            // The keyword brings its own blanks, so with the blank already in the text on each
            // side the finding shows two blanks around ID or Gr/InGr.
            text.replace(QStringLiteral("{kw}"), ids ? QStringLiteral(" ID ") : QStringLiteral(" Gr/InGr "));
            // buildIds applies only in ID mode and only when given; otherwise build serves both
            // modes.
            text = withBuildLines(text, ids && !c.buildIds.isEmpty() ? c.buildIds : c.build);
            // A case without a page is an event-page finding and takes the event slot; every other
            // page then reads "all good".
            const QString expected = c.page ? message({}, {{QString::fromUtf16(c.page), text}}) : message(text, {});
            EXPECT_EQ(walk(), expected) << c.what << ", YesBaseID " << ids;
        }
    }
}

TEST_F(ValidityTest, SeveralFindingsKeepTheirSectionOrder) {
    // ID mode, so every keyword below is " ID ".
    model().ProjectNastr.YesBaseID = 1;
    T().DopPrmSPOZur07[1].NameSym.clear();                      // empty name
    T().DopPrmSPOZur07[3].NamePrm = QStringLiteral("Old");      // mismatch
    T().DopPrmSPOZur07[4].ID = 99;                              // gone
    T().DopPrmSPOZur07[6].NameSym = QStringLiteral("Ix");       // mismatch
    T().MassPlotter[2].IDprm = 0;                               // parameter half unset
    T().MassPlotter[3].NameUst = QStringLiteral("Old");         // setpoint mismatch
    T().MassTrend_type.push_back(event(40, 2, {eventPrm(5, 1, 1, "Ia", u"Ток фазы A", "")}));
    T().MassTrend_type[1].MassAdrPrm[0].Name = QStringLiteral("Old");
    // Event findings come grouped by kind, not by event: the mismatch of event 12, then event 40
    // of kind 2 with parameters, then event 40's empty column name.
    const QString events = QStringLiteral(u"\n\r\n\rНесоответствие  ID  в параметрах трендов: \n\r12,\n\r"
                                          u"Поменять тип события!!! Есть наполнение параметрами в трендах: \n\r40,\n\r"
                                          u"Нет наименований столбцов  в трендах : \n\r40, \n\r");
    // The build refuses the gone ID, the unknown symbol and the unset ID;
    // an empty symbol and a changed full text it takes.
    const QString spec = withBuildLines(
        QStringLiteral(u"Несоответствие  ID  в параметрах:\n\rS3,S6,\n\r"
                       u"Не заполнены наименования ID параметров:\n\rS1,\n\r"
                       u"Отсутствие  ID  параметров: \n\rS4,"),
        {QStringLiteral(u"[DopPrmSPOZur07] ID_4 = \"99\": нет параметра с таким ID (в файле Ia)"),
         QStringLiteral(u"[DopPrmSPOZur07] NameSym_6 = \"Ix\": нет параметра с таким именем (ID 5 — это Ia (1/1))")});
    // Row 2's parameter ID 0 is reported missing although its pair 1/1 is Ia's, and row 3's
    // changed setpoint name is listed by the new name Old; the build refuses only the former.
    const QString plot = withBuildLines(QStringLiteral(u"Отсутствие  ID  параметров: \n\rТок фазы A,"
                                                       u"Несоответствие  ID  в уставках:\n\rOld,\n\r"),
                                        {QStringLiteral(u"[MassPlotter] IDprm_2 = \"0\": нет параметра с таким ID (в файле Ia)")});
    // Only the two spoiled sub-pages and the event page differ from the all-good message.
    EXPECT_EQ(walk(), message(events, {{QStringLiteral(u"Специальные"), spec},
                                       {QStringLiteral(u"График самописца"), plot}}));
}

TEST_F(ValidityTest, PagesThatDoNotBecomeActiveAreNotChecked) {
    T().DopPrmSPOZur07[0].NamePrm = QStringLiteral("Old");
    T().MassTrend_type[1].MassAdrPrm[0].Name = QStringLiteral("Old");
    // The event page and the special sub-page refuse: their headers stay, their texts do not.
    const QString m = CheckValidity([](const ValidityPage& p) {
        // Every page except the event page and the special sub-page becomes active.
        return QByteArray(p.objectName) != "TabSheet6" && QByteArray(p.objectName) != "TabSheet3";
    });
    // Starting from the all-good message, the two refused pages lose their "all good" and line
    // break, so neither the event mismatch nor the special mismatch spoiled above is reported.
    QString expected = message({}, {});
    expected.replace(QStringLiteral(u"Перечень  событий") + T10 + QStringLiteral(u"Данные достоверные!") + NL,
                     QStringLiteral(u"Перечень  событий") + T10);
    expected.replace(QStringLiteral(u"Специальные") + T10 + QStringLiteral(u" Данные достоверные!") + NL,
                     QStringLiteral(u"Специальные") + T10);
    EXPECT_EQ(m, expected);
    // Without the additional-definitions page no sub-page is walked.
    EXPECT_EQ(CheckValidity([](const ValidityPage& p) { return QByteArray(p.objectName) != "TabSheet_DopPrm"; }),
              H + QStringLiteral(u"Перечень  событий") + T10 +
                  QStringLiteral(u"\n\r\n\rНесоответствие  Gr/InGr  в параметрах трендов: \n\r12,\n\r\n\r") + H +
                  QStringLiteral(u"Дополнительное определение параметров->") + H + QStringLiteral("Troubleshooting") +
                  T10 + QStringLiteral(u" Данные достоверные!") + NL);
}

TEST_F(ValidityTest, TableChecksReportWhetherTheyFoundSomething) {
    // Seeded with a non-empty value to show that a check clears out before filling it.
    QString out = QStringLiteral("-");
    EXPECT_FALSE(CheckMassTrend(out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(CheckDopPrmSPO(out));
    EXPECT_FALSE(CheckPrmGrn(T().ErrGPrmSPOZur07, out));
    EXPECT_FALSE(CheckPlotter(out));
    // An empty symbol in a U/f row is a finding for CheckPrmGrn.
    T().PrmUF_SPOZur07[0].NameSym.clear();
    EXPECT_TRUE(CheckPrmGrn(T().PrmUF_SPOZur07, out));
    // A later check that finds nothing leaves out empty again, so each check replaces the text
    // rather than appending to it.
    EXPECT_FALSE(CheckPrmGrn(T().PuskGPrmSPOZur07, out));
    EXPECT_TRUE(out.isEmpty());
}

// A status word that names one parameter under another's numbers: the
// page's own check finds its ID and pair in the table and its name filled,
// but the build refuses it. The check says what the build says.
TEST_F(ValidityTest, AReferenceTheBuildRefusesIsNeverReliable) {
    // Both modes must refuse, since the name points to Ia while ID 6 and pair 1/2 both point to
    // Ub.
    for (int ids : {0, 1}) {
        SetUp();
        model().ProjectNastr.YesBaseID = std::uint8_t(ids);
        T().SlowSostSU[0].compInst = QStringLiteral("Ia");  // Ub's ID 6 and pair 1/2 kept
        EXPECT_EQ(walk(), message({}, {{QStringLiteral(u"Слово состояния"),
                                         QStringLiteral(u"Ссылки, которые сборка не примет:\n\r[SlowSostSU] compInst_0, "
                                                        u"ID_0, IDGr_0, IDPrm_0 = \"Ia, 6, 1, 2\": Ia в файле, ID 6 — это "
                                                        u"Ub, 1/2 — это Ub\n\r")}}))
            << "YesBaseID " << ids;
    }
    // A name alone: the console would read the word at no parameter.
    SetUp();
    // ID 0, pair -1/-1 and the name Ub: only the name identifies a parameter.
    T().SlowSostSU[0] = TStructSlowSost{0, -1, -1, QStringLiteral("Ub")};
    EXPECT_TRUE(walk().contains(QStringLiteral(u"[SlowSostSU] IDGr_0, IDPrm_0 = \"-1, -1\": группа и номер не заданы, а "
                                               u"ссылка называет Ub (у него 1/2)")));
}

}  // namespace
}  // namespace movra::test
