// The extra-flag workbook: written and read back by openpyxl, and read from
// workbooks that openpyxl and LibreOffice made, with the rule that takes a
// row back only while it still names the same parameter.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "office/dopflag_workbook.h"
#include "params/extra_flags.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

// Builds one record for the fixture table. The group and in-group number are narrowed to a byte
// and the flag word goes into SHORTNAME. FullName is the name with " full" appended, so a book can
// change only the full name and the import must notice. For example, rec("UST_A", 7, 1, 2, 0x9)
// gives FullName "UST_A full" and word 9.
TParam rec(const QString& name, int id, int gr, int num, std::uint32_t word, int format = 3) {
    TParam p;
    p.Name = name;
    p.FullName = name + QStringLiteral(" full");
    p.ID = id;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.SHORTNAME = word;
    p.FLGPRM = std::uint32_t(format);
    return p;
}

class DopFlagWorkbookTest : public OfficeTest {
protected:
    // Each test starts with cleared flag names and a project file inside its own temporary
    // directory. The export writes DopFlagPrm.xlsx beside that file, and dopFlagWorkbookPath looks
    // for books there.
    void SetUp() override {
        OfficeTest::SetUp();
        resetDopFlagNames();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        auto& t = model().TblParam;
        // Record 1 has ID -2, which the book carries as its unsigned form 4294967294. Record 2 has
        // bit 31 set, since 0x80000002 = 2147483650, so the whole 32-bit range must pass through
        // text.
        t = {rec(QStringLiteral("UST_A"), 7, 1, 2, 0x9), rec(QStringLiteral("UST_B"), -2, 1, 3, 0),
             rec(QStringLiteral("TEK_C"), 9, 2, 0, 0x80000002u)};
    }
    void TearDown() override {
        // Resetting the model and the names here keeps a word or name set by one test out of the
        // next.
        model().reset();
        resetDopFlagNames();
        OfficeTest::TearDown();
    }
    // A workbook made by openpyxl from sheets given as Python literals.
    QString makeXlsx(const QString& name, const QString& sheetsLiteral) {
        // The script removes openpyxl's default sheet, so the book holds exactly the given sheets
        // in the given order.
        const QString path = dir.filePath(name);
        // %1 becomes a Python list of (title, rows) pairs, so each cell arrives as a str, int or
        // None exactly as written in the test. The target path is sys.argv[1].
        runPython(QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.Workbook()
wb.remove(wb.active)
for title, rows in %1:
    ws = wb.create_sheet(title)
    for r in rows:
        ws.append(r)
wb.save(sys.argv[1])
)")
                      .arg(sheetsLiteral),
                  {path});
        return path;
    }
    // The flag words of the table's records, in order.
    static std::vector<std::uint32_t> words() {
        std::vector<std::uint32_t> w;
        for (const TParam& p : model().TblParam) w.push_back(p.SHORTNAME);
        return w;
    }
    // The fixture owns this directory, so the books and the project path vanish with it.
    QTemporaryDir dir;
};

