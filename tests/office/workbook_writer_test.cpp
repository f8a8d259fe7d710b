// The workbook writer and the conventions the workbook routines share,
// checked by independent readers: openpyxl and LibreOffice.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

TEST(OfficeConventions, ColumnNamesAndCellAddresses) {
    // A..Z, then A followed by A..Z, worked out letter by letter.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int c = 0; c < 52; ++c) {
        const QString want = c < 26 ? QString(letters[c]) : QStringLiteral("A") + letters[c - 26];
        EXPECT_EQ(ExcelColumnName(c), want) << c;
    }
    const std::pair<int, const char*> cases[] = {{25, "Z"}, {26, "AA"}, {32, "AG"}, {38, "AM"}, {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
    for (const auto& [c, want] : cases) EXPECT_EQ(ExcelColumnName(c), QString::fromLatin1(want)) << c;
    EXPECT_EQ(ExcelCellName(27, 17), QStringLiteral("AB17"));
}

TEST(OfficeConventions, SaveNamePaletteAndMarks) {
    EXPECT_EQ(workbookSaveName(QStringLiteral("/p/DriveLanguageENU.xls")), QStringLiteral("/p/DriveLanguageENU.xlsx"));
    EXPECT_EQ(workbookSaveName(QStringLiteral("/p.d/SpisTrend")), QStringLiteral("/p.d/SpisTrend.xlsx"));
    EXPECT_EQ(workbookSaveName(QStringLiteral("a.xlsx")), QStringLiteral("a.xlsx"));
    // The default palette's fills for the indexes the workbooks use.
    EXPECT_EQ(paletteRgb(ColorIndexBrightGreen), 0x00FF00);
    EXPECT_EQ(paletteRgb(ColorIndexLightGreen), 0xCCFFCC);
    EXPECT_EQ(paletteRgb(ColorIndexLightYellow), 0xFFFF99);
    EXPECT_EQ(paletteRgb(1), 0x000000);
    EXPECT_EQ(paletteRgb(56), 0x333333);
    EXPECT_EQ(paletteRgb(0), -1);
    EXPECT_EQ(paletteRgb(57), -1);
    EXPECT_EQ(markColorIndex(MarkYellow, false), 36);
    EXPECT_EQ(markColorIndex(MarkGreen, false), 4);
    EXPECT_EQ(markColorIndex(MarkPaleGreen, false), 4);
    EXPECT_EQ(markColorIndex(MarkGreen, true), 35);
    EXPECT_EQ(markColorIndex(MarkYellow, true), 36);
    EXPECT_EQ(markColorIndex(MarkNone, false), 0);
    EXPECT_EQ(markColorIndex(0x123456, true), 0);
}

QStringList names(const WorkbookWriter& b) {
    QStringList out;
    for (int i = 1; i <= b.sheetCount(); ++i) out << b.sheetName(i);
    return out;
}

TEST(WorkbookWriterSheets, AddedSheetsGoBeforeTheActiveOne) {
    // Sheets added and named one after another: the last one first, the default sheet last.
    WorkbookWriter lang;
    for (const char16_t* n : {u"Дополнительная информация", u"Единицы", u"Сообщения"}) {
        EXPECT_EQ(lang.addSheet(), 1);
        lang.setSheetName(1, QString::fromUtf16(n));
    }
    EXPECT_EQ(names(lang), (QStringList{S(u"Сообщения"), S(u"Единицы"), S(u"Дополнительная информация"), S(u"Лист1")}));

    // Four sheets added, the third left with the name the workbook gave it.
    WorkbookWriter trend;
    for (int i = 0; i < 4; ++i) trend.addSheet();
    trend.setSheetName(1, S(u"Список трендов"));
    trend.setSheetName(2, S(u"Параметры трендов"));
    trend.setSheetName(4, S(u"Фильтры событий"));
    EXPECT_EQ(names(trend), (QStringList{S(u"Список трендов"), S(u"Параметры трендов"), S(u"Лист3"),
                                         S(u"Фильтры событий"), S(u"Лист1")}));

    // The parameter workbook: worksheet 1 written, then a sheet added in front of it.
    WorkbookWriter prm;
    prm.writeTextBlock(1, 1, 1, {{QStringLiteral("Name")}}, 1);
    EXPECT_EQ(prm.addSheet(), 1);
    EXPECT_EQ(prm.text(2, 1, 1), QStringLiteral("Name"));
    prm.activate(2);
    EXPECT_EQ(prm.addSheet(), 2);  // before the active sheet
    EXPECT_EQ(prm.activeSheet(), 2);
    EXPECT_EQ(prm.sheetCount(), 3);
    EXPECT_FALSE(prm.setSheetName(4, QStringLiteral("x")));
}

class WorkbookWriterTest : public OfficeTest {
protected:
    QTemporaryDir dir;
};

// Writes the fixture workbook: two sheets, a text block with a head, fills, borders.
WorkbookWriter fixtureBook() {
    WorkbookWriter b;
    b.addSheet();
    b.setSheetName(1, S(u"Параметры"));
    b.setSheetName(2, S(u"Тексты "));
    QStringList head;
    for (int c = 0; c < 12; ++c) head << QStringLiteral("H%1").arg(c);
    b.writeTextBlock(1, 1, 1,
                     {head,
                      {QStringLiteral("007"), QStringLiteral("1.50"), QStringLiteral("=A1+1"), QStringLiteral(" x "),
                       S(u"Текст"), QString(), QStringLiteral("$1F")},
                      {}},
                     12);
    FormatSheetHeader(b, 1);
    FormatSheetHeader(b, 9);  // no such sheet: nothing, no failure
    b.setFill(1, 2, 1, ColorIndexLightYellow);
    b.setFill(1, 2, 2, ColorIndexBrightGreen);
    b.setFill(1, 3, 1, ColorIndexLightGreen);
    b.setThinBorders(1, 1, 1, 3, 12);
    b.writeTextBlock(2, 2, 3, {{QStringLiteral("c3")}}, 1);
    b.activate(1);
    return b;
}

const char* const kDump = R"(
import openpyxl, sys, json
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames, 'active': wb.active.title, 'cells': {}}
ws = wb.worksheets[0]
for row in ws.iter_rows(min_row=1, max_row=4, max_col=13):
    for c in row:
        out['cells'][c.coordinate] = {
            'v': c.value, 't': c.data_type, 'fmt': c.number_format,
            'bold': bool(c.font.b), 'size': c.font.sz,
            'fill': c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else None,
            'border': [c.border.left.style, c.border.top.style, c.border.bottom.style, c.border.right.style],
            'diag': [c.border.diagonalUp, c.border.diagonalDown, c.border.diagonal.style]}
