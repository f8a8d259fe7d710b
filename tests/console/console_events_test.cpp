// The console event list, the event filters and the journal column heads.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "compiler/netlist_events.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Fixture for every test here. The tables these tests fill are reached through process-wide
// accessors (model(), eventTables(), consoleTables(), langTables()), so SetUp must clear them or
// one test's rows would carry into the next.
class ConsoleEventsTest : public ::testing::Test {
protected:
    // Resets all four table sets before each test. It then sets only the project state the code
    // under test reads: console journals switched on and a three-entry unit table.
    void SetUp() override {
        model().reset();
        resetEventTables();
        resetConsoleTables();
        langTables().reset();
        // With VerForZuro07 at 1, PrepareHeadTable builds the journal heads.
        // HeadTableColumnsAndUnitRules sets it to 0 and sees the table left as it was.
        model().ProjectNastr.VerForZuro07 = 1;
        // A parameter's UNITRAZM indexes this table: 1 gives "А" and 2 gives "В". Unit 0 ("Нет")
        // comes out as an empty unit, as the heading "Uвх," in HeadTableColumnsAndUnitRules shows.
        model().TblEdIzm = {{QStringLiteral("NONE"), QStringLiteral(u"Нет")}, {QStringLiteral("A"), QStringLiteral(u"А")},
                            {QStringLiteral("V"), QStringLiteral(u"В")}};
    }
    // Appends one parameter to the project's table. Group and number are narrowed to uint8_t and
    // the unit to uint16_t, so tests keep them small. Trend rows find a parameter by its (group,
    // number), and the unit selects a row of TblEdIzm.
    void param(const QString& name, const QString& full, int group, int number, int id, int unit) {
        TParam p;
        p.Name = name;
        p.FullName = full;
        p.IDGR = static_cast<std::uint8_t>(group);
        p.IDPRM = static_cast<std::uint8_t>(number);
        p.ID = id;
        p.UNITRAZM = static_cast<std::uint16_t>(unit);
        model().TblParam.push_back(p);
    }
    // One event net numbered `num` with the given values; each value lists its
    // trend parameters as (group, number) in the project's order.
    void eventNet(int num, std::vector<std::pair<QString, std::vector<std::pair<int, int>>>> values) {
        // Every net goes into group 0 of MassGEventNet. The group is created on the first call
        // only, so later calls append to it; a test that needs a fresh netlist clears
        // MassGEventNet first.
        if (eventTables().MassGEventNet.empty()) eventTables().MassGEventNet.emplace_back();
        TEventNet net;
        net.EventNum = num;
        for (std::size_t i = 0; i < values.size(); ++i) {
            TREvt v;
            v.ValueText = values[i].first;
            // ValueIndex is the value's place within its net; the log messages below show it as
            // the "№" of an event.
            v.ValueIndex = static_cast<std::int32_t>(i);
            // Each trend parameter stores its group and number, a zero float, its own index within
            // MassPrm (taken before the push, so 0, 1, 2, ...) and a 1.
            for (const auto& [g, n] : values[i].second) v.MassPrm.push_back({g, n, 0.0f, static_cast<std::int32_t>(v.MassPrm.size()), 1});
            // countPrm is set from the vector size so the count and the vector agree.
            v.countPrm = static_cast<std::int32_t>(v.MassPrm.size());
            net.MassValue.push_back(v);
        }
        // CountValue likewise mirrors the number of values pushed above.
        net.CountValue = static_cast<std::int32_t>(net.MassValue.size());
        eventTables().MassGEventNet[0].MassGrEvent.push_back(net);
    }

    // Collects log lines (ui.sink) and dialog texts (ui.dialogs) for the assertions to read.
    ScopedUi ui;
};

TEST_F(ConsoleEventsTest, FilterDefaultsAndMasks) {
    EXPECT_EQ(FiltrMask(7), 0);  // start-up: no filter shows anything
    // SetFiltrDefault fills consoleTables().FiltrTrend; before it runs, every mask reads 0.
    SetFiltrDefault();
    const auto& f = consoleTables().FiltrTrend;
    EXPECT_EQ(f[9].Name, QStringLiteral(u"Электроенергия"));
    EXPECT_EQ(FiltrMask(7), 0x0080);
    EXPECT_EQ(FiltrMask(13), 0x0008);
    EXPECT_EQ(FiltrMask(19), 0);
    // Judging from the expected masks, FiltrMask(k) sets bit j for each filter j that has
    // CheckFiltr[k] checked. Checking slot 0 of filter 0 adds bit 0 to bit 3 (0x0008), giving
    // 0x0009.
    consoleTables().FiltrTrend[0].CheckFiltr[0] = true;
    EXPECT_EQ(FiltrMask(0), 0x0009);  // F0 and F3
}

