// The workbook reader against workbooks written by independent peers: openpyxl
// for `.xlsx`, LibreOffice for the old `.xls`.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <zip.h>

#include "office/formula_kind.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/message_workbook.h"
#include "office/workbook_importers.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

class WorkbookReaderTest : public OfficeTest {
protected:
    QTemporaryDir dir;
};

const char* const kBook = R"(
import openpyxl, sys
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Первый'
ws['A1'] = '007'
ws['B1'] = 42
ws['C1'] = 2.5
ws['D1'] = 'Текст'
ws['A3'] = 'после пустой строки'
ws.cell(row=6500, column=100, value='угол')
ws.cell(row=6501, column=1, value='ниже блока')
ws.cell(row=1, column=101, value='правее блока')
ws2 = wb.create_sheet('Сообщения ')
ws2['B2'] = 'с пробелом'
ws3 = wb.create_sheet('Сообщения')
ws3['B2'] = 'без пробела'
ws3['C5'] = 7
wb.save(sys.argv[1])
)";

TEST_F(WorkbookReaderTest, SheetsByNameAndPositionAndBlocksFromACorner) {
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_FALSE(runPython(QString::fromUtf8(kBook), {path}).isNull());
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheetName(1), S(u"Первый"));
    EXPECT_EQ(book.sheetName(2), S(u"Сообщения "));
    EXPECT_EQ(book.sheetName(3), S(u"Сообщения"));
    EXPECT_EQ(book.sheetName(4), QString());
    // Names compare exactly: the trailing blank and the letter case count.
    EXPECT_EQ(book.findSheet(S(u"Сообщения")), 3);
    EXPECT_EQ(book.findSheet(S(u"Сообщения ")), 2);
    EXPECT_EQ(book.findSheet(S(u"сообщения")), 0);

    // The parts' block of 6,500 x 100 over a small table: only filled cells, an empty row skipped.
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 6500, 100, b, &why)) << why.toStdString();
    EXPECT_EQ(b.rows(), 6500);
    EXPECT_EQ(b.cols(), 100);
    EXPECT_EQ(b.cells().size(), 6u);
    EXPECT_EQ(b.text(1, 1), QStringLiteral("007"));  // a text keeps its leading zeros
    ASSERT_NE(b.cell(1, 2), nullptr);
    EXPECT_EQ(b.cell(1, 2)->kind, SheetCell::Number);
    EXPECT_EQ(b.text(1, 2), QStringLiteral("42"));
    EXPECT_EQ(b.text(1, 3), QStringLiteral("2.5"));
    EXPECT_EQ(b.text(1, 4), S(u"Текст"));
    EXPECT_TRUE(b.isEmpty(2, 1));
    EXPECT_EQ(b.text(3, 1), S(u"после пустой строки"));
    EXPECT_EQ(b.text(6500, 100), S(u"угол"));
    EXPECT_TRUE(b.isEmpty(6501, 1));  // outside the block

    // A block from another corner counts from that corner; a block larger than the data is fine.
    ASSERT_TRUE(book.readBlock(3, 2, 2, 4, 2, b));
    EXPECT_EQ(b.cells().size(), 2u);
    EXPECT_EQ(b.text(1, 1), S(u"без пробела"));
    EXPECT_EQ(b.text(4, 2), QStringLiteral("7"));
    ASSERT_TRUE(book.readBlock(2, 3, 1, 2200, 80, b));
    EXPECT_TRUE(b.cells().empty());

    EXPECT_FALSE(book.readBlock(0, 1, 1, 1, 1, b));
    EXPECT_FALSE(book.readBlock(4, 1, 1, 1, 1, b));
    EXPECT_FALSE(book.readBlock(1, 0, 1, 1, 1, b));
}

TEST_F(WorkbookReaderTest, AnOldBinaryWorkbookMadeByLibreOfficeFromCsv) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    const QString csv = dir.filePath(QStringLiteral("table.csv"));
    writeAll(csv, QStringLiteral(u"Код,Сообщение\n1,Пуск\n,\n300,Авария\n").toUtf8());
    const QString xls = sofficeConvert(csv, QStringLiteral("xls"), QStringLiteral("xls"), dir.path(),
                                       QStringLiteral("CSV:44,34,76,1"));
    ASSERT_FALSE(xls.isEmpty());
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(xls, &why)) << why.toStdString();
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.findSheet(book.sheetName(1)), 1);
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 6500, 100, b, &why)) << why.toStdString();
    EXPECT_EQ(b.cells().size(), 6u);
    EXPECT_EQ(b.text(1, 1), S(u"Код"));
    EXPECT_EQ(b.text(2, 1), QStringLiteral("1"));
    EXPECT_EQ(b.text(2, 2), S(u"Пуск"));
    EXPECT_TRUE(b.isEmpty(3, 1));
    EXPECT_EQ(b.text(4, 1), QStringLiteral("300"));
    // From a corner.
    ASSERT_TRUE(book.readBlock(1, 4, 2, 1, 1, b));
    EXPECT_EQ(b.text(1, 1), S(u"Авария"));
    EXPECT_EQ(b.cells().size(), 1u);
}

