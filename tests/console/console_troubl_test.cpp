// Troubleshooting routes as the page edits them: the first window with its
// transitions, numbering by append, cutting, texts without line breaks, the
// box texts and places, and the file written after the close question.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include "compiler/netlist_events.h"
#include "console/console_editor_state.h"
#include "console/console_routes.h"
#include "console/console_troubl.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Tests the troubleshooting-route editor on alarm entry 1 of the console's EventU list.
// SaveRouteWindow creates or edits a window and appends windows for its transition targets,
// CutRouteWindows cuts the route from a window onward, and FindRouteWindow looks a window up by
// its number. Other helpers give the box and tree texts, box rectangles and text limits, and the
// closing test checks the saved file. SetUp resets the project file state, the model and the
// console tables, points the project path into a temporary directory, and installs a word row
// (InMegGr) and the alarm "Обрыв фазы", both at address 300. Every test edits these global tables,
// so each relies on SetUp running first.
class ConsoleTroublTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectFileState();
        model().reset();
        resetConsoleTables();
        // The closing test reads PumpTroublShuting.ini from this directory, so the file takes its
        // name from the project path "Pump.pjk".
        projectFileState().ProjectPath = dir.path() + QStringLiteral("/Pump.pjk");
        auto& list = consoleTables().EventU;
        TEventU word;
        word.Name = QStringLiteral(u"Слово");
        word.InMegGr = true;
        // Both rows carry address 300, which makes the alarm belong to this word; the index test
        // relies on that.
        word.AdrPrm = 300;
        TEventU alarm;
        alarm.Name = QStringLiteral(u"Обрыв фазы");
        alarm.AdrPrm = 300;
        // The alarm's place within its word, checked against the netlist's alarms of that word in
        // the last test.
        alarm.index = 1;
        list = {word, alarm};
    }
    // Only the Yes and No targets are set; every other field keeps RouteWindowForm's defaults,
    // with transitions on, since the first test has to turn them off.
    static RouteWindowForm form(int yes, int no) {
        RouteWindowForm f;
        f.NomWindYes = yes;
        f.NomWindNot = no;
        return f;
    }
    // The alarm's entry sits at list position 1; the reference is taken afresh on each call
    // because the EventU vector may be reassigned.
    static TEventU& alarm() { return consoleTables().EventU[1]; }
    // Collects IndWind in list order, so comparing with {0, 1, 2} checks that windows are numbered
    // by their append position.
    static std::vector<int> numbers() {
        std::vector<int> n;
        for (const TWindTr& w : alarm().MassWind) n.push_back(w.IndWind);
        return n;
    }
    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(ConsoleTroublTest, FirstWindowWithTransitionsMakesItsTargets) {
    // The window-title limit a saved window takes; 90 shows up later in countCharNameWind, while
    // the help limit (400) and the ESC-button limit (20) keep their defaults.
    consoleTables().DlNameWind = 90;
    RouteWindowForm f = form(1, 2);
    // The trailing "\r\n" is dropped, so the title is stored as "Title".
    f.NameWind = QStringLiteral("Title\r\n");
    f.NameHelp = QStringLiteral("A\r\nB\nC|D");  // typed over three lines, "|" kept
    f.NameKnYes = QStringLiteral(u"Да");
    f.YesKnESC = true;
    f.ColorBrush = 0x00FF00;
    // Entry 1, false for a new route, -1 for no existing window. On an empty route, window 0 is
    // made and windows 1 and 2 are appended for its targets, so contWind is 3.
    ASSERT_EQ(SaveRouteWindow(1, false, -1, f), RouteSaveResult::Saved);

    const TEventU& e = alarm();
    EXPECT_TRUE(e.YesMarsh);
    EXPECT_EQ(e.contWind, 3);
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2}));
    const TWindTr& w0 = e.MassWind[0];
    EXPECT_EQ(w0.NameWind, QStringLiteral("Title"));
    // Both kinds of line break are removed without any replacement: "A\r\nB\nC|D" becomes "ABC|D".
    EXPECT_EQ(w0.NameHelp, QStringLiteral("ABC|D"));
    EXPECT_EQ(w0.countCharNameWind, 90);
    EXPECT_EQ(w0.countCharHelp, 400);
    EXPECT_EQ(w0.countCharNameKnESC, 20);
    EXPECT_FALSE(w0.WindEnd);
    EXPECT_TRUE(w0.YesKnESC);
    EXPECT_EQ(w0.ColorBrush, 0x00FF00);
    EXPECT_EQ(w0.ColorFont, clWindowText);
    // The appended target windows are blank. Their parent is window 0, they have default colours,
    // and their limits are still 0 because they were never saved.
    for (std::size_t j : {1u, 2u}) {
        const TWindTr& w = e.MassWind[j];
        EXPECT_EQ(w.NomWindParent, 0);
        EXPECT_TRUE(w.NameWind.isEmpty() && w.NameHelp.isEmpty() && w.NameKnYes.isEmpty());
        EXPECT_EQ(w.ColorBrush, clWindow);
        EXPECT_EQ(w.ColorFont, clWindowText);
        EXPECT_EQ(w.countCharNameWind, 0);
    }

    // Without transitions the window ends the route and adds nothing.
    RouteWindowForm end = form(0, 0);
    end.transitions = false;
    // true with window 2 edits that existing window in place.
    ASSERT_EQ(SaveRouteWindow(1, true, 2, end), RouteSaveResult::Saved);
    EXPECT_TRUE(alarm().MassWind[2].WindEnd);
    // The route keeps its three windows because an end window has no targets.
    EXPECT_EQ(alarm().contWind, 3);
}

