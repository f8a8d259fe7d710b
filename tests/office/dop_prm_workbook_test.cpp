// The console extra-parameter workbook: the export's sheets and cells as
// openpyxl reads them, the round trip through the import, each sheet's
// defaults and aborts on hand-made workbooks, and the old binary format.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

#include "core/console_tables.h"
#include "core/project_file.h"
#include "office/dop_prm_workbook.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

// Gives the exported name of a sheet by its number: the UTF-16 entry of kDopPrmSheetNames at index
// i, so i must lie within that array.
QString sheetName(int i) { return QString::fromUtf16(kDopPrmSheetNames[i]); }
// Sheet numbers in the order of kDopPrmSheetNames; each value is an index into that array. The
// export places an extra default-named sheet between XML (8) and SlowSost (9), so these numbers
// are not the sheets' positions in the written book.
enum { Special, Alarm, Start, UF, Plotter, LimitASU, Electr, ElectrJournal, XML, SlowSost, ProtASU, ProtTMC, Mechanism };

// The workbook as openpyxl reads it, its sheets by number; every written
// cell must be a text cell holding a text.
struct DopDump : WorkbookDump {
    // Both accessors turn a sheet number into its exported name and delegate to WorkbookDump, so
    // callers can write d.row(UF, 9) instead of spelling the sheet name.
    QStringList row(int sheet, int r) const { return WorkbookDump::row(sheetName(sheet), r); }
    int rows(int sheet) const { return WorkbookDump::rows(sheetName(sheet)); }
};

// Dumps the workbook once and counts any cell that is not a text cell as a non-fatal failure. The
// dump is still returned, so the caller's own checks run and report their mismatches too.
DopDump dopDump(const QString& path) {
    DopDump d{dumpWorkbook(path)};
    EXPECT_EQ(d.notTextCells, 0) << "a written cell is not a text cell holding a text";
    return d;
}

// Hand-made workbooks, all written by one python run: each a file and its
// sheets by name with their rows from row 1; a cell "#<number>" is written as
// a number, "" stays empty, any other as a text. An empty first row of a
// sheet whose table is headed in row 1 gets the headings the export writes.
using Sheets = std::vector<std::pair<QString, std::vector<QStringList>>>;
// Builds the heading row from the export's own table layout. Only tables on this sheet that are
// headed in row 1 contribute, and each column's name goes to its 1-based column, with empty
// strings padding the gaps. For example, columns at 1 and 3 give {name1, "", name3}. When two
// tables share the sheet, their columns merge into one row, and a later column at the same place
// overwrites an earlier one.
QStringList exportedHeadings(const QString& sheet) {
    QStringList head;
    for (const SheetTable& t : dopPrmWorkbookTables().sheets) {
        if (t.sheet != sheet || t.headingRow != 1) continue;
        for (const SheetColumn& c : t.columns) {
            while (head.size() < c.col) head << QString();
            head[c.col - 1] = c.name;
        }
    }
    return head;
}
// Packs every book into one JSON array of [path, [[sheet, rows], ...]] and hands it to a single
// python run as one argument. This keeps the cost of starting python to one run per test, however
// many books there are. Returns true when runPython gives a non-null result.
bool writeBooks(const std::vector<std::pair<QString, Sheets>>& books) {
    QJsonArray all;
    for (const auto& [path, sheets] : books) {
        QJsonArray book;
        for (const auto& [name, rows] : sheets) {
            QJsonArray r;
            for (const QStringList& row : rows)
                r.append(QJsonArray::fromStringList(r.isEmpty() && row.isEmpty() ? exportedHeadings(name) : row));
            book.append(QJsonArray{name, r});
        }
        all.append(QJsonArray{path, book});
    }
    // Compact JSON keeps the whole set of books in one command-line argument, with no line breaks
    // in it.
    const QString json = QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    // The script removes openpyxl's default sheet, so a book holds only the sheets named here. A
    // cell starting with '#' becomes a float if it contains '.' and an int otherwise: "#-7" gives
    // -7, and "#4294967297" stays a Python int. An empty string leaves the cell unset. Any other
    // text is stored as text, and openpyxl stores a text starting with '=' as a formula that has
    // no cached value.
    return !runPython(QStringLiteral(
                          "import openpyxl, json, sys\n"
                          "for path, sheets in json.loads(sys.argv[1]):\n"
                          "    wb = openpyxl.Workbook()\n"
                          "    wb.remove(wb.active)\n"
                          "    for name, rows in sheets:\n"
                          "        ws = wb.create_sheet(name)\n"
                          "        for r, row in enumerate(rows, 1):\n"
                          "            for c, v in enumerate(row, 1):\n"
                          "                if v == '': continue\n"
                          "                ws.cell(r, c).value = (float(v[1:]) if '.' in v else int(v[1:])) if v.startswith('#') else v\n"
                          "    wb.save(path)\n"),
                      {json})
                .isNull();
}

// Decimal text of a number. The «№» cells built with it are written as text cells, while "#" +
// N(...) makes a number cell.
QString N(long long v) { return QString::number(v); }