TEST_F(WorkbookReaderTest, NoWorkbookIsRefusedWithAReason) {
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    for (const QByteArray& bytes : {QByteArray("PK\x03\x04 broken zip"), QByteArray("plain text"), QByteArray()}) {
        writeAll(path, bytes);
        WorkbookReader book;
        QString why;
        EXPECT_FALSE(book.open(path, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(book.sheetCount(), 0);
    }
    WorkbookReader book;
    EXPECT_FALSE(book.open(dir.filePath(QStringLiteral("missing.xlsx"))));
}

TEST_F(WorkbookReaderTest, AReaderPointedAtOneExtensionTakesTheTwin) {
    const QString xls = dir.filePath(QStringLiteral("SpisTrend.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("SpisTrend.xlsx"));
    EXPECT_EQ(findWorkbookFile(xls), xls);  // neither: the name as given
    writeAll(xlsx, "x");
    EXPECT_EQ(findWorkbookFile(xls), xlsx);
    EXPECT_EQ(findWorkbookFile(xlsx), xlsx);
    writeAll(xls, "x");
    // Both: the newer, and the other named in the log as not read.
    const QDateTime older = QDateTime::fromString(QStringLiteral("2020-05-01T10:00:00"), Qt::ISODate);
    for (const auto& [newer, left] : {std::pair{xls, xlsx}, std::pair{xlsx, xls}}) {
        QFile n(newer), l(left);
        ASSERT_TRUE(n.open(QIODevice::ReadWrite) && l.open(QIODevice::ReadWrite));
        ASSERT_TRUE(n.setFileTime(older.addDays(1), QFileDevice::FileModificationTime));
        ASSERT_TRUE(l.setFileTime(older, QFileDevice::FileModificationTime));
        n.close();
        l.close();
        ui.sink.clear();
        EXPECT_EQ(findWorkbookFile(xls), newer);
        EXPECT_EQ(findWorkbookFile(xlsx), newer);
        EXPECT_EQ(ui.sink.logLines().value(0),
                  QStringLiteral(u"Рядом две книги одного имени: прочитана более новая %1 (изменена 02.05.2020 "
                                 u"10:00:00), книга %2 (изменена 01.05.2020 10:00:00) не прочитана")
                      .arg(newer, left));
    }
    // Times within a zip's two-second tick: which is newer no one can tell;
    // both are named and the book returned is refused when opened.
    for (const qint64 apart : {0, 1900}) {
        QFile n(xls), l(xlsx);
        ASSERT_TRUE(n.open(QIODevice::ReadWrite) && l.open(QIODevice::ReadWrite));
        ASSERT_TRUE(n.setFileTime(older.addMSecs(apart), QFileDevice::FileModificationTime));
        ASSERT_TRUE(l.setFileTime(older, QFileDevice::FileModificationTime));
        n.close();
        l.close();
        ui.sink.clear();
        const QString why = QStringLiteral(u"рядом две книги одного имени, измененные почти в одно время: %1 (изменена "
                                           u"01.05.2020 10:00:0%2) и %3 (изменена 01.05.2020 10:00:00.000); какая из "
                                           u"них новее, не понять: удалите лишнюю")
                                .arg(xls, apart ? QStringLiteral("1.900") : QStringLiteral("0.000"), xlsx);
        const QString got = findWorkbookFile(xls);
        EXPECT_EQ(got, xls);
        EXPECT_EQ(ui.sink.logLines().value(0), QStringLiteral(u"Книга не прочитана: ") + why);
        WorkbookReader book;
        QString error;
        EXPECT_FALSE(book.open(got, &error));
        EXPECT_EQ(error, why);
    }
    QFile::remove(xlsx);
    EXPECT_EQ(findWorkbookFile(xlsx), xls);
    // A name from a Windows project whose letter case differs.
    EXPECT_EQ(findWorkbookFile(dir.filePath(QStringLiteral("spistrend.XLSX"))), xls);
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    EXPECT_EQ(findWorkbookFile(other), other);
}

// A bare `.xlsx` of one sheet "Лист" whose members are given as bytes.
void writeXlsx(const QString& path, const QByteArray& sheet, const QByteArray& strings = {},
               const QByteArray& workbook = {}) {
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    std::vector<QByteArray> keep;
    auto add = [&](const char* name, const QByteArray& bytes) {
        keep.push_back(bytes);
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t i = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    };
    keep.reserve(4);
    add("xl/workbook.xml", workbook.isEmpty()
                               ? QStringLiteral(u"<workbook><sheets><sheet name=\"Лист\" sheetId=\"1\"/></sheets></workbook>")
                                     .toUtf8()
                               : workbook);
    add("xl/worksheets/sheet1.xml", sheet);
    if (!strings.isEmpty()) add("xl/sharedStrings.xml", strings);
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray sheetXml(const QByteArray& rows) { return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"; }

// Writes a one-sheet book whose column A holds the given cells, each what
// follows the cell's reference in its <c> element (attributes, ">", value),
// and reads that column whole.
SheetBlock readColumnA(const QString& path, const std::vector<QByteArray>& cells, const QByteArray& strings = {}) {
    QByteArray rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QByteArray r = QByteArray::number(qsizetype(i + 1));
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"" + cells[i] + "</c></row>";
    }
    writeXlsx(path, sheetXml(rows), strings);
    WorkbookReader book;
    QString why;
    SheetBlock b;
    EXPECT_TRUE(book.open(path, &why) && book.readBlock(1, 1, 1, int(cells.size()), 1, b, &why)) << why.toStdString();
    return b;
}

// Makes the size a member's headers state smaller than what it inflates to.
void understateSize(const QString& path, const QByteArray& member, quint32 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray z = f.readAll();
    int patched = 0;
    // The local header and the central directory entry: signature, and where
    // the size, the name's length and the name lie.
    struct Header {
        const char* sig;
        int sizeAt, nameLenAt, nameAt;
    };
    for (const Header& h : {Header{"PK\x03\x04", 22, 26, 30}, Header{"PK\x01\x02", 24, 28, 46}}) {
        for (qsizetype i = z.indexOf(h.sig); i >= 0; i = z.indexOf(h.sig, i + 4)) {
            const int len = quint8(z[i + h.nameLenAt]) | quint8(z[i + h.nameLenAt + 1]) << 8;
            if (z.mid(i + h.nameAt, len) != member) continue;
            for (int b = 0; b < 4; ++b) z[i + h.sizeAt + b] = char((size >> (8 * b)) & 0xFF);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2);
    f.seek(0);
    f.write(z);
}

TEST_F(WorkbookReaderTest, ASheetIsReadUpToTheBlocksLastRowWithOnlyTheStringsItUses) {
    // Past row 3 the sheet, and past the second entry the strings, are broken:
    // a block that stops before them does not see the damage.
    const QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>5</v></c><c r="C1" t="s"><v>1</v></c></row>)"
                            R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="inlineStr"><is><t>своя</t></is></c></row>)"
                            R"(<row r="3"><c r="A3" t="s"><v>7</v></c></row>)"
                            R"(<row r="4"><c r="A4"><v>1</<<)";
    const QByteArray strings = QStringLiteral(u"<sst><si><t>первая</t></si><si><r><t>вто</t></r><r><t>рая</t></r></si><si><t>")
                                   .toUtf8() + "&broken;<<";
    const QString path = dir.filePath(QStringLiteral("stream.xlsx"));
    writeXlsx(path, "<worksheet><sheetData>" + rows, strings);
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 2, 3, b, &why)) << why.toStdString();
    EXPECT_EQ(b.cells().size(), 5u);
    EXPECT_EQ(b.text(1, 1), S(u"первая"));
    EXPECT_EQ(b.text(1, 2), QStringLiteral("5"));
    EXPECT_EQ(b.text(1, 3), S(u"вторая"));
    EXPECT_EQ(b.text(2, 1), S(u"вторая"));
    EXPECT_EQ(b.text(2, 2), S(u"своя"));
    // From a corner: only the strings of the cells inside count.
    ASSERT_TRUE(book.readBlock(1, 2, 1, 1, 1, b, &why)) << why.toStdString();
    EXPECT_EQ(b.text(1, 1), S(u"вторая"));

    // Row 3 needs the eighth string, which lies past the damage; row 4 is damaged itself.
    EXPECT_FALSE(book.readBlock(1, 1, 1, 3, 3, b, &why));
    EXPECT_EQ(why, S(u"файл повреждён (строки книги)"));
    EXPECT_TRUE(b.cells().empty());
    EXPECT_FALSE(book.readBlock(1, 4, 1, 1, 1, b, &why));
    EXPECT_EQ(why, S(u"файл повреждён (лист «Лист»)"));
    // The strings read before the damage stay read: the list is never read
    // again from its start.
    ASSERT_TRUE(book.readBlock(1, 1, 1, 2, 1, b, &why)) << why.toStdString();
    EXPECT_EQ(b.text(1, 1), S(u"первая"));
    EXPECT_EQ(b.text(2, 1), S(u"вторая"));
}

// A block's cells as "row,column=text" in order, "#" before a number and
// "!" before a cell holding no value.
QString listed(const SheetBlock& b) {
    QStringList cells;
    for (const auto& [at, cell] : b.cells())
        cells << QStringLiteral("%1,%2=%3%4%5")
                     .arg(at.first)
                     .arg(at.second)
                     .arg(cell.kind == SheetCell::Number ? u"#" : u"", cell.noValue ? u"!" : u"", sheetCellText(cell));
    return cells.join(u';');
}

// Writes a one-sheet book and reads its corner of 10 x 10: the cells listed,
// or the refusal.
QString readCorner(const QString& path, const QByteArray& sheet, const QByteArray& strings) {
    writeXlsx(path, sheet, strings);
    WorkbookReader book;
    QString why;
    SheetBlock b;
    if (!book.open(path, &why) || !book.readBlock(1, 1, 1, 10, 10, b, &why)) return why;
    return listed(b);
}

// A sheet reads the same whatever its markup: prefixed names, cells out of
// order or met twice (the last value a place gets stays, and a shared string
// after every value), phonetic runs, an element where only text may stand,
// and a document type with entities of its own.
TEST_F(WorkbookReaderTest, ASheetReadsTheSameWhateverItsMarkupLooksLike) {
    const QByteArray sst = QStringLiteral(u"<sst><si><t>ш</t></si><si><t></t></si></sst>").toUtf8();
    const QByteArray bomb = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>";
    const QString damaged = S(u"файл повреждён (лист «Лист»)");
    // Comments of numbers that pack no better than a third: past what the
    // slower reader takes, well within what a sheet of their packed size may hold.
    QByteArray notes;
    notes.reserve(10 << 20);
    for (quint32 x = 1; notes.size() < (9 << 20); x = x * 1103515245u + 12345u) notes += "<!--" + QByteArray::number(x) + "-->";
    struct Case {
        const char* what;
        QByteArray sheet;
        QString read;  // the cells listed, or the refusal
    } cases[] = {
        {"cells out of order and places met twice",
         sheetXml(R"(<row r="1"><c r="C1"><v>3</v></c><c r="a1"><v>1</v></c><c r="A1"><v>2</v></c>)"
                  R"(<c r="D1" t="s"><v>0</v></c><c r="D1"><v>9</v></c><c r="E1"><v>5</v></c><c r="E1" t="s"><v>1</v></c></row>)"
                  R"(<row r="2"><c r="B2"><v>7</v></c><c r="B2"/><c r="C2" t="s"><v> 0 </v></c></row>)"),
         S(u"1,1=#2;1,3=#3;1,4=ш;2,3=ш")},
        {"names under a prefix",
         R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
         R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>a</x:t></x:is></x:c><x:c><x:v>4</x:v></x:c></x:row>)"
         R"(</x:sheetData></x:worksheet>)",
         S(u"1,1=a;1,2=#4")},
        {"a prefix never declared", R"(<x:worksheet><x:sheetData><x:row r="1"/></x:sheetData></x:worksheet>)", damaged},
        {"runs, phonetic runs left out, and formulas",
         sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>а</t></r><rPh><t>x</t></rPh><r><t xml:space="preserve">б </t></r></is></c>)"
                  R"(<c r="B1"><f>1+1</f></c><c r="C1" t="str"><f>A1</f><v></v></c><c r="D1" t="e"><v>#N/A</v></c></row>)"),
         S(u"1,1=аб ;1,2=!;1,3=;1,4=!#N/A")},
        {"an element inside a value", sheetXml(R"(<row r="1"><c r="A1"><v>1<b/></v></c></row>)"), damaged},
        {"rows and cells without their numbers, each following the one before",
         sheetXml(R"(<row r="1"><c><v>1</v></c></row><row><c><v>2</v></c><c r="C2"><v>3</v></c><c><v>4</v></c></row>)"),
         S(u"1,1=#1;2,1=#2;2,3=#3;2,4=#4")},
        {"a document type with an entity",
         R"(<!DOCTYPE worksheet [<!ENTITY n "42">]><worksheet><sheetData><row r="1"><c r="A1"><v>&n;</v></c>)"
         R"(<c r="B1" t="s"><v>0</v></c></row></sheetData></worksheet>)",
         S(u"1,1=#42;1,2=ш")},
        {"entities that expand without end", bomb + sheetXml(R"(<row r="1"><c r="A1"><v>&e;</v></c></row>)"), damaged},
        {"9 MB of notes before the cells", sheetXml(notes + R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), S(u"1,1=#1")},
        // The slower reader of a sheet with entities of its own reads only 8 MB of it.
        {"the same with a document type", R"(<!DOCTYPE worksheet [<!ENTITY n "1">]>)" + sheetXml(notes + R"(<row r="1"><c r="A1"><v>&n;</v></c></row>)"),
         S(u"файл слишком велик или повреждён (лист «Лист»)")},
    };
    const QString path = dir.filePath(QStringLiteral("markup.xlsx"));
    for (const Case& c : cases) EXPECT_EQ(readCorner(path, c.sheet, sst), c.read) << c.what;
}

// Every number of a sheet's markup, mutated one at a time in a good sheet: a
// row number, a cell address or a shared string's index that is none refuses
// the block, naming the sheet, the place and the value; a cell value that is
// no number stays the text it is, for whoever reads it as a number to name.
TEST_F(WorkbookReaderTest, NumbersOfTheMarkupThatAreNoneAreNamedNeverGuessed) {
    struct Numbers {
        const char* row = "1";
        const char* address = "A1";
        const char* index = "0";
        const char* value = "2.5";
    };
    const QString row = S(u"файл повреждён (лист «Лист», номер строки = \"%1\": %2 (допустимо 1..1048576))");
    const QString address = S(u"файл повреждён (лист «Лист», адрес ячейки = \"%1\": %2 (от A1 до XFD1048576))");
    const QString index =
        S(u"файл повреждён (лист «Лист», ячейка A1 = \"%1\": %2 (номер строки книги, допустимо 0..2147483647))");
    const QString nan = S(u"не число"), past = S(u"вне пределов поля"), invalid = S(u"недопустимо");
    struct Case {
        Numbers numbers;
        QString read;  // the cells listed, or the refusal
    } cases[] = {
        {{}, S(u"1,1=ш;1,2=#2.5")},
        {{"x"}, row.arg(u"x", nan)},
        {{""}, row.arg(u"", nan)},
        {{"1.5"}, row.arg(u"1.5", nan)},
        {{"0"}, row.arg(u"0", past)},
        {{"1048577"}, row.arg(u"1048577", past)},
        {{" +1 "}, S(u"1,1=ш;1,2=#2.5")},
        {{"1", "A"}, address.arg(u"A", nan)},
        {{"1", "1"}, address.arg(u"1", invalid)},
        {{"1", "A0"}, address.arg(u"A0", past)},
        {{"1", "A1.5"}, address.arg(u"A1.5", nan)},
        {{"1", "XFE1"}, address.arg(u"XFE1", past)},
        {{"1", "a1"}, S(u"1,1=ш;1,2=#2.5")},
        {{"1", "A1", "x1"}, index.arg(u"x1", nan)},
        {{"1", "A1", "0.0"}, index.arg(u"0.0", nan)},
        {{"1", "A1", "0x0"}, index.arg(u"0x0", nan)},
        {{"1", "A1", "-1"}, index.arg(u"-1", past)},
        {{"1", "A1", "99999999999"}, index.arg(u"99999999999", past)},
        {{"1", "A1", " "}, S(u"1,2=#2.5")},
        {{"1", "A1", "0", "2,5"}, S(u"1,1=ш;1,2=2,5")},
        {{"1", "A1", "0", "inf"}, S(u"1,1=ш;1,2=inf")},
        {{"1", "A1", "0", "1e999"}, S(u"1,1=ш;1,2=1e999")},
        {{"1", "A1", "0", "0x10"}, S(u"1,1=ш;1,2=0x10")},
        {{"1", "A1", "0", " +25e-1 "}, S(u"1,1=ш;1,2=#2.5")},
    };
    const QByteArray sst = QStringLiteral(u"<sst><si><t>ш</t></si></sst>").toUtf8();
    const QString path = dir.filePath(QStringLiteral("numbers.xlsx"));
    for (const Case& c : cases) {
        const Numbers& n = c.numbers;
        EXPECT_EQ(readCorner(path,
                             sheetXml(QByteArray("<row r=\"") + n.row + "\"><c r=\"" + n.address + "\" t=\"s\"><v>" +
                                      n.index + "</v></c><c r=\"B1\"><v>" + n.value + "</v></c></row>"),
                             sst),
                  c.read)
            << n.row << " " << n.address << " " << n.index << " " << n.value;
    }
}

