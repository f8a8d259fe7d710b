// The console-data editor's workbooks: the event list ("SpisTrend"), the
// troubleshooting routes ("TroublShuting") and the SCADA access lists
// ("Dostup_ASU"), written here and edited or made by openpyxl and LibreOffice.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "console/console_workbooks.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "office/asu_workbook.h"
#include "office/trend_workbook.h"
#include "office/troubl_workbook.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

// The workbook as openpyxl reads it, trailing empty rows dropped as well.
// Every value written must be a text (a string cell in a text-formatted cell).
struct Book : WorkbookDump {
    // Forwards to the dump's rows(); the tests compare it with the last row they check, e.g. 4 on
    // the event-list sheet whose rows 1 to 4 are asserted one by one.
    int count(const QString& sheet) const { return rows(sheet); }
};

// Reads the workbook through dumpWorkbook, checks that every value is a text cell, then trims each
// sheet's trailing empty rows so row checks and counts ignore a blank tail.
Book readBook(const QString& path) {
    Book b{dumpWorkbook(path)};
    // EXPECT rather than ASSERT, so a non-text cell is reported and the row comparisons still run.
    EXPECT_EQ(b.notTextCells, 0) << "a value that is not a text cell";
    // The structured binding takes each sheet's rows by reference, so the pop_back below trims the
    // Book that is returned.
    for (auto& [sheet, rows] : b.cells)
        while (!rows.empty() && rows.back().isEmpty()) rows.pop_back();
    return b;
}

// A workbook made by openpyxl: sheets is a Python list of (name, rows), each
// row a list of values (None for an empty cell).
bool makeBook(const QString& path, const QString& sheets) {
    // Success is a non-null result from runPython. The default sheet is removed, so the book holds
    // only the listed sheets in the given order. A None value writes no cell, which leaves it
    // empty. The sheets text is pasted as Python source through %1, so it must be a valid list
    // literal.
    return !runPython(QStringLiteral("import openpyxl, sys\n"
                                     "wb = openpyxl.Workbook()\n"
                                     "wb.remove(wb.active)\n"
                                     "for name, rows in %1:\n"
                                     "    ws = wb.create_sheet(name)\n"
                                     "    for r, row in enumerate(rows, 1):\n"
                                     "        for c, v in enumerate(row, 1):\n"
                                     "            if v is not None: ws.cell(row=r, column=c, value=v)\n"
                                     "wb.save(sys.argv[1])\n")
                          .arg(sheets),
                      {path})
                .isNull();
}

// Edits a saved workbook with openpyxl: `edits` runs with wb loaded.
bool editBook(const QString& path, const QString& edits) {
    // The edits text is spliced between the load and the save as top-level Python, so its
    // statements must not be indented. The book is saved back to the same path.
    return !runPython(QStringLiteral("import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\n") + edits +
                          QStringLiteral("\nwb.save(sys.argv[1])\n"),
                      {path})
                .isNull();
}

// Builds the expected row from UTF-16 literals so Cyrillic cells compare as QStrings without
// source-encoding concerns.
QStringList L(std::initializer_list<const char16_t*> items) {
    QStringList l;
    for (const char16_t* s : items) l << QString::fromUtf16(s);
    return l;
}

// The caption handed to every import; the refusal tests check that the dialog carries it.
const QString kCaption = S(u"Подготовка данных");

// Each test starts from reset console tables, a project path inside the temporary dir and the
// workbook hooks installed; TearDown clears the hooks before resetting the tables again.
class ConsoleWorkbookTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        resetConsoleTables();
        // The workbooks the tests read and make are dir.filePath names, so the project path must
        // point into the same dir.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        installConsoleWorkbookHooks();
    }
    void TearDown() override {
        consoleWorkbookHooks() = {};
        resetConsoleTables();
        OfficeTest::TearDown();
    }
    // Every workbook name the tests use resolves in the one temporary dir.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    ConsoleTables& t() { return consoleTables(); }
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- event list

TPrm_type prm(std::uint32_t id, std::uint16_t gr, std::uint16_t inGr, const char16_t* name, const char16_t* col) {
    // Fills only the fields the parameter sheet writes; Sym is "p" followed by the ID, e.g. 70000
    // gives "p70000", as row 4 of that sheet expects.
    TPrm_type p;
    p.ID = id;
    p.Gr = gr;
    p.InGr = inGr;
    p.Sym = QStringLiteral("p%1").arg(id);
    p.Name = QString::fromUtf16(name);
    p.NamCool = QString::fromUtf16(col);
    return p;
}

// Three events cover the export's cases: a has a symbol and two parameters, b has a parameter but
// no symbol, c has a symbol but no parameters.
class TrendWorkbookTest : public ConsoleWorkbookTest {
protected:
    void SetUp() override {
        ConsoleWorkbookTest::SetUp();
        TTrend_type a;
        a.ID = 0;
        a.nGr = 3;
        a.InGr = 1;
        a.Sym = QStringLiteral("Ust");
        a.Name = S(u"Уставка");
        a.Typ = 2;
        a.TypIndEvent = 1;
        // The first parameter ID, 70000, does not fit in 16 bits, so the export must write the ID
        // whole.
        a.MassAdrPrm = {prm(70000, 4, 5, u"Ток", u"I, А"), prm(9, 1, 2, u"Напряжение", u"U")};
        a.CountPrm = 2;
        TTrend_type b;  // parameters but no symbol: counted in the block, no rows
        b.ID = 1;
        b.nGr = 3;
        b.InGr = 2;
        b.Name = S(u"Без символа");
        b.MassAdrPrm = {prm(1, 1, 1, u"x", u"y")};
        b.CountPrm = 1;
        TTrend_type c;  // no parameters
        c.ID = 2;
        c.nGr = 7;
        c.InGr = 0;
        c.Sym = QStringLiteral("Stop");
        c.Name = S(u"Останов");
        c.Typ = 14;
        t().MassTrend_type = {a, b, c};
        t().CountMassTrend = 3;
        // Filter names F0, F1 and so on let the filter sheet be checked row by row; the export
        // test finds ten of them, a header plus rows up to "9", "F9".
        for (int f = 0; f < kFiltrCount; ++f) t().FiltrTrend[std::size_t(f)].Name = QStringLiteral("F%1").arg(f);
    }
    QString workbook() const { return path("SpisTrend.xlsx"); }
};