TEST_F(ConsoleTroublTest, TargetsBeyondTheRouteTakeTheNextNumber) {
    // Both targets are 1, so the new route gets window 0 and a single window 1.
    ASSERT_EQ(SaveRouteWindow(1, false, -1, form(1, 1)), RouteSaveResult::Saved);
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1}));
    // Window 1 asks for 5 and 1: one window is appended, numbered 2, and the
    // transition leads to it, never to a number no window bears.
    ASSERT_EQ(SaveRouteWindow(1, true, 1, form(5, 1)), RouteSaveResult::Saved);
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2}));
    // Target 5 was mapped to the appended window 2, while the existing target 1 is kept.
    EXPECT_EQ(alarm().MassWind[1].NomWindYes, 2);
    EXPECT_EQ(alarm().MassWind[1].NomWindNot, 1);
    EXPECT_EQ(alarm().MassWind[2].NomWindParent, 1);
    // FindRouteWindow gives the list position of the window bearing that number, or -1 when no
    // window bears it.
    EXPECT_EQ(FindRouteWindow(1, 5), -1);
    EXPECT_EQ(FindRouteWindow(1, 2), 2);
}

TEST_F(ConsoleTroublTest, ANewRouteLeadsToTheWindowsItMakes) {
    // Да -> 5, Нет -> 7 on a new route: windows 1 and 2, and window 0 leads to them.
    ASSERT_EQ(SaveRouteWindow(1, false, -1, form(5, 7)), RouteSaveResult::Saved);
    // The targets 5 and 7 become windows 1 and 2, in Yes-then-No order.
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(alarm().MassWind[0].NomWindYes, 1);
    EXPECT_EQ(alarm().MassWind[0].NomWindNot, 2);
    // The same new target twice makes one window.
    ASSERT_EQ(SaveRouteWindow(1, true, 1, form(9, 9)), RouteSaveResult::Saved);
    // Only window 3 is appended, although both targets asked for 9.
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(alarm().MassWind[1].NomWindYes, 3);
    EXPECT_EQ(alarm().MassWind[1].NomWindNot, 3);
}