// The old binary format's numbers come from the reading tool: a number it
// could not write as one (a NaN the file holds) stays the text it wrote, and
// a record whose place is no number is no answer.
TEST_F(WorkbookReaderTest, NumbersOfTheXlsToolThatAreNoneAreNamedNeverDropped) {
    const QString xls = dir.filePath(QStringLiteral("any.xls"));
    writeAll(xls, "\xD0\xCF\x11\xE0 not read by the stand-in");
    QByteArray records;
    setXlsToolRunner([&](const QStringList& arguments) {
        XlsToolRun run;
        run.ended = true;
        run.exitCode = 0;
        run.output = arguments.size() == 1 ? QByteArray("S\tЛист\nE\n") : records + "E\n";
        return run;
    });
    struct Case {
        QByteArray records;
        QString cells;  // empty: refused
    } cases[] = {
        {"N\t1\t1\t2.5\nN\t1\t2\tnan\nN\t2\t1\t-inf\n", S(u"1,1=#2.5;1,2=nan;2,1=-inf")},
        {"N\tx\t1\t2.5\n", {}},
        {"N\t1\t1.0\t2.5\n", {}},
        {"N\t1\t0x1\t2.5\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.toStdString());
        records = c.records;
        WorkbookReader book;
        QString why;
        ASSERT_TRUE(book.open(xls, &why)) << why.toStdString();
        SheetBlock b;
        ASSERT_EQ(book.readBlock(1, 1, 1, 10, 10, b, &why), !c.cells.isEmpty()) << why.toStdString();
        if (c.cells.isEmpty()) {
            EXPECT_EQ(why, xlsUnreadableText());
            continue;
        }
        EXPECT_EQ(listed(b), c.cells);
        // Read as a number, the text is damage named with its place and value.
        FieldReport report(xls);
        std::int64_t v = 0;
        EXPECT_FALSE(readCellField(report, QStringLiteral("Лист"), 1, 2, b.cell(1, 2), kField32, v, false));
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report.damages()[0].value, QStringLiteral("nan"));
    }
    setXlsToolRunner({});
}

// Cells whose shared string cannot be had, and texts too long for any cell:
// the block that needs them is refused, in Russian alone, and a block that
// needs none of them is read.
TEST_F(WorkbookReaderTest, ABlockWhoseStringsCannotBeHadIsRefusedAsDamaged) {
    const QByteArray fine = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ok</t></is></c></row>)";
    auto strRow = [](const QByteArray& index) { return R"(<row r="2"><c r="B2" t="s"><v>)" + index + "</v></c></row>"; };
    const QByteArray sst = "<sst><si><t>a</t></si><si><t>b</t></si></sst>";
    const QByteArray bomb = "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><sst><si><t>&f;</t></si><si><t>b</t></si></sst>";
    const QString strings = S(u"файл повреждён (строки книги)");
    const QString tooLong = S(u"файл слишком велик или повреждён (лист «Лист»)");
    struct Case {
        const char* what;
        QByteArray rows, strings;
        QString error;
    } cases[] = {
        {"an index past the end of the list", strRow("2"), sst, strings},
        {"an index that is no number", strRow("x1"), sst,
         S(u"файл повреждён (лист «Лист», ячейка B2 = \"x1\": не число (номер строки книги, допустимо 0..2147483647))")},
        {"a negative index", strRow("-1"), sst,
         S(u"файл повреждён (лист «Лист», ячейка B2 = \"-1\": вне пределов поля (номер строки книги, допустимо "
           u"0..2147483647))")},
        {"no list at all", strRow("0"), {}, strings},
        {"a list of entities that expand without end", strRow("0"), bomb, strings},
        {"one cell of 2 MB of blanks",
         R"(<row r="2"><c r="B2" t="inlineStr"><is><t>)" + QByteArray(2 << 20, ' ') + "x</t></is></c></row>", sst, tooLong},
        {"an attribute of 2 MB", R"(<row r="2"><c r="B2" s=")" + QByteArray(2 << 20, '1') + R"("><v>1</v></c></row>)", sst,
         tooLong},
        {"a shared string whose runs together pass what a cell holds", strRow("0"),
         "<sst><si><r><t>" + QByteArray(20000, 'a') + "</t></r><r><t>" + QByteArray(20000, 'a') +
             "</t></r></si><si><t>b</t></si></sst>",
         S(u"файл слишком велик или повреждён (строка книги 0 длиннее 32767 знаков)")},
        {"an inline text whose runs together pass what a cell holds",
         R"(<row r="2"><c r="B2" t="inlineStr"><is><r><t>)" + QByteArray(20000, 'a') + "</t></r><r><t>" +
             QByteArray(20000, 'a') + "</t></r></is></c></row>",
         sst, S(u"файл слишком велик или повреждён (лист «Лист», ячейка B2 длиннее 32767 знаков)")},
        {"the index of a string that is there", strRow("1"), sst, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
        writeXlsx(path, sheetXml(fine + c.rows), c.strings);
        WorkbookReader book;
        QString why;
        ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
        SheetBlock b;
        // The first row alone needs nothing of the damage.
        ASSERT_TRUE(book.readBlock(1, 1, 1, 1, 2, b, &why)) << why.toStdString();
        EXPECT_EQ(b.text(1, 1), QStringLiteral("ok"));
        EXPECT_EQ(book.readBlock(1, 1, 1, 2, 2, b, &why), c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(b.text(2, 2), QStringLiteral("b"));
            continue;
        }
        EXPECT_EQ(why, c.error);
        EXPECT_TRUE(b.cells().empty());
    }
}

// The longest text a cell holds is read whole, runs together; the format's
// escapes are undone ("_x000D_" a carriage return, "_x005F_" a "_" that
// would start one), in shared and inline texts alike.
TEST_F(WorkbookReaderTest, TextsAreReadWholeWithTheirEscapesUndone) {
    const QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                            R"(<c r="C1" t="inlineStr"><is><t>Tab_x0009_and_x000d_CR</t></is></c>)"
                            R"(<c r="D1" t="str"><v>f_x000A_</v></c></row>)";
    const QByteArray strings = "<sst><si><r><t>" + QByteArray(30000, 'a') + "</t></r><r><t>" + QByteArray(2767, 'b') +
                               "</t></r></si><si><t>Value_x000D_of _x005F_x0041_ and _x41_</t></si></sst>";
    const QString path = dir.filePath(QStringLiteral("escapes.xlsx"));
    writeXlsx(path, sheetXml(rows), strings);
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 1, 4, b, &why)) << why.toStdString();
    EXPECT_EQ(b.text(1, 1).size(), 32767);
    EXPECT_EQ(b.text(1, 2), QStringLiteral("Value\rof _x0041_ and _x41_"));
    EXPECT_EQ(b.text(1, 3), QStringLiteral("Tab\tand\rCR"));
    EXPECT_EQ(b.text(1, 4), QStringLiteral("f\n"));
    // The writer escapes only what the format needs, and every text reads back.
    for (const QString& t : {QStringLiteral("plain"), QStringLiteral("a\rb"), QStringLiteral("_x0041_"),
                             QStringLiteral("__x000D__"), QStringLiteral("x\x01\x1F\ty\n"), QStringLiteral("_x12")}) {
        EXPECT_EQ(undoCellTextEscapes(escapeCellText(t)), t) << t.toStdString();
    }
    EXPECT_EQ(escapeCellText(QStringLiteral("plain_text\tline\n")), QStringLiteral("plain_text\tline\n"));
    EXPECT_EQ(escapeCellText(QStringLiteral("a\rb")), QStringLiteral("a_x000D_b"));
    EXPECT_EQ(escapeCellText(QStringLiteral("_x0041_")), QStringLiteral("_x005F_x0041_"));
}

TEST_F(WorkbookReaderTest, RefusalsAreInRussianAlone) {
    const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
    writeXlsx(path, sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), {}, "<workbook><sheets><sheet name=");
    WorkbookReader book;
    QString why;
    EXPECT_FALSE(book.open(path, &why));
    EXPECT_EQ(why, S(u"файл повреждён (список листов)"));
    EXPECT_FALSE(book.open(dir.filePath(QStringLiteral("gone.xlsx")), &why));
    EXPECT_EQ(why, S(u"файл не найден"));
}

// Numbers read as the spreadsheet's text of them converts: whole numbers,
// a negative zero, leading zeros and the forms only a full conversion reads.
TEST_F(WorkbookReaderTest, NumbersReadAsTheirTextConverts) {
    const char* values[] = {"0", "-0", "007", "-42", "123456789012345", "1234567890123456789", "1e3", "-2.5", " 12 ", "+5"};
    std::vector<QByteArray> cells;
    for (const char* v : values) cells.push_back(QByteArray("><v>") + v + "</v>");
    const SheetBlock b = readColumnA(dir.filePath(QStringLiteral("numbers.xlsx")), cells);
    int r = 0;
    for (const char* v : values) {
        SCOPED_TRACE(v);
        const SheetCell* c = b.cell(++r, 1);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->kind, SheetCell::Number);
        const double expected = QString::fromLatin1(v).toDouble();
        EXPECT_EQ(c->number, expected);
        EXPECT_EQ(std::signbit(c->number), std::signbit(expected));
    }
}