// Every table with values of its own, ID 4 000 000 000 among them.
void fillTables() {
    // Each value depends on the entry's index, so a row read into the wrong entry shows up as a
    // mismatch.
    ConsoleTables& t = consoleTables();
    // The initializer's fields are the search value, the search name, the symbol, ID 1000+i, group
    // i%7-1, number in group i, and name. Entry 0 therefore gets group -1, the "none" value, which
    // the export checks in row 2, column F.
    for (int i = 0; i < kDopPrmCount; ++i) {
        TDopPrmSPOZur07& p = t.DopPrmSPOZur07[std::size_t(i)];
        p = {QStringLiteral("v%1").arg(i), QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i),
             std::uint32_t(1000 + i), i % 7 - 1, i, QStringLiteral(u"Имя %1").arg(i)};
    }
    // 4 000 000 000 is above the signed 32-bit maximum. This ID checks that the export writes it,
    // and the import reads it back, as an unsigned number.
    t.DopPrmSPOZur07[3].ID = 4000000000u;
    // Fills any of the three tables of TPrmGrnSPOZur07. The tag keeps the texts of the tables
    // apart, and the ID is 2000+i, the group i+1 and the number in group i+2. Entry 5 of the start
    // journal, for example, gives "pv5", "2005", 6 and 7, as checked in row 7.
    const auto grn = [](auto& table, const char* tag) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            TPrmGrnSPOZur07& p = table[i];
            p.NameVal_SPO = QStringLiteral("%1v%2").arg(QLatin1String(tag)).arg(i);
            p.NameSearchPrm = QStringLiteral("%1s%2").arg(QLatin1String(tag)).arg(i);
            p.NameSym = QStringLiteral("%1S%2").arg(QLatin1String(tag)).arg(i);
            p.ID = std::uint32_t(2000 + i);
            p.InGrp = int(i) + 1;
            p.InOfGrp = int(i) + 2;
            p.NamePrm = QStringLiteral(u"%1 имя %2").arg(QLatin1String(tag)).arg(i);
            p.NameColumn = QStringLiteral(u"%1 столбец %2").arg(QLatin1String(tag)).arg(i);
        }
    };
    grn(t.ErrGPrmSPOZur07, "e");
    grn(t.PuskGPrmSPOZur07, "p");
    grn(t.PrmUF_SPOZur07, "u");
    // Each plotter entry gets two IDs, 30+i and 40+i, and four consecutive small numbers starting
    // at i. Row 6 of the sheet (entry 4) then shows 34, 4, 5 and 44, 6, 7.
    for (std::size_t i = 0; i < t.MassPlotter.size(); ++i)
        t.MassPlotter[i] = {QStringLiteral("par%1").arg(i), QStringLiteral("ust%1").arg(i), std::uint32_t(30 + i),
                            std::uint32_t(40 + i), int(i), int(i) + 1, int(i) + 2, int(i) + 3,
                            QStringLiteral("P%1").arg(i), QStringLiteral("U%1").arg(i)};
    // The fields are ID, group, number in group, symbol, name and search name. The second entry
    // uses -1 for both groups. The search name "lost" is not written by the export, which is why
    // the round trip expects it cleared.
    t.MassLimitPrmASU_z = {{11, 1, 2, QStringLiteral("A"), QStringLiteral(u"Ток"), QStringLiteral("lost")},
                           {12, -1, -1, QStringLiteral("B"), QStringLiteral(u"Напр"), QString()}};
    for (std::size_t g = 0; g < t.MassPrmElectr_z.size(); ++g)
        for (std::size_t i = 0; i < t.MassPrmElectr_z[g].size(); ++i) {
            TPrmDop_type& p = t.MassPrmElectr_z[g][i];
            // The sheet has no ID column, so the round trip keeps each entry's ID from before the
            // import.
            p.ID = std::uint32_t(100 * g + i);  // not carried
            p.Name = QStringLiteral("e%1.%2").arg(g).arg(i);
            p.Gr = int(g);
            p.InGr = int(i);
            p.Sym = QStringLiteral("E%1_%2").arg(g).arg(i);
        }
    // Six journal flags, written as "1" and "0" in row 2 of the meter journal sheet.
    t.GurnalElectr = {true, false, true, true, false, false};
    // Three XML entries with IDs 5, 6 and 7. The XML sheet writes no ID, so row 4 (entry 2) shows
    // name, groups, symbol and the last text only.
    t.MassPrmXML_Mass = {{5, 1, 1, QStringLiteral("X0"), QStringLiteral("x0"), QStringLiteral("xml0")},
                         {6, 2, 2, QStringLiteral("X1"), QStringLiteral("x1"), QStringLiteral("xml1")},
                         {7, 3, 3, QStringLiteral("X2"), QStringLiteral("x2"), QStringLiteral("xml2")}};
    // Three status words with 3, 0 and 2 states. A 0xFFFF mask appears as 65535, and empty state
    // names become empty cells. Word 1 has no states, so its row is followed directly by word 2.
    t.SlowSostSU = {
        {60000, 1, 2, QStringLiteral("Inst0"), 3, {1, 0xFFFF, 4}, {QStringLiteral("a0"), QStringLiteral("b0"), {}},
         {QStringLiteral("a1"), {}, QStringLiteral("c1")}},
        {7, 3, 4, QStringLiteral(u"Экз"), 0, {}, {}, {}},
        {8, 5, 6, QString(), 2, {16, 32}, {QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("z"), QStringLiteral("w")}},
    };
    // The four unit rows of the SCADA protocol sheet each hold three numbers, written in rows 3 to
    // 6 under their field names.
    t.NastrPolzProtASU.PrmAdr = {1, 2, 3};
    t.NastrPolzProtASU.PrmSpeed = {4, 5, 6};
    t.NastrPolzProtASU.PrmStopByte = {7, 8, 9};
    t.NastrPolzProtASU.PrmEdIzm = {10, 11, 12};
    t.NastrPolzProtASU.countPrmIsxProt = 2;
    // countPrmIsxProt is 2, matching the two list entries that the export writes as
    // MassPrmIsxPolzProtASU_0 and _1.
    t.MassPrmIsxPolzProtASU = {{21, 1, 2}, {22, 3, 4}};
    // The fourth reference, 34/4/4, is the one the export writes in the PrmEdIzm row (row 6).
    t.NastrPolzProtTMC = {{31, 1, 1}, {32, 2, 2}, {33, 3, 3}, {34, 4, 4}};
    // Each pair row holds a source ID with its groups, then a value ID with its groups. The
    // sources go to the PrmIst rows and the values to the PrmValue rows.
    t.MassPolzProtTMC = {2, {{41, 1, 2, 51, 3, 4}, {42, 5, 6, 52, 7, 8}}};
    // 0x5A5 is 1445, the text expected in row 2 of the mechanism sheet.
    t.FiltrMexSPO = 0x5A5;
}

class DopPrmWorkbookTest : public OfficeTest {
protected:
    // Every test starts from the default tables. The project path is set inside the temporary
    // folder because the export derives its file from the project's folder, as
    // AFailedSaveIsReported shows for a missing folder.
    void SetUp() override {
        OfficeTest::SetUp();
        resetConsoleTables();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Pump.pjk"));
    }
    // The tables are reset once more so that no test's data reaches the one that runs after it.
    void TearDown() override {
        resetConsoleTables();
        OfficeTest::TearDown();
    }
    // The import is given the ".xls" name, while the export writes only the ".xlsx" beside it;
    // ExportedSheetsAndCellsAsOpenpyxlReadsThem checks that no ".xls" appears.
    QString xls() const { return dir.filePath(QStringLiteral("DopPrmZuro07.xls")); }
    QString xlsx() const { return dir.filePath(QStringLiteral("DopPrmZuro07.xlsx")); }
    // Writes each set of sheets as its own workbook "<n>/DopPrmZuro07.xlsx";
    // the ".xls" names the import is given, in the same order.
    QStringList makeBooks(const std::vector<Sheets>& sets) {
        // Every book must carry the same file name, DopPrmZuro07.xlsx, so each set gets its own
        // folder named by its index.
        std::vector<std::pair<QString, Sheets>> books;
        QStringList names;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const QString folder = dir.filePath(QString::number(i));
            // The check is non-fatal, so a failed mkpath shows up as a failure while the rest of
            // the books are still built.
            EXPECT_TRUE(QDir().mkpath(folder));
            books.emplace_back(folder + QStringLiteral("/DopPrmZuro07.xlsx"), sets[i]);
            names << folder + QStringLiteral("/DopPrmZuro07.xls");
        }
        // All books are written in one python run; the returned names follow the order of the
        // sets.
        EXPECT_TRUE(writeBooks(books));
        return names;
    }
    // Imports a workbook; whether it was read (a format error is "abort").
    enum Outcome { Read, NotRead, Aborted };
    // Separates a file that was not read (false) from a format error, which ImportDopPrmExcel
    // throws as DopPrmImportError. The hand-made cases expect a refused book to come back as
    // Aborted, never as NotRead.
    static Outcome import(const QString& file) {
        try {
            return ImportDopPrmExcel(nullptr, file) ? Read : NotRead;
        } catch (const DopPrmImportError&) {
            return Aborted;
        }
    }
    // Holds the project path, the export and every hand-made book, and is removed with the
    // fixture.
    QTemporaryDir dir;
};