// Rebuilds the event list from two nets plus a saved list. Net 0 holds "Норма" (no parameters) and
// "Авария" (UST1); net 5 holds "Пуск" (UST1, UST2, UST3).
TEST_F(ConsoleEventsTest, RebuildTakesEventsFromTheProjectAndMergesSavedChoices) {
    param(QStringLiteral("UST1"), QStringLiteral(u"Ток"), 1, 1, 11, 1);
    param(QStringLiteral("UST2"), QStringLiteral(u"Напряжение"), 1, 2, 12, 2);
    param(QStringLiteral("UST3"), QStringLiteral(u"Частота"), 1, 3, 13, 0);
    eventNet(0, {{QStringLiteral(u"Норма"), {}}, {QStringLiteral(u"Авария"), {{1, 1}}}});
    eventNet(5, {{QStringLiteral(u"Пуск"), {{1, 1}, {1, 2}, {1, 3}}}});

    // Saved from an older netlist: event 1 is a current-kind event with UST2
    // (column "Ud") and UST3 (an old ID) where the netlist now gives UST1;
    // "Норма" had UST1, which the netlist took away; "Пуск" had UST2 ("U"),
    // UST1 ("I") and a parameter (1, 5) the netlist no longer lists; event 9
    // no longer exists.
    TTrend_type saved;
    // This row addresses "Авария": group 0, place 1.
    saved.ID = 1;
    saved.nGr = 0;
    saved.InGr = 1;
    saved.Typ = 9;
    saved.TypIndEvent = 4;
    saved.CountPrm = 2;
    // A saved parameter is (group, number, ID, symbol, name, column name). Its ID 99 and symbol
    // "old" differ from the project's; the "Пуск" row, whose UST1 carries ID 77, shows that
    // matching goes by (group, number).
    saved.MassAdrPrm = {{1, 2, 12, {}, {}, QStringLiteral(u"Ud")}, {1, 3, 99, QStringLiteral("old"), {}, {}}};
    TTrend_type plain;
    // Row for "Норма"; group and place keep their defaults, which address place 0 of group 0.
    plain.ID = 0;
    plain.Typ = 8;
    plain.TypIndEvent = 3;
    plain.CountPrm = 1;
    plain.MassAdrPrm = {{1, 1, 11, {}, {}, QStringLiteral("I")}};
    TTrend_type start;
    start.ID = 2;
    start.nGr = 5;
    start.Typ = 3;
    start.TypIndEvent = 3;
    start.CountPrm = 3;
    start.MassAdrPrm = {{1, 2, 12, {}, {}, QStringLiteral("U")},
                        {1, 1, 77, {}, {}, QStringLiteral("I")},
                        {1, 5, 15, QStringLiteral("GONE"), {}, QStringLiteral("G")}};
    // A copy of the "Авария" row under ID 9, which no event in the netlist carries.
    TTrend_type gone = saved;
    gone.ID = 9;
    consoleTables().DMassTrend_type = {saved, plain, start, gone};

    // This local ScopedUi hides the fixture's ui member; the assertions below read the local one's
    // sink.
    ScopedUi ui;
    const QString keptPath = projectFileState().ProjectPath;
    // The log names the trend file after the project, so "/tmp/p/Pump.pjk" gives "Pump_Trend.ini".
    // The earlier path is restored right after the call.
    projectFileState().ProjectPath = QStringLiteral("/tmp/p/Pump.pjk");
    InitMassTrend();
    projectFileState().ProjectPath = keptPath;
    const auto& list = consoleTables().MassTrend_type;
    // Three events, one per netlist value across both nets, numbered 0, 1, 2 in net order. The
    // saved row for ID 9 adds no entry.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(consoleTables().CountMassTrend, 3);
    // Symbols are "Tend" followed by the event's index, so "Пуск" becomes Tend2.
    EXPECT_EQ(list[2].Sym, QStringLiteral("Tend2"));
    EXPECT_EQ(list[2].nGr, 5);
    EXPECT_EQ(list[2].Typ, 3);  // saved
    EXPECT_EQ(list[2].TypIndEvent, 3);
    // The project's parameters A, B, C are listed C, B, A; those the saved
    // list has keep their column names, whatever their saved IDs.
    ASSERT_EQ(list[2].CountPrm, 3);
    ASSERT_EQ(list[2].MassAdrPrm.size(), 3u);
    // UST3 is new to this event, so no saved column name applies to it.
    EXPECT_EQ(list[2].MassAdrPrm[0].Sym, QStringLiteral("UST3"));
    EXPECT_TRUE(list[2].MassAdrPrm[0].NamCool.isEmpty());
    EXPECT_EQ(list[2].MassAdrPrm[1].NamCool, QStringLiteral("U"));
    EXPECT_EQ(list[2].MassAdrPrm[2].Sym, QStringLiteral("UST1"));
    // UST1 takes the project's ID 11 and name rather than the saved ID 77; only its column "I"
    // comes from the saved row.
    EXPECT_EQ(list[2].MassAdrPrm[2].ID, 11u);
    EXPECT_EQ(list[2].MassAdrPrm[2].Name, QStringLiteral(u"Ток"));
    EXPECT_EQ(list[2].MassAdrPrm[2].NamCool, QStringLiteral("I"));

    // The saved kinds stay; the parameters are the netlist's.
    EXPECT_EQ(list[1].Typ, 9);
    EXPECT_EQ(list[1].TypIndEvent, 4);
    ASSERT_EQ(list[1].CountPrm, 1);
    ASSERT_EQ(list[1].MassAdrPrm.size(), 1u);
    // The netlist gives "Авария" only UST1, while the saved row listed UST2 and UST3, so no saved
    // column name carries over.
    EXPECT_EQ(list[1].MassAdrPrm[0].Sym, QStringLiteral("UST1"));
    EXPECT_TRUE(list[1].MassAdrPrm[0].NamCool.isEmpty());
    // "Норма" lost its only parameter: it decodes as a plain event again.
    EXPECT_EQ(list[0].Typ, 8);
    // With no parameters left, TypIndEvent drops back to 1 while the saved Typ 8 stays.
    EXPECT_EQ(list[0].TypIndEvent, 1);
    EXPECT_EQ(list[0].CountPrm, 0);
    EXPECT_TRUE(list[0].MassAdrPrm.empty());
    // The rebuild consumes the saved list, so a later call does not merge the same rows again.
    EXPECT_TRUE(consoleTables().DMassTrend_type.empty());
    // The log names each changed event and what changed, in list order of the
    // saved events, each dropped parameter and the event the netlist lost by
    // their keys in the file.
    EXPECT_EQ(ui.sink.logLines(),
              (QStringList{QStringLiteral(u"Файл Pump_Trend.ini: [MassTrend_type] событие 1 \"Авария\" (группа 0, № 1): "
                                          u"параметры тренда взяты из netlist; добавлены: UST1 (1, 1); удалены: "
                                          u"MassAdrPrm0Gr0/InGr0 = 1, 2 (UST2, столбец \"Ud\"), "
                                          u"MassAdrPrm0Gr1/InGr1 = 1, 3 (UST3)"),
                           QStringLiteral(u"Файл Pump_Trend.ini: [MassTrend_type] событие 0 \"Норма\" (группа 0, № 0): "
                                          u"параметры тренда взяты из netlist; удалены: "
                                          u"MassAdrPrm1Gr0/InGr0 = 1, 1 (UST1, столбец \"I\")"),
                           QStringLiteral(u"Файл Pump_Trend.ini: [MassTrend_type] событие 2 \"Пуск\" (группа 5, № 0): "
                                          u"параметры тренда взяты из netlist; добавлены: UST3 (1, 3); удалены: "
                                          u"MassAdrPrm2Gr2/InGr2 = 1, 5 (GONE, столбец \"G\")"),
                           QStringLiteral(u"Файл Pump_Trend.ini: [MassTrend_type] ID3/nGr3/InGr3 = 9, 0, 1: в схеме нет "
                                          u"такого события, выбранные для него вид (9) и столбцы не перенесены")}));

    // An unchanged netlist logs nothing.
    ui.sink.clear();
    // Feeding the rebuilt list back as the saved list is a round trip. Nothing differs, so nothing
    // is logged, and the column names survive.
    consoleTables().DMassTrend_type = list;
    InitMassTrend();
    EXPECT_TRUE(ui.sink.logLines().isEmpty());
    EXPECT_EQ(consoleTables().MassTrend_type[2].MassAdrPrm[1].NamCool, QStringLiteral("U"));

    // The workbook cases below work on event 1 with the saved pair list.
    consoleTables().MassTrend_type[1].MassAdrPrm = {{1, 2, 12, {}, {}, {}}, {1, 3, 13, {}, {}, {}}};
    // A workbook's list gives only column names to the parameters the event has.
    TTrend_type book = saved;
    // UST2 belongs to the event and takes "U2". UST1 (1, 1) does not, so "none" is reported and
    // not applied.
    book.MassAdrPrm = {{1, 2, 12, {}, {}, QStringLiteral("U2")}, {1, 1, 11, {}, {}, QStringLiteral("none")}};
    consoleTables().DMassTrend_type = {book};
    ui.sink.clear();
    // A row for an event the netlist lacks is named, not dropped unsaid.
    TTrend_type lacking = saved;
    lacking.ID = 9;
    lacking.nGr = 7;
    lacking.InGr = 7;
    consoleTables().DMassTrend_type = {book, lacking};
    // AddMassTend merges column names only, and the event's parameter list keeps its size. Each
    // unmatched parameter and each row without an event is reported, giving two log lines here.
    AddMassTend();
    ASSERT_EQ(list[1].MassAdrPrm.size(), 2u);
    EXPECT_EQ(list[1].MassAdrPrm[0].NamCool, QStringLiteral("U2"));
    EXPECT_TRUE(list[1].MassAdrPrm[1].NamCool.isEmpty());
    const QStringList said = ui.sink.logLines();
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral(u"у события в схеме нет параметров 1, 1 (столбец \"none\"); их "
                                                u"столбцы не перенесены")))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].endsWith(QStringLiteral(u"событие ID 9, группа 7, № 7: в схеме нет такого события, столбцы "
                                                u"строки не перенесены")))
        << said[1].toStdString();
}