// Cells naming one shared string hold one text between them, and a refused
// cell's report holds the cell's own: a sheet of many cells naming one long
// string costs the string once, not once per cell.
TEST_F(WorkbookReaderTest, CellsNamingOneStringShareItsText) {
    const SheetBlock b = readColumnA(dir.filePath(QStringLiteral("one.xlsx")), std::vector<QByteArray>(3, " t=\"s\"><v>0</v>"),
                                     "<sst><si><t>" + QByteArray(32767, 'x') + "</t></si></sst>");
    ASSERT_EQ(b.text(1, 1).size(), 32767);
    EXPECT_EQ(b.cell(1, 1)->text.constData(), b.cell(3, 1)->text.constData());
    FieldReport report;
    std::int64_t v = 0;
    EXPECT_FALSE(readCellField(report, QStringLiteral("Лист"), 1, 1, b.cell(1, 1), kFieldU8, v, false));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report.damages()[0].value.constData(), b.cell(1, 1)->text.constData());
}

// Texts the console's 8-bit files cannot hold are named up to ten for the
// whole book, whatever the number of its sheets, then counted.
TEST_F(WorkbookReaderTest, TextsOutsideCp1251AreNamedUpToTenPerBook) {
    const QString path = dir.filePath(QStringLiteral("omega.xlsx"));
    const SheetBlock b = readColumnA(
        path, std::vector<QByteArray>(6, " t=\"inlineStr\"><is><t>" + QStringLiteral(u"Ток Ω").toUtf8() + "</t></is>"));
    Not8BitTexts texts(path);
    texts.check(QStringLiteral("A"), b);
    texts.check(QStringLiteral("B"), b);
    texts.finish();
    const QStringList lines = ui.sink.logLines();
    ASSERT_EQ(lines.size(), 11) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[9].contains(S(u"лист «B», ячейка A4: символы «Ω» текста «Ток Ω»"))) << lines[9].toStdString();
    EXPECT_EQ(lines[10], S(u"Книга %1: таких ячеек всего 12").arg(path));
}

// A long string list is scanned ahead for where its strings may start: a
// block wanting a string the list cannot hold is refused without the list
// being parsed that far, while every string it holds is read as before, under
// prefixed names too. A list with a document type of its own, whose entities
// no scan can count, is read to a lower limit instead.
TEST_F(WorkbookReaderTest, ALongStringListIsRefusedAheadOnlyWhenItCannotHoldTheString) {
    // Some 11 MB of numbered strings, which pack no better than a quarter:
    // the list may inflate to the strings' own limit, well past 8 MB.
    constexpr int n = 500000;
    auto list = [](const QByteArray& head, const QByteArray& prefix, const QByteArray& tail) {
        QByteArray xml = head;
        xml.reserve(12 << 20);
        for (int i = 0; i < n; ++i)
            xml += "<" + prefix + "si><" + prefix + "t>s" + QByteArray::number(i) + "</" + prefix + "t></" + prefix + "si>";
        return xml + tail;
    };
    const QByteArray plain = list("<sst>", "", "</sst>");
    const QByteArray prefixed = list(R"(<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)", "x:",
                                     "</x:sst>");
    const QByteArray declared = list(R"(<!DOCTYPE sst [<!ENTITY e "s">]><sst>)", "", "</sst>");
    // A comment of as many string starts as the list has, before the document
    // type: the scan ahead counts enough before it meets the type.
    QByteArray comment = "<!--";
    for (int i = 0; i < n; ++i) comment += "<si>";
    const QByteArray commented = list(comment + R"(--><!DOCTYPE sst [<!ENTITY e "s">]><sst>)", "", "</sst>");
    const QString damaged = S(u"файл повреждён (строки книги)");
    const QString tooLarge = S(u"файл слишком велик или повреждён (строки книги)");
    struct Case {
        const char* what;
        const QByteArray& strings;
        int index;
        QString error;
    } cases[] = {
        {"the last string", plain, n - 1, {}},
        {"a string past the list's end", plain, n, damaged},
        {"the last string under a prefix", prefixed, n - 1, {}},
        {"a string past the end under a prefix", prefixed, n, damaged},
        {"an early string of a list with a document type", declared, 10, {}},
        {"a string of such a list past its lower limit", declared, n - 1, tooLarge},
        {"the same, the type behind a comment of string starts", commented, n - 1, tooLarge},
    };
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeXlsx(path, sheetXml(R"(<row r="1"><c r="A1" t="s"><v>)" + QByteArray::number(c.index) +
                                 R"(</v></c></row><row r="2"><c r="A2" t="s"><v>10</v></c></row>)"),
                  c.strings);
        WorkbookReader book;
        QString why;
        ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
        SheetBlock b;
        EXPECT_EQ(book.readBlock(1, 1, 1, 1, 1, b, &why), c.error.isEmpty()) << why.toStdString();
        if (c.error.isEmpty()) EXPECT_EQ(b.text(1, 1), QStringLiteral("s%1").arg(c.index));
        else EXPECT_EQ(why, c.error);
        // A later block wanting a string the list holds is read all the same.
        ASSERT_TRUE(book.readBlock(1, 2, 1, 1, 1, b, &why)) << why.toStdString();
        EXPECT_EQ(b.text(1, 1), QStringLiteral("s10"));
    }
}

TEST_F(WorkbookReaderTest, MembersThatInflateTooFarOrUnderstateTheirSizeAreRefused) {
    // Blanks pack a thousandfold: 10 MB of them fit in some 10 KB, past the
    // 8 MB any member may hold whatever its packed size.
    const QByteArray blanks(10 << 20, ' ');
    const QByteArray row = R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)";
    const QByteArray sst = "<sst><si><t>a</t></si><si><t>b</t></si></sst>";
    const QString sheetTooLarge = S(u"файл слишком велик или повреждён (лист «Лист»)");
    struct Case {
        const char* what;
        QByteArray sheet, strings, workbook;
        bool understate;
        QString openError, blockError;
    } cases[] = {
        {"a sheet of blanks before its rows", "<worksheet><sheetData>" + blanks + row + "</sheetData></worksheet>", sst, {},
         false, {}, sheetTooLarge},
        {"a sheet whose headers understate its size", sheetXml(row), sst, {}, true, {}, sheetTooLarge},
        {"shared strings of blanks", sheetXml(row), "<sst><si><t>a</t></si>" + blanks + "<si><t>b</t></si></sst>", {}, false,
         {}, S(u"файл слишком велик или повреждён (строки книги)")},
        {"a sheet list of blanks", sheetXml(row), sst,
         "<workbook><sheets>" + QByteArray(5 << 20, ' ') + R"(<sheet name="x" sheetId="1"/></sheets></workbook>)", false,
         S(u"файл слишком велик или повреждён (список листов)"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
        writeXlsx(path, c.sheet, c.strings, c.workbook);
        if (c.understate) understateSize(path, "xl/worksheets/sheet1.xml", 20);
        EXPECT_LT(QFileInfo(path).size(), 200 << 10);
        WorkbookReader book;
        QString why;
        ASSERT_EQ(book.open(path, &why), c.openError.isEmpty()) << why.toStdString();
        if (!c.openError.isEmpty()) {
            EXPECT_EQ(why, c.openError);
            continue;
        }
        SheetBlock b;
        EXPECT_FALSE(book.readBlock(1, 1, 1, 6500, 100, b, &why));
        EXPECT_EQ(why, c.blockError);
    }
}

const char* const kXlsBook = R"(
import xlwt, sys
book = xlwt.Workbook(encoding='utf-8')
s = book.add_sheet('Лист данных')
s.write(0, 0, 'Пуск\tс табуляцией\nи строкой')
s.write(0, 1, 65001)
s.write(1, 0, -2.5)
s.write(2, 2, 'обратная \\ черта')
book.add_sheet('второй').write(0, 0, 'x')
book.save(sys.argv[1])
)";