TEST_F(DopPrmWorkbookTest, ExportedSheetsAndCellsAsOpenpyxlReadsThem) {
    fillTables();
    // A successful export shows no dialog, as the next line checks.
    ASSERT_TRUE(ExportDopPrmExcel());
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_FALSE(QFile::exists(xls()));
    const DopDump d = dopDump(xlsx());

    // Twenty sheets; 10 and 15..20 keep the names new sheets are given.
    QStringList names;
    // Expected order: sheets 0 to 8, a default-named "Лист11", sheets 9 to 12, then default names
    // counting down from "Лист6" to "Лист1", 9 + 1 + 4 + 6 = 20 in all.
    for (int i = 0; i < 9; ++i) names << sheetName(i);
    names << QStringLiteral(u"Лист11");
    for (int i = 9; i < 13; ++i) names << sheetName(i);
    for (int n = 6; n >= 1; --n) names << QStringLiteral(u"Лист%1").arg(n);
    EXPECT_EQ(d.sheets, names);

    // The heading plus one row per special entry; entry i sits in row i+2.
    EXPECT_EQ(d.rows(Special), 46);
    EXPECT_EQ(d.row(Special, 1), (QStringList{S(u"№"), S(u"Обозн. в СПО"), S(u"Наименов. для поиска"),
                                             S(u"Симв.обозначение Prm"), QStringLiteral("ID"), S(u"Группа"),
                                             S(u"В группе"), S(u"Наименование Prm")}));
    // Row 5 is entry 3, so its ID is the 4 000 000 000 set in fillTables and its group is 3%7-1 =
    // 2.
    EXPECT_EQ(d.row(Special, 5), (QStringList{"3", "v3", "s3", "S3", "4000000000", "2", "3", S(u"Имя 3")}));
    // Entry 0's group is 0%7-1 = -1.
    EXPECT_EQ(d.row(Special, 2).at(5), QStringLiteral("-1"));
    EXPECT_EQ(d.row(Alarm, 1).value(8), QStringLiteral("Наименование Column Prm"));
    EXPECT_EQ(d.row(Start, 7), (QStringList{"5", "pv5", "ps5", "pS5", "2005", "6", "7", S(u"p имя 5"), S(u"p столбец 5")}));
    EXPECT_EQ(d.row(UF, 1).value(6), S(u"Cимв.обозн."));
    // Row 9 is entry 7. The U/f columns are №, search name, name, ID, group, number in group and
    // symbol; the search value and the column name are not written, and the round trip keeps them.
    EXPECT_EQ(d.row(UF, 9), (QStringList{"7", "us7", S(u"u имя 7"), "2007", "8", "9", "uS7"}));
    // Column B and column H hold fixed labels that come from no table field.
    EXPECT_EQ(d.row(Plotter, 6), (QStringList{"4", S(u"Ток ПЭД фазы С"), "par4", "34", "4", "5", "P4", S(u"Ном. ток двиг"),
                                             "ust4", "44", "6", "7", "U4"}));
    // Row 3 is the second limit entry. Its search name is not written, and -1 appears as "-1".
    EXPECT_EQ(d.row(LimitASU, 3), (QStringList{"1", S(u"Напр"), "12", "-1", "-1", "B"}));
    // Six bands over 28 rows; the first band ends after three.
    EXPECT_EQ(d.rows(Electr), 29);
    // Six bands of five columns each make 30 columns.
    EXPECT_EQ(d.row(Electr, 1).size(), 30);
    // Row 4 is index 2 in every band. Band 0 shows e0.2, group 0, number 2 and E0_2, and band 1
    // the same for group 1.
    EXPECT_EQ(d.row(Electr, 4).mid(0, 10), (QStringList{"2", "e0.2", "0", "2", "E0_2", "2", "e1.2", "1", "2", "E1_2"}));
    // Band 0 has only three entries, so from row 5 its five cells are empty while band 1 goes on.
    EXPECT_EQ(d.row(Electr, 5), (QStringList{"", "", "", "", "", "3", "e1.3", "1", "3", "E1_3"}));
    EXPECT_EQ(d.row(ElectrJournal, 1), (QStringList{S(u"Уставки"), S(u"Данные"), S(u"Предыдущие"), S(u"Текущие"),
                                                   S(u"Суммарные"), S(u"Добыча")}));
    // The flags true, false, true, true, false, false as "1" and "0".
    EXPECT_EQ(d.row(ElectrJournal, 2), (QStringList{"1", "0", "1", "1", "0", "0"}));
    // Row 4 is entry 2. ID 7 is not on the sheet, and 3, 3 are its group and number in group.
    EXPECT_EQ(d.row(XML, 4), (QStringList{"2", "x2", "3", "3", "X2", "xml2"}));
    // Status words with 3, 0 and 2 states start in rows 2, 6 and 7.
    const std::vector<QStringList> sost = {
        {S(u"№"), S(u"ID параметра"), S(u"группа"), S(u"№ в группе"), "compInst", S(u"количество состояний"), S(u"№"),
         S(u"Маска"), S(u"наименование состояния 0"), S(u"наименование состояния 1")},
        {"0", "60000", "1", "2", "Inst0", "3", "0", "1", "a0", "a1"},
        {"", "", "", "", "", "", "1", "65535", "b0"},
        {"", "", "", "", "", "", "2", "4", "", "c1"},
        {},
        {"1", "7", "3", "4", S(u"Экз"), "0"},
        {"2", "8", "5", "6", "", "2", "0", "16", "x", "z"},
        {"", "", "", "", "", "", "1", "32", "y", "w"},
    };
    // Row 5 is the empty row after word 0's three states. Row 6 is word 1 with no state rows, and
    // row 7 is word 2.
    ASSERT_EQ(d.rows(SlowSost), 8);
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(d.row(SlowSost, r), sost[std::size_t(r - 1)]) << "row " << r;
    const std::vector<QStringList> asu = {
        {"-----", S(u"№"), S(u"ID параметра"), S(u"группа"), S(u"№ в группе")},
        {"countPrmIsxProt", "2"},
        {"PrmAdr", "1", "2", "3"},
        {"PrmSpeed", "4", "5", "6"},
        {"PrmStopByte", "7", "8", "9"},
        {"PrmEdIzm", "10", "11", "12"},
        {"MassPrmIsxPolzProtASU_0", "0", "21", "1", "2"},
        {"MassPrmIsxPolzProtASU_1", "1", "22", "3", "4"},
    };
    // Row 1 heads the list columns. The count, the four unit rows and the two list rows follow,
    // each named in column A.
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(d.row(ProtASU, r), asu[std::size_t(r - 1)]) << "row " << r;
    // Two pairs: sources in rows 7..8, row 9 empty, values in rows 10..11.
    EXPECT_EQ(d.row(ProtTMC, 2), (QStringList{"countPrmIsxProt", "2"}));
    EXPECT_EQ(d.row(ProtTMC, 6), (QStringList{"PrmEdIzm", "34", "4", "4"}));
    // PrmIst1 carries index 1 and the source of the second pair, 42/5/6.
    EXPECT_EQ(d.row(ProtTMC, 8), (QStringList{"MassPolzProtTMC_PrmIst1", "1", "42", "5", "6"}));
    EXPECT_TRUE(d.row(ProtTMC, 9).isEmpty());
    EXPECT_EQ(d.row(ProtTMC, 10), (QStringList{"MassPolzProtTMC_PrmValue0", "0", "51", "3", "4"}));
    EXPECT_EQ(d.row(ProtTMC, 11), (QStringList{"MassPolzProtTMC_PrmValue1", "1", "52", "7", "8"}));
    // Row 1 of the mechanism sheet is empty, and the mask's name and value are in row 2.
    EXPECT_TRUE(d.row(Mechanism, 1).isEmpty());
    EXPECT_EQ(d.row(Mechanism, 2), (QStringList{"FiltrMexSPO", "1445"}));
}