TEST_F(TrendWorkbookTest, ExportWritesTheListsTheParametersAndTheFilters) {
    // Exports from the fixture's tables into SpisTrend.xlsx in the temporary dir.
    exportTrendListWorkbook();
    EXPECT_TRUE(ui.dialogs.records().empty());  // success is silent
    const Book b = readBook(workbook());
    // Four sheets in front of the default one; the third keeps its name.
    EXPECT_EQ(b.sheets, L({u"Список трендов", u"Параметры трендов", u"Лист3", u"Фильтры событий", u"Лист1"}));
    const QString list = S(u"Список трендов"), prms = S(u"Параметры трендов"), filters = S(u"Фильтры событий");
    EXPECT_EQ(b.row(list, 1), L({u"ID", u"Группа", u"В группе", u"Наименование", u"Симв.обозначение",
                                 u"Кол.параметров", u"Тип для фильтра", u"Тип для расшифровки"}));
    // Event a in column order: ID 0, group 3, in-group 1, name, symbol, CountPrm 2, Typ 2 as the
    // filter kind, TypIndEvent 1 as the decoding kind.
    EXPECT_EQ(b.row(list, 2), L({u"0", u"3", u"1", u"Уставка", u"Ust", u"2", u"2", u"1"}));
    // Event b has an empty symbol cell, and its kinds were never set, so both are written as 0.
    EXPECT_EQ(b.row(list, 3), L({u"1", u"3", u"2", u"Без символа", u"", u"1", u"0", u"0"}));
    EXPECT_EQ(b.row(list, 4), L({u"2", u"7", u"0", u"Останов", u"Stop", u"0", u"14", u"0"}));
    EXPECT_EQ(b.count(list), 4);
    // The "Группа " header ends in a blank, and the expected header keeps it, so the export must
    // write it exactly so.
    EXPECT_EQ(b.row(prms, 1), L({u"Симв.обозначение тренда", u"№", u"ID", u"Группа ", u"В группе", u"Наименование",
                                 u"Симв.обозначение", u"Наим.столбца журнала"}));
    EXPECT_TRUE(b.row(prms, 2).isEmpty());
    // Only event a gets a parameter list: an opening "Ust{", rows numbered from 0, then a closing
    // "}". Event b has no symbol and c has no parameters, so neither gets one, and the sheet ends
    // at row 6.
    EXPECT_EQ(b.row(prms, 3), L({u"Ust{"}));
    EXPECT_EQ(b.row(prms, 4), L({u"", u"0", u"70000", u"4", u"5", u"Ток", u"p70000", u"I, А"}));
    EXPECT_EQ(b.row(prms, 5), L({u"", u"1", u"9", u"1", u"2", u"Напряжение", u"p9", u"U"}));
    EXPECT_EQ(b.row(prms, 6), L({u"}"}));
    EXPECT_EQ(b.count(prms), 6);
    EXPECT_EQ(b.row(filters, 1), L({u"N", u"Name"}));
    EXPECT_EQ(b.row(filters, 2), L({u"0", u"F0"}));
    EXPECT_EQ(b.row(filters, 11), L({u"9", u"F9"}));
    EXPECT_EQ(b.count(filters), 11);

    // An empty event list: only the filter sheet is named.
    t().MassTrend_type.clear();
    // With no events, the list and parameter sheets stay unnamed and keep default names, while the
    // third and first sheets read as before.
    t().CountMassTrend = 0;
    exportTrendListWorkbook();
    EXPECT_EQ(readBook(workbook()).sheets, L({u"Лист5", u"Лист4", u"Лист3", u"Фильтры событий", u"Лист1"}));
}

// The edits touch a name (D2), the count F2, both kinds of event 0 (G2, H2), event 2's filter kind
// given as a number rather than text (G4), a parameter name (F4), a column name (H5) and filter
// 1's name (B3). Only the kinds, the column name and the filter name may change.
TEST_F(TrendWorkbookTest, ImportTakesOverKindsColumnNamesAndFilterNamesOnly) {
    exportTrendListWorkbook();
    const std::vector<TTrend_type> before = t().MassTrend_type;
    ASSERT_TRUE(editBook(workbook(), QString::fromUtf16(uR"(
l = wb['Список трендов']
l['D2'] = 'другое имя'; l['F2'] = '9'; l['G2'] = '5'; l['H2'] = '3'; l['G4'] = 1
p = wb['Параметры трендов']
p['F4'] = 'другой'; p['H5'] = 'Uвх'
wb['Фильтры событий']['B3'] = 'Аварии'
)")));
    importTrendListWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    std::vector<TTrend_type> want = before;
    // G2 = '5' and H2 = '3' become event 0's Typ and TypIndEvent.
    want[0].Typ = 5;
    want[0].TypIndEvent = 3;
    // H5 is row 5, parameter 1 of Ust, i.e. ID 9.
    want[0].MassAdrPrm[1].NamCool = S(u"Uвх");
    // G4 was written as the number 1, not text, and is still taken as event 2's kind.
    want[2].Typ = 1;
    EXPECT_EQ(t().MassTrend_type, want);
    // The filter sheet's row 3 is filter 1; filter 2 keeps the name the export wrote.
    EXPECT_EQ(t().FiltrTrend[1].Name, S(u"Аварии"));
    EXPECT_EQ(t().FiltrTrend[2].Name, QStringLiteral("F2"));
    // After the import the read buffer is empty; its events have been merged into MassTrend_type.
    EXPECT_TRUE(t().DMassTrend_type.empty());
    // The names come from the netlist: the summary says the two edited ones
    // were not taken.
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"наименования событий и параметров берутся из схемы, их изменения в книге не "
                               u"принимаются (изменено в книге: 2)")))
        << log.toStdString();
}