TEST_F(WorkbookReaderTest, AnOldBinaryWorkbookIsReadInAProcessOfItsOwn) {
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    ASSERT_FALSE(runPython(QString::fromUtf8(kXlsBook), {path}).isNull());
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(path, &why)) << why.toStdString();
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.sheetName(1), S(u"Лист данных"));
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(1, 1, 1, 2200, 80, b, &why)) << why.toStdString();
    EXPECT_EQ(b.cells().size(), 4u);
    EXPECT_EQ(b.text(1, 1), S(u"Пуск\tс табуляцией\nи строкой"));
    EXPECT_EQ(b.text(1, 2), QStringLiteral("65001"));
    EXPECT_EQ(b.text(2, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(b.text(3, 3), S(u"обратная \\ черта"));
    ASSERT_TRUE(book.readBlock(1, 2, 1, 1, 1, b, &why));
    EXPECT_EQ(b.text(1, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(b.cells().size(), 1u);
}

// An `.xls` is read by one start of the tool, which gives every sheet whole
// when the book is opened; a block taken from that is what a start of the
// tool for the block alone gives: the same cells (a formula's kind, a
// logical, a text past the sheet's last column) and merged ranges, whatever
// corner the block has.
TEST_F(WorkbookReaderTest, AnXlsBlockTakenFromTheWholeSheetIsTheToolsOwnBlock) {
    const QString path = dir.filePath(QStringLiteral("sheets.xls"));
    ASSERT_FALSE(runPython(QStringLiteral(R"(
import xlwt, sys
book = xlwt.Workbook(encoding='utf-8')
for k in range(3):
    s = book.add_sheet('Лист %d' % k)
    for r in range(40):
        for c in range(6):
            m = (r + c + k) % 5
            if m == 0: s.write(r, c, r * 1.25 + c)
            elif m == 1: s.write(r, c, 'т%d' % r)
            elif m == 2: s.write(r, c, bool(r % 2))
            elif m == 3: s.write(r, c, xlwt.Formula('A1+%d' % r))
    s.write_merge(2, 4, 7, 9, 'слито')
    s.write_merge(60, 61, 1, 2, 'm')
    s.write(70, 200, xlwt.Formula('"x"&"y"'))
book.save(sys.argv[1])
)"), {path}).isNull());
    const auto read = [&](int sheet, int r0, int c0, int rows, int cols) {
        WorkbookReader book;
        QString why;
        SheetBlock b;
        if (!book.open(path, &why) || !book.readBlock(sheet, r0, c0, rows, cols, b, &why)) return why;
        QString away;
        for (int r = 1; r <= std::min(rows, 80); ++r)
            for (int c = 1; c <= std::min(cols, 20); ++c)
                if (b.mergedAway(r, c)) away += QStringLiteral(" %1,%2").arg(r).arg(c);
        return listed(b) + QStringLiteral(" | away") + away;
    };
    const struct {
        int sheet, r0, c0, rows, cols;
    } blocks[] = {{1, 1, 1, 2200, 80}, {2, 1, 1, 10, 3}, {3, 5, 2, 20, 4}, {1, 3, 8, 2, 2},
                  {2, 4, 9, 30, 30}, {3, 61, 2, 5, 300}, {1, 71, 190, 1, 20}, {2, 100, 100, 5, 5}};
    std::vector<QString> whole;
    for (const auto& k : blocks) whole.push_back(read(k.sheet, k.r0, k.c0, k.rows, k.cols));
    // A stand-in that starts the tool itself is asked for each block alone.
    const QString tool = QStringLiteral(MOVRA_BINARY_DIR "/movra-xlsread");
    int starts = 0;
    setXlsToolRunner([&](const QStringList& arguments) {
        ++starts;
        QProcess p;
        p.start(tool, arguments);
        XlsToolRun run;
        run.ended = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
        run.exitCode = p.exitCode();
        run.output = p.readAllStandardOutput();
        return run;
    });
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        const auto& k = blocks[i];
        SCOPED_TRACE(testing::Message() << k.sheet << " " << k.r0 << "," << k.c0 << " " << k.rows << "x" << k.cols);
        EXPECT_EQ(read(k.sheet, k.r0, k.c0, k.rows, k.cols).toStdString(), whole[i].toStdString());
    }
    setXlsToolRunner({});
    EXPECT_EQ(starts, 2 * int(std::size(blocks)));
    EXPECT_TRUE(whole[0].contains(QStringLiteral("1,1=#")) && whole[3].contains(QStringLiteral("1,1=слито")) &&
                whole[6].startsWith(QStringLiteral("1,12=")) && whole[3].contains(QStringLiteral("away 1,2")))
        << whole[0].toStdString() << "\n" << whole[3].toStdString() << "\n" << whole[6].toStdString();
}

TEST_F(WorkbookReaderTest, XlsFilesTheLibraryReadsPastItsBuffersOnAreRefused) {
    // Directory entries whose name lengths run far past the sector the
    // library holds them in (the third entry; the first, the root), read
    // from the stack beyond it: refused with the usual message, whether the
    // tool notices or its sanitizer ends it.
    for (const char* name : {"workbooks/xls-codepage-overread.xls", "workbooks/xls-codepage-overread-root.xls"}) {
        SCOPED_TRACE(name);
        WorkbookReader book;
        QString why;
        EXPECT_FALSE(book.open(fixturePath(QString::fromLatin1(name)), &why));
        EXPECT_EQ(why, xlsUnreadableText());
        EXPECT_EQ(book.sheetCount(), 0);
        SheetCells cells;
        EXPECT_FALSE(readFirstSheet(fixturePath(QString::fromLatin1(name)), 65002, 3, cells));
        EXPECT_TRUE(cells.empty());
    }
}

// A sound `.xls` holding a chart sheet (LibreOffice's copy of a book with a
// chart sheet «Диаграмма» in front of the list «1», which it writes as a
// sheet holding a chart): the library gives up on it, so it is refused
// naming that sheet, never read as a book of no sheets.
TEST_F(WorkbookReaderTest, AnXlsWithAChartSheetIsRefusedNamingIt) {
    const QString path = fixturePath(QStringLiteral("workbooks/xls-chart-sheet.xls"));
    WorkbookReader book;
    QString why;
    EXPECT_FALSE(book.open(path, &why));
    EXPECT_EQ(why, QStringLiteral(u"на листе «Диаграмма» книги .xls есть диаграмма (или это лист диаграммы), а книгу "
                                  u".xls с диаграммой программа не читает: сохраните книгу в формате .xlsx или удалите "
                                  u"диаграмму"));
    EXPECT_EQ(book.sheetCount(), 0);
}

TEST_F(WorkbookReaderTest, AFailingXlsReaderLeavesAClearMessage) {
    // A file the old reader once read outside its buffers on: whatever the
    // library does with it, the program is still here to say so.
    {
        WorkbookReader book;
        QString why;
        if (book.open(fixturePath(QStringLiteral("workbooks/xls-codepage-overread.xls")), &why)) {
            SheetBlock b;
            for (int s = 1; s <= book.sheetCount(); ++s) book.readBlock(s, 1, 1, 6500, 100, b, &why);
        } else {
            EXPECT_EQ(why, xlsUnreadableText());
        }
    }
    // Stand-ins for the tool that crash, hang, answer half or nothing.
    const QString xls = dir.filePath(QStringLiteral("any.xls"));
    writeAll(xls, "\xD0\xCF\x11\xE0 not read by the stand-ins");
    const QString tool = dir.filePath(QStringLiteral("tool.sh"));
    const char* const scripts[] = {
        "kill -SEGV $$",
        "exec sleep 30",
        "printf 'S\\tLeft half'",
        "printf 'S\\tx\\nE\\n'; kill -ABRT $$",
        "exit 0",
    };
    setXlsReadTimeLimit(300);
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        writeAll(tool, QByteArray("#!/bin/sh\n") + script + "\n");
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setXlsReaderTool(tool);
        QElapsedTimer t;
        t.start();
        WorkbookReader book;
        QString why;
        EXPECT_FALSE(book.open(xls, &why));
        EXPECT_EQ(why, xlsUnreadableText());
        EXPECT_EQ(book.sheetCount(), 0);
        EXPECT_LT(t.elapsed(), 10000);
    }
    setXlsReaderTool(dir.filePath(QStringLiteral("missing-tool")));
    WorkbookReader book;
    QString why;
    EXPECT_FALSE(book.open(xls, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("movra-xlsread"))) << why.toStdString();
    setXlsReaderTool(QString());
    setXlsReadTimeLimit(5000);
}


// A formula without its saved result is a kind of its own, reported alike by
// the block and the cell: kept (not empty), holding no value and no text. A
// cell under a merged range is merged away; the range's first cell is not.
// Through a column table, each is damage named with its cell, a blank too
// unless the column says what it means.
TEST_F(WorkbookReaderTest, NoValueAndMergedCellsAreToldApartFromEmptyOnesAndRefusedThroughTheColumnTable) {
    const QString path = dir.filePath(QStringLiteral("kinds.xlsx"));
    writeXlsx(path, "<worksheet><sheetData>"
                    "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c><c r=\"B1\" t=\"e\"><v>#VALUE!</v></c><c r=\"C1\"><v>5</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\"><v>7</v></c><c r=\"C2\"><v>9</v></c></row>"
                    "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A2:B2\"/></mergeCells></worksheet>");
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 3, 3, b));
    ASSERT_NE(b.cell(1, 1), nullptr);
    EXPECT_EQ(b.cell(1, 1)->kind, SheetCell::NoResult);
    EXPECT_TRUE(b.cell(1, 1)->noValue);
    EXPECT_FALSE(b.isEmpty(1, 1));
    EXPECT_EQ(b.text(1, 1), QString());
    EXPECT_TRUE(b.cell(1, 2)->noValue);
    EXPECT_FALSE(b.mergedAway(2, 1));  // the range's own first cell
    EXPECT_TRUE(b.mergedAway(2, 2));
    EXPECT_FALSE(b.mergedAway(1, 2));

    const SheetTable table(QStringLiteral("Лист"), 1,
                           {numberColumn(1, QStringLiteral("a"), kFieldU16), numberColumn(2, QStringLiteral("b"), kFieldU16),
                            numberColumn(3, QStringLiteral("c"), kFieldU16, BlankCell::Keeps)});
    const DeclaredBookForTest declared({QStringLiteral("kinds"), {table}});
    const struct {
        int row, col;
        bool read;
        const char16_t* named;  // in the report
    } cases[] = {
        {1, 1, false, u"ячейка A1"},  // a formula without its value
        {1, 2, false, u"ячейка B1 = \"#VALUE!\""},
        {2, 2, false, u"ячейка B2"},  // merged away
        {3, 1, false, u"ячейка A3"},  // blank where a value must stand
        {3, 3, true, nullptr},        // blank that keeps the value
        {2, 3, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col * 10 + c.row);
        FieldReport report(path);
        SheetCellDoor door(b, table, report);
        std::int64_t v = 42;
        EXPECT_EQ(door.number(c.row, c.col, v), c.read);
        if (c.named) {
            ASSERT_EQ(report.size(), 1u);
            EXPECT_TRUE(report.damages()[0].message().contains(QString::fromUtf16(c.named)))
                << report.damages()[0].message().toStdString();
            EXPECT_EQ(v, 42);
        } else {
            EXPECT_TRUE(report.clean());
        }
    }
    // The last row holding anything in the table's columns: a row of a cell
    // without value counts, for it is read and refused.
    FieldReport report(path);
    SheetCellDoor door(b, table, report);
    EXPECT_EQ(door.lastRow(), 2);
    EXPECT_FALSE(door.rowBlank(1));
}


// The door reads only through a table a registered importer declares, as it
// reads (first row, row key, and each column's name, kind, range and blank
// rule; on its own sheet some of the columns, wherever they stand, else all
// of them in their places): through any other the book is refused at once,
// naming the sheet, and no cell is read.
TEST_F(WorkbookReaderTest, TheCellDoorReadsOnlyThroughATableARegisteredImporterDeclares) {
    const SheetTable message = messageWorkbookTables().sheets.at(0);
    const auto with = [&](auto change) {
        SheetTable t = message;
        change(t);
        return t;
    };
    const SheetTable own(QStringLiteral("Свой"), 2, {numberColumn(1, QStringLiteral("n"), kFieldU8)});
    const struct {
        const char* what;
        SheetTable table;
        bool declared;
    } cases[] = {
        {"as registered", message, true},
        {"another sheet name", with([](SheetTable& t) { t.sheet = QStringLiteral("Другой"); }), true},
        {"fewer columns", with([](SheetTable& t) { t.columns.pop_back(); }), true},
        {"a column moved", with([](SheetTable& t) { t.columns[1].col = 5; }), true},
        {"fewer columns on another sheet", with([](SheetTable& t) {
             t.sheet = QStringLiteral("Другой");
             t.columns.pop_back();
         }), false},
        {"a column moved on another sheet", with([](SheetTable& t) {
             t.sheet = QStringLiteral("Другой");
             t.columns[1].col = 5;
         }), false},
        {"a blank rule changed", with([](SheetTable& t) { t.columns[0].blank = BlankCell::Keeps; }), false},
        {"a range changed", with([](SheetTable& t) { t.columns[0].range = kFieldU16; }), false},
        {"a column renamed", with([](SheetTable& t) { t.columns[1].name += u'!'; }), false},
        {"a column added", with([](SheetTable& t) { t.columns.push_back(textColumn(3, QStringLiteral("x"))); }), false},
        {"another first row", with([](SheetTable& t) { t.firstRow = 2; }), false},
        {"a row key", with([](SheetTable& t) { t.rowKey = QStringLiteral("k"); }), false},
        {"a table of its own", own, false},
    };
    WorkbookWriter w;
    w.setNumber(1, 3, 1, 7);
    w.setText(1, 3, 2, QStringLiteral("текст"));
    const QString path = dir.filePath(QStringLiteral("declared.xlsx"));
    ASSERT_TRUE(w.save(path));
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 3, 2, b));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FieldReport report(path);
        SheetCellDoor door(b, c.table, report);
        EXPECT_EQ(door.declared(), c.declared);
        std::int64_t code = 42;
        QString text;
        const bool read = door.number(3, 1, code) & door.text(3, c.table.columns.back().col, text);
        if (c.declared) {
            EXPECT_TRUE(read && report.clean()) << report.summary().toStdString();
            EXPECT_EQ(code, 7);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(code, 42);
        EXPECT_TRUE(text.isEmpty());
        ASSERT_EQ(report.size(), 1u) << report.summary().toStdString();
        EXPECT_TRUE(report.damages()[0].message().contains(
            QStringLiteral(u"лист «%1»: отсутствует (таблица листа «%1» не объявлена)").arg(c.table.sheet)))
            << report.damages()[0].message().toStdString();
    }
    // A test's own table is declared while its declaration lives, and only then.
    {
        const DeclaredBookForTest declared({QStringLiteral("own"), {own}});
        FieldReport report(path);
        EXPECT_TRUE(SheetCellDoor(b, own, report).declared());
    }
    FieldReport report(path);
    EXPECT_FALSE(SheetCellDoor(b, own, report).declared());
}