TEST_F(DopPrmWorkbookTest, EmptyListsLeaveTheirSheetsUnnamedAndEmpty) {
    ConsoleTables& t = consoleTables();
    // Emptying the five variable lists turns their sheets into default-named empty sheets, while
    // the rest of the book keeps its layout.
    t.MassLimitPrmASU_z.clear();
    for (auto& g : t.MassPrmElectr_z) g.clear();
    t.GurnalElectr.clear();
    t.MassPrmXML_Mass.clear();
    t.SlowSostSU.clear();
    ASSERT_TRUE(ExportDopPrmExcel());
    const DopDump d = dopDump(xlsx());
    // Still twenty sheets; emptying a list removes none.
    ASSERT_EQ(d.sheets.size(), 20);
    // Positions 5 to 8 and 10 now carry default names (Лист15 to Лист12 and Лист10) instead of
    // their sheets' names.
    EXPECT_EQ(d.sheets.mid(5, 4), (QStringList{S(u"Лист15"), S(u"Лист14"), S(u"Лист13"), S(u"Лист12")}));
    EXPECT_EQ(d.sheets[10], S(u"Лист10"));
    EXPECT_EQ(d.sheets[11], sheetName(ProtASU));
    // These five sheets hold no cells at all, not even headings.
    for (int i : {5, 6, 7, 8, 10}) EXPECT_TRUE(d.cells.at(d.sheets[i]).empty()) << i;
    // No SCADA protocol parameters: the head and rows 2..6 only.
    for (int r = 7; r <= d.rows(ProtASU); ++r) EXPECT_TRUE(d.row(ProtASU, r).isEmpty()) << r;
    EXPECT_EQ(d.row(ProtASU, 6).value(0), QStringLiteral("PrmEdIzm"));
    EXPECT_EQ(d.row(ProtASU, 2), (QStringList{"countPrmIsxProt", "0"}));
}

TEST_F(DopPrmWorkbookTest, ImportOfTheExportRestoresEveryCarriedField) {
    fillTables();
    ASSERT_TRUE(ExportDopPrmExcel());
    // The expected tables are the exported ones, adjusted for the two fields the import cannot
    // restore from the sheets.
    ConsoleTables expected = consoleTables();
    // The sheet carries no search name, so entry 0 keeps the empty one of the single blank entry
    // set below.
    expected.MassLimitPrmASU_z[0].NameSearchPrm.clear();
    // The XML sheet carries no ID. Entry 0 keeps the 5 of the entry set below, and entries 1 and 2
    // are new and get 0.
    for (std::size_t i = 1; i < expected.MassPrmXML_Mass.size(); ++i) expected.MassPrmXML_Mass[i].ID = 0;

    // Every carried field changed; what no sheet carries is left as exported.
    ConsoleTables& t = consoleTables();
    for (auto& p : t.DopPrmSPOZur07) p = {};
    for (auto& p : t.ErrGPrmSPOZur07) p = {};
    for (auto& p : t.PuskGPrmSPOZur07) p = {};
    // The U/f sheet writes neither the search value nor the column name, so these are restored to
    // the exported values; otherwise they would stay empty and fail the comparison.
    for (auto& p : t.PrmUF_SPOZur07) {
        const QString keepV = p.NameVal_SPO, keepC = p.NameColumn;
        p = {};
        p.NameVal_SPO = keepV;
        p.NameColumn = keepC;
    }
    for (auto& p : t.MassPlotter) p = {};
    t.MassLimitPrmASU_z = {TPrmDop_type{}};
    for (auto& g : t.MassPrmElectr_z)
        for (auto& p : g) p = {p.ID, 9, 9, {}, {}, p.NameSearchPrm};
    t.GurnalElectr.assign(6, false);
    // One XML entry with ID 5 keeps entry 0's ID equal to the exported one.
    t.MassPrmXML_Mass = {{5, 0, 0, {}, {}, {}}};
    t.SlowSostSU.clear();
    t.NastrPolzProtASU = {};
    t.MassPrmIsxPolzProtASU.clear();
    t.NastrPolzProtTMC = {};
    t.MassPolzProtTMC = {};
    t.FiltrMexSPO = 0;

    // Only the ".xlsx" exists, and the import reads it when given the ".xls" name.
    ASSERT_TRUE(ImportDopPrmExcel(nullptr, xls()));  // the ".xlsx" twin is read
    EXPECT_EQ(t.DopPrmSPOZur07, expected.DopPrmSPOZur07);
    EXPECT_EQ(t.ErrGPrmSPOZur07, expected.ErrGPrmSPOZur07);
    EXPECT_EQ(t.PuskGPrmSPOZur07, expected.PuskGPrmSPOZur07);
    EXPECT_EQ(t.PrmUF_SPOZur07, expected.PrmUF_SPOZur07);
    EXPECT_EQ(t.MassPlotter, expected.MassPlotter);
    EXPECT_EQ(t.MassLimitPrmASU_z, expected.MassLimitPrmASU_z);
    EXPECT_EQ(t.MassPrmElectr_z, expected.MassPrmElectr_z);
    EXPECT_EQ(t.GurnalElectr, expected.GurnalElectr);
    EXPECT_EQ(t.MassPrmXML_Mass, expected.MassPrmXML_Mass);
    EXPECT_EQ(t.SlowSostSU, expected.SlowSostSU);
    EXPECT_EQ(t.NastrPolzProtASU, expected.NastrPolzProtASU);
    EXPECT_EQ(t.MassPrmIsxPolzProtASU, expected.MassPrmIsxPolzProtASU);
    EXPECT_EQ(t.NastrPolzProtTMC, expected.NastrPolzProtTMC);
    EXPECT_EQ(t.MassPolzProtTMC, expected.MassPolzProtTMC);
    EXPECT_EQ(t.FiltrMexSPO, expected.FiltrMexSPO);
    // A successful import shows no dialog.
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A sheet the export wrote, deleted from the book: the rest is taken, that
// sheet's tables stay as they are, and the log names it.
TEST_F(DopPrmWorkbookTest, ADeletedSheetIsNamedAndItsTablesKept) {
    fillTables();
    ASSERT_TRUE(ExportDopPrmExcel());
    // Deletes the XML sheet from the exported book through openpyxl, leaving every other sheet as
    // written.
    ASSERT_FALSE(runPython(QStringLiteral("import openpyxl, sys\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1]); del wb[sys.argv[2]]; wb.save(sys.argv[1])\n"),
                           {xlsx(), sheetName(XML)})
                     .isNull());
    const ConsoleTables before = consoleTables();
    // The XML table is changed after the export, so only an import that skips the sheet leaves
    // this value in place.
    consoleTables().MassPrmXML_Mass = {{5, 0, 0, {}, {}, {}}};
    const auto kept = consoleTables().MassPrmXML_Mass;
    // The log is cleared so that only the import's lines are searched.
    ui.sink.clear();
    ASSERT_TRUE(ImportDopPrmExcel(nullptr, xls()));
    EXPECT_EQ(consoleTables().MassPrmXML_Mass, kept);
    // The other sheets are still read; the special list comes back equal to what was exported.
    EXPECT_EQ(consoleTables().DopPrmSPOZur07, before.DopPrmSPOZur07);
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"нет листа «%1»: он не прочитан, его данные не изменены").arg(sheetName(XML))))
        << log.toStdString();
}