TEST_F(DopFlagWorkbookTest, ExportHoldsWordsAsTextAndBitValuesOfNamedBitsOnly) {
    // After the reset, bit 0 is "ASU Wr" and bit 1 is "USB Wr", as the header and the empty export
    // show. Bit 0 is renamed here, and bit 3 gets a Cyrillic name that must survive the round
    // trip.
    DopFlagNames()[0] = QStringLiteral("ASU_Wr");
    DopFlagNames()[3] = QStringLiteral(u"Флаг3");
    QString path;
    ASSERT_TRUE(ExportDopFlagPrmExcel(&path));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("DopFlagPrm.xlsx")));
    // Column 7 is the mask and each later column holds one bit, so column 39 is bit 31. The set of
    // data types over columns 1, 2, 7 and 8 shows whether numbers were written as text or as
    // numbers.
    const QString json = runPython(QStringLiteral(R"(
import openpyxl, sys, json
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames}
m = wb.worksheets[0]
out['head'] = [m.cell(1, c).value for c in (1, 2, 7, 8, 9, 10, 11, 39)]
out['rows'] = [[m.cell(r, c).value for c in range(1, 40)] for r in (2, 3, 4)]
out['types'] = sorted({m.cell(r, c).data_type for r in (2, 3, 4) for c in (1, 2, 7, 8)})
out['bold'] = m.cell(1, 1).font.b
n = wb.worksheets[1]
out['names'] = [[n.cell(r, 1).value, n.cell(r, 2).value] for r in (1, 2, 5, 33)]
out['maxrow'] = n.max_row
print(json.dumps(out, ensure_ascii=False))
)"),
                                   {path});
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    // On any failure the whole JSON read back is printed.
    SCOPED_TRACE(json.toStdString());
    EXPECT_EQ(o[QStringLiteral("sheets")].toArray(),
              (QJsonArray{DopFlagMaskSheetName, DopFlagNameSheetName}));
    EXPECT_EQ(o[QStringLiteral("head")].toArray(),
              (QJsonArray{S(u"№"), QStringLiteral("ID"), S(u"Маска "), S(u"0 бит -ASU_Wr"), S(u"1 бит -USB Wr"),
                          S(u"2 бит -"), S(u"3 бит -Флаг3"), S(u"31 бит -")}));
    const QJsonArray rows = o[QStringLiteral("rows")].toArray();
    // Picks 1-based sheet columns out of a 0-based row array.
    auto cells = [&](int r, std::initializer_list<int> cols) {
        QJsonArray a;
        for (int c : cols) a.append(rows[r].toArray()[c - 1]);
        return a;
    };
    // Record 0: word 9 = bits 0 and 3 (bit 2 unnamed, bit 1 named but clear);
    // record 1: ID -2 as unsigned.
    EXPECT_EQ(cells(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
              (QJsonArray{"0", "7", "1", "2", "UST_A", "UST_A full", "9", "1", "0", QJsonValue(), "8", QJsonValue()}));
    EXPECT_EQ(cells(1, {2, 7, 8, 11}), (QJsonArray{"4294967294", "0", "0", "0"}));
    // Bit 1 of 0x80000002 shows "2". Column 39 stays empty even though bit 31 is set, because that
    // bit has no name.
    EXPECT_EQ(cells(2, {7, 8, 9, 39}), (QJsonArray{"2147483650", "0", "2", QJsonValue()}));
    EXPECT_EQ(o[QStringLiteral("types")].toArray(), (QJsonArray{"s"}));
    EXPECT_TRUE(o[QStringLiteral("bold")].toBool());
    // After the header row, each bit n sits on row n+2, so bits 0 to 31 end on row 33. Unnamed bit
    // 31 leaves its name cell empty.
    EXPECT_EQ(o[QStringLiteral("names")].toArray(),
              (QJsonArray{QJsonArray{S(u"№"), S(u"Наименование")}, QJsonArray{"0", "ASU_Wr"},
                          QJsonArray{"3", S(u"Флаг3")}, QJsonArray{"31", QJsonValue()}}));
    EXPECT_EQ(o[QStringLiteral("maxrow")].toInt(), 33);
}

TEST_F(DopFlagWorkbookTest, ExportWithoutParametersWritesOnlyTheNames) {
    // With no records the export still succeeds. B2 of the first sheet then holds bit 0's name,
    // which shows the name sheet is the only one.
    model().TblParam.clear();
    QString path;
    ASSERT_TRUE(ExportDopFlagPrmExcel(&path));
    const QString out = runPython(QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
print('|'.join(wb.sheetnames), wb.worksheets[0].cell(2, 2).value)
)"),
                                  {path});
    // With a single sheet the join adds no '|', and print puts one space before the B2 value.
    EXPECT_EQ(out.trimmed(), DopFlagNameSheetName + QStringLiteral(" ASU Wr"));
}