// The `.xls` tool gives an error value as a record of its own: it holds no
// value; a text spelled as one is a text, as in an `.xlsx`.
TEST_F(WorkbookReaderTest, AnXlsErrorValueHoldsNoValueAndATextSpelledAsOneIsAText) {
    const QString xls = dir.filePath(QStringLiteral("errors.xls"));
    writeAll(xls, "\xD0\xCF\x11\xE0 not read by the stand-in");
    setXlsToolRunner([&](const QStringList& arguments) {
        XlsToolRun run;
        run.ended = true;
        run.exitCode = 0;
        run.output = arguments.size() == 1 ? QByteArray("S\tЛист\nE\n")
                                           : QByteArray("R\t1\t1\t#VALUE!\nT\t1\t2\t #REF! \nT\t1\t3\t#VALUE\nE\n");
        return run;
    });
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(xls) && book.readBlock(1, 1, 1, 1, 3, b));
    EXPECT_EQ(listed(b), QStringLiteral("1,1=!#VALUE!;1,2= #REF! ;1,3=#VALUE"));
    setXlsToolRunner({});
}


// What FreeXL alone does not tell, read from the book's own records: a
// logical constant (FreeXL: the number 1), a formula's logical, error or text
// result (FreeXL: nothing) and a hidden sheet. The book as LibreOffice saves
// it and as xlwt writes it.
TEST_F(WorkbookReaderTest, AnXlsLogicalErrorOrFormulaTextIsReadAsWhatItIsAndAHiddenSheetIsKnown) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    const QString xlsx = dir.filePath(QStringLiteral("typed.xlsx"));
    ASSERT_FALSE(runPython(QStringLiteral(
                               "import openpyxl, sys\n"
                               "wb = openpyxl.Workbook()\n"
                               "old = wb.active; old.title = 'Старый'; old['A3'] = 1; old.sheet_state = 'hidden'\n"
                               "ws = wb.create_sheet('1')\n"
                               "ws['A1'] = True; ws['B1'] = '=1/0'; ws['C1'] = '=1=1'; ws['D1'] = '=\"abc\"'\n"
                               "ws['E1'] = False; ws['F1'] = '=2*3'; ws['G1'] = 'текст'\n"
                               "ws['H1'] = True; ws['H1'].number_format = '@'\n"
                               "ws['I1'] = 'над двумя'; ws.merge_cells('I1:J1')\n"
                               "wb.active = 1\n"
                               "wb.save(sys.argv[1])\n"),
                           {xlsx})
                     .isNull());
    const QString xls = sofficeConvert(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    ASSERT_FALSE(xls.isEmpty());
    WorkbookReader book;
    QString why;
    ASSERT_TRUE(book.open(xls, &why)) << why.toStdString();
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_TRUE(book.sheetHidden(1));
    EXPECT_FALSE(book.sheetHidden(2));
    SheetBlock b;
    ASSERT_TRUE(book.readBlock(2, 1, 1, 1, 10, b, &why)) << why.toStdString();
    const auto typed = [&](int col) { return b.cell(1, col) ? int(b.cell(1, col)->typed) : -1; };
    EXPECT_EQ(typed(1), int(SheetCell::Boolean));
    ASSERT_TRUE(b.cell(1, 2));
    EXPECT_TRUE(b.cell(1, 2)->noValue);
    EXPECT_EQ(b.cell(1, 2)->text, QStringLiteral("#DIV/0!"));
    EXPECT_EQ(typed(3), int(SheetCell::Boolean));
    EXPECT_EQ(b.text(1, 4), QStringLiteral("abc"));
    EXPECT_EQ(typed(5), int(SheetCell::Boolean));
    EXPECT_EQ(b.text(1, 6), QStringLiteral("6"));
    EXPECT_EQ(b.text(1, 7), S(u"текст"));
    // A logical in a cell shown as text is kept by LibreOffice as the
    // formula TRUE() whose result record holds the number 1: a logical.
    EXPECT_EQ(typed(8), int(SheetCell::Boolean));
    ASSERT_TRUE(b.cell(1, 8));
    EXPECT_TRUE(b.cell(1, 8)->formula);
    EXPECT_TRUE(b.cell(1, 6) && b.cell(1, 6)->formula);
    EXPECT_FALSE(b.cell(1, 7)->formula);
    // The merged-cells record: J1 lies under I1's range.
    EXPECT_FALSE(b.mergedAway(1, 9));
    EXPECT_TRUE(b.mergedAway(1, 10));
    // The same book as .xlsx: the two readers agree.
    WorkbookReader twin;
    SheetBlock t;
    ASSERT_TRUE(twin.open(xlsx) && twin.readBlock(2, 1, 1, 1, 10, t));
    EXPECT_TRUE(twin.sheetHidden(1));
    for (int col = 1; col <= 10; ++col) {
        EXPECT_EQ(b.mergedAway(1, col), t.mergedAway(1, col)) << col;
        const SheetCell* a = b.cell(1, col);
        const SheetCell* x = t.cell(1, col);
        if (!x || x->kind == SheetCell::NoResult) continue;  // openpyxl keeps no formula result
        ASSERT_TRUE(a) << col;
        EXPECT_EQ(int(a->typed), int(x->typed)) << col;
        // (A logical constant is a formula only as LibreOffice keeps it in
        // the old format: a logical either way.)
        if (x->typed != SheetCell::Boolean) EXPECT_EQ(a->formula, x->formula) << col;
    }
}

// LibreOffice keeps a column of logical values in text cells, in the old
// format, as one shared formula TRUE() (or FALSE()) whose results are the
// numbers 1 and 0: every cell of it is a logical.
TEST_F(WorkbookReaderTest, AnXlsColumnOfLogicalsSharingOneFormulaIsLogicalInEveryCell) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    const QString xlsx = dir.filePath(QStringLiteral("shared.xlsx"));
    ASSERT_FALSE(runPython(QStringLiteral("import openpyxl, sys\n"
                                          "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '1'\n"
                                          "for r in range(1, 12):\n"
                                          "    for c, v in ((1, True), (2, False), (3, r)):\n"
                                          "        ws.cell(r, c).value = v; ws.cell(r, c).number_format = '@'\n"
                                          "wb.save(sys.argv[1])\n"),
                           {xlsx})
                     .isNull());
    const QString xls = sofficeConvert(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    ASSERT_FALSE(xls.isEmpty());
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(xls) && book.readBlock(1, 1, 1, 11, 3, b));
    for (int r = 1; r <= 11; ++r) {
        for (int c = 1; c <= 2; ++c) {
            ASSERT_TRUE(b.cell(r, c)) << r << "," << c;
            EXPECT_EQ(int(b.cell(r, c)->typed), int(SheetCell::Boolean)) << r << "," << c;
        }
        // The numbers beside them stay numbers.
        ASSERT_TRUE(b.cell(r, 3));
        EXPECT_EQ(int(b.cell(r, 3)->typed), int(SheetCell::Plain)) << r;
        EXPECT_EQ(b.text(r, 3), QString::number(r));
    }
}

// xlwt writes a logical constant as FreeXL reads it as a number, and a sheet
// of an xlwt book it hides.
TEST_F(WorkbookReaderTest, AnXlwtLogicalConstantIsNoNumber) {
    const QString xls = dir.filePath(QStringLiteral("xlwt.xls"));
    ASSERT_FALSE(runPython(QStringLiteral("import xlwt, sys\n"
                                          "wb = xlwt.Workbook(encoding='utf-8')\n"
                                          "h = wb.add_sheet('скрытый'); h.write(0, 0, 5); h.visibility = 1\n"
                                          "ws = wb.add_sheet('1'); ws.set_selected(True); wb.set_active_sheet(1)\n"
                                          "ws.write(0, 0, True); ws.write(0, 1, False); ws.write(0, 2, 7)\n"
                                          "ws.row(0).set_cell_error(3, 0x2A)\n"
                                          "wb.save(sys.argv[1])\n"),
                           {xls})
                     .isNull());
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(xls) && book.readBlock(2, 1, 1, 1, 4, b));
    EXPECT_TRUE(book.sheetHidden(1));
    EXPECT_FALSE(book.sheetHidden(2));
    EXPECT_EQ(listed(b), QStringLiteral("1,1=#1;1,2=#0;1,3=#7;1,4=!#N/A"));
    ASSERT_TRUE(b.cell(1, 1) && b.cell(1, 2) && b.cell(1, 3));
    EXPECT_EQ(b.cell(1, 1)->typed, SheetCell::Boolean);
    EXPECT_EQ(b.cell(1, 2)->typed, SheetCell::Boolean);
    EXPECT_EQ(b.cell(1, 3)->typed, SheetCell::Plain);
}