// Hand-made sheets: what each rule takes, and what refuses the book (a
// blank, a row out of turn or missing, -7 where -1 is the only none).
TEST_F(DopPrmWorkbookTest, EachSheetsRulesOnHandMadeWorkbooks) {
    // One hand-made book per case. All books are written before the loop and imported one by one
    // in the order of the cases.
    struct Case {
        const char* name;
        Sheets sheets;
        // Runs on freshly reset tables before the import. check runs afterwards, refused or not.
        std::function<void(ConsoleTables&)> before;
        std::function<void(const ConsoleTables&)> check;
        // A cell holds no whole number of its field: the workbook is
        // refused and every table stays as `before` left it.
        bool refused = false;
        // What the refusal names (its sheet and cell), when given.
        const char16_t* where = nullptr;
    };
    // A row of the U/f sheet and one of the plotter sheet, numbers as numbers.
    const auto ufRows = [](int n) {
        // The first row stays empty, so writeBooks gives it the exported headings.
        std::vector<QStringList> rows = {{}};
        // The «№» is text, the ID is 10+i as a number, the group is 1 and the number in group is
        // i. Entry 7 thus carries ID 17, as the empty-row case checks.
        for (int i = 0; i < n; ++i) rows.push_back({N(i), "p", "n", "#" + N(10 + i), "#1", "#" + N(i), "s"});
        return rows;
    };
    // The same for the plotter sheet, with a source and a setpoint part whose IDs are 30+i and
    // 40+i.
    const auto plotterRows = [](int n) {
        std::vector<QStringList> rows = {{}};
        for (int i = 0; i < n; ++i)
            rows.push_back({N(i), "p", "n", "#" + N(30 + i), "#1", "#" + N(i), "s", "u", "nu", "#" + N(40 + i), "#2",
                            "#" + N(i), "su"});
        return rows;
    };
    const auto many = [](int n, int cols) {
        std::vector<QStringList> rows = {{}};  // no headings: read by place
        // Each row starts with its «№» as text and fills every other column with "r<i>c<c>".
        // Columns E to G are then overwritten with numbers, so cols must be at least 7.
        for (int i = 0; i < n; ++i) {
            QStringList r = {N(i)};
            for (int c = 1; c < cols; ++c) r << QStringLiteral("r%1c%2").arg(i).arg(c);
            r[4] = QStringLiteral("#%1").arg(i);  // a numeric ID cell
            // Group i%7 makes entry 44's group 2, the value the special case checks.
            r[5] = QStringLiteral("#%1").arg(i % 7);  // group and number in group
            r[6] = QStringLiteral("#1");
            rows.push_back(r);
        }
        return rows;
    };
    const auto nothing = [](ConsoleTables&) {};
    const auto untouched = [](const ConsoleTables&) {};
    // The fixed tables: every entry's row, each by its «№».
    const auto shuffled = [&](int n, int cols) {
        auto rows = many(n, cols);
        std::reverse(rows.begin() + 1, rows.end());
        rows.insert(rows.begin() + 3, QStringList{});  // an empty row ends nothing
        return rows;
    };
    const std::vector<Case> cases = {
        {"special: rows go to the entries their numbers name, an empty row ends nothing",
         {{sheetName(Special), shuffled(45, 8)}}, nothing,
         [](const ConsoleTables& t) {
             // After the reversal, entry 44's row is the first data row of the sheet, yet it still
             // lands in entry 44.
             EXPECT_EQ(t.DopPrmSPOZur07[44].NameVal_SPO, QStringLiteral("r44c1"));
             EXPECT_EQ(t.DopPrmSPOZur07[44].ID, 44u);
             EXPECT_EQ(t.DopPrmSPOZur07[0].InGrp, 0);
             EXPECT_EQ(t.DopPrmSPOZur07[44].InGrp, 2);
             // Entry 3 lies beyond the inserted empty row and is still read.
             EXPECT_EQ(t.DopPrmSPOZur07[3].NameVal_SPO, QStringLiteral("r3c1"));
         }},
        {"special: 50 rows for 45 entries", {{sheetName(Special), many(50, 8)}}, nothing, untouched, true},
        {"start journal: a deleted row no longer shifts the entries below it",
         {{sheetName(Start), [&] {
               auto rows = many(6, 9);
               // Removes entry 2's row, so the «№» jumps from 1 to 3 and the book is refused.
               rows.erase(rows.begin() + 3);
               return rows;
           }()}},
         nothing, untouched, true},
        {"start journal: a number given twice",
         {{sheetName(Start), [&] {
               auto rows = many(6, 9);
               // rows[3] is entry 2. Giving it «№» 1 as a number repeats entry 1's number.
               rows[3][0] = QStringLiteral("#1");
               return rows;
           }()}},
         nothing, untouched, true},
        {"alarm journal: an empty group", {{sheetName(Alarm), [&] {
               auto rows = many(4, 9);
               // rows[2] is entry 1, whose group cell becomes empty.
               rows[2][5].clear();
               return rows;
           }()}}, nothing, untouched, true},
        {"alarm journal: a word as group refuses the workbook",
         {{sheetName(Alarm), {{}, {"0", "", "", "", "#5", "x", "", "n"}}}},
         [](ConsoleTables& t) { t.ErrGPrmSPOZur07[0].InGrp = 4; },
         [](const ConsoleTables& t) { EXPECT_EQ(t.ErrGPrmSPOZur07[0].InGrp, 4); }, true},
        {"alarm journal: -7 as a group (-1 is the only none)", {{sheetName(Alarm), [&] {
               auto rows = many(4, 9);
               // A group of -7, where -1 is the only value meaning none.
               rows[2][5] = QStringLiteral("#-7");
               return rows;
           }()}}, nothing, untouched, true},
        {"U/f: an empty group", {{sheetName(UF), {{}, {"0", "srch", "nm", "0x10", "", " 4", "sym"}}}}, nothing,
         untouched, true},
        {"SCADA limits: a list numbered in turn, search names kept by place",
         {{sheetName(LimitASU), {{}, {"0", "a", "#7", "#1", "#2", "A"}, {}, {"1", "b", "#0", "#-1", "#-1", "B"}}}},
         [](ConsoleTables& t) {
             // Five entries before the import and two rows on the sheet, so the list is cut to
             // two.
             t.MassLimitPrmASU_z.resize(5);
             // The sheet has no search names, so entry 1 keeps "s1".
             t.MassLimitPrmASU_z[1].NameSearchPrm = QStringLiteral("s1");
         },
         [](const ConsoleTables& t) {
             ASSERT_EQ(t.MassLimitPrmASU_z.size(), 2u);
             // The empty row between the two list rows is skipped, and each row keeps its place.
             EXPECT_EQ(t.MassLimitPrmASU_z[0], (TPrmDop_type{7, 1, 2, "A", "a", {}}));
             EXPECT_EQ(t.MassLimitPrmASU_z[1], (TPrmDop_type{0, -1, -1, "B", "b", "s1"}));
         }},
        {"SCADA limits: a row without its number",
         {{sheetName(LimitASU), {{}, {"0", "a", "#7", "#1", "#2", "A"}, {"", "skip"}}}}, nothing, untouched, true},
        {"meter: a band's row past its group's last entry",
         {{sheetName(Electr), {{},
                               {"0", "a", "#1", "#1", "A", "", "", "", "", "", "0", "c", "#0", "#0", "C"},
                               {"", "", "", "", "", "", "", "", "", "", "1", "d", "#0", "#0", "D"},
                               {"", "", "", "", "", "", "", "", "", "", "2", "e", "#0", "#0", "E"}}}},
         nothing, untouched, true},
        {"meter journal: the flags as the cells say",
         {{sheetName(ElectrJournal), {{}, {"1", "0", "#1", "#0", "1", "1"}}}},
         nothing,
         [](const ConsoleTables& t) {
             // Text cells "1" and "0" and number cells 1 and 0 are read as the same flags.
             EXPECT_EQ(t.GurnalElectr, (std::vector<bool>{true, false, true, false, true, true}));
         }},
        {"meter journal: a 2 is no flag", {{sheetName(ElectrJournal), {{}, {"1", "2", "#1", "0", "1", "1"}}}},
         nothing, untouched, true},
        {"meter journal: an empty A2", {{sheetName(ElectrJournal), {{}, {"", "1", "1", "1", "1", "1"}}}},
         nothing, untouched, true},
        {"XML: rows keep the IDs of their entries (the sheet has none), new ones get 0",
         {{sheetName(XML), {{}, {"0", "a", "#1", "#0", "A", "xa"}, {"1", "b", "#0", "#0", "B", "xb"}}}},
         [](ConsoleTables& t) { t.MassPrmXML_Mass = {{9, 1, 1, {}, {}, {}}, {8, 1, 1, {}, {}, {}}, {7, 1, 1, {}, {}, {}}}; },
         [](const ConsoleTables& t) {
             // Three entries before and two rows on the sheet: the list is cut to two. Entries 0
             // and 1 keep IDs 9 and 8, and their groups come from the rows.
             ASSERT_EQ(t.MassPrmXML_Mass.size(), 2u);
             EXPECT_EQ(t.MassPrmXML_Mass[0], (TPrmDop_type{9, 1, 0, "A", "a", "xa"}));
             EXPECT_EQ(t.MassPrmXML_Mass[1], (TPrmDop_type{8, 0, 0, "B", "b", "xb"}));
         }},
        {"XML: an empty row above the rest of the list ends nothing",
         {{sheetName(XML), {{}, {"0", "a", "#1", "#0", "A", "xa"}, {}, {"1", "b", "#0", "#0", "B", "xb"}}}},
         nothing, [](const ConsoleTables& t) { EXPECT_EQ(t.MassPrmXML_Mass.size(), 2u); }},
        {"XML: a number out of turn (a row deleted)",
         {{sheetName(XML), {{}, {"0", "a", "#1", "#0", "A", "xa"}, {"2", "b", "#0", "#0", "B", "xb"}}}},
         nothing, untouched, true},
        {"status words: words and their states in turn",
         {{sheetName(SlowSost), {{},
                                 {"0", "#65535", "#1", "#2", "I", "#2", "0", "$FF", "on", "off"},
                                 {"", "", "", "", "", "", "1", "#9", "nine"},
                                 {},
                                 {"1", "#7", "#-1", "#-1", "", "#0"}}}},
         nothing,
         [](const ConsoleTables& t) {
             // The text mask "$FF" is read as 255. The second state row fills only the first name,
             // so the second stays empty.
             ASSERT_EQ(t.SlowSostSU.size(), 2u);
             EXPECT_EQ(t.SlowSostSU[0], (TStructSlowSost{65535, 1, 2, "I", 2, {255, 9}, {"on", "nine"}, {"off", ""}}));
             // The empty row between the words is skipped, and a count of 0 takes no state rows.
             EXPECT_EQ(t.SlowSostSU[1], (TStructSlowSost{7, -1, -1, "", 0, {}, {}, {}}));
         }},
        {"status words: a word out of turn",
         {{sheetName(SlowSost), {{}, {"2", "#300", "#0", "#0", "I", "#0"}}}}, nothing, untouched, true},
        {"status words: a state out of turn",
         {{sheetName(SlowSost), {{}, {"0", "#1", "#0", "#0", "I", "#2", "1", "#1"}, {"", "", "", "", "", "", "0", "#3"}}}},
         nothing, untouched, true},
        {"status words: fewer state rows than the count",
         {{sheetName(SlowSost), {{}, {"0", "#1", "#0", "#0", "I", "#2", "0", "#1"}, {}, {"1", "#1", "#0", "#0", "", "#0"}}}},
         nothing, untouched, true},
        {"status words: an empty count",
         {{sheetName(SlowSost), {{}, {"0", "#1", "#0", "#0", "I", ""}}}}, nothing, untouched, true},
        {"SCADA protocol: the unit's empty group kept, list rows by their index",
         {{sheetName(ProtASU), {{},
                                {"MassPrmIsxPolzProtASU_1", "#1", "#99", "#1", "#1"},
                                {"countPrmIsxProt", "#2"},
                                {"PrmAdr", "#4", "#0", "#0"},
                                {"PrmSpeed", "#0", "#-1", "#-1"},
                                {"PrmStopByte", "#0", "#-1", "#-1"},
                                {"PrmEdIzm", "#6", "", ""},
                                {"MassPrmIsxPolzProtASU_0", "#0", "#8", "#2", "#3"}}}},
         [](ConsoleTables& t) { t.NastrPolzProtASU.PrmEdIzm = {1, 2, 3}; },
         [](const ConsoleTables& t) {
             // The list row for index 1 comes before the count, yet it still goes to place 1.
             EXPECT_EQ(t.NastrPolzProtASU.countPrmIsxProt, 2);
             EXPECT_EQ(t.NastrPolzProtASU.PrmAdr, (TPrmRef{4, 0, 0}));
             // PrmEdIzm's empty group cells keep the 2 and 3 set before the import, while its ID
             // becomes 6.
             EXPECT_EQ(t.NastrPolzProtASU.PrmEdIzm, (TPrmRef{6, 2, 3}));
             // The list is ordered by the index in column B, not by the order of its rows.
             EXPECT_EQ(t.MassPrmIsxPolzProtASU, (std::vector<TPrmIsxPolzProt>{{8, 2, 3}, {99, 1, 1}}));
         }},
        {"SCADA protocol: an empty count", {{sheetName(ProtASU), {{}, {"countPrmIsxProt", ""}}}}, nothing, untouched,
         true},
        {"SCADA protocol: an index of -7",
         {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "#1"}, {"MassPrmIsxPolzProtASU_0", "#-7", "#1", "#1", "#1"}}}},
         nothing, untouched, true},
        {"SCADA protocol: a list row missing", {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "#1"}}}}, nothing,
         untouched, true},
        {"SCADA protocol: an empty ID",
         {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "#1"}, {"MassPrmIsxPolzProtASU_0", "#0", "", "#1", "#1"}}}},
         nothing, untouched, true},
        {"TMC protocol: sources and values by index",
         {{sheetName(ProtTMC), {{},
                                {"PrmEdIzm", "#6", "#0", "#0"},
                                {"PrmAdr", "#0", "#-1", "#-1"},
                                {"PrmSpeed", "#0", "#-1", "#-1"},
                                {"PrmStopByte", "#0", "#-1", "#-1"},
                                {"countPrmIsxProt", "#2"},
                                {"MassPolzProtTMC_PrmIst1", "#1", "#5", "#6", "#7"},
                                {"MassPolzProtTMC_PrmIst0", "#0", "#1", "#-1", "#-1"},
                                {},
                                {"MassPolzProtTMC_PrmValue0", "#0", "#8", "#9", "#10"},
                                {"MassPolzProtTMC_PrmValue1", "#1", "#0", "#-1", "#-1"}}}},
         [](ConsoleTables& t) { t.NastrPolzProtTMC.PrmEdIzm = {1, 2, 3}; },
         [](const ConsoleTables& t) {
             // The unit rows arrive out of their exported order and are still matched by name.
             EXPECT_EQ(t.NastrPolzProtTMC.PrmEdIzm, (TPrmRef{6, 0, 0}));
             EXPECT_EQ(t.MassPolzProtTMC.countPrmIsxProt, 2);
             // Pair 0 takes PrmIst0's 1/-1/-1 and PrmValue0's 8/9/10, and pair 1 takes PrmIst1 and
             // PrmValue1.
             EXPECT_EQ(t.MassPolzProtTMC.Rows,
                       (std::vector<TPolzProtTMCRow>{{1, -1, -1, 8, 9, 10}, {5, 6, 7, 0, -1, -1}}));
         }},
        {"TMC protocol: a pair's value row missing",
         {{sheetName(ProtTMC), {{}, {"countPrmIsxProt", "#1"}, {"MassPolzProtTMC_PrmIst0", "#0", "#1", "#1", "#1"}}}},
         nothing, untouched, true},
        {"TMC protocol: an empty group on the unit row",
         {{sheetName(ProtTMC), {{}, {"PrmEdIzm", "#6", "", ""}, {"countPrmIsxProt", "#0"}}}}, nothing, untouched, true},
        {"mechanisms: the mask of 32 bits is taken",
         {{sheetName(Mechanism), {{}, {"FiltrMexSPO", "#4000000000"}}}},
         nothing, [](const ConsoleTables& t) { EXPECT_EQ(t.FiltrMexSPO, 4000000000u); }},
        {"mechanisms: an empty mask", {{sheetName(Mechanism), {{}, {"FiltrMexSPO", ""}}}}, nothing, untouched, true},
        {"mechanisms: a negative mask refuses the workbook",
         {{sheetName(Mechanism), {{}, {"FiltrMexSPO", "#-1"}, {"FiltrMexSPO", "#7"}}}},
         [](ConsoleTables& t) { t.FiltrMexSPO = 5; },
         [](const ConsoleTables& t) { EXPECT_EQ(t.FiltrMexSPO, 5u); }, true},
        {"mechanisms: a mask past 32 bits or a word refuses the workbook",
         {{sheetName(Mechanism), {{}, {"FiltrMexSPO", "#4294967297"}, {"FiltrMexSPO", "x"}}}},
         [](ConsoleTables& t) { t.FiltrMexSPO = 5; },
         [](const ConsoleTables& t) { EXPECT_EQ(t.FiltrMexSPO, 5u); }, true},
        // Damage that used to move, zero or drop entries without a word: each
        // refuses the book naming its sheet and cell.
        {"special: an ID that is a formula without its value", {{sheetName(Special), [&] {
               // rows[4] is entry 3, in sheet row 5. Column E, its ID, becomes a formula with no
               // cached value, which is refused as E5.
               auto rows = many(45, 8);
               rows[4][4] = QStringLiteral("=1+1");
               return rows;
           }()}}, nothing, untouched, true, u"лист «Список специальных параметров», ячейка E5"},
        {"U/f: the rows below a deleted row keep their entries", {{sheetName(UF), [&] {
               // A full U/f list as the sheet expects, with its heading row at index 0.
               auto rows = ufRows(kPrmUFCount);
               // Removes entry 3's row, so the refusal names the missing «№» 3.
               rows.erase(rows.begin() + 4);
               return rows;
           }()}}, nothing, untouched, true, u"нет строки № 3"},
        {"U/f: an empty row ends nothing", {{sheetName(UF), [&] {
               auto rows = ufRows(kPrmUFCount);
               // An empty row before entry 3 moves no entry, and entry 7 still gets ID 17.
               rows.insert(rows.begin() + 4, QStringList{});
               return rows;
           }()}}, nothing,
         [](const ConsoleTables& t) { EXPECT_EQ(t.PrmUF_SPOZur07[7].ID, 17u); }},
        {"plotter: a deleted row", {{sheetName(Plotter), [&] {
               auto rows = plotterRows(kPlotterCount);
               // Removes entry 1's row, hence "нет строки № 1".
               rows.erase(rows.begin() + 2);
               return rows;
           }()}}, nothing, untouched, true, u"нет строки № 1"},
        {"plotter: a blank setpoint group", {{sheetName(Plotter), [&] {
               auto rows = plotterRows(kPlotterCount);
               // rows[3] is sheet row 4, and index 10 is column K, the setpoint part's group.
               rows[3][10].clear();
               return rows;
           }()}}, nothing, untouched, true, u"лист «Список парам.самописца», ячейка K4"},
        {"meter: a row deleted within a band no longer shifts the band",
         {{sheetName(Electr), {{}, {"0", "a", "#1", "#1", "A"}, {"2", "c", "#1", "#3", "C"}}}},
         [](ConsoleTables& t) { t.MassPrmElectr_z.assign(1, TMasPrmDop_type(3)); }, untouched, true,
         u"нет строки № 1 в столбце A"},
        {"meter journal: -7 is no flag", {{sheetName(ElectrJournal), {{}, {"1", "#-7", "1", "0", "1", "1"}}}},
         nothing, untouched, true, u"лист «Парам.журн.электрич.», ячейка B2"},
        {"XML: a formula «№» below the first entry",
         {{sheetName(XML), {{}, {"0", "a", "#1", "#0", "A", "xa"}, {"=1+1", "b", "#0", "#0", "B", "xb"}}}},
         nothing, untouched, true, u"лист «Список парам.XML», ячейка A3"},
        {"status words: a word's row without its «№» (its state no longer goes to the word above)",
         {{sheetName(SlowSost), {{},
                                 {"0", "#1", "#0", "#0", "I", "#1", "0", "#1", "a"},
                                 {"", "#2", "#0", "#0", "J", "#1", "0", "#2", "b"}}}},
         nothing, untouched, true, u"лист «Словосостояние СУ», ячейка A3"},
        {"status words: a state's row without its «№»",
         {{sheetName(SlowSost), {{}, {"0", "#1", "#0", "#0", "I", "#2", "0", "#1"}, {"", "", "", "", "", "", "", "#2", "b"}}}},
         nothing, untouched, true, u"лист «Словосостояние СУ», ячейка G3"},
        {"status words: a count that is a formula without its value",
         {{sheetName(SlowSost), {{}, {"0", "#1", "#0", "#0", "I", "=1+1"}}}}, nothing, untouched, true,
         u"лист «Словосостояние СУ», ячейка F2"},
        {"SCADA protocol: a count that is a formula without its value",
         {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "=1+1"}}}}, nothing, untouched, true,
         u"лист «Пользовательскиq протокол АСУ», ячейка B2"},
        {"SCADA protocol: values in a row that says not what it is",
         {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "#0"}, {"", "#0", "#5", "#1", "#1"}}}}, nothing, untouched,
         true, u"лист «Пользовательскиq протокол АСУ», ячейка A3"},
        {"SCADA protocol: a count given twice (the last no longer wins unseen)",
         {{sheetName(ProtASU), {{}, {"countPrmIsxProt", "#0"}, {"countPrmIsxProt", "#1"},
                                {"MassPrmIsxPolzProtASU_0", "#0", "#5", "#1", "#1"}}}},
         nothing, untouched, true, u"лист «Пользовательскиq протокол АСУ», ячейка A3"},
        {"mechanisms: the mask given twice", {{sheetName(Mechanism), {{}, {"FiltrMexSPO", "#3"}, {"FiltrMexSPO", "#4"}}}},
         nothing, untouched, true, u"лист «фильтры поддер.механизмов SPO», ячейка A3"},
        {"TMC protocol: a value row past the count",
         {{sheetName(ProtTMC), {{},
                                {"countPrmIsxProt", "#1"},
                                {"MassPolzProtTMC_PrmIst0", "#0", "#1", "#1", "#1"},
                                {"MassPolzProtTMC_PrmValue0", "#0", "#2", "#2", "#2"},
                                {"MassPolzProtTMC_PrmValue1", "#1", "#3", "#3", "#3"}}}},
         nothing, untouched, true, u"лист «Пользовательскиq протокол ТМС», ячейка B5"},
        // A sheet the export writes, under a name with a trailing blank: the
        // book lacks it and is refused naming it.
        {"a name with a trailing blank is not a sheet of the workbook",
         {{sheetName(Mechanism) + QStringLiteral(" "), {{}, {"FiltrMexSPO", "#3"}}},
          {QStringLiteral("other"), {{}, {"FiltrMexSPO", "#4"}}}},
         [](ConsoleTables& t) { t.FiltrMexSPO = 5; },
         [](const ConsoleTables& t) { EXPECT_EQ(t.FiltrMexSPO, 5u); }, true},
    };
    // Every case's book is built in one python run before any import.
    std::vector<Sheets> sets;
    for (const Case& c : cases) sets.push_back(c.sheets);
    const QStringList files = makeBooks(sets);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults, so no case sees another case's data.
        resetConsoleTables();
        c.before(consoleTables());
        // The snapshot is taken after before(), so a refusal is compared against the prepared
        // tables.
        const ConsoleTables before = consoleTables();
        ui.sink.clear();
        // A fatal check: the first case with the wrong outcome stops the loop, and SCOPED_TRACE
        // names it.
        ASSERT_EQ(import(files.value(int(i))), c.refused ? Aborted : Read);
        c.check(consoleTables());
        if (c.where)
            EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(QString::fromUtf16(c.where)))
                << ui.sink.logLines().join(u'\n').toStdString();
        // A refused book changes no table.
        if (c.refused) EXPECT_EQ(consoleDiff(before, consoleTables()).join(u", ").toStdString(), "");
    }
}

