// The console message workbook, read at every build of a multilingual project.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "office/message_workbook.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

bool py(const QString& script) { return !runPython(script).isNull(); }

TEST_F(OfficeTest, MessagePathAndSwitchedOffImport) {
    EXPECT_EQ(messagePultPath(QStringLiteral("/p/drive.pjk")), QStringLiteral("/p/driveMessagePult.xls"));
    projectFileState().ProjectPath = QStringLiteral("/nonexistent/drive.pjk");
    model().ProjectNastr.YesMessPult = 0;
    langTables().MasMessPult.Count = 9;
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 0);
    EXPECT_TRUE(ui.dialogs.records().empty());

    // Asked for by the settings and missing: the build stops, saying which.
    model().ProjectNastr.YesMessPult = 1;
    EXPECT_FALSE(ImportMessagePultXls());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], S(u"Файл /nonexistent/driveMessagePult.xls не найден!"));
    EXPECT_EQ(langTables().MasMessPult.Flag, 1);
}

class MessageWorkbookTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        model().ProjectNastr.YesMessPult = 1;
    }
    QString workbook() const { return dir.filePath(QStringLiteral("driveMessagePult.xls")); }
    QTemporaryDir dir;
};

const char* const kSheet = R"(
import openpyxl, sys
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '1'
ws['A1'] = 'Код'; ws['B1'] = 'Сообщение'
ws['A2'] = 99; ws['B2'] = 'никогда не читается'
rows = [(1, 'Пуск'), (255, 'Авария'), ('5', 'Текст'), (None, None), (2.0, 'Ωμέγα'), (7, 12.5), (None, '')]
for i, (a, b) in enumerate(rows):
    ws.cell(row=3 + i, column=1, value=a); ws.cell(row=3 + i, column=2, value=b)
ws2 = wb.create_sheet('Other')
ws2['A3'] = 4; ws2['B3'] = 'second sheet'
wb.save(sys.argv[1] if len(sys.argv) > 1 else PATH)
)";