// A formula's result is read by the cell's format, as a constant is: a
// number shown as a date or a time is a date. A formula stored without a
// computed value (xlwt stores the empty text for every one) is no value,
// never an empty cell, and a text formula whose record keeps a number is no
// value either. The results are put into the records by hand, as a
// spreadsheet program that computed them would store them.
TEST_F(WorkbookReaderTest, AnXlsFormulasDateResultIsADateAndAnUncomputedOneNoValue) {
    const QString xls = dir.filePath(QStringLiteral("formulas.xls"));
    ASSERT_FALSE(runPython(QStringLiteral(
                               "import xlwt, struct, sys\n"
                               "wb = xlwt.Workbook(encoding='utf-8')\n"
                               "ws = wb.add_sheet('1')\n"
                               "fmt = lambda f: xlwt.easyxf(num_format_str=f)\n"
                               "ws.write(0, 0, xlwt.Formula('DATE(1900,1,3)'), fmt('DD.MM.YYYY'))\n"
                               "ws.write(0, 1, xlwt.Formula('1+1'))\n"
                               "ws.write(0, 2, xlwt.Formula('2+3'), fmt('0.00'))\n"
                               "ws.write(0, 3, xlwt.Formula('1/2'), fmt('[h]:mm'))\n"
                               "ws.write(0, 4, xlwt.Formula('\"a\"&\"b\"'))\n"
                               "ws.write(0, 5, xlwt.Formula('45000+1'), fmt('\"день \"0'))\n"
                               "ws.write(0, 6, xlwt.Formula('\"1\"&\"2\"'), fmt('@'))\n"
                               "ws.write(0, 7, xlwt.Formula('UPPER(\"a\")'))\n"
                               "ws.write(0, 8, xlwt.Formula('\"7\"'))\n"
                               "wb.save(sys.argv[1])\n"
                               "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                               "results = {0: 4.0, 1: 2.0, 2: 5.0, 3: 0.5, 5: 45001.0, 6: 0.0, 7: 0.0, 8: 0.0}\n"
                               "i = 0\n"
                               "while True:\n"
                               "    i = data.find(b'\\x06\\x00', i)\n"
                               "    if i < 0: break\n"
                               "    n, r, c = struct.unpack('<3H', data[i + 2:i + 8])\n"
                               "    if 20 <= n < 64 and r == 0 and c in results and data[i + 10:i + 18] == bytes.fromhex('030000000000ffff'):\n"
                               "        data[i + 10:i + 18] = struct.pack('<d', results.pop(c))\n"
                               "    i += 2\n"
                               "assert not results, results\n"
                               "open(sys.argv[1], 'wb').write(bytes(data))\n"),
                           {xls})
                     .isNull());
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(xls) && book.readBlock(1, 1, 1, 1, 9, b));
    // E1, whose record keeps the empty text (what xlwt stores for a formula
    // it never worked out, and LibreOffice for =""), is a formula's empty
    // text, as an `.xlsx` keeps ="": no column takes a formula's text.
    EXPECT_EQ(listed(b), QStringLiteral("1,1=1900-01-03;1,2=#2;1,3=#5;1,4=12:00:00;1,5=;1,6=#45001;1,7=!0;1,8=!0;1,9=!0"));
    ASSERT_EQ(b.cells().size(), 9u);
    EXPECT_EQ(b.cell(1, 1)->typed, SheetCell::Date);
    EXPECT_EQ(b.cell(1, 2)->typed, SheetCell::Plain);
    EXPECT_EQ(b.cell(1, 3)->typed, SheetCell::Plain);
    EXPECT_EQ(b.cell(1, 4)->typed, SheetCell::Time);
    EXPECT_TRUE(b.cell(1, 5)->formula && b.cell(1, 5)->kind == SheetCell::Text);
    EXPECT_EQ(b.cell(1, 6)->typed, SheetCell::Plain);  // a quoted "д" shows no day
    // A text formula whose result record keeps the number 0 and no text (as
    // LibreOffice saves ="1"&"2" in a cell shown as text): its text is not in
    // the book, so it holds no value, never the number 0.
    for (int col = 7; col <= 9; ++col) EXPECT_TRUE(b.cell(1, col)->noValue && b.cell(1, col)->undecided) << col;
}

// ---------------------------------------------------------------- a formula's kind

// What a formula gives, by its text, worked out by hand: B1 holds a text, B2
// a logical value, B3 a number; anything else is of no known kind.
TEST(FormulaKindTest, AnExpressionGivesTheKindItsLastOperationMakes) {
    using formula::Kind;
    const auto cellKind = [](int row, int col) {
        if (col != 2) return Kind::Unknown;
        return row == 1 ? Kind::Text : row == 2 ? Kind::Logical : row == 3 ? Kind::Number : Kind::Unknown;
    };
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"1=1", Kind::Logical},           {"--(1=1)", Kind::Logical},        {"-(1=1)", Kind::Logical},
        {"(1=1)", Kind::Logical},         {"1+1", Kind::Number},             {"-1", Kind::Number},
        {"-B1", Kind::Unknown},           {"5%", Kind::Number},              {"B1", Kind::Text},
        {"B2", Kind::Logical},            {"$B$3", Kind::Number},            {"(B3)", Kind::Number},
        {"+B2", Kind::Logical},           {"B2+0", Kind::Number},            {"B1&\"\"", Kind::Text},
        {"\"1\"&\"2\"", Kind::Text},      {"\"a\"\"b\"", Kind::Text},        {"TRUE", Kind::Logical},
        {"TRUE()", Kind::Logical},        {"N(TRUE())", Kind::Number},       {"SUM(B3)", Kind::Number},
        {"IF(1,TRUE(),1)", Kind::Unknown}, {"IF(1,1,TRUE())", Kind::Unknown}, {"IF(1,\"a\",1)", Kind::Unknown},
        {"IF(1,2,3)", Kind::Number},      {"IF(B2,B1,\"x\")", Kind::Text},    {"IF(1,2)", Kind::Unknown},
        {"IF(1,1=1)", Kind::Logical},     {"CHOOSE(2,1,B3)", Kind::Number},  {"_xlfn.IFERROR(B1,\"\")", Kind::Text},
        {"VLOOKUP(1,A1:B3,2,0)", Kind::Unknown}, {"A1:B3", Kind::Unknown}, {"Sheet2!B3", Kind::Unknown},
        {"'Лист 2'!B3", Kind::Unknown},   {"Z99", Kind::Unknown},            {"#N/A", Kind::Unknown},
        {"UPPER(B1)", Kind::Text},        {"LEN(B1)>0", Kind::Logical},      {"DATE(2026,1,1)", Kind::Number},
        {"{1,2}", Kind::Unknown},         {"1+", Kind::Unknown},             {"SUM(1,", Kind::Unknown},
        {"", Kind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        formula::Tokens tokens;
        formula::parseFormulaText(c.text, 10, 3, tokens);
        EXPECT_EQ(int(formula::classify(tokens, cellKind)), int(c.kind));
        // The `.xls` tool's line of the same tokens reads back to the same kind.
        formula::Tokens back;
        ASSERT_TRUE(formula::readTokens(formula::writeTokens(tokens), back));
        EXPECT_EQ(int(formula::classify(back, cellKind)), int(c.kind));
    }
    formula::Tokens bad;
    for (const char* line : {"r0,1", "f9/1", "q", "n  n", "r1,2x"}) EXPECT_FALSE(formula::readTokens(line, bad)) << line;
}

// A cell's facts as the reader settles them: L a logical, N:<number>,
// T:<text>, ? a formula of no known kind (no value), ! another cell without
// a value, - none.
QString fact(const SheetBlock& b, int row, int col) {
    const SheetCell* c = b.cell(row, col);
    if (!c) return QStringLiteral("-");
    if (c->undecided) return QStringLiteral("?");
    if (c->noValue) return QStringLiteral("!");
    if (c->typed == SheetCell::Boolean) return QStringLiteral("L");
    return (c->kind == SheetCell::Number ? QStringLiteral("N:") : QStringLiteral("T:")) + sheetCellText(*c);
}

// One classifier in both readers: a book of formulas written by LibreOffice
// as `.xlsx` and as `.xls` reads to the kinds worked out by hand from the
// expressions, whatever kind each file records beside a result (LibreOffice
// writes =1=1 in a cell shown as text as a number, and --(1=1) elsewhere as
// a logical). In a cell shown as text an `.xls` keeps a text result as the
// number 0: no value there (a text column takes no formula in either format).
TEST_F(WorkbookReaderTest, OneClassifierDecidesAFormulasKindInXlsxAndXls) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    const struct {
        const char* formula;
        const char* general;  // in column A, a cell of the general format
        const char* asText;   // in column B, a cell shown as text ("@"); .xls where it differs after "|"
    } cases[] = {
        {"=1=1", "L", "L"},
        {"=--(1=1)", "L", "L"},
        {"=-(1=1)", "L", "L"},
        {"=(1=1)", "L", "L"},
        {"=D3", "T:txt", "T:txt|?"},
        {"=D4", "L", "L"},
        {"=D5", "N:7", "N:7"},
        {"=(D5)", "N:7", "N:7"},
        {"=+D4", "L", "L"},
        {"=D4+0", "N:1", "N:1"},
        {"=D6", "L", "L"},
        {"=IF(1,TRUE(),1)", "?", "?"},
        {"=IF(1,1,TRUE())", "?", "?"},
        {"=IF(1,\"a\",1)", "?", "?"},
        {"=IF(1,2,3)", "N:2", "N:2"},
        {"=TRUE()", "L", "L"},
        {"=\"1\"&\"2\"", "T:12", "T:12|?"},
        {"=N(TRUE())", "N:1", "N:1"},
        {"=SUM(D5)", "N:7", "N:7"},
        {"=Z999", "?", "?"},
        {"=VLOOKUP(7,D5:D5,1,0)", "?", "?"},
    };
    QString script = QStringLiteral("import openpyxl, sys\n"
                                    "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '1'\n"
                                    "ws['D3'] = 'txt'; ws['D4'] = True; ws['D5'] = 7; ws['D6'] = '=1=1'\n");
    int row = 10;
    for (const auto& c : cases) {
        script += QStringLiteral("ws['A%1'] = %2; ws['B%1'] = %2; ws['B%1'].number_format = '@'\n")
                      .arg(row++)
                      .arg(pyText(QString::fromUtf8(c.formula)));
    }
    // A column of one formula moved down (LibreOffice keeps it in an .xls as
    // one shared expression): each cell names the cell beside it.
    script += QStringLiteral("for r, v in ((40, 'txt'), (41, True), (42, 7)):\n"
                             "    ws.cell(r, 4).value = v; ws.cell(r, 1).value = '=D%d' % r\n");
    // Facts the two formats kept apart before: computed fractions (an .xls
    // keeps 3.0000000000000004 and 0.30000000000000004, an .xlsx of
    // LibreOffice 15 digits), a number whose format carries a unit text
    // (no time), a text spelled as an error value, a formula giving the
    // empty text.
    script += QStringLiteral("ws['A45'] = '=0.1*3*10'; ws['A46'] = '=0.1+0.2'\n"
                             "ws['A47'] = 2; ws['A47'].number_format = '0\" ms\"'\n"
                             "ws['A48'] = 5; ws['A48'].number_format = '0\\ \\m\\s'\n"
                             "ws['A49'] = '#N/A'; ws['A49'].data_type = 's'\n"
                             "ws['A50'] = '=\"\"'\n"
                             "wb.save(sys.argv[1])\n");
    const QString source = dir.filePath(QStringLiteral("kinds.xlsx"));
    ASSERT_FALSE(runPython(script, {source}).isNull());
    QDir(dir.path()).mkdir(QStringLiteral("lo"));
    const QString xls = sofficeConvert(source, QStringLiteral("xls"), QStringLiteral("xls"), dir.path());
    const QString xlsx = sofficeConvert(source, QStringLiteral("xlsx"), QStringLiteral("xlsx"), dir.filePath(QStringLiteral("lo")));
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_FALSE(xlsx.isEmpty());
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        const bool old = path.endsWith(QStringLiteral(".xls"));
        WorkbookReader book;
        SheetBlock b;
        QString why;
        ASSERT_TRUE(book.open(path, &why) && book.readBlock(1, 1, 1, 60, 5, b, &why)) << why.toStdString();
        row = 10;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.formula);
            const QStringList asText = QString::fromUtf8(c.asText).split(u'|');
            EXPECT_EQ(fact(b, row, 1), QString::fromUtf8(c.general));
            EXPECT_EQ(fact(b, row, 2), old && asText.size() > 1 ? asText[1] : asText[0]);
            EXPECT_TRUE(b.cell(row, 1) && b.cell(row, 1)->formula);
            ++row;
        }
        EXPECT_EQ(fact(b, 40, 1), QStringLiteral("T:txt"));
        EXPECT_EQ(fact(b, 41, 1), QStringLiteral("L"));
        EXPECT_EQ(fact(b, 42, 1), QStringLiteral("N:7"));
        ASSERT_TRUE(b.cell(45, 1) && b.cell(46, 1));
        EXPECT_EQ(b.cell(45, 1)->number, 3.0);
        EXPECT_EQ(b.cell(46, 1)->number, 0.3);
        EXPECT_EQ(fact(b, 47, 1), QStringLiteral("N:2"));
        EXPECT_EQ(fact(b, 48, 1), QStringLiteral("N:5"));
        EXPECT_EQ(fact(b, 49, 1), QStringLiteral("T:#N/A"));
        EXPECT_EQ(fact(b, 50, 1), QStringLiteral("T:"));
        EXPECT_TRUE(b.cell(50, 1) && b.cell(50, 1)->formula);
    }
}