// The event's parameters are the netlist's: a parameter the book re-points
// or adds to an event's list gets nothing, and is named as not taken with
// the column name it carried; the event keeps its own parameters and names.
TEST_F(TrendWorkbookTest, AParameterTheEventHasNotIsNamedAsNotTaken) {
    // The edits re-point parameter ID 9 to in-group 3 and insert a third row, ID 21, into Ust's
    // list; neither may reach the event, and each is logged with the column name it carried.
    exportTrendListWorkbook();
    const std::vector<TTrend_type> before = t().MassTrend_type;
    ASSERT_TRUE(editBook(workbook(), QString::fromUtf16(uR"(
p = wb['Параметры трендов']
p['E5'] = 3; p['H5'] = 'Uвх'
p.insert_rows(6)
for c, v in zip('BCDEFGH', [2, 21, 2, 1, 'f', 'p21', 'Fвых']): p[c + '6'] = v
)")));
    // The export's own log lines are cleared so the checks below see only what the import wrote.
    ui.sink.clear();
    importTrendListWorkbook(kCaption);
    // Nothing in the edited book changes the event list, not even H5's column name, which sits on
    // a re-pointed row.
    EXPECT_EQ(t().MassTrend_type, before);
    const QString log = ui.sink.logLines().join(u'\n');
    for (const char16_t* line :
         {u"лист «Параметры трендов», список Ust, № 1: параметр ID 9 (группа 1, № 3) «Uвх» не принят: netlist не дает "
          u"его событию 0, параметры событий задаются в схеме",
          u"лист «Параметры трендов», список Ust, № 2: параметр ID 21 (группа 2, № 1) «Fвых» не принят: netlist не дает "
          u"его событию 0, параметры событий задаются в схеме",
          // The count beside the longer list, and the event without a symbol, whose list is not written.
          u"ячейка F2: «2» не принято", u"изменений в ячейках только для чтения не принято: 4"})
        EXPECT_TRUE(log.contains(QString::fromUtf16(line))) << log.toStdString();
}

// With MassTrend_type empty, the reader's result is checked in DMassTrend_type alone.
TEST_F(TrendWorkbookTest, ParameterListsAndFilterRowsAsTheSheetsGiveThem) {
    // A book of other events than the list's (the editor merges them).
    t().MassTrend_type.clear();
    // Lists: a symbol with blanks and a tab at its ends finds its event, the
    // count is the list's length; empty rows anywhere end nothing (the rows
    // below them are read); a sheet whose name ends in a blank is not the
    // event list.
    ASSERT_TRUE(makeBook(workbook(), QString::fromUtf16(uR"([
 ('Фильтры событий', [['N', 'Name'], [0, 'A'], ['3', 'B'], [None, None], [2, 'C'], [1, 'F1'], [4, 'F4'], [5, 'F5'],
                      [6, 'F6'], [7, 'F7'], [8, 'F8'], [9, 'F9']]),
 ('Список трендов', [['ID', 'Группа', 'В группе', 'Наименование', 'Симв.обозначение', 'Кол.параметров',
                      'Тип для фильтра', 'Тип для расшифровки'],
                     [5, 1, 2, 'n', ' Ust\t', 9, 3, 4], [None], [6, 1, 3, 'm', 'Q', 0, 0, 0]]),
 ('Параметры трендов', [['Симв.обозначение тренда', '№', 'ID', 'Группа', 'В группе', 'Наименование',
                        'Симв.обозначение', 'Наим.столбца журнала'], [],
   ['Ust {'], [None, 0, 11, 1, 1, 'a', 's', 'c0'], [], [None, 1, 12, 1, 3, 'c', 's', 'c1b'], ['}'], [],
   ['Q{'], [None, 0, 4, 5, 6, 'q', 'q', 'cq'], ['}']]),
 ('Список трендов ', [[], [9, 9, 9]]),
])")));
    // The reader is called directly, so its result code and the buffer it fills can be checked
    // without the merge that importTrendListWorkbook performs.
    ASSERT_EQ(ImportSpisTrendExcel(workbook()), ConsoleWorkbookRead::Read);
    const auto& buf = t().DMassTrend_type;
    // Two events come from the event sheet; the sheet named 'Список трендов ' with a trailing
    // blank is not read, else an event with ID 9 would appear.
    ASSERT_EQ(buf.size(), 2u);
    // CountPrm is 2, the length of the Ust list, not the 9 that F2 states; the symbol ' Ust\t'
    // still matched its list.
    EXPECT_EQ(std::tuple(buf[0].ID, buf[0].Typ, buf[0].TypIndEvent, buf[0].CountPrm), std::tuple(5, 3, 4, 2));
    ASSERT_EQ(buf[0].MassAdrPrm.size(), 2u);
    EXPECT_EQ(buf[0].MassAdrPrm[0].NamCool, QStringLiteral("c0"));
    const TPrm_type& p1 = buf[0].MassAdrPrm[1];
    // The second parameter is read past the empty row that separates it from the first, with ID
    // 12, group 1, in-group 3.
    EXPECT_EQ(std::tuple(p1.ID, p1.Gr, p1.InGr, p1.NamCool), std::tuple(12u, 1, 3, QStringLiteral("c1b")));
    ASSERT_EQ(buf[1].MassAdrPrm.size(), 1u);
    EXPECT_EQ(buf[1].MassAdrPrm[0].NamCool, QStringLiteral("cq"));
    // Q's count is its list's one row, although F4 said 0.
    EXPECT_EQ(buf[1].CountPrm, 1);
    // Both count cells say otherwise than their lists: named, not taken.
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"ячейка F2: «9» не принято"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S(u"ячейка F4: «0» не принято"))) << log.toStdString();
    // Two count cells disagreed with their lists, so two read-only changes are counted as not
    // taken.
    EXPECT_TRUE(log.contains(S(u"изменений в ячейках только для чтения не принято: 2"))) << log.toStdString();
    // Filter rows are placed by their N cell, not by their position: '3' as text sets filter 3 and
    // the row after the empty one sets filter 2.
    EXPECT_EQ(t().FiltrTrend[0].Name, QStringLiteral("A"));
    EXPECT_EQ(t().FiltrTrend[3].Name, QStringLiteral("B"));
    EXPECT_EQ(t().FiltrTrend[2].Name, QStringLiteral("C"));
    EXPECT_EQ(t().FiltrTrend[4].Name, QStringLiteral("F4"));
}

// Each case makes a whole new book, runs the full import and expects the event list, filters and
// buffer untouched, with one refusal box and the refused cells logged.
TEST_F(TrendWorkbookTest, MalformedNumbersLeaveTheEventListAsItWas) {
    const struct {
        const char16_t* sheets;
        const char* what;
    } cases[] = {
        {uR"([('Список трендов', [[], [0, 'три', 1, 'n', 'Ust', 0, 9, 3]])])", "a word as group"},
        {uR"([('Список трендов', [[], [0, 2.5, 1, 'n', 'Ust', 0, 9, 3]])])", "a fraction as group"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 70000, 3]])])", "a kind beyond 16 bits"},
        {uR"([('Список трендов', [[], [-1, 3, 1, 'n', 'Ust', 0, 9, 3]])])", "a negative ID"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, 100000000, 1, 1, 1]])])",
         "a parameter number no list can hold"},
        {uR"([('Список трендов', [[], ['x', 3, 1, 'n', 'Ust', 0, 9, 3]])])", "a word as ID"},
        {uR"([('Список трендов', [[], [7.5, 3, 1, 'n', 'Ust', 1.5, 9, 3]])])", "fractions as ID and count"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, 1, 'id', 70000, 3]])])",
         "a word as a parameter's ID, its group beyond 16 bits"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, -1, 1], [None, 'w', 1]])])",
         "a negative or a word as a parameter's number"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Фильтры событий', [['N', 'Name'], [0, 'A'], [-1, 'Z'], [4294967297, 'D']])])",
         "a negative filter number and one past 32 bits"},
        // Kinds the console has not, as the event list's own file refuses them.
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 99, 3]])])", "filter kind 99"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 14, 77]])])", "decoding kind 77"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 15, 5]])])", "both one past their last kind"},
        // Rows the lists cannot place are named, never passed over.
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Nobody{'], [None, 0, 1, 1, 1, 'x', 'x', 'x'], ['}']])])",
         "a list of an event the list sheet does not hold"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], [None, 0, 1, 1, 1, 'x', 'x', 'x']])])",
         "a parameter row outside any list"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, 0, 1, 1, 1], [None, 2, 1, 1, 1], ['}']])])",
         "a parameter number out of turn (a row deleted)"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, 0, 1, 1, 1], ['}'], ['Ust{'], [None, 0, 1, 1, 1], ['}']])])",
         "a list given twice"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Параметры трендов', [[], [], ['Ust{'], [None, 0, 1, 1, 1]])])",
         "a list never closed"},
        {uR"([('Список трендов', [[], [None, 3, 1, 'n', 'Ust', 0, 9, 3]])])", "an empty ID"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Фильтры событий', [['N', 'Name'], [10, 'X']])])", "filter 10 of ten"},
        {uR"([('Список трендов', [[], [0, 3, 1, 'n', 'Ust', 0, 9, 3]]),
             ('Фильтры событий', [['N', 'Name'], [1, 'X'], [1, 'Y']])])", "a filter given twice"},
    };
    // Snapshots taken once before the loop; every case must leave exactly these.
    const std::vector<TTrend_type> before = t().MassTrend_type;
    const auto filters = t().FiltrTrend;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(makeBook(workbook(), QString::fromUtf16(c.sheets)));
        ui.dialogs.clear();
        ui.sink.clear();
        // importTrendListWorkbook is used here, not the bare reader, since the refusal box and the
        // merge are under test too.
        importTrendListWorkbook(kCaption);
        EXPECT_EQ(t().MassTrend_type, before);
        EXPECT_TRUE(t().FiltrTrend == filters);
        EXPECT_TRUE(t().DMassTrend_type.empty());
        // One dialog per refused book, however many cells were refused.
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        // The box names the refused cells, as the log does.
        EXPECT_TRUE(ui.dialogs.records()[0].text.startsWith(workbookRefusedText(QString()))) << ui.dialogs.records()[0].text.toStdString();
        EXPECT_EQ(ui.dialogs.records()[0].caption, kCaption);
        // Each refused cell is named in the log with its value, and counted.
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(S(u"ячейка"))) << log.toStdString();
        EXPECT_TRUE(log.contains(S(u"ячеек не принято"))) << log.toStdString();
    }
    // Not a workbook at all.
    QFile f(workbook());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    // The reader tells this apart from a refused cell by returning BadFormat.
    EXPECT_EQ(ImportSpisTrendExcel(workbook()), ConsoleWorkbookRead::BadFormat);
}