// Every row from the third that holds a code or a text is a message; an
// empty row ends nothing. Another sheet is named in the log as not read.
TEST_F(MessageWorkbookTest, ReadsTheFirstSheetFromRowThreeToTheLastFilledRow) {
    const QString script = QStringLiteral("PATH = %1\n").arg(QStringLiteral("'") + workbook() + QStringLiteral("'")) +
                           QString::fromUtf8(kSheet);
    ASSERT_TRUE(py(script));
    EXPECT_TRUE(ImportMessagePultXls()) << ui.dialogs.texts().join(u'\n').toStdString();
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    ASSERT_EQ(mp.Items.size(), 5u);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1], (TDescriptorMessPultUni{255, S(u"Авария")}));
    EXPECT_EQ(mp.Items[2], (TDescriptorMessPultUni{5, S(u"Текст")}));   // a decimal text converts
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));  // kept wide
    EXPECT_EQ(mp.Items[4], (TDescriptorMessPultUni{7, QStringLiteral("12.5")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(S(u"лист «Other» не прочитан"))) << ui.sink.logLines().join(u'\n').toStdString();
}

// The list is the visible sheet "1"; a book without one is read only from
// its one sheet with rows (the log says so). Notes beside a renamed list, a
// name that only looks like "1", a hidden list behind notes: refused naming
// the book's sheets, the messages kept. The same in both formats.
TEST_F(MessageWorkbookTest, TheListIsTheSheetNamedOneOrTheBooksOnlySheetWithRows) {
    // Each sheet: name, hidden, what it holds ("list": the messages; "notes":
    // a title and numbers in A3..A5; "": nothing).
    struct Case {
        const char* what;
        const char* sheets;  // python list of (name, hidden, content)
        bool taken;
        std::vector<const char*> named;  // in the log
    };
    const Case cases[] = {
        {"notes in front of a renamed list", "[('Заметки', 0, 'notes'), ('Сообщения', 0, 'list')]", false,
         {"«Заметки»", "«Сообщения»", "назовите лист"}},
        {"a notes sheet named '1 ' in front of a renamed list", "[('1 ', 0, 'notes'), ('Сообщения', 0, 'list')]", false,
         {"«1 » (пробелы в имени)", "«Сообщения»"}},
        {"a hidden list behind notes", "[('Заметки', 0, 'notes'), ('1', 1, 'list')]", false,
         {"покажите его", "«1» (скрытый)"}},
        {"a renamed list beside a hidden old one", "[('Старый', 1, 'notes'), ('Msg', 0, 'list')]", false,
         {"«Старый» (скрытый)", "«Msg»"}},
        {"a renamed list alone", "[('Msg', 0, 'list'), ('Пусто', 0, '')]", true,
         {"листа «1» нет, сообщения пульта взяты с листа «Msg»"}},
        {"an empty '1' in front of the list", "[('1', 0, ''), ('Msg', 0, 'list')]", false,
         {"на листе «1» нет строк сообщений", "«Msg»"}},
        {"a '1' with the headings only in front of the list", "[('1', 0, 'heads'), ('Msg', 0, 'list')]", false,
         {"на листе «1» нет строк сообщений", "«Msg»"}},
        {"a '1' holding a note only behind the list", "[('Msg', 0, 'list'), ('1', 0, 'note')]", false,
         {"на листе «1» нет строк сообщений", "«Msg»"}},
        {"the list behind notes and a hidden old one", "[('Заметки', 0, 'notes'), ('Старый', 1, 'notes'), ('1', 0, 'list')]",
         true, {"лист «Заметки» не прочитан", "скрытый лист «Старый» не прочитан"}},
    };
    const TMasMessPult kept{1, 1, {{9, QStringLiteral("kept")}}};
    for (const char* format : {"xlsx", "xls"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + ": " + c.what);
            ui.dialogs.clear();
            ui.sink.clear();
            langTables().MasMessPult = kept;
            const QString twin = dir.filePath(QStringLiteral("driveMessagePult.") + QLatin1String(format));
            QFile::remove(dir.filePath(QStringLiteral("driveMessagePult.xls")));
            QFile::remove(dir.filePath(QStringLiteral("driveMessagePult.xlsx")));
            ASSERT_TRUE(py(QStringLiteral(
                               "import openpyxl, xlwt\n"
                               "sheets = %1\n"
                               "def cells(content):\n"
                               "    if content == 'list':\n"
                               "        return [(1, 1, 'Сообщения пульта'), (2, 1, 'Код'), (2, 2, 'Сообщение'),\n"
                               "                (3, 1, 1), (3, 2, 'Пуск'), (4, 1, 2), (4, 2, 'Стоп')]\n"
                               "    if content == 'notes':\n"
                               "        return [(1, 1, 'Заметки'), (3, 1, 5), (4, 1, 6), (5, 1, 7)]\n"
                               "    if content == 'heads':\n"
                               "        return [(1, 1, 'Сообщения пульта'), (2, 1, 'Код'), (2, 2, 'Сообщение')]\n"
                               "    if content == 'note':\n"
                               "        return [(1, 1, 'см. лист Msg')]\n"
                               "    return []\n"
                               "if '%2' == 'xlsx':\n"
                               "    wb = openpyxl.Workbook(); wb.remove(wb.active)\n"
                               "    for name, hidden, content in sheets:\n"
                               "        ws = wb.create_sheet(name)\n"
                               "        if hidden: ws.sheet_state = 'hidden'\n"
                               "        for r, c, v in cells(content): ws.cell(row=r, column=c, value=v)\n"
                               "    wb.active = [i for i, s in enumerate(sheets) if not s[1]][0]\n"
                               "else:\n"
                               "    wb = xlwt.Workbook(encoding='utf-8')\n"
                               "    for name, hidden, content in sheets:\n"
                               "        ws = wb.add_sheet(name)\n"
                               "        if hidden: ws.visibility = 1\n"
                               "        for r, c, v in cells(content): ws.write(r - 1, c - 1, v)\n"
                               "    wb.active_sheet = [i for i, s in enumerate(sheets) if not s[1]][0]\n"
                               "wb.save(%3)\n")
                               .arg(QString::fromUtf8(c.sheets), QLatin1String(format), pyText(twin))));
            const bool taken = ImportMessagePultXls();
            const QString log = ui.sink.logLines().join(u'\n');
            EXPECT_EQ(taken, c.taken) << log.toStdString();
            for (const char* n : c.named) EXPECT_TRUE(log.contains(QString::fromUtf8(n))) << n << "\n" << log.toStdString();
            if (c.taken) {
                EXPECT_EQ(langTables().MasMessPult, (TMasMessPult{1, 2, {{1, S(u"Пуск")}, {2, S(u"Стоп")}}}));
            } else {
                EXPECT_EQ(langTables().MasMessPult, kept);
                ASSERT_EQ(ui.dialogs.records().size(), 1u);
                EXPECT_TRUE(ui.dialogs.texts()[0].contains(S(u"лист «1»"))) << ui.dialogs.texts()[0].toStdString();
            }
        }
    }
}