TEST_F(ConsoleTroublTest, RefusedSavesLeaveTheRoute) {
    ASSERT_EQ(SaveRouteWindow(1, false, -1, form(1, 2)), RouteSaveResult::Saved);
    // A copy of the entry, so the check after the four refused calls can compare every field.
    const TEventU before = alarm();
    // A Yes target of 0 with transitions on is refused as NoTarget.
    EXPECT_EQ(SaveRouteWindow(1, true, 1, form(0, 2)), RouteSaveResult::NoTarget);
    // There is no window 7 to edit.
    EXPECT_EQ(SaveRouteWindow(1, true, 7, form(1, 2)), RouteSaveResult::NoWindow);
    // Entry 5 lies past the two-entry list.
    EXPECT_EQ(SaveRouteWindow(5, false, -1, form(1, 2)), RouteSaveResult::NoEntry);
    // Creating again over the route would cut it to one window.
    EXPECT_EQ(SaveRouteWindow(1, false, -1, form(1, 1)), RouteSaveResult::NoWindow);
    // None of the four refused calls changed the entry.
    EXPECT_EQ(alarm(), before);
    // An entry that does not exist also yields -1.
    EXPECT_EQ(FindRouteWindow(5, 0), -1);
}

TEST_F(ConsoleTroublTest, CuttingFromAMiddleWindowAndFromWindowZero) {
    ASSERT_EQ(SaveRouteWindow(1, false, -1, form(1, 2)), RouteSaveResult::Saved);
    // The question names the first window to be removed.
    EXPECT_EQ(deleteRouteQuestion(1), QStringLiteral(u"Начиная с № 1 все окна будут удалены! Окна, ведущие к ним, станут последними. Продолжить?"));
    // Cutting from window 1 removes windows 1 and 2, leaving one window.
    CutRouteWindows(1, 1);
    EXPECT_EQ(alarm().contWind, 1);
    EXPECT_EQ(numbers(), (std::vector<int>{0}));
    EXPECT_TRUE(alarm().YesMarsh);
    // Window 0 led to the cut windows: it ends the route now.
    EXPECT_TRUE(alarm().MassWind[0].WindEnd);
    // Targets that pointed at cut windows are reset to 0.
    EXPECT_EQ(alarm().MassWind[0].NomWindYes, 0);
    EXPECT_EQ(alarm().MassWind[0].NomWindNot, 0);
    // Cutting from window 0 empties the route and clears YesMarsh.
    CutRouteWindows(1, 0);
    EXPECT_EQ(alarm().contWind, 0);
    EXPECT_TRUE(alarm().MassWind.empty());
    EXPECT_FALSE(alarm().YesMarsh);
}

TEST_F(ConsoleTroublTest, WindowSavedAfterCancelTakesTheLimitsAgain) {
    ASSERT_EQ(SaveRouteWindow(1, false, -1, form(1, 2)), RouteSaveResult::Saved);
    ConsoleEditorCopies copies;
    // After a backup and restore round trip, the saved window's limits read 0.
    copies.CopyEventUToBackup();
    copies.RestoreEventUFromBackup();
    EXPECT_EQ(alarm().MassWind[0].countCharNameWind, 0);
    consoleTables().DlNameKnWind = 33;
    // Saving window 0 again sets its limits anew: 100 for the title, since DlNameWind was left
    // unchanged, and 33 from DlNameKnWind for the Yes button.
    ASSERT_EQ(SaveRouteWindow(1, true, 0, form(1, 2)), RouteSaveResult::Saved);
    EXPECT_EQ(alarm().MassWind[0].countCharNameWind, 100);
    EXPECT_EQ(alarm().MassWind[0].countCharNameKnYes, 33);
    EXPECT_EQ(alarm().MassWind[1].countCharNameWind, 0);  // not saved since
}