// No workbook is made here, so the import finds none; the buffer holds event 2 with Typ 6, which
// the import must still merge before the buffer is emptied.
TEST_F(TrendWorkbookTest, MissingWorkbookIsReportedAndTheBufferStillMerged) {
    TTrend_type saved = t().MassTrend_type[2];
    saved.Typ = 6;
    t().DMassTrend_type = {saved};
    importTrendListWorkbook(kCaption);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    // The message names the .xlsx path the import looked for.
    EXPECT_EQ(ui.dialogs.records()[0].text,
              S(u"Программа Excel не установлена или файл ") + workbook() + S(u" не существует!!"));
    // The box is an error box with a single OK button.
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::Ok | mb::IconError);
    EXPECT_EQ(t().MassTrend_type[2].Typ, 6);
    EXPECT_TRUE(t().DMassTrend_type.empty());
}

// Greek letters in a filter name pass export and import unchanged in the project, but one log line
// names the sheet, the cell (B3 is filter 1) and the characters the console files cannot hold.
TEST_F(TrendWorkbookTest, TextsTheConsoleFilesCannotHoldAreNamedAtImport) {
    t().FiltrTrend[1].Name = S(u"Ток ΔΩ");
    exportTrendListWorkbook();
    importTrendListWorkbook(kCaption);
    EXPECT_EQ(t().FiltrTrend[1].Name, S(u"Ток ΔΩ"));  // kept whole in the project
    const QStringList warned = ui.sink.logLines().filter(S(u"не сохраняются в файлах пульта"));
    // Exactly one warning: the cell is named once, not once per pass.
    ASSERT_EQ(warned.size(), 1) << ui.sink.logLines().join(u'\n').toStdString();
    EXPECT_TRUE(warned[0].contains(S(u"лист «Фильтры событий», ячейка B3: символы «ΔΩ» текста «Ток ΔΩ»"))) << warned[0].toStdString();
}


// ---------------------------------------------------------------- troubleshooting routes

TWindTr window(int k) {
    // Every field of a route window is set from k, so each window differs and is checked by value
    // after a round trip.
    TWindTr w;
    w.NameWind = QStringLiteral("W%1").arg(k);
    w.NameHelp = S(u"Проверьте|питание");
    w.NameKnYes = S(u"Да");
    w.NameKnNot = S(u"Нет");
    w.NameKnESC = QStringLiteral("Esc");
    // For k = 0 the window points to 1 for yes and 2 for no; row 4 of the export shows "1" and
    // "2".
    w.NomWindYes = k + 1;
    w.NomWindNot = k + 2;
    // Only the window with k = 2 ends its route; in the export it is the third window row of event
    // 2, whose WindEnd cell is "1".
    w.WindEnd = k == 2;
    w.YesKnESC = true;
    // k - 1 gives -1 for the first window, written as "-1".
    w.NomWindParent = k - 1;
    w.IndWind = k;
    // For k = 0 this is 0xFFCC00, written in decimal as "16763904".
    w.ColorBrush = 0xFFCC00 + k;
    // The export writes this colour constant as "-16777208", a signed 32-bit value.
    w.ColorFont = clWindowText;
    return w;
}

// AdrPrm 0x105 is written as "261"; contWind is the number of windows built, so it matches
// MassWind's length.
TEventU routed(const char16_t* name, int windows) {
    TEventU e;
    e.Name = QString::fromUtf16(name);
    e.Gr = 2;
    e.InGr = 5;
    e.AdrPrm = 0x105;
    e.YesMarsh = true;
    e.Level = 1;
    e.FlgMenu = 3;
    e.contWind = windows;
    for (int k = 0; k < windows; ++k) e.MassWind.push_back(window(k));
    return e;
}

// Event 0 has one window, event 1 has a window but no route (YesMarsh false) and event 2 has three
// windows. The three lengths go into the "Nastr" row as 120, 300 and 16.
class TroublWorkbookTest : public ConsoleWorkbookTest {
protected:
    void SetUp() override {
        ConsoleWorkbookTest::SetUp();
        TEventU plain = routed(u"Без маршрута", 1);
        plain.YesMarsh = false;
        t().EventU = {routed(u"Перегрев", 1), plain, routed(u"Обрыв фазы", 3)};
        t().DlNameWind = 120;
        t().DlHelpWind = 300;
        t().DlNameKnWind = 16;
    }
    QString workbook() const { return path("TroublShuting.xlsx"); }
    // A sheet of hand-made rows under the export's header, empty row and "Nastr" row.
    // The rows under the heading row the export writes.
    bool sheet(const QString& rows) {
        return makeBook(workbook(),
                        QString::fromUtf16(u"[('Маршруты TroublShuting', [['Index', 'EventU+№', 'Name', 'Gr', 'InGr', "
                                           u"'AdrPrm', 'contWind', 'YesMarsh', '№ Wind', 'NameWind', 'NameHelp', "
                                           u"'NameKnYes', 'NameKnNot', 'NameKnESC', 'NomWindYes', 'NomWindNot', "
                                           u"'WindEnd', 'YesKnESC', 'YesNorm', 'NomWindParent', 'IndWind', "
                                           u"'ColorBrush', 'ColorFont'], [], ['Nastr', 100, 400, 20], ") +
                            rows + QStringLiteral("])]"));
    }
};