// A code that is a number but no whole one of 0..255 ends the build naming
// its cell; it is never taken as another code. Above a numbered row, a code
// cell that is no number (a word, an empty cell, an error, a formula without
// its value) is damage too, and so is an error in place of a text.
TEST_F(MessageWorkbookTest, ADamagedCodeEndsTheBuildNamingItsCell) {
    const std::pair<const char*, const char*> codes[] = {
        {"300", "вне пределов"}, {"-1", "вне пределов"}, {"2.5", "не число"}, {"'2.5'", "не число"},
        {"'4294967297'", "вне пределов"}, {"'1O'", "не число"}, {"None", "отсутствует"},
        {"'#DIV/0!'", "ошибка или формула"}, {"'=1/0'", "формула без вычисленного значения"},
        {"3\nws['B4'] = '#N/A'", "ошибка или формула"}};
    for (const auto& [code, fault] : codes) {
        SCOPED_TRACE(code);
        ui.dialogs.clear();
        ui.sink.clear();
        langTables().MasMessPult = {1, 1, {{9, QStringLiteral("kept")}}};
        ASSERT_TRUE(py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                      "ws['A3'] = 1\nws['B3'] = 'a'\nws['B4'] = 'b'\nws['A4'] = %1\n"
                                      "ws['A5'] = 2\nws['B5'] = 'c'\nwb.save('%2')\n")
                           .arg(QString::fromLatin1(code), workbook())));
        EXPECT_FALSE(ImportMessagePultXls());
        // The messages the language files were made with stay.
        EXPECT_EQ(langTables().MasMessPult, (TMasMessPult{1, 1, {{9, QStringLiteral("kept")}}}));
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        const QString cell = QString::fromLatin1(code).contains(QLatin1Char('B')) ? QStringLiteral("B4") : QStringLiteral("A4");
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(cell)) << ui.dialogs.texts()[0].toStdString();
        EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(QString::fromUtf8(fault)));
    }
}

// The last message is read like every other: its code empty, a word, an
// error or a formula without its value ends the build naming the cell, never
// drops the message.
TEST_F(MessageWorkbookTest, TheLastMessageWithADamagedCodeIsNamedNotDropped) {
    for (const char* code : {"None", "'слово'", "'#VALUE!'", "'=1/0'"}) {
        SCOPED_TRACE(code);
        ui.dialogs.clear();
        langTables().MasMessPult = {1, 1, {{9, QStringLiteral("kept")}}};
        ASSERT_TRUE(py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                      "for r in range(3, 7):\n    ws.cell(row=r, column=1, value=r)\n"
                                      "    ws.cell(row=r, column=2, value='m%d' % r)\n"
                                      "ws['A7'] = %1\nws['B7'] = 'last'\nwb.save('%2')\n")
                           .arg(QString::fromUtf8(code), workbook())));
        EXPECT_FALSE(ImportMessagePultXls());
        EXPECT_EQ(langTables().MasMessPult, (TMasMessPult{1, 1, {{9, QStringLiteral("kept")}}}));
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("A7"))) << ui.dialogs.texts()[0].toStdString();
    }
}

// A long damaged column names its first 20 cells in the log, then how many
// there are: the log is not flooded with a line per cell.
TEST_F(MessageWorkbookTest, ManyDamagedCodesNameTheFirstTwentyAndACount) {
    ASSERT_TRUE(py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws.title = '1'\n"
                                  "for r in range(3, 28):\n    ws.cell(row=r, column=1, value=300)\n"
                                  "    ws.cell(row=r, column=2, value='m')\nwb.save('%1')\n")
                       .arg(workbook())));
    EXPECT_FALSE(ImportMessagePultXls());
    const QStringList log = ui.sink.logLines();
    ASSERT_EQ(log.size(), 21) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("A3"))) << log[0].toStdString();
    EXPECT_TRUE(log[19].contains(QStringLiteral("A22"))) << log[19].toStdString();
    EXPECT_TRUE(log[20].contains(QStringLiteral(u"ячеек не принято: 25"))) << log[20].toStdString();
}