// The saved choices follow the alarm by its text: two alarms that swapped
// places in their word keep their kinds; a file that does not name its
// events is read by place. A row whose place and text both match is never
// overridden by another row of that text; an alarm whose text changed at an
// unchanged place (no other alarm carries the old text, and no other row
// claims the new one) was renamed and keeps its kind, said in the log; an
// alarm whose place another alarm moved into takes nothing, and is named.
TEST_F(ConsoleEventsTest, SavedChoicesFollowTheAlarmNotItsPlace) {
    // Rows are matched to alarms by text first. Place decides only for unnamed rows and for
    // renames.
    param(QStringLiteral("UST1"), QStringLiteral(u"Ток"), 1, 1, 11, 1);
    // Builds a saved row for net 0: ID and InGr both equal the place, and TypIndEvent is 1.
    const auto saved = [](int place, const char16_t* name, int kind) {
        TTrend_type e;
        e.ID = std::uint16_t(place);
        e.nGr = 0;
        e.InGr = std::uint16_t(place);
        e.Name = QString::fromUtf16(name);
        e.Typ = std::uint16_t(kind);
        e.TypIndEvent = 1;
        return e;
    };
    const QString file = QStringLiteral(u"Файл Pump_Trend.ini: [MassTrend_type] ");
    // One scenario holds the alarm texts of net 0, the saved rows, the expected Typ of each alarm
    // in net order, and the exact log.
    struct Case {
        const char* what;
        std::vector<const char16_t*> net;
        std::vector<TTrend_type> rows;
        std::vector<int> kinds;
        QStringList log;
    };
    // In the first case, " Перегрев " finds "Перегрев" despite its surrounding spaces. The unnamed
    // row falls back to its place (kind 5 on "Перегрузка"). "Старая авария" at place 3, a text no
    // alarm carries, is taken as a rename of "Сеть".
    const Case cases[] = {
        {"swapped, by place, renamed",
         {u"Перегрев", u"Обрыв фазы", u"Перегрузка", u"Сеть"},
         {saved(0, u"Обрыв фазы", 3), saved(1, u" Перегрев ", 4), saved(2, u"", 5), saved(3, u"Старая авария", 6)},
         {4, 3, 5, 6},
         {file + QStringLiteral(u"ID0/nGr0/InGr0 = 0, 0, 0: событие \"Обрыв фазы\" теперь 1, 0, 1; выбранный для "
                                u"него вид (3) перенесён туда"),
          file + QStringLiteral(u"ID1/nGr1/InGr1 = 1, 0, 1: событие \"Перегрев\" теперь 0, 0, 0; выбранный для него "
                                u"вид (4) перенесён туда"),
          file + QStringLiteral(u"ID3/nGr3/InGr3 = 3, 0, 3: в файле событие \"Старая авария\", в схеме на этом месте "
                                u"\"Сеть\"; событие переименовано, выбранный вид (6) оставлен за ним")}},
        {"text corrected at its place",
         {u"Перегрев двигателя", u"Обрыв фазы"},
         {saved(0, u"Перегрев", 4), saved(1, u"Обрыв фазы", 3)},
         {4, 3},
         {file + QStringLiteral(u"ID0/nGr0/InGr0 = 0, 0, 0: в файле событие \"Перегрев\", в схеме на этом месте "
                                u"\"Перегрев двигателя\"; событие переименовано, выбранный вид (4) оставлен за ним")}},
        {"two rows of one text: the one at its place wins, the other stays at its own renamed place",
         {u"Перегрев", u"Обрыв фазы"},
         {saved(0, u"Перегрев", 4), saved(1, u"Перегрев", 3)},
         {4, 3},
         {file + QStringLiteral(u"ID1/nGr1/InGr1 = 1, 0, 1: в файле событие \"Перегрев\", в схеме на этом месте "
                                u"\"Обрыв фазы\"; событие переименовано, выбранный вид (3) оставлен за ним")}},
        {"an alarm gone, another moved into its place",
         {u"Перегрев", u"Сеть"},
         {saved(0, u"Перегрев", 4), saved(1, u"Старая авария", 6), saved(2, u"Сеть", 7)},
         {4, 7},
         {file + QStringLiteral(u"ID1/nGr1/InGr1 = 1, 0, 1: в файле событие \"Старая авария\", в схеме на этом месте "
                                u"\"Сеть\"; оно взято из строки ID2; выбранные вид (6) и столбцы не перенесены"),
          file + QStringLiteral(u"ID2/nGr2/InGr2 = 2, 0, 2: событие \"Сеть\" теперь 1, 0, 1; выбранный для него вид "
                                u"(7) перенесён туда")}},
    };
    // Rebuilds net 0 from the case's texts, with no trend parameters, and runs InitMassTrend on
    // the case's rows. `from` names the file the rows came from and is empty for the project's own
    // trend file.
    const auto rebuild = [&](const Case& c, const QString& from) {
        ui.sink.clear();
        // Clearing first makes eventNet create group 0 afresh, so each case sees only its own
        // alarms.
        eventTables().MassGEventNet.clear();
        std::vector<std::pair<QString, std::vector<std::pair<int, int>>>> alarms;
        for (const char16_t* text : c.net) alarms.push_back({QString::fromUtf16(text), {}});
        eventNet(0, alarms);
        consoleTables().DMassTrend_type = c.rows;
        const QString keptPath = projectFileState().ProjectPath;
        projectFileState().ProjectPath = QStringLiteral("/tmp/p/Pump.pjk");
        InitMassTrend(from);
        projectFileState().ProjectPath = keptPath;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild(c, QString());
        std::vector<int> kinds;
        // Kinds are collected in list order, which follows the order of the net's alarms.
        for (const TTrend_type& e : consoleTables().MassTrend_type) kinds.push_back(e.Typ);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(ui.sink.logLines(), c.log) << ui.sink.logLines().join(QStringLiteral("\n")).toStdString();
    }
    // Rows taken from a recovery file: the messages name that file, and only
    // for that rebuild.
    const Case& corrected = cases[1];
    // With a recovery path, that rebuild's messages name the file by its file name only. The empty
    // path that follows shows the name does not carry over into the next rebuild.
    for (const QString& from : {QStringLiteral("/tmp/p/Pump_recovery_console_events_20260101_000000.ini"), QString()}) {
        SCOPED_TRACE(from.toStdString());
        rebuild(corrected, from);
        ASSERT_EQ(ui.sink.logLines().size(), 1);
        const QString named = from.isEmpty() ? QStringLiteral("Pump_Trend.ini") : QFileInfo(from).fileName();
        EXPECT_TRUE(ui.sink.logLines()[0].startsWith(QStringLiteral(u"Файл ") + named + QStringLiteral(": [MassTrend_type] ")))
            << ui.sink.logLines()[0].toStdString();
    }
}