TEST_F(ConsoleTroublTest, BoxTextsTreeTextsAndPlaces) {
    TWindTr w;
    w.IndWind = 3;
    w.NameWind = QStringLiteral("T");
    w.NameHelp = QStringLiteral("H");
    w.NameKnYes = QStringLiteral(u"Да");
    w.NameKnNot = QStringLiteral(u"Нет");
    w.NomWindYes = 4;
    w.NomWindNot = 5;
    // A window with transitions gives nine lines: its number, a blank, the title, the help, a
    // blank, one line per button naming its target, the ESC line and a final blank.
    EXPECT_EQ(routeWindowLines(w),
              (QStringList{QStringLiteral(u"Окно № 3"), {}, QStringLiteral("T"), QStringLiteral("H"), {},
                           QStringLiteral(u"Да-->(Yes GoTo 4)"), QStringLiteral(u"Нет-->(Not GoTo 5)"),
                           QStringLiteral("-->ESC"), {}}));
    w.WindEnd = true;
    // An end window's box has 6 lines instead of 9.
    EXPECT_EQ(routeWindowLines(w).size(), 6);

    TEventU& e = alarm();
    // Without a route the node shows the bare name. With YesMarsh the tree node gets a "-->"
    // prefix and two trailing spaces, while the route text gets only the prefix.
    EXPECT_EQ(alarmNodeText(e), e.Name);
    e.YesMarsh = true;
    EXPECT_EQ(alarmNodeText(e), QStringLiteral("-->") + e.Name + QStringLiteral("  "));
    EXPECT_EQ(alarmNodeRouteText(e), QStringLiteral("-->") + e.Name);

    // An area 560 x 460: boxes 100 x 80, 10 apart; box 6 opens the second row.
    EXPECT_EQ(routeBoxRect(0, 560, 460), QRect(10, 10, 100, 80));
    EXPECT_EQ(routeBoxRect(4, 560, 460), QRect(450, 10, 100, 80));
    EXPECT_EQ(routeBoxRect(6, 560, 460), QRect(120, 100, 100, 80));
    // An area too small for one box yields an empty rectangle.
    EXPECT_EQ(routeBoxRect(0, 30, 30).size(), QSize(0, 0));

    // Limits are clamped to 10..500: 5 rises to 10, 501 falls to 500, and values inside the range
    // stay as they are.
    for (auto [in, out] : {std::pair{5, 10}, std::pair{10, 10}, std::pair{400, 400}, std::pair{501, 500}})
        EXPECT_EQ(routeLimitInRange(in), out) << in;
}

// A word without a name (a project without the event-group list) is shown by
// its event's name, as the event list names it: the group text when there is
// one, else the alarm word's full name, else its name. The entry keeps its own.
TEST_F(ConsoleTroublTest, AWordWithoutANameIsShownByItsEvent) {
    // The event tables are global, so they are cleared here and again at the end, leaving none for
    // the other tests.
    resetEventTables();
    TParam prm;
    prm.Name = QStringLiteral("ALARM1");
    prm.IDGR = 2;
    prm.IDPRM = 44;  // address 300
    model().TblParam = {prm};
    TEventNet ev;
    ev.EventNetName = QStringLiteral("NET_A");
    ev.TekName = QStringLiteral("ALARM1");
    ev.EventPrmAdr = 300;
    TEventNet other;  // no current parameter: its address 0 is no word's
    other.EventNetName = QStringLiteral("NET_B");
    // Group index 2 matches the parameter's IDGR. The matching event sits second, so the lookup
    // has to pass over the event at address 0.
    eventTables().MassGEventNet = {TGGEventNet{QStringLiteral("G"), 2, {other, ev}}};
    struct Case {
        const char16_t* name;
        const char16_t* full;
        const char16_t* groupText;
        std::uint16_t adr;
        const char16_t* shown;
    };
    // A full name is used when there is no group text. A blank name with no full name falls back
    // to the parameter name. Group text wins over the full name, and a word with a name keeps it.
    // Addresses 0 and 301 match no event, so nothing is shown.
    for (const Case& c : {Case{u"", u"Аварии привода", u"", 300, u"Аварии привода"},
                          Case{u" ", u"", u"", 300, u"ALARM1"}, Case{u"", u"Аварии", u"Группа A", 300, u"Группа A"},
                          Case{u"Слово", u"Аварии", u"", 300, u"Слово"}, Case{u"", u"Аварии", u"", 0, u""},
                          Case{u"", u"Аварии", u"", 301, u""}}) {
        SCOPED_TRACE(QString::fromUtf16(c.shown).toStdString());
        model().TblParam[0].FullName = QString::fromUtf16(c.full);
        eventTables().MassGEventNet[0].MassGrEvent[1].EventText = QString::fromUtf16(c.groupText);
        TEventU& w = consoleTables().EventU[0];
        w.Name = QString::fromUtf16(c.name);
        w.AdrPrm = c.adr;
        const TEventU before = w;
        const QString shown = alarmNodeText(w);
        // Both sides are trimmed, so padding around the shown text does not count.
        EXPECT_EQ(shown.trimmed(), QString::fromUtf16(c.shown).trimmed());
        // The shown name is never written back into the entry.
        EXPECT_EQ(w, before);
    }
    // An alarm (no word) is never renamed.
    TEventU& a = alarm();
    // An alarm row with no name shows empty text instead of a name borrowed from an event.
    a.Name.clear();
    EXPECT_EQ(alarmNodeText(a), QString());
    resetEventTables();
}