// A cell the format forbids, or one that holds no whole number of its field,
// refuses the workbook: no table changes, not even those read before it.
TEST_F(DopPrmWorkbookTest, AbortsChangeNoTable) {
    // A bad book for one sheet: the sheet number and its rows, with an empty first row that gets
    // the headings.
    struct Case {
        const char* name;
        int sheet;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"negative special ID", Special, {{}, {"0", "", "", "", "#1"}, {"1", "", "", "", "-1"}}},
        {"negative U/f ID", UF, {{}, {"0", "", "", "#-1"}}},
        {"negative recorder setpoint ID", Plotter, {{}, {"0", "", "", "#1", "", "", "", "", "", "#-2"}}},
        {"negative SCADA limit ID", LimitASU, {{}, {"0", "", "#-3"}}},
        {"status-word index above 254", SlowSost, {{}, {"#255", "#1"}}},
        {"negative status-word index", SlowSost, {{}, {"-1", "#1"}}},
        {"status-word ID above 65535", SlowSost, {{}, {"#0", "#65536"}}},
        {"negative state count", SlowSost, {{}, {"#0", "#1", "", "", "", "#-1"}}},
        {"state count beyond any list", SlowSost, {{}, {"#0", "#1", "", "", "", "#2000000000"}}},
        {"negative state index", SlowSost, {{}, {"#0", "#1", "", "", "", "#2", "#-1"}}},
        {"state mask above 65535", SlowSost, {{}, {"#0", "#1", "", "", "", "#2", "#0", "#65536"}}},
        {"negative SCADA protocol count", ProtASU, {{}, {"countPrmIsxProt", "#-1"}}},
        {"negative TMC pair count", ProtTMC, {{}, {"countPrmIsxProt", "#-1"}}},
    };
    // The mechanism sheet comes first and is read, yet it is not kept; nor
    // are the rows of the aborted sheet read before the bad one.
    std::vector<Sheets> sets;
    // Each case's book has the mechanism sheet first with mask 6, and the bad sheet after it.
    for (const Case& c : cases) sets.push_back({{sheetName(Mechanism), {{}, {"FiltrMexSPO", "#6"}}}, {sheetName(c.sheet), c.rows}});
    // A limit list whose second row has the number ID -1 between two valid rows.
    sets.push_back({{sheetName(LimitASU), {{}, {"0", "a", "#1"}, {"1", "b", "#-1"}, {"2", "c", "#3"}}}});
    // A special list whose second row, sheet row 3, has the number ID -1 in column E.
    sets.push_back({{sheetName(Special), {{}, {"0", "a", "", "", "#1"}, {"1", "b", "", "", "#-1"}}}});
    const QStringList files = makeBooks(sets);
    ASSERT_EQ(files.size(), int(std::size(cases)) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        resetConsoleTables();
        // Mask 1 before the import. If it is still 1 afterwards, the 6 read from the mechanism
        // sheet was discarded.
        consoleTables().FiltrMexSPO = 1;
        EXPECT_EQ(import(files[int(i)]), Aborted);
        EXPECT_EQ(consoleTables().FiltrMexSPO, 1u);
    }
    resetConsoleTables();
    const ConsoleTables fresh = consoleTables();
    // The limit book is the second to last; row 1 was read before the abort and is not kept.
    ASSERT_EQ(import(files[files.size() - 2]), Aborted);
    EXPECT_EQ(consoleTables().MassLimitPrmASU_z, fresh.MassLimitPrmASU_z);
    resetConsoleTables();
    // The abort names the sheet and the cell with its text.
    try {
        // The last book is the special one, and its abort message is checked.
        ImportDopPrmExcel(nullptr, files.back());
        ADD_FAILURE() << "not aborted";
    } catch (const DopPrmImportError& e) {
        // The message names the sheet, the cell E3 and the cell's text in quotes.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(
            S(u"лист «%1», ячейка E3 = \"-1\"").arg(sheetName(Special))))
            << e.what();
    }
    // Row 2's entry, read before the bad row, is not kept.
    EXPECT_EQ(consoleTables().DopPrmSPOZur07, fresh.DopPrmSPOZur07);
}