// Event 1 is left out because it has no route, so event 2's rows follow event 0's directly.
TEST_F(TroublWorkbookTest, ExportWritesEveryRoutedEventWithItsWindows) {
    // A count above the windows held: the row says how many window rows follow.
    t().EventU[0].contWind = 4;
    exportTroublWorkbook();
    EXPECT_TRUE(ui.dialogs.records().empty());
    const Book b = readBook(workbook());
    const QString s = S(u"Маршруты TroublShuting");
    EXPECT_EQ(b.sheets, (QStringList{s, S(u"Лист1")}));
    EXPECT_EQ(b.row(s, 1), L({u"Index", u"EventU+№", u"Name", u"Gr", u"InGr", u"AdrPrm", u"contWind", u"YesMarsh",
                              u"№ Wind", u"NameWind", u"NameHelp", u"NameKnYes", u"NameKnNot", u"NameKnESC",
                              u"NomWindYes", u"NomWindNot", u"WindEnd", u"YesKnESC", u"YesNorm", u"NomWindParent",
                              u"IndWind", u"ColorBrush", u"ColorFont"}));
    EXPECT_TRUE(b.row(s, 2).isEmpty());
    EXPECT_EQ(b.row(s, 3), L({u"Nastr", u"120", u"300", u"16"}));
    EXPECT_EQ(b.row(s, 4), L({u"0", u"EventU0", u"Перегрев", u"2", u"5", u"261", u"1", u"1", u"0", u"W0",
                              u"Проверьте|питание", u"Да", u"Нет", u"Esc", u"1", u"2", u"0", u"1", u"0", u"-1", u"0",
                              u"16763904", u"-16777208"}));
    EXPECT_EQ(b.row(s, 5).mid(0, 10), L({u"2", u"EventU2", u"Обрыв фазы", u"2", u"5", u"261", u"3", u"1", u"0", u"W0"}));
    // A window row after the first leaves the event columns empty and carries only its window
    // number and fields.
    EXPECT_EQ(b.row(s, 6).mid(0, 10), L({u"", u"", u"", u"", u"", u"", u"", u"", u"1", u"W1"}));
    EXPECT_EQ(b.row(s, 7).mid(8, 9), L({u"2", u"W2", u"Проверьте|питание", u"Да", u"Нет", u"Esc", u"3", u"4", u"1"}));
    // Header, empty row, "Nastr", one row for event 0 and three for event 2 make 7.
    EXPECT_EQ(b.count(s), 7);

    // With no events, the route sheet is not named, and its default-named sheet holds nothing.
    t().EventU.clear();
    exportTroublWorkbook();
    const Book empty = readBook(workbook());
    EXPECT_EQ(empty.sheets, L({u"Лист2", u"Лист1"}));
    EXPECT_EQ(empty.count(S(u"Лист2")), 0);
}

// The windows' countChar fields come from the "Nastr" row on import, so the expected value sets
// them per window.
TEST_F(TroublWorkbookTest, ReimportRestoresEveryRouteIncludingTheFirstEvents) {
    exportTroublWorkbook();
    std::vector<TEventU> want = t().EventU;
    for (TEventU& e : want)
        for (TWindTr& w : e.MassWind) {
            w.countCharNameWind = 120;
            w.countCharHelp = 400;  // the edited "Nastr" row below
            w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = 16;
        }
    // Event 1 has no rows in the book, so its countChar fields stay as they were, 0.
    want[1].MassWind[0].countCharNameWind = 0;  // not written, so not read
    want[1].MassWind[0].countCharHelp = want[1].MassWind[0].countCharNameKnYes = 0;
    want[1].MassWind[0].countCharNameKnNot = want[1].MassWind[0].countCharNameKnESC = 0;
    // Names, windows and counts are wiped so only the book can bring them back.
    for (TEventU& e : t().EventU) {
        e.Name.clear();
        e.MassWind.clear();
        e.contWind = 0;
    }
    // Event 1 is put back by hand, since the import has nothing to restore it from.
    t().EventU[1] = want[1];  // no row: keeps its route
    // C3 is the second length cell of "Nastr", which becomes DlHelpWind and each window's
    // countCharHelp.
    ASSERT_TRUE(editBook(path("TroublShuting.xlsx"), QString::fromUtf16(u"wb['Маршруты TroublShuting']['C3'] = 400")));
    // The import button names the ".xls" file; the ".xlsx" twin is read.
    importTroublWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(t().DlHelpWind, 400);
    EXPECT_EQ(t().DlNameWind, 120);
    EXPECT_EQ(t().EventU, want);
}

