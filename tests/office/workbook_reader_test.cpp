// The workbook reader against workbooks written by independent peers: openpyxl
// for `.xlsx`, LibreOffice for the old `.xls`.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "office/workbook_reader.h"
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
    EXPECT_EQ(findWorkbookFile(xls), xls);  // both: the one named
    QFile::remove(xlsx);
    EXPECT_EQ(findWorkbookFile(xlsx), xls);
    // A name from a Windows project whose letter case differs.
    EXPECT_EQ(findWorkbookFile(dir.filePath(QStringLiteral("spistrend.XLSX"))), xls);
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    EXPECT_EQ(findWorkbookFile(other), other);
}

}  // namespace
}  // namespace movra::test