TEST_F(DopPrmWorkbookTest, AFileThatCannotBeReadChangesNoTable) {
    fillTables();
    const ConsoleTables before = consoleTables();
    // No export was made, so neither the ".xls" nor its ".xlsx" twin exists. The result is false,
    // not an abort.
    EXPECT_FALSE(ImportDopPrmExcel(nullptr, xls()));
    QFile f(xls());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of plain bytes under the ".xls" name is not readable as a workbook either.
    f.write("not a workbook");
    f.close();
    EXPECT_FALSE(ImportDopPrmExcel(nullptr, xls()));
    EXPECT_EQ(consoleTables().SlowSostSU, before.SlowSostSU);
    EXPECT_EQ(consoleTables().DopPrmSPOZur07, before.DopPrmSPOZur07);
    EXPECT_EQ(consoleTables().FiltrMexSPO, before.FiltrMexSPO);
}

// A save that fails is reported with the file's name; nothing is left behind.
TEST_F(DopPrmWorkbookTest, AFailedSaveIsReported) {
    // The project's folder does not exist, so the export's file cannot be saved.
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("missing/Pump.pjk"));
    EXPECT_FALSE(ExportDopPrmExcel());
    const auto records = ui.dialogs.records();
    ASSERT_EQ(records.size(), 1u);
    // The dialog names the full ".xlsx" path in the platform's separators.
    EXPECT_TRUE(records[0].text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("missing/DopPrmZuro07.xlsx")))))
        << records[0].text.toStdString();
    // The failed export creates no folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