// CreateMassTrend builds the list from the netlist, then EditType_MassTend runs. The assertions
// tie each event's Typ and TypIndEvent to whether it has trend parameters.
TEST_F(ConsoleEventsTest, KindsFollowTheParameterCount) {
    param(QStringLiteral("UST1"), QStringLiteral("x"), 1, 1, 1, 0);
    eventNet(0, {{QStringLiteral("a"), {{1, 1}}}, {QStringLiteral("b"), {}}});
    CreateMassTrend();
    auto& list = consoleTables().MassTrend_type;
    // Typ 13 is set on "b", which has no parameters. After EditType_MassTend, "a" (one parameter)
    // reads Typ 13 with TypIndEvent 3, and "b" reads Typ 0 with TypIndEvent 1.
    list[1].Typ = 13;
    EditType_MassTend();
    EXPECT_EQ(list[0].Typ, 13);
    EXPECT_EQ(list[0].TypIndEvent, 3);
    EXPECT_EQ(list[1].Typ, 0);
    EXPECT_EQ(list[1].TypIndEvent, 1);
}

TEST_F(ConsoleEventsTest, EmptyParameterTableKeepsTheOldList) {
    // No parameters are registered, so InitMassTrend keeps the two existing rows and shows a
    // single dialog instead.
    consoleTables().MassTrend_type.resize(2);
    InitMassTrend();
    EXPECT_EQ(consoleTables().MassTrend_type.size(), 2u);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Не создана система параметров!"));
}