// Rows that name no event, windows no route claims and routes with fewer
// window rows than they count refuse the book, each named: no route is cut,
// emptied or passed over without a word.
TEST_F(TroublWorkbookTest, RowsThatDoNotNameAnEventOrHoldAWindow) {
    const std::vector<TEventU> before = t().EventU;
    const struct {
        const char16_t* rows;
        const char16_t* named;  // the cell, or what the log says of the rows
        const char* what;
    } cases[] = {
        {uR"([8, 'EventU2', 'x', 1, 1, 1, 0, 1])", u"A4", "an index past the events"},
        {uR"([1, 'EventU01', 'x', 1, 1, 1, 0, 1])", u"B4", "a row naming another event"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 2, 1, 0, 'A', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0],
             [None, None, None, None, None, None, None, None, None, 'B'])", u"I5", "a window row without its number"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 2, 1, 0, 'A', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0],
             [None, None, None, None, None, None, None, None, 1.5, 'E', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0])",
         u"I5", "a fraction as window number"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 1, 1, 0, 'A', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0],
             [None, None, None, None, None, None, None, None, 1, 'B', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0])",
         u"I5", "a window past the route's count"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 3, 1, 0, 'A', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0],
             [], [0, 'EventU0', 'y', 1, 1, 1, 0, 1])", u"5", "a route with fewer window rows than its count"},
        {uR"([2, 'EventU2', 'x', 7, None, 9, 1, 1, 0, 'A', '', '', '', '', 4, 0, 0, 0, 0, 0, 0, 0, 0])", u"E4",
         "an empty InGr"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 1, 1, 0, 'A', '', '', '', '', 4, None, 0, 0, 0, 0, 0, 0, 0])", u"P4",
         "an empty NomWindNot"},
        {uR"([None, 'EventU2', 'x', 7, 1, 9, 0, 1])", u"A4", "an event row without its index"},
        {uR"([2, 'EventU2', 'x', 7, 1, 9, 0, 1], [2, 'EventU2', 'y', 7, 1, 9, 0, 1])",
         u"ячейка A5 = \"2\": недопустимо (маршрут события задан второй раз: «x» в строке 4, «y» в строке 5)",
         "a route given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The routes are restored before every case, so one case's leftovers cannot make the next
        // pass.
        t().EventU = before;
        ui.sink.clear();
        ASSERT_TRUE(sheet(QString::fromUtf16(c.rows)));
        ui.dialogs.clear();
        importTroublWorkbook(kCaption);
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_EQ(t().EventU, before);
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf16(c.named))) << log.toStdString();
        EXPECT_TRUE(log.contains(S(u"книга не принята, маршруты не изменены"))) << log.toStdString();
    }

    // Empty rows between routes end nothing; event 0's rows are read like the others.
    t().EventU = before;
    // The successful book: two empty rows before event 0, an empty row before event 2, and event 1
    // absent.
    ASSERT_TRUE(sheet(QString::fromUtf16(uR"([], [],
        [0, 'EventU0', 'Первое', 1, 1, 1, 2, 0, 0, 'C', '', '', '', '', 0, 0, 1, 0, 1, 5, 6, 7, 8],
        [None, None, None, None, None, None, None, None, 1, 'D', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0],
        [], [2, 'EventU2', 'Новое', 7, 0, 9, 0, 1])")));
    ui.dialogs.clear();
    importTroublWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    const TEventU& e0 = t().EventU[0];
    // YesMarsh 0 reads as false; contWind 2 matches the two window rows that follow.
    EXPECT_EQ(std::tuple(e0.Name, e0.contWind, e0.YesMarsh), std::tuple(S(u"Первое"), 2, false));
    ASSERT_EQ(e0.MassWind.size(), 2u);
    // The window's 1, 1, 5 and 8 read as WindEnd true, YesNorm true, parent 5 and ColorFont 8.
    EXPECT_EQ(std::tuple(e0.MassWind[0].WindEnd, e0.MassWind[0].YesNorm, e0.MassWind[0].NomWindParent,
                         e0.MassWind[0].ColorFont),
              std::tuple(true, true, 5, 8));
    EXPECT_EQ(e0.MassWind[1].NameWind, QStringLiteral("D"));
    // A count of 0 leaves event 2 with no windows.
    EXPECT_EQ(std::tuple(t().EventU[2].Name, t().EventU[2].contWind), std::tuple(S(u"Новое"), 0));
    EXPECT_TRUE(t().EventU[2].MassWind.empty());
    EXPECT_EQ(t().EventU[1], before[1]);

    // A sheet whose name ends in a blank is not the route sheet.
    const std::vector<TEventU> read = t().EventU;
    ASSERT_TRUE(makeBook(workbook(), QString::fromUtf16(uR"([('Маршруты TroublShuting ', [[], [],
        ['Nastr', 1, 2, 3], [1, 'EventU1', 'Чужое', 1, 1, 1, 1, 1, 0, 'X']])])")));
    ui.sink.clear();
    importTroublWorkbook(kCaption);
    // Refused naming the sheet looked for: a renamed sheet is never skipped without a word.
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(S(u"лист «Маршруты TroublShuting»: отсутствует")))
        << ui.sink.logLines().join(u'\n').toStdString();
    ui.dialogs.clear();
    EXPECT_EQ(t().EventU, read);
    // DlNameWind stays 100 from the "Nastr" row of the last good book, not the 1 of the misnamed
    // sheet.
    EXPECT_EQ(t().DlNameWind, 100);

    // An empty or blank name cell keeps the event's name: an unnamed event
    // makes the editor take the list for damaged and rebuild it, routes and all.
    ASSERT_TRUE(sheet(QString::fromUtf16(uR"(
        [1, 'EventU1', '', 4, 5, 6, 0, 0],
        [2, 'EventU2', '  ', 7, 8, 9, 0, 0],
    )")));
    // Event 1's empty name and event 2's blank name are both kept, while their numbers are taken:
    // event 1 gets Gr 4, InGr 5, AdrPrm 6.
    importTroublWorkbook(kCaption);
    EXPECT_EQ(std::tuple(t().EventU[1].Name, t().EventU[1].Gr, t().EventU[1].InGr, int(t().EventU[1].AdrPrm)),
              std::tuple(S(u"Без маршрута"), 4, 5, 6));
    // Event 2 keeps the name "Новое" given by the earlier good import.
    EXPECT_EQ(std::tuple(t().EventU[2].Name, t().EventU[2].Gr, int(t().EventU[2].AdrPrm)),
              std::tuple(S(u"Новое"), 7, 9));
}

// A value cell that holds no whole number of its field refuses the
// workbook: every route stays as it was, each such cell named in the log.
TEST_F(TroublWorkbookTest, ADamagedValueLeavesEveryRouteAsItWas) {
    const std::vector<TEventU> before = t().EventU;
    const struct {
        const char16_t* row;
        const char* cell;
        const char* what;
    } cases[] = {
        {uR"([1, 'EventU1', 'Новое', 4, 4, 70000, 1, 1, 0, 'X'])", "F5", "an address beyond 16 bits"},
        {uR"([1, 'EventU1', 'Новое', 4, 4, 9, -1, 1, 0, 'X'])", "G5", "a negative window count"},
        {uR"([1, 'EventU1', 'Новое', 4, 4, 9, 2000000000, 1, 0, 'X'])", "G5", "more windows than rows"},
        {uR"([1, 'EventU1', 'Новое', 'x', 4, 9, 1, 1, 0, 'X'])", "D5", "a word as group"},
        {uR"([1, 'EventU1', 'Новое', 4, 4, 9, 1, 2, 0, 'X'])", "H5", "2 as a yes/no mark"},
        {uR"([1, 'EventU1', 'Новое', 4, 4, 9, 1, 1, 0, 'X', '', '', '', '', 2.5])", "O5", "a fraction as a window number"},
        {uR"([1, 'EventU1', 'Новое', 4, 4, 9, 1, 1, 0, 'X', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 4294967296])", "V5",
         "a colour past 32 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t().EventU = before;
        ui.sink.clear();
        // Each case is wrapped by a good row before it (row 4) and a good row after it (row 6).
        ASSERT_TRUE(sheet(QString::fromUtf16(uR"([0, 'EventU0', 'Раньше', 1, 1, 1, 0, 1], )") +
                          QString::fromUtf16(c.row) +
                          QString::fromUtf16(uR"(, [2, 'EventU2', 'Позже', 1, 1, 1, 0, 1])")));
        ui.dialogs.clear();
        importTroublWorkbook(kCaption);
        // Told like the other imports' refusals, not only in the log pane.
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        // The box names the cell as the log does, so the refusal is visible outside the log pane.
        EXPECT_TRUE(ui.dialogs.records()[0].text.contains(S(u"ячейка ") + QString::fromLatin1(c.cell)))
            << ui.dialogs.records()[0].text.toStdString();
        // The refusal box must not contain this word.
        EXPECT_FALSE(ui.dialogs.records()[0].text.contains(S(u"удостоверьтесь")));
        EXPECT_EQ(t().EventU, before);
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(S(u"ячейка ") + QString::fromLatin1(c.cell))) << log.toStdString();
        EXPECT_TRUE(log.contains(S(u"маршруты не изменены"))) << log.toStdString();
    }
}

// No workbook exists yet; the missing-file text names the .xls path.
TEST_F(TroublWorkbookTest, MissingOrUnreadableWorkbook) {
    importTroublWorkbook(kCaption);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookMissingText(path("TroublShuting.xls")));
    EXPECT_EQ(ui.dialogs.records()[0].caption, kCaption);

    ui.dialogs.clear();
    // Once an unreadable .xls exists, the same call gives the format text instead, and the routes
    // stay.
    QFile f(path("TroublShuting.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    const std::vector<TEventU> before = t().EventU;
    importTroublWorkbook(kCaption);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookFormatText());
    EXPECT_EQ(ui.dialogs.records()[0].caption, kCaption);
    EXPECT_EQ(t().EventU, before);
}


// ---------------------------------------------------------------- SCADA access lists

class AsuWorkbookTest : public ConsoleWorkbookTest {
protected:
    QString workbook() const { return path("Dostup_ASU.xlsx"); }
    TDefaultASU& asu() { return t().DefaultASU; }
    bool sheet(const QString& rows) {
        return makeBook(workbook(), QString::fromUtf16(u"[('Лист', []), ('Параметры доступа по АСУ', [['Index_DefaultASU', "
                                                       u"'Count_DefaultASU', 'Index_Prm', 'AdrPrm'], ") + rows +
                                        QStringLiteral("])]"));
    }
};

TEST_F(AsuWorkbookTest, ExportAndReimportOfTheTwoLists) {
    // The aggregate reads as the count and values of list 0, then the count and values of list 1;
    // here only list 0 holds 300 and 1153.
    asu() = {2, {300, 1153}, 0, {}};
    exportDostupASUWorkbook();
    EXPECT_TRUE(ui.dialogs.records().empty());
    const Book b = readBook(workbook());
    const QString s = S(u"Параметры доступа по АСУ");
    EXPECT_EQ(b.sheets, (QStringList{s, S(u"Лист1")}));
    EXPECT_EQ(b.row(s, 1), L({u"Index_DefaultASU", u"Count_DefaultASU", u"Index_Prm", u"AdrPrm"}));
    EXPECT_EQ(b.row(s, 2), L({u"0", u"2", u"0", u"300"}));
    EXPECT_EQ(b.row(s, 3), L({u"0", u"2", u"1", u"1153"}));
    EXPECT_EQ(b.count(s), 3);

    // Both lists are changed before the import, so the comparison shows that list 1, absent from
    // the book, is emptied.
    asu() = {1, {7}, 1, {8}};
    importDostupASUWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(asu(), (TDefaultASU{2, {300, 1153}, 0, {}}));

    asu() = {0, {}, 2, {5, 65535}};
    exportDostupASUWorkbook();
    // List 1 writes index 1 with 65535, the largest 16-bit value, kept whole.
    EXPECT_EQ(readBook(workbook()).row(s, 3), L({u"1", u"2", u"1", u"65535"}));
    asu() = {};
    importDostupASUWorkbook(kCaption);
    EXPECT_EQ(asu(), (TDefaultASU{0, {}, 2, {5, 65535}}));

    // Both lists empty: no sheet is named, and reading that file changes nothing.
    asu() = {};
    exportDostupASUWorkbook();
    EXPECT_EQ(readBook(workbook()).sheets, L({u"Лист2", u"Лист1"}));
    asu() = {3, {1, 2, 3}, 0, {}};
    importDostupASUWorkbook(kCaption);
    EXPECT_EQ(asu(), (TDefaultASU{3, {1, 2, 3}, 0, {}}));
}

// Any refused cell refuses the book whole: both lists stay as they were
// and the cell is named. An empty row ends nothing: the rows below it are read.
TEST_F(AsuWorkbookTest, ADamagedRowRefusesTheBookAndAnEmptyRowEndsNothing) {
    // Each case refuses the whole book: both lists keep their starting values, and the refused
    // cell is named in the box and in the log.
    const struct {
        const char16_t* rows;
        const char16_t* refused;  // the cell the log names
        const char* what;
    } cases[] = {
        {uR"([0, 3, 0, 10], [0, 3, 1, 'слово'], [0, 3, 2, 11])", u"ячейка D3 = \"слово\"", "a word as address"},
        {uR"([0, 3, 0, 10], [0, 3, -1, 11])", u"ячейка C3 = \"-1\"", "a negative index"},
        {uR"([0, 2, 0, 10], [0, 2, 1, 70000])", u"ячейка D3 = \"70000\"", "an address beyond 16 bits"},
        {uR"([1, 1, 0, 10], [1, 65536, 1, 1])", u"ячейка B3 = \"65536\"", "a count beyond 16 bits"},
        {uR"([1, 9, 0, 4], [2, 9, 0, 5])", u"ячейка A3 = \"2\"", "a list number other than 0 and 1"},
        {uR"([1, 9, 0, 4], [1, 9, 0, 5])", u"ячейка C3 = \"0\"", "an index given twice"},
        // Item 2 of the access book: an empty list cell deleted the rows below it.
        {uR"([0, 2, 0, 257], [None, 2, 1, 258], [1, 2, 0, 259])", u"ячейка A3", "an empty list cell"},
        {uR"([0, 2, 0, 257], [0, 2, 1, '=1/0'])", u"ячейка D3", "a formula without its value"},
        {uR"([0, 2, 0, 257], [0, 2, 1, 2.5])", u"ячейка D3 = \"2.5\"", "a fraction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting values for every case, distinct from any row in the sheets.
        asu() = {2, {1, 2}, 1, {3}};
        // Empties the log lines so each case's log is checked on its own.
        ui.sink.setLogLines({}, LogBlack);
        ui.dialogs.clear();
        ASSERT_TRUE(sheet(QString::fromUtf16(c.rows)));
        importDostupASUWorkbook(kCaption);
        EXPECT_EQ(asu(), (TDefaultASU{2, {1, 2}, 1, {3}}));
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QString::fromUtf16(c.refused))) << ui.dialogs.records()[0].text.toStdString();
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf16(c.refused))) << log.toStdString();
        EXPECT_TRUE(log.contains(S(u"книга не принята, списки доступа не изменены"))) << log.toStdString();
    }
    // Empty rows between and above rows with data end nothing; indexes give
    // the order, the count is the list's length.
    asu() = {7, {1, 2}, 9, {3}};
    ui.dialogs.clear();
    ASSERT_TRUE(sheet(QString::fromUtf16(uR"([0, 3, 1, 11], [], [0, 3, 0, 10], [None], [1, 1, 0, ' $1F '], [0, 3, 2, 12])")));
    importDostupASUWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    // ' $1F ' is taken with its blanks trimmed as hexadecimal, so 31.
    EXPECT_EQ(asu(), (TDefaultASU{3, {10, 11, 12}, 1, {31}}));
    // A sheet whose name ends in a blank is not the access sheet: a book
    // without it is refused naming the sheet looked for, and the other named.
    asu() = {7, {1, 2}, 9, {3}};
    ui.sink.clear();
    // The only sheet has a trailing blank in its name, so the access sheet counts as missing.
    ASSERT_TRUE(makeBook(workbook(), QString::fromUtf16(uR"([('Параметры доступа по АСУ ', [['h'],
        [0, 1, 0, 10], [1, 1, 0, 11]])])")));
    importDostupASUWorkbook(kCaption);
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"лист «Параметры доступа по АСУ»: отсутствует"))) << log.toStdString();
    // The log also names the sheet that was present and not used.
    EXPECT_TRUE(log.contains(S(u"лист «Параметры доступа по АСУ » не относится к книге"))) << log.toStdString();
    EXPECT_EQ(asu(), (TDefaultASU{7, {1, 2}, 9, {3}}));
}