out['c3'] = wb.worksheets[1]['C2'].value
print(json.dumps(out))
)";

TEST_F(WorkbookWriterTest, OpenpyxlReadsTextsFormatsHeadsFillsAndBorders) {
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QString why;
    ASSERT_TRUE(fixtureBook().save(path, &why)) << why.toStdString();
    const QString json = runPython(QString::fromUtf8(kDump), {path});
    ASSERT_FALSE(json.isNull());
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("sheets")].toArray(),
              (QJsonArray{S(u"Параметры"), S(u"Тексты ")}));
    EXPECT_EQ(o[QStringLiteral("active")].toString(), S(u"Параметры"));
    EXPECT_EQ(o[QStringLiteral("c3")].toString(), QStringLiteral("c3"));
    const QJsonObject cells = o[QStringLiteral("cells")].toObject();
    auto cell = [&](const char* a) { return cells[QString::fromLatin1(a)].toObject(); };
    // Texts stay exactly as written, a leading "=" included; every block cell is a text cell.
    const std::pair<const char*, const char*> texts[] = {
        {"A1", "H0"}, {"L1", "H11"}, {"A2", "007"}, {"B2", "1.50"}, {"C2", "=A1+1"}, {"D2", " x "}, {"G2", "$1F"}};
    for (const auto& [a, v] : texts) {
        EXPECT_EQ(cell(a)[QStringLiteral("v")].toString(), QString::fromLatin1(v)) << a;
        EXPECT_EQ(cell(a)[QStringLiteral("t")].toString(), QStringLiteral("s")) << a;
    }
    EXPECT_EQ(cell("E2")[QStringLiteral("v")].toString(), S(u"Текст"));
    for (const char* a : {"A1", "A2", "F2", "L2", "A3", "L3"})
        EXPECT_EQ(cell(a)[QStringLiteral("fmt")].toString(), QStringLiteral("@")) << a;
    EXPECT_TRUE(cell("F2")[QStringLiteral("v")].isNull());
    EXPECT_NE(cell("A4")[QStringLiteral("fmt")].toString(), QStringLiteral("@"));  // below the block
    EXPECT_NE(cell("M1")[QStringLiteral("fmt")].toString(), QStringLiteral("@"));  // right of the block
    // The head: A1..J1 bold size 12, K1 and L1 not.
    for (const char* a : {"A1", "E1", "J1"}) {
        EXPECT_TRUE(cell(a)[QStringLiteral("bold")].toBool()) << a;
        EXPECT_EQ(cell(a)[QStringLiteral("size")].toDouble(), 12.0) << a;
    }
    for (const char* a : {"K1", "L1", "A2"}) EXPECT_FALSE(cell(a)[QStringLiteral("bold")].toBool()) << a;
    // Fills: the default palette's colours of indexes 36, 4 and 35.
    EXPECT_EQ(cell("A2")[QStringLiteral("fill")].toString(), QStringLiteral("FFFFFF99"));
    EXPECT_EQ(cell("B2")[QStringLiteral("fill")].toString(), QStringLiteral("FF00FF00"));
    EXPECT_EQ(cell("A3")[QStringLiteral("fill")].toString(), QStringLiteral("FFCCFFCC"));
    EXPECT_TRUE(cell("C2")[QStringLiteral("fill")].isNull());
    // Borders: thin on every edge of every block cell, no diagonals; none outside.
    const QJsonArray thin{QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin")};
    for (const char* a : {"A1", "L1", "F2", "L3"}) {
        EXPECT_EQ(cell(a)[QStringLiteral("border")].toArray(), thin) << a;
        const QJsonArray diag = cell(a)[QStringLiteral("diag")].toArray();
        EXPECT_FALSE(diag[0].toBool());
        EXPECT_FALSE(diag[1].toBool());
        EXPECT_TRUE(diag[2].isNull());
    }
    EXPECT_TRUE(cell("A4")[QStringLiteral("border")].toArray()[0].isNull());
}