// PrepareHeadTable(0) lays out the journal columns: trend parameters first in event order, then
// the extra symbols of ErrGPrmSPOZur07, then the fixed trailing columns.
TEST_F(ConsoleEventsTest, HeadTableColumnsAndUnitRules) {
    param(QStringLiteral("UST1"), QStringLiteral(u"Ток фазы"), 1, 1, 11, 1);        // unit А
    param(QStringLiteral("UST2"), QStringLiteral(u"Напряжение"), 1, 2, 12, 0);      // unit "Нет"
    // A 31-character symbol; its head keeps only the first 26 characters.
    param(QStringLiteral("UST3456789012345678901234567890"), QStringLiteral("L"), 1, 3, 13, 2);
    auto& t = consoleTables();
    // Builds an event of kind typ with the given parameters and a CountPrm that matches them.
    auto ev = [](std::uint16_t typ, std::vector<TPrm_type> prm) {
        TTrend_type e;
        e.Typ = typ;
        e.MassAdrPrm = std::move(prm);
        e.CountPrm = static_cast<std::uint16_t>(e.MassAdrPrm.size());
        return e;
    };
    // UST1 appears in two events, but only its first use makes a column, with that event's name
    // "Ток", so "other" never shows. The two parameter-less events add nothing.
    t.MassTrend_type = {
        ev(11, {{1, 1, 11, QStringLiteral("UST1"), QStringLiteral(u"Ток фазы"), QStringLiteral(u"Ток")},
                {1, 2, 12, QStringLiteral("UST2"), QStringLiteral(u"Напряжение"), QStringLiteral(u"Uвх")}}),
        ev(8, {{1, 1, 11, QStringLiteral("UST1"), QStringLiteral(u"Ток фазы"), QStringLiteral("other")},
               {1, 3, 13, QStringLiteral("UST3456789012345678901234567890"), QStringLiteral("L"), QStringLiteral("L")}}),
        ev(2, {}),
        ev(2, {}),
    };
    // The extra symbols are one with no matching parameter, one that is already a column, and one
    // tied to parameter (1, 1), which lends it unit "А".
    t.ErrGPrmSPOZur07[0].NameSym = QStringLiteral("UD");
    t.ErrGPrmSPOZur07[0].NameColumn = QStringLiteral("Ud");
    t.ErrGPrmSPOZur07[0].InGrp = 5;  // no parameter: no unit, no comma
    t.ErrGPrmSPOZur07[0].InOfGrp = 5;
    t.ErrGPrmSPOZur07[1].NameSym = QStringLiteral("UST1");  // already a column
    t.ErrGPrmSPOZur07[2].NameSym = QStringLiteral("IA");
    t.ErrGPrmSPOZur07[2].NameColumn = QStringLiteral("Ia");
    t.ErrGPrmSPOZur07[2].InGrp = 1;
    t.ErrGPrmSPOZur07[2].InOfGrp = 1;

    // A heading is the column name, a comma, then the parameter's unit. With unit 0 nothing
    // follows the comma, and a symbol with no parameter gets no comma at all.
    PrepareHeadTable(0);
    const auto& h = t.HeadTable;
    // Fields in order are ID, group, number, symbol, heading and parameter name, then two further
    // integers.
    const std::vector<THeadTable> expected = {
        {11, 1, 1, QStringLiteral("UST1"), QStringLiteral(u"Ток,А"), QStringLiteral(u"Ток фазы"), 1, 0},
        {12, 1, 2, QStringLiteral("UST2"), QStringLiteral(u"Uвх,"), QStringLiteral(u"Напряжение"), 1, 0},
        {13, 1, 3, QStringLiteral("UST34567890123456789012345"), QStringLiteral(u"L,В"), QStringLiteral("L"), 0, 0},
        {0, 5, 5, QStringLiteral("UD"), QStringLiteral("Ud"), QString(), 0, 0},
        {0, 1, 1, QStringLiteral("IA"), QStringLiteral(u"Ia,А"), QString(), 0, 0},
        {0, -1, -1, QString(), QString(), QString(), 0, 0},  // the first empty graph symbol; the others repeat it
        {0, -1, -1, QStringLiteral("DopP1"), QStringLiteral(u"Пользоват.тренд 1,*"), QString(), 3, 0},
        {0, -1, -1, QStringLiteral("DopP2"), QStringLiteral(u"Пользоват.тренд 2,*"), QString(), 3, 0},
        {0, -1, -1, QStringLiteral("Dop1"), QStringLiteral(u"Состояние СУ"), QString(), 4, 3},
        {0, -1, -1, QStringLiteral("Dop2"), QStringLiteral(u"Направл. вращ."), QString(), 0, 3},
        {0, -1, -1, QStringLiteral("DopBrushColor"), QStringLiteral(u"Цвет фона"), QString(), 0, 2},
        {0, -1, -1, QStringLiteral("DopFontColor"), QStringLiteral(u"Цвет шрифта"), QString(), 0, 2},
    };
    ASSERT_EQ(h.size(), expected.size());
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i], expected[i]) << i << " " << h[i].Name.toStdString();

    // Switches console journals off before building the heads again.
    model().ProjectNastr.VerForZuro07 = 0;
    PrepareHeadTable(0);
    EXPECT_EQ(t.HeadTable.size(), expected.size());  // left alone without console journals
}