TEST_F(ConsoleTroublTest, FileWrittenAfterTheCloseQuestionReadsAsIni) {
    const QString py = python3Path();
    // The file is parsed by Python's configparser, so the test cannot run without python3.
    if (py.isEmpty()) GTEST_SKIP() << "python3 not installed";
    ConsoleEditorState state;
    // The copies are taken before the edit, so the saved route counts as a change and closing asks
    // the question.
    state.takeCopiesAtShow();
    RouteWindowForm f = form(1, 1);
    f.NameHelp = QStringLiteral(u"Проверь\r\nпредохранитель|50%");
    ASSERT_EQ(SaveRouteWindow(1, false, -1, f), RouteSaveResult::Saved);
    // Queues the Yes answer to the save question.
    ui.dialogs.queue(id::Yes);
    ASSERT_TRUE(state.ConfirmSaved());
    state.Close();
    // Exactly one dialog appeared: the troubleshooting save question.
    ASSERT_EQ(ui.dialogs.texts(), QStringList{askTroublShutingText()});

    QProcess p;
    // With strict=True, duplicate sections or keys fail the parse. Interpolation is off so "%"
    // reads literally, optionxform keeps the keys' case, and the file is read as cp1251.
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import configparser,sys\n"
                                "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
                                "c.optionxform=str\n"
                                "c.read(sys.argv[1],encoding='cp1251')\n"
                                "e=c['EventU']\n"
                                "print(c['DlNameInt']['DlHelpWind'],e['Count'],e['Name1'],e['YesMarsh1'],e['contWind1'],"
                                "e['1MassWind0NameHelp'],e['1MassWind1NomWindParent'],e['1MassWind1ColorBrush'],"
                                "'1MassWind2IndWind' in e)\n"),
                 dir.path() + QStringLiteral("/PumpTroublShuting.ini")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Expected values: the help limit 400, two entries, the alarm's name, YesMarsh 1 and two
    // windows. Window 0's help has its line break dropped but keeps "|" and "%", window 1's parent
    // is 0, window 1's brush is written as a number, and there is no third window.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral(u"400 2 Обрыв фазы 1 2 Проверьпредохранитель|50% 0 -16777211 False"));
}