TEST_F(DopFlagWorkbookTest, ImportTakesABookWhoseRowsStillNameTheirParameters) {
    // Bit 5 gets a name that the book then clears with None, showing that an empty name cell
    // removes a name.
    DopFlagNames()[5] = QStringLiteral("old");
    // Index, ID, group, number, name, full name, word.
    const QString path = makeXlsx(QStringLiteral("DopFlagPrm.xlsx"), QStringLiteral(u""
        "[('Лист1', [['x']]),"
        " ('Список масок параметров', ["
        "  ['№', 'ID', 'Группа', 'В группе', 'Наименование', 'Симв.обозначение', 'Маска '],"
        "  ['0', '7', '1', '2', 'UST_A', 'UST_A full', '4294967295'],"   // as text
        "  [1, 4294967294, 1, 3, 'UST_B', 'UST_B full', 0],"
        "  [2, 9, 2, 0, 'TEK_C', '  TEK_C full ', 5]]),"                  // the full name trimmed
        " ('Наимен.доп.флагов параметров', [['№', 'Наименование'], [0, 'A0'], [1, 'B1'], [5, None]] +"
        "   [[i, None] for i in range(2, 32) if i != 5])]"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(dopFlagWorkbookPath(), path);
    ASSERT_TRUE(ImportDopFlagPrmExcel(path));
    // Record 0 takes its word from the text "4294967295" and record 2 from the number 5. Record 1
    // stays 0.
    EXPECT_EQ(words(), (std::vector<std::uint32_t>{0xFFFFFFFFu, 0u, 5u}));
    EXPECT_EQ(DopFlagNames()[0], QStringLiteral("A0"));
    EXPECT_EQ(DopFlagNames()[1], QStringLiteral("B1"));
    EXPECT_EQ(DopFlagNames()[5], QString());
    EXPECT_EQ(DopFlagNames()[31], QString());
    // The import says what it changed.
    const QString log = ui.sink.logLines().join(u'\n');
    // Two parameters changed: UST_A from 9 and TEK_C from 0x80000002, while UST_B stays 0. Three
    // names changed: bits 0 and 1 were set and bit 5 was cleared.
    EXPECT_TRUE(log.contains(QStringLiteral(u"принята: флаги изменены у параметров: 2; наименований флагов изменено: 3")))
        << log.toStdString();
}

// A row that names no parameter of the table, or whose index or keys are
// damaged, refuses the book: nothing of it is taken, and every such row is
// named in the log pane.
TEST_F(DopFlagWorkbookTest, ABookWithADamagedRowIsTakenNotAtAll) {
    DopFlagNames()[5] = QStringLiteral("old");
    // A snapshot of all names, to show that a refused book changes none of them.
    const DopFlagNameList names = DopFlagNames();
    // Row numbers count the header as row 1. The refused cells are F3, D4, A5 (index 3 is past a
    // table of three), A6, B7 and G8. In the name sheet, A2 (index 32 is past 31) and A3 are
    // refused, making eight in all.
    const QString path = makeXlsx(QStringLiteral("DopFlagPrm.xlsx"), QStringLiteral(u""
        "[('Список масок параметров', ["
        "  ['№', 'ID', 'Группа', 'В группе', 'Наименование', 'Симв.обозначение', 'Маска '],"
        "  ['0', '7', '1', '2', 'UST_A', 'UST_A full', '4294967295'],"   // fine
        "  [1, 4294967294, 1, 3, 'UST_B', 'UST_B changed', 5],"          // full name changed
        "  [2, 9, 2, 1, 'TEK_C', 'TEK_C full', 5],"                      // number differs
        "  [3, 9, 2, 0, 'TEK_C', 'TEK_C full', 5],"                      // index beyond the table
        "  ['2x', 9, 2, 0, 'TEK_C', 'TEK_C full', 5],"                   // index no number
        "  [2, 'nine', 2, 0, 'TEK_C', 'TEK_C full', 5],"                 // ID no number
        "  [2, 9, 2, 0, 'TEK_C', 'TEK_C full', 'abc']]),"                // word no number
        " ('Наимен.доп.флагов параметров', [['№', 'Наименование'], [32, 'no'], ['x', 'no']] + "
        "   [[i, 'N%d' % i] for i in range(32)])]"));
    // Collects each refused cell, one entry apiece.
    FieldReport refused;
    EXPECT_THROW(ImportDopFlagPrmExcel(path, &refused), DopFlagImportError);
    // Even the sound row 2 left its word alone, because one bad row refuses the whole book.
    EXPECT_EQ(words(), (std::vector<std::uint32_t>{0x9u, 0u, 0x80000002u}));
    EXPECT_EQ(DopFlagNames(), names);
    const QString log = ui.sink.logLines().join(u'\n');
    for (const char16_t* cell : {u"«Список масок параметров», ячейка F3", u"«Список масок параметров», ячейка D4",
                                 u"«Список масок параметров», ячейка A5", u"«Список масок параметров», ячейка A6",
                                 u"«Список масок параметров», ячейка B7", u"«Список масок параметров», ячейка G8",
                                 u"«Наимен.доп.флагов параметров», ячейка A2", u"«Наимен.доп.флагов параметров», ячейка A3",
                                 u"ячеек не принято: 8", u"книга не принята"})
        EXPECT_TRUE(log.contains(QString::fromUtf16(cell))) << QString::fromUtf16(cell).toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(refused.size(), 8u);
}

// A mask that is no whole number of 32 bits is refused and counted, the
// parameters keeping their flags; a name CP1251 cannot hold (the names are
// saved in the project's INI file) is refused the same way.
TEST_F(DopFlagWorkbookTest, MasksPastTheirFieldAndNamesOutsideTheCodePageAreRefused) {
    DopFlagNames()[6] = QStringLiteral("old");
    // The masks of the three records: past 32 bits, negative, a fraction.
    QStringList rows;
    // The masks go into the literal unquoted, so openpyxl stores them as numbers rather than text.
    const char* masks[] = {"4294967297", "-1", "2.5"};
    for (int i = 0; i < 3; ++i) {
        const TParam& p = model().TblParam[std::size_t(i)];
        // Each row copies its record's own keys, so only the mask can be refused. The ID is cast
        // to uint32 so that -2 becomes 4294967294, as the export writes it.
        rows << QStringLiteral("[%1, %2, %3, %4, '%5', '%6', %7]")
                    .arg(i)
                    .arg(std::uint32_t(p.ID))
                    .arg(p.IDGR)
                    .arg(p.IDPRM)
                    .arg(p.Name, p.FullName, QString::fromLatin1(masks[i]));
    }
    // Bit 6's name contains a check mark, which CP1251 cannot hold. Bit 7's name is plain and
    // would be taken if the book were accepted.
    const QString path = makeXlsx(QStringLiteral("DopFlagPrm.xlsx"),
                                  QStringLiteral(u"[('Список масок параметров', [['№', 'ID', 'Группа', 'В группе', "
                                                 u"'Наименование', 'Симв.обозначение', 'Маска '], %1]), ('Наимен.доп.флагов "
                                                 u"параметров', [['№', 'Наименование'], [6, 'Flag2 ✓ x'], [7, 'Flag7']] + [[i, None] for i in range(32) if i not in (6, 7)])]")
                                      .arg(rows.join(u", ")));
    EXPECT_THROW(ImportDopFlagPrmExcel(path), DopFlagImportError);
    EXPECT_EQ(words(), (std::vector<std::uint32_t>{0x9u, 0u, 0x80000002u}));  // every flag word kept
    EXPECT_EQ(DopFlagNames()[6], QStringLiteral("old"));
    EXPECT_EQ(DopFlagNames()[7], QString());  // the book is taken whole or not at all
    const QString log = ui.sink.logLines().join(u'\n');
    // Each logged refusal quotes the cell's text: three mask cells and bit 6's name cell, which
    // makes four.
    for (const char16_t* cell : {u"ячейка G2 = \"4294967297\": вне пределов поля", u"ячейка G3 = \"-1\": вне пределов поля",
                                 u"ячейка G4 = \"2.5\": не число", u"ячейка B2 = \"Flag2 ✓ x\""})
        EXPECT_TRUE(log.contains(QString::fromUtf16(cell))) << QString::fromUtf16(cell).toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(u"ячеек не принято: 4")));
}