TEST_F(ConsoleEventsTest, UnitOfTheFirstLanguageWins) {
    // UnitTextTrendPrm(event, parameter index) looks up the unit of that trend parameter, using
    // the project's text until a language supplies one.
    param(QStringLiteral("UST1"), QStringLiteral("x"), 1, 1, 1, 1);
    consoleTables().MassTrend_type = {TTrend_type{}};
    consoleTables().MassTrend_type[0].MassAdrPrm = {{1, 1, 1, {}, {}, {}}};
    EXPECT_EQ(UnitTextTrendPrm(0, 0), QStringLiteral(u"А"));
    // A parameter or event index past the end gives an empty string.
    EXPECT_EQ(UnitTextTrendPrm(0, 1), QString());
    EXPECT_EQ(UnitTextTrendPrm(1, 0), QString());
    TListLang en;
    en.CountEdIzm = 3;
    en.EdIzmText = {QStringLiteral("-"), QStringLiteral("A"), QStringLiteral("V")};
    langTables().ListLang.push_back(en);
    // Once a language exists, the first language's unit list wins, so index 1 gives the Latin "A"
    // rather than the project's "А". CountEdIzm, not the size of EdIzmText, bounds the lookup.
    EXPECT_EQ(UnitTextTrendPrm(0, 0), QStringLiteral("A"));
    langTables().ListLang[0].CountEdIzm = 1;  // index beyond the language's units: the project's unit
    EXPECT_EQ(UnitTextTrendPrm(0, 0), QStringLiteral(u"А"));
}