// An alarm reaches the console by its place in its word: the place must be
// one of the netlist's alarms of that word, given once, and hold the alarm
// the file names. Each fault names the file's value and what stands there.
TEST_F(ConsoleTroublTest, AnAlarmsIndexReachesTheNetlistsAlarmOfThatPlace) {
    // Word TEK6 at address 300 holds three alarm texts, so the valid places are 0..2.
    resetEventTables();
    TEventNet word;
    word.TekName = QStringLiteral("TEK6");
    word.EventPrmAdr = 300;
    for (const char16_t* t : {u"Перегрев", u"Обрыв фазы", u"Перегрузка"}) word.MassValue.push_back(TREvt{QString::fromUtf16(t)});
    eventTables().MassGEventNet = {TGGEventNet{QStringLiteral("G"), 1, {word}}};
    // The prefix every fault message starts with, naming the file and section.
    const QString file = QStringLiteral(u"Файл PumpTroublShuting.ini: [EventU] ");
    struct Case {
        const char* what;
        std::function<void(std::vector<TEventU>&)> edit;
        QStringList faults;
    };
    // Appends a copy of the alarm with another index and name; it becomes list row 2, as the
    // faults' "index2" shows.
    const auto second = [](std::vector<TEventU>& l, int index, const QString& name) {
        TEventU a = l[1];
        a.index = index;
        a.Name = name;
        l.push_back(a);
    };
    // Each case edits a fresh two-entry list, and the faults must match exactly and in order.
    const std::vector<Case> cases = {
        {"in order", [](std::vector<TEventU>&) {}, {}},
        {"a name of blanks around the netlist's", [](std::vector<TEventU>& l) { l[1].Name = QStringLiteral(u" Обрыв фазы "); }, {}},
        {"past the word", [](std::vector<TEventU>& l) { l[1].index = 16; },
         {file + QStringLiteral(u"index1 = \"16\": в слове аварий TEK6 аварии с индексами 0..2")}},
        {"the word's count", [](std::vector<TEventU>& l) { l[1].index = 3; },
         {file + QStringLiteral(u"index1 = \"3\": в слове аварий TEK6 аварии с индексами 0..2")}},
        {"65535", [](std::vector<TEventU>& l) { l[1].index = 65535; },
         {file + QStringLiteral(u"index1 = \"65535\": в слове аварий TEK6 аварии с индексами 0..2")}},
        {"one index twice", [&](std::vector<TEventU>& l) { second(l, 1, QStringLiteral(u"Обрыв фазы")); },
         {file + QStringLiteral(u"index2 = \"1\": этот индекс уже у аварии index1 слова TEK6")}},
        // The alarm's text deleted from the netlist: the next alarm moved up
        // to its place, and the route would serve it.
        {"the alarm at the place is another", [](std::vector<TEventU>& l) { l[1].index = 2; },
         {file + QStringLiteral(u"Name1, index1 = \"Обрыв фазы, 2\": Обрыв фазы в файле, авария 2 слова TEK6 — это Перегрузка")}},
        // A word row is a heading: a route on it would not reach the image.
        {"a route on the word row", [](std::vector<TEventU>& l) { l[0].YesMarsh = true; l[0].contWind = 3; },
         {file + QStringLiteral(u"InMegGr0, YesMarsh0, contWind0 = \"1, 1, 3\": строка слова аварий (InMegGr=1) с "
                                u"маршрутом: у слова маршрута не бывает, маршрут ставится на аварию слова")}},
        {"one word given twice", [](std::vector<TEventU>& l) { l.push_back(l[0]); },
         {file + QStringLiteral(u"InMegGr2, AdrPrm2 = \"1, 300\": слово аварий с этим адресом уже дано строкой 0")}},
        {"a word the netlist lacks", [](std::vector<TEventU>& l) { l[0].AdrPrm = l[1].AdrPrm = 301; },
         {file + QStringLiteral(u"AdrPrm0 = \"301\": в проекте нет слова аварий с таким адресом")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the two-entry list before each case; SetUp leaves the event tables alone, so
        // TEK6 stays in place.
        SetUp();
        c.edit(consoleTables().EventU);
        // The whole list is checked, and an empty result means no fault.
        EXPECT_EQ(RouteIndexFaults(), c.faults);
    }
    resetEventTables();
}

}  // namespace
}  // namespace movra::test