TEST_F(DopFlagWorkbookTest, ImportReadsTheNewerOfTheTwoFormats) {
    // The .xls is made by converting an openpyxl book with LibreOffice, so the test cannot run
    // without it.
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed: no .xls can be made";
    QTemporaryDir work;
    const QString sheets = QStringLiteral(u""
        "[('Список масок параметров', [['№', 'ID', 'Группа', 'В группе', 'Наименование', 'Симв.обозначение', 'Маска '],"
        "  [0, 7, 1, 2, 'UST_A', 'UST_A full', 9], [1, 4294967294, 1, 3, 'UST_B', 'UST_B full', 6],"
        "  [2, 9, 2, 0, 'TEK_C', 'TEK_C full', 5]]),"
        " ('Наимен.доп.флагов параметров', [['№', 'Наименование'], [1, 'from xls']] + [[i, None] for i in range(32) if i != 1])]");
    const QString xlsx = makeXlsx(QStringLiteral("source.xlsx"), sheets);
    // The conversion writes into a separate directory, and the result is then copied beside the
    // project as DopFlagPrm.xls.
    const QString xls = sofficeConvert(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), work.path());
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_TRUE(QFile::copy(xls, dir.filePath(QStringLiteral("DopFlagPrm.xls"))));
    // An older twin in the other format beside it is not read.
    const QString twin = makeXlsx(QStringLiteral("DopFlagPrm.xlsx"),
                                  QStringLiteral("[('Наимен.доп.флагов параметров', [['n'], [1, 'from xlsx']])]"));
    // The ASSERTs in this lambda end only the lambda, not the test.
    const auto setTime = [](const QString& file, const QDateTime& t) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    // The .xlsx is set 60 seconds older than the .xls, so the choice rests on modification times
    // alone.
    setTime(twin, now.addSecs(-60));
    setTime(dir.filePath(QStringLiteral("DopFlagPrm.xls")), now);
    const QString path = dopFlagWorkbookPath();
    EXPECT_EQ(path, dir.filePath(QStringLiteral("DopFlagPrm.xls")));
    ASSERT_TRUE(ImportDopFlagPrmExcel(path));
    EXPECT_EQ(model().TblParam[1].SHORTNAME, 6u);
    EXPECT_EQ(DopFlagNames()[1], QStringLiteral("from xls"));

    // A fresher export as .xlsx is what the next import reads.
    setTime(twin, now.addSecs(60));
    EXPECT_EQ(dopFlagWorkbookPath(), twin);
}