TEST_F(ConsoleEventsTest, TextsReachEveryLanguageAndOnlyTheSourceIsOverwritten) {
    // The first language, ru, is the source. Refreshing writes the current texts into it, while en
    // keeps its translations and only en's *Src copies change.
    TListLang ru, en;
    ru.PageHead.NameLang = QStringLiteral(u"Русский (Россия)");
    en.PageHead.NameLang = QStringLiteral("English");
    en.FiltrName = {QStringLiteral("Start")};
    ru.HeadTab.Items = {{QStringLiteral("Dop2"), QStringLiteral(u"Направление"), QString()}};
    langTables().ListLang = {ru, en};
    SetFiltrDefault();
    // One status word with a single row whose two state texts are "A" and "B"; the refreshed text
    // joins them with "  /  ".
    consoleTables().SlowSostSU = {TStructSlowSost{0, 0, 0, QString(), 1, {1}, {QStringLiteral("A")}, {QStringLiteral("B")}}};
    // Fills HeadTable so RefrHeadTableLng has columns to copy into each language.
    PrepareHeadTable(0);

    RefrFiltrLng();
    RefrSlowSostLng();
    RefrHeadTableLng();
    const TListLang& r = langTables().ListLang[0];
    const TListLang& e = langTables().ListLang[1];
    EXPECT_EQ(r.FiltrName[0], QStringLiteral(u"Пуск"));
    EXPECT_EQ(e.FiltrName[0], QStringLiteral("Start"));
    EXPECT_EQ(e.FiltrNameSrc[0], QStringLiteral(u"Пуск"));
    // CountFiltr matches the ten filters that SetFiltrDefault installs.
    EXPECT_EQ(e.CountFiltr, 10);
    EXPECT_EQ(r.SlowSostName, std::vector<QString>{QStringLiteral("A  /  B")});
    // The new row gets an empty English translation, not a copy of the source text.
    EXPECT_EQ(e.SlowSostName, std::vector<QString>{QString()});
    EXPECT_EQ(e.CountSlowSost, 1);
    // Heads: the source language keeps its heading by key; the copy is cleared outside it.
    ASSERT_EQ(r.HeadTab.Count, consoleTables().HeadTable.size());
    const auto dop2 = std::find_if(r.HeadTab.Items.begin(), r.HeadTab.Items.end(),
                                   [](const THeadTableLUni& x) { return x.Key == QStringLiteral("Dop2"); });
    ASSERT_NE(dop2, r.HeadTab.Items.end());
    // The source language's own heading for Dop2 survives because heads are matched by key rather
    // than rewritten from HeadTable.
    EXPECT_EQ(dop2->Heading, QStringLiteral(u"Направление"));
    EXPECT_EQ(r.HeadTabSrc.Items.back().Heading, QStringLiteral(u"Цвет шрифта"));
    // The English source copy keeps each key but clears its heading.
    EXPECT_TRUE(e.HeadTabSrc.Items.back().Heading.isEmpty());
    EXPECT_EQ(e.HeadTabSrc.Items.back().Key, QStringLiteral("DopFontColor"));
}