// The old binary format, made from the export by LibreOffice.
TEST_F(DopPrmWorkbookTest, ReadsTheExportConvertedToTheOldBinaryFormat) {
    // LibreOffice makes the binary ".xls". Without it the test is skipped, not failed.
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    fillTables();
    ASSERT_TRUE(ExportDopPrmExcel());
    const ConsoleTables expected = consoleTables();
    QTemporaryDir work;
    // Converts into its own folder, so the result cannot collide with the export.
    const QString converted = sofficeConvert(xlsx(), QStringLiteral("xls"), QStringLiteral("xls"), work.path());
    ASSERT_FALSE(converted.isEmpty());
    // The ".xlsx" is removed, so the import must read the binary file instead of the twin.
    ASSERT_TRUE(QFile::remove(xlsx()));
    ASSERT_TRUE(QFile::rename(converted, xls()));
    // The tables are reset, so every value compared below must come from the file.
    resetConsoleTables();
    ASSERT_TRUE(ImportDopPrmExcel(nullptr, xls()));
    const ConsoleTables& t = consoleTables();
    EXPECT_EQ(t.SlowSostSU, expected.SlowSostSU);
    EXPECT_EQ(t.MassPolzProtTMC, expected.MassPolzProtTMC);
    EXPECT_EQ(t.PrmUF_SPOZur07[7].NamePrm, expected.PrmUF_SPOZur07[7].NamePrm);
    // Index 27 in group 1 is the last row of its 28-row band.
    EXPECT_EQ(t.MassPrmElectr_z[1][27].Sym, QStringLiteral("E1_27"));
    EXPECT_EQ(t.FiltrMexSPO, expected.FiltrMexSPO);
}

}  // namespace
}  // namespace movra::test