TEST_F(DopFlagWorkbookTest, MissingAndUnreadableFiles) {
    // With neither file present, the path still names the .xls. Importing it returns false instead
    // of throwing.
    EXPECT_EQ(dopFlagWorkbookPath(), dir.filePath(QStringLiteral("DopFlagPrm.xls")));
    EXPECT_FALSE(ImportDopFlagPrmExcel(dopFlagWorkbookPath()));
    // A file that is present but unreadable throws, and record 0 keeps its word 9.
    writeAll(dir.filePath(QStringLiteral("DopFlagPrm.xls")), QByteArray("not a workbook"));
    EXPECT_THROW(ImportDopFlagPrmExcel(dopFlagWorkbookPath()), DopFlagImportError);
    EXPECT_EQ(model().TblParam[0].SHORTNAME, 9u);
}

// A long book shows its reading progress, refused or not.
TEST_F(DopFlagWorkbookTest, ALongBookShowsHowFarItsReadingIs) {
    const QString path = dir.filePath(QStringLiteral("DopFlagPrm.xlsx"));
    // 6,500 rows of 40 numbers: some 6 MB of sheet.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "rows = ''.join('<row r=\"%d\">' % r + '<c><v>123456</v></c>' * 40 + '</row>' for r in range(2, 6502))\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name=\"Список масок параметров\" sheetId=\"1\"/>"
        "</sheets></workbook>')\n"
        "    z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>' + rows + '</sheetData></worksheet>')\n");
    // A null output marks a script that did not run.
    ASSERT_FALSE(runPython(script, {path}).isNull());
    EXPECT_THROW(ImportDopFlagPrmExcel(path), DopFlagImportError);
    EXPECT_FALSE(ui.sink.progress().empty());
}

}  // namespace
}  // namespace movra::test