// B2 says 7 for a list of two rows; the count is taken from the list, and the cell is logged as
// not taken without refusing the book.
TEST_F(AsuWorkbookTest, ACountCellThatContradictsItsListIsNamedAndNotTaken) {
    asu() = {2, {1, 2}, 1, {3}};
    ui.sink.setLogLines({}, LogBlack);
    // The list of current values has two rows, B2 says 7; the setpoint list's
    // count is right.
    ASSERT_TRUE(sheet(QString::fromUtf16(uR"([0, 7, 0, 10], [0, 2, 1, 11], [1, 1, 0, 12])")));
    importDostupASUWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(asu(), (TDefaultASU{2, {10, 11}, 1, {12}}));
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"ячейка B2: «7» не принято"))) << log.toStdString();
    // B3 says 2, which matches, so it is not named.
    EXPECT_FALSE(log.contains(S(u"ячейка B3"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S(u"изменений в ячейках только для чтения не принято: 1"))) << log.toStdString();
}

TEST_F(AsuWorkbookTest, MissingOrUnreadableWorkbook) {
    // With no workbook the import shows the missing text for the .xls path; with a plain-text .xls
    // it shows the format text, and the lists stay as they were.
    asu() = {1, {5}, 0, {}};
    importDostupASUWorkbook(kCaption);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookMissingText(path("Dostup_ASU.xls")));
    ui.dialogs.clear();
    QFile f(path("Dostup_ASU.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    importDostupASUWorkbook(kCaption);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookFormatText());
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::Ok | mb::IconError);
    EXPECT_EQ(asu(), (TDefaultASU{1, {5}, 0, {}}));
}