// What the layer writes (texts stored inline in the rows), the layer reads back.
TEST_F(WorkbookWriterTest, TheReaderReadsWhatTheWriterWrote) {
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(fixtureBook().save(path));
    WorkbookReader book;
    ASSERT_TRUE(book.open(path));
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.findSheet(S(u"Тексты ")), 2);
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 6500, 100, b));
    EXPECT_EQ(b.cells().size(), 18u);  // 12 heads and 6 texts; the empty text cells hold nothing
    EXPECT_EQ(b.text(2, 1), QStringLiteral("007"));
    EXPECT_EQ(b.text(2, 3), QStringLiteral("=A1+1"));
    EXPECT_EQ(b.text(2, 4), QStringLiteral(" x "));
    EXPECT_EQ(b.text(2, 5), S(u"Текст"));
    ASSERT_TRUE(book.readBlock(2, 2, 3, 1, 1, b));
    EXPECT_EQ(b.text(1, 1), QStringLiteral("c3"));
}

TEST_F(WorkbookWriterTest, LibreOfficeConvertsTheWorkbookToTheSameTexts) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(fixtureBook().save(path));
    const QString csv = sofficeConvert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                       QStringLiteral("csv"), dir.path());
    ASSERT_FALSE(csv.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Text cells come quoted; no text here holds a quote or a comma.
    const QStringList lines = QString::fromUtf8(f.readAll()).remove(u'"').split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("H0,H1,H2,H3,H4,H5,H6,H7,H8,H9,H10,H11"));
    EXPECT_EQ(lines[1].trimmed(), S(u"007,1.50,=A1+1, x ,Текст,,$1F,,,,,"));
}

TEST_F(WorkbookWriterTest, AFailedWriteNamesTheFileAndLeavesTheOldOneWhole) {
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    writeAll(path, "the old workbook");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    WorkbookWriter bad;
    bad.setSheetName(1, QStringLiteral("a/b"));  // a name the format refuses
    bad.writeTextBlock(1, 1, 1, {{QStringLiteral("new")}}, 1);
    QString why;
    EXPECT_FALSE(bad.save(path, &why));
    EXPECT_TRUE(why.contains(path)) << why.toStdString();

    WorkbookWriter tooFar;
    tooFar.writeTextBlock(1, WorkbookWriter::MaxRows, 1, {{QStringLiteral("a")}, {QStringLiteral("b")}}, 1);
    EXPECT_FALSE(tooFar.save(path, &why));
    EXPECT_TRUE(why.contains(path));

    // The rename itself fails: the target is a folder.
    const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    EXPECT_FALSE(fixtureBook().save(folder, &why));
    EXPECT_TRUE(why.contains(folder));
    // Into a folder that does not exist.
    EXPECT_FALSE(fixtureBook().save(dir.filePath(QStringLiteral("none/book.xlsx")), &why));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the old workbook"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

    // A good write then replaces it.
    ASSERT_TRUE(fixtureBook().save(path, &why)) << why.toStdString();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK");
}

}  // namespace
}  // namespace movra::test