// A translated language's status-word texts follow their rows when the list
// changes: a word deleted or added before a row must not shift the later
// translations onto other rows.
TEST_F(ConsoleEventsTest, StatusWordTranslationsFollowTheirRows) {
    // Builds one status word with a row per state: the state-0 text comes from `states`, the
    // state-1 text is "off", and CombByte is 1 for each row.
    auto wordsOf = [](const std::vector<QString>& states) {
        TStructSlowSost w{1, 0, 0, QString(), 0, {}, {}, {}};
        for (const QString& s : states) {
            w.CombByte.push_back(1);
            w.CombNamSost0.push_back(s);
            w.CombNamSost1.push_back(QStringLiteral("off"));
        }
        w.CountRash = std::int32_t(states.size());
        return std::vector<TStructSlowSost>{w};
    };
    // Source row text in the form the refresh writes it: the state-0 text, "  /  ", then the
    // state-1 text.
    auto row = [](const char* s) { return QString::fromLatin1(s) + QStringLiteral("  /  off"); };
    struct Case {
        const char* what;
        std::vector<QString> states;
        std::vector<QString> expected;
    };
    // Each case gives the new states and the English texts expected afterwards, starting from old
    // rows a, b, c translated as ta, tb, tc. An added row gets "", and a row edited in place
    // ("b2") keeps its translation.
    const std::vector<Case> cases = {
        {"unchanged", {"a", "b", "c"}, {"ta", "tb", "tc"}},
        {"first deleted", {"b", "c"}, {"tb", "tc"}},
        {"middle deleted", {"a", "c"}, {"ta", "tc"}},
        {"added in the middle", {"a", "x", "b", "c"}, {"ta", "", "tb", "tc"}},
        {"appended", {"a", "b", "c", "d"}, {"ta", "tb", "tc", ""}},
        {"edited in place", {"a", "b2", "c"}, {"ta", "tb", "tc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TListLang ru, en;
        ru.PageHead.NameLang = QStringLiteral(u"Русский (Россия)");
        en.PageHead.NameLang = QStringLiteral("English");
        // The old source texts and translations, three rows, before the word list changes.
        en.SlowSostNameSrc = {row("a"), row("b"), row("c")};
        en.SlowSostName = {QStringLiteral("ta"), QStringLiteral("tb"), QStringLiteral("tc")};
        en.CountSlowSost = 3;
        langTables().ListLang = {ru, en};
        consoleTables().SlowSostSU = wordsOf(c.states);

        RefrSlowSostLng();
        const TListLang& e = langTables().ListLang[1];
        std::vector<QString> src;
        for (const QString& s : c.states) src.push_back(s + QStringLiteral("  /  off"));
        // Afterwards en's source copy and ru's texts both equal the new rows, and en's count
        // equals the new row count.
        EXPECT_EQ(e.SlowSostNameSrc, src);
        EXPECT_EQ(e.SlowSostName, c.expected);
        EXPECT_EQ(e.CountSlowSost, std::int32_t(c.states.size()));
        EXPECT_EQ(langTables().ListLang[0].SlowSostName, src);
    }
}

}  // namespace
}  // namespace movra::test