// An .xls holding 7 and an .xlsx holding 8 exist side by side; only their modification times
// decide which one is read.
TEST_F(AsuWorkbookTest, OfAnXlsAndAnXlsxTheOneSavedLastIsRead) {
    const QString xls = path("Dostup_ASU.xls");
    asu() = {1, {7}, 0, {}};
    exportDostupASUWorkbook();
    ASSERT_TRUE(QFile::copy(workbook(), xls));
    asu() = {1, {8}, 0, {}};
    exportDostupASUWorkbook();
    const QDateTime now = QDateTime::currentDateTime();
    // The .xls is dated one hour before now, so the .xlsx (8) is read; dated one hour after, the
    // .xls (7) wins.
    for (const auto& [xlsTime, want] : {std::pair{now.addSecs(-3600), 8}, std::pair{now.addSecs(3600), 7}}) {
        QFile f(xls);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(xlsTime, QFileDevice::FileModificationTime));
        f.close();
        asu() = {};
        importDostupASUWorkbook(kCaption);
        EXPECT_EQ(asu(), (TDefaultASU{1, {std::uint16_t(want)}, 0, {}}));
    }
}

// ---------------------------------------------------------------- all three

TEST_F(ConsoleWorkbookTest, WhatStandsAtAWorkbooksNameIsKept) {
    // A folder in the way of each workbook stays as it is: the workbook goes
    // to a free name beside it, unasked, and the log names it.
    for (const char* name : {"SpisTrend.xlsx", "TroublShuting.xlsx", "Dostup_ASU.xlsx"}) {
        // A folder holding a file stands at each workbook's name; the export must neither remove
        // it nor ask.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        // Any existing file will do; it only makes the folder non-empty.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/CMakeLists.txt"), path(name) + QStringLiteral("/old")));
    }
    t().EventU = {routed(u"Перегрев", 1)};
    t().DefaultASU = {1, {5}, 0, {}};
    exportTrendListWorkbook();
    exportTroublWorkbook();
    exportDostupASUWorkbook();
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (const char* stem : {"SpisTrend", "TroublShuting", "Dostup_ASU"}) {
        const QString name = QString::fromLatin1(stem);
        // The folder and its file survive, and the workbook goes to "name (2).xlsx" beside it.
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name + QStringLiteral(".xlsx/old"))));
        const QString beside = dir.filePath(name + QStringLiteral(" (2).xlsx"));
        EXPECT_TRUE(QFileInfo(beside).isFile()) << stem;
        // The log names the new path once, with native separators.
        EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(beside)).size(), 1) << stem;
    }
}

TEST_F(ConsoleWorkbookTest, OldXlsWorkbooksMadeByLibreOfficeAreRead) {
    // The test needs soffice to turn the exported .xlsx files into .xls.
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TTrend_type e;
    e.ID = 4;
    e.nGr = 1;
    e.InGr = 2;
    e.Sym = QStringLiteral("Ev");
    e.Typ = 9;
    e.MassAdrPrm = {prm(3, 1, 1, u"Ток", u"Столбец")};
    e.CountPrm = 1;
    t().MassTrend_type = {e};
    t().CountMassTrend = 1;
    t().FiltrTrend[0].Name = S(u"Фильтр");
    t().EventU = {routed(u"Перегрев", 2), routed(u"Обрыв", 1)};
    t().DefaultASU = {1, {300}, 1, {1153}};
    exportTrendListWorkbook();
    exportTroublWorkbook();
    exportDostupASUWorkbook();
    // A copy of the tables as exported, against which the import from .xls is compared.
    const ConsoleTables exported = t();
    QTemporaryDir out;
    // The three books in one run of LibreOffice (a start costs seconds).
    const char* const names[] = {"SpisTrend", "TroublShuting", "Dostup_ASU"};
    QStringList books;
    for (const char* name : names) books << path(name) + QStringLiteral(".xlsx");
    // One soffice run converts all three books; the returned paths are used by index, so the test
    // needs one per book, in order.
    const QStringList converted = sofficeConvertAll(books, QStringLiteral("xls"), QStringLiteral("xls"), out.path());
    ASSERT_EQ(converted.size(), books.size());
    for (int i = 0; i < books.size(); ++i) {
        // The .xlsx is removed, so only the .xls remains and the import cannot prefer a newer
        // .xlsx.
        ASSERT_TRUE(QFile::remove(books[i]));
        ASSERT_TRUE(QFile::rename(converted[i], path(names[i]) + QStringLiteral(".xls")));
    }
    // Fields are cleared or changed before the import, so equality afterwards proves they were
    // read from the .xls files.
    t().MassTrend_type[0].Typ = 0;
    t().MassTrend_type[0].MassAdrPrm[0].NamCool.clear();
    t().FiltrTrend[0].Name.clear();
    t().EventU[1].MassWind.clear();
    t().EventU[1].contWind = 0;
    t().DefaultASU = {};
    importTrendListWorkbook(kCaption);
    importTroublWorkbook(kCaption);
    importDostupASUWorkbook(kCaption);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(t().MassTrend_type, exported.MassTrend_type);
    EXPECT_EQ(t().FiltrTrend[0].Name, S(u"Фильтр"));
    // Event 1's window comes back from the route sheet, named W0 as routed() built it.
    EXPECT_EQ(t().EventU[1].MassWind.size(), 1u);
    EXPECT_EQ(t().EventU[1].MassWind[0].NameWind, QStringLiteral("W0"));
    EXPECT_EQ(t().DefaultASU, exported.DefaultASU);
}

}  // namespace
}  // namespace movra::test