// An `.xlsx` shared formula reads its expression from the range's first
// cell, moved to each cell (references without "$" move); every cell of an
// array formula's range is that formula's; a formula naming itself round a
// circle, or whose text is none, is of no known kind.
TEST_F(WorkbookReaderTest, AnXlsxSharedOrArrayFormulaIsReadAsItsRangesExpression) {
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    const QString read = readCorner(
        path,
        sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1" t="str"><f t="shared" ref="B1:B3" si="0">A1</f><v>a</v></c>)"
                 R"(<c r="C1" t="b"><f t="shared" ref="C1:C3" si="1">$A$3</f><v>1</v></c><c r="D1"><f t="array" ref="D1:D2">1=1</f><v>1</v></c></row>)"
                 R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="b"><f t="shared" si="0"/><v>1</v></c><c r="C2"><f t="shared" si="1"/><v>7</v></c><c r="D2"><v>1</v></c></row>)"
                 R"(<row r="3"><c r="A3"><v>7</v></c><c r="B3"><f t="shared" si="0"/><v>7</v></c><c r="C3"><f t="shared" si="9"/><v>7</v></c></row>)"
                 R"(<row r="4"><c r="A4"><f>A5</f><v>0</v></c><c r="B4"><f>1 +* 2</f><v>3</v></c><c r="C4" t="b"><f>1+1</f><v>1</v></c></row>)"
                 R"(<row r="5"><c r="A5"><f>A4</f><v>0</v></c></row>)"),
        {});
    // B1..B3 name A1..A3 (a text, a logical, a number); C1 and C2 name A3
    // (C1's file says a logical, its expression a number: no value); C3
    // names a shared index no cell gave; D1:D2 compare; A4 and A5 name each
    // other; B4 is no formula; C4 is a number its file calls a logical.
    EXPECT_EQ(read, QStringLiteral("1,1=a;1,2=a;1,3=!1;1,4=#1;2,1=#1;2,2=#1;2,3=#7;2,4=#1;3,1=#7;3,2=#7;3,3=!7;"
                                   "4,1=!0;4,2=!3;4,3=!1;5,1=!0"));
    WorkbookReader book;
    SheetBlock b;
    ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 10, 10, b));
    EXPECT_EQ(fact(b, 2, 2), QStringLiteral("L"));
    EXPECT_EQ(fact(b, 1, 4), QStringLiteral("L"));
    EXPECT_EQ(fact(b, 2, 4), QStringLiteral("L"));
    for (const auto& [r, c] : {std::pair{1, 3}, {3, 3}, {4, 1}, {4, 2}, {4, 3}, {5, 1}})
        EXPECT_EQ(fact(b, r, c), QStringLiteral("?")) << r << "," << c;
}

// A typed number (NUMBER, RK, a row of RK) is read by its cell's format as a
// formula's result is: shown as a date or a time (elapsed hours, a year, an
// era or a month name alone as well), it is a date or a time, never the bare
// number, and a refusal names a time as a time. Both readers, one table.
TEST_F(WorkbookReaderTest, ANumberShownAsADateOrATimeIsADateOrATime) {
    struct Case {
        const char* format;
        char shows;         // 'D' a date, 'T' a time, 'N' the number
        const char* time;   // a time's text for the number 2
    };
    const Case cases[] = {{"[h]", 'T', "48:00:00"}, {"h", 'T', "00:00:00"},  {"s", 'T', "00:00:00"},
                          {"mm", 'D', ""},          {"yy", 'D', ""},          {"mmmm", 'D', ""},
                          {"ddd", 'D', ""},         {"\"Год \"yyyy", 'D', ""}, {"[ss]", 'T', "48:00:00"},
                          {"[mm]:ss", 'T', "48:00:00"}, {"hh:mm", 'T', "00:00:00"}, {"0.00", 'N', ""},
                          {"\"день \"0", 'N', ""}, {"General", 'N', ""},     {"0%", 'N', ""},
                          // The year of an era; "e" is also a number's exponent.
                          {"e", 'D', ""},           {"ggge", 'D', ""},        {"General\" e\"", 'N', ""},
                          {"0.00E+00", 'N', ""},    {"0.0e0", 'N', ""},       {"##0.0E-0", 'N', ""}};
    const QString xls = dir.filePath(QStringLiteral("typed.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("typed.xlsx"));
    QStringList formats;
    for (const Case& c : cases) formats << pyText(QString::fromUtf8(c.format));
    // Row 1 whole numbers (RK, a row of them), row 2 fractions (NUMBER); the
    // `.xlsx` twin from the same table.
    ASSERT_FALSE(runPython(QStringLiteral("import xlwt, openpyxl, sys\n"
                                          "wb = xlwt.Workbook(encoding='utf-8')\n"
                                          "ws = wb.add_sheet('1')\n"
                                          "x = openpyxl.Workbook()\n"
                                          "for i, f in enumerate([%1]):\n"
                                          "    st = xlwt.easyxf(num_format_str=f)\n"
                                          "    ws.write(0, i, 2, st)\n"
                                          "    ws.write(1, i, 2.123456789, st)\n"
                                          "    for r, v in ((1, 2), (2, 2.123456789)):\n"
                                          "        x.active.cell(row=r, column=i + 1, value=v).number_format = f\n"
                                          "wb.save(sys.argv[1])\n"
                                          "x.save(sys.argv[2])\n")
                               .arg(formats.join(u',')),
                           {xls, xlsx})
                     .isNull());
    for (const QString& path : {xls, xlsx}) {
        WorkbookReader book;
        SheetBlock b;
        const int n = int(std::size(cases));
        ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 2, n, b));
        for (int i = 0; i < n; ++i) {
            for (int row : {1, 2}) {
                SCOPED_TRACE(QFileInfo(path).fileName().toStdString() + " " + cases[i].format + " row " +
                             std::to_string(row));
                const SheetCell* c = b.cell(row, i + 1);
                ASSERT_NE(c, nullptr);
                const bool time = c->typed == SheetCell::Time || c->typed == SheetCell::Elapsed;
                EXPECT_EQ(cases[i].shows, c->typed == SheetCell::Date ? 'D' : time ? 'T' : c->typed == SheetCell::Plain ? 'N' : '?');
                if (cases[i].shows != 'T') continue;
                EXPECT_EQ(typedCellReason(*c), QStringLiteral(u"время, а столбец его не хранит"));
                if (row == 1) EXPECT_EQ(typedCellText(*c), QString::fromUtf8(cases[i].time));
            }
        }
    }
}

// A date of a book that counts its days from 1904 is named by the day it
// shows, in both readers.
TEST_F(WorkbookReaderTest, ADateOfA1904BookIsNamedByTheDayItShows) {
    const QString xls = dir.filePath(QStringLiteral("d1904.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("d1904.xlsx"));
    ASSERT_FALSE(runPython(QStringLiteral("import xlwt, openpyxl, openpyxl.utils.datetime as d, sys\n"
                                          "wb = xlwt.Workbook(encoding='utf-8')\n"
                                          "wb.dates_1904 = True\n"
                                          "wb.add_sheet('1').write(0, 0, 2, xlwt.easyxf(num_format_str='DD.MM.YYYY'))\n"
                                          "wb.save(sys.argv[1])\n"
                                          "x = openpyxl.Workbook()\n"
                                          "x.epoch = d.CALENDAR_MAC_1904\n"
                                          "x.active.cell(row=1, column=1, value=2).number_format = 'DD.MM.YYYY'\n"
                                          "x.save(sys.argv[2])\n"),
                           {xls, xlsx})
                     .isNull());
    for (const auto& [path, shown] : {std::pair{xls, QStringLiteral("1904-01-03")}, std::pair{xlsx, QStringLiteral("03.01.1904")}}) {
        WorkbookReader book;
        SheetBlock b;
        ASSERT_TRUE(book.open(path) && book.readBlock(1, 1, 1, 1, 1, b));
        ASSERT_NE(b.cell(1, 1), nullptr);
        EXPECT_EQ(b.cell(1, 1)->typed, SheetCell::Date);
        EXPECT_EQ(typedCellText(*b.cell(1, 1)), shown);
    }
}

}  // namespace
}  // namespace movra::test