TEST_F(MessageWorkbookTest, AtMost255Messages) {
    auto sheet = [&](int n) {
        return py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                        "for i in range(%1):\n    ws.cell(row=3 + i, column=1, value=i % 256)\n"
                                        "    ws.cell(row=3 + i, column=2, value='m%d' % i)\nwb.save('%2')\n")
                             .arg(n)
                             .arg(workbook()));
    };
    ASSERT_TRUE(sheet(255));
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 255);
    EXPECT_EQ(langTables().MasMessPult.Items[254].Text, QStringLiteral("m254"));

    ASSERT_TRUE(sheet(256));
    EXPECT_FALSE(ImportMessagePultXls());  // ends the build, the 255 read before kept
    EXPECT_EQ(langTables().MasMessPult.Count, 255);
    EXPECT_EQ(langTables().MasMessPult.Items.size(), 255u);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("255")));
}

TEST_F(MessageWorkbookTest, NameDifferingInLetterCaseIsFound) {
    const QString upper = dir.filePath(QStringLiteral("DRIVEMessagePult.XLS"));
    ASSERT_TRUE(py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                         "ws['A3'] = 3\nws['B3'] = 'x'\nwb.save('%1')\n")
                              .arg(upper)));
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 1);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A workbook that cannot be read ends the build and loses no message: the
// table keeps what the last good read gave.
TEST_F(MessageWorkbookTest, AFileThatIsNoWorkbookEndsTheBuildAndKeepsTheMessages) {
    writeAll(workbook(), QByteArray("not a workbook at all"));
    const TMasMessPult kept{1, 2, {{1, S(u"Пуск")}, {2, S(u"Стоп")}}};
    langTables().MasMessPult = kept;
    EXPECT_FALSE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult, kept);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.records()[0].text.startsWith(S(u"Файл ") + workbook() + S(u" не открыт!")));
    EXPECT_TRUE(ui.dialogs.records()[0].text.endsWith(S(u"Сборка прервана.")));
    // The log pane says why.
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    EXPECT_TRUE(ui.sink.logLines().last().contains(workbook()));
}

// The old binary format as xlwt writes it: read through FreeXL.
TEST_F(MessageWorkbookTest, ReadsAnOldBinaryWorkbookWrittenByXlwt) {
    const QString script = QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "ws = wb.add_sheet('1')\n"
        "ws.write(0, 0, 'Код'); ws.write(1, 0, 99)\n"
        "rows = [(1, 'Пуск'), (255, 'Авария'), ('5', 'Текст'), (2.0, 'Ωμέγα'), (7, 12.5)]\n"
        "for i, (a, b) in enumerate(rows):\n"
        "    ws.write(2 + i, 0, a); ws.write(2 + i, 1, b)\n"
        "wb.add_sheet('Other').write(2, 0, 4)\n"
        "wb.save('%1')\n").arg(workbook());
    ASSERT_TRUE(py(script));
    EXPECT_TRUE(ImportMessagePultXls());
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1], (TDescriptorMessPultUni{255, S(u"Авария")}));
    EXPECT_EQ(mp.Items[2], (TDescriptorMessPultUni{5, S(u"Текст")}));
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));
    EXPECT_EQ(mp.Items[4], (TDescriptorMessPultUni{7, QStringLiteral("12.5")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The old binary format, converted from the openpyxl workbook by LibreOffice.
TEST_F(MessageWorkbookTest, ReadsAnOldBinaryWorkbook) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    QTemporaryDir work;
    const QString xlsx = work.filePath(QStringLiteral("m.xlsx"));
    ASSERT_TRUE(py(QStringLiteral("PATH = %1\n").arg(pyText(xlsx)) + QString::fromUtf8(kSheet)));
    const QString xls = sofficeConvert(xlsx, QStringLiteral("xls"), QStringLiteral("xls"), work.path());
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_TRUE(QFile::rename(xls, workbook()));
    EXPECT_TRUE(ImportMessagePultXls());
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1].Code, 255);
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));
}

// A message workbook kept as ".xlsx" is taken for the ".xls" name the build looks for.
TEST_F(MessageWorkbookTest, TheXlsxTwinIsRead) {
    const QString twin = dir.filePath(QStringLiteral("driveMessagePult.xlsx"));
    ASSERT_TRUE(py(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                  "ws['A3'] = 3\nws['B3'] = 'x'\nwb.save(%1)\n").arg(pyText(twin))));
    EXPECT_TRUE(ImportMessagePultXls());
    ASSERT_EQ(langTables().MasMessPult.Count, 1);
    EXPECT_EQ(langTables().MasMessPult.Items[0], (TDescriptorMessPultUni{3, QStringLiteral("x")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

}  // namespace
}  // namespace movra::test
