// Parameter text lists and the console message import from the message workbook.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "lang/lang_data.h"
#include "lang/text_lists.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

class TextListsTest : public LangTest {};

TEST_F(TextListsTest, ListsByNameInOrderOfFirstAppearance) {
    std::vector<TParam> prm = {
        listParam(QStringLiteral("p0"), QStringLiteral("Mode"), {S(u"Стоп"), S(u"Пуск")}, 2, 5),
        listParam(QStringLiteral("p1"), QStringLiteral("Dir"), {QStringLiteral("L")}),
        listParam(QStringLiteral("p2"), QStringLiteral("Mode"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}),
        listParam(QStringLiteral("p3"), QStringLiteral("mode"), {QStringLiteral("m")}, 3, 1),  // another list: case counts
        listParam(QStringLiteral("p4"), QStringLiteral("Empty"), {}),                          // no texts: no list
    };
    prm.push_back(makeParam(QStringLiteral("p5"), {}, 1, 9));  // not a list parameter
    prm.back().TextNet = QStringLiteral("Other");
    prm.back().Texts = {QStringLiteral("t")};

    TListText t;
    BuildListTextFromStr(false, S(u"Русский"), t, prm);
    ASSERT_EQ(t.MListUni.size(), 3u);
    EXPECT_EQ(t.MListUni[0].Name, QStringLiteral("Mode"));
    EXPECT_EQ(t.MListUni[1].Name, QStringLiteral("Dir"));
    EXPECT_EQ(t.MListUni[2].Name, QStringLiteral("mode"));
    // The first parameter of a name gives the texts, the group and the number.
    EXPECT_EQ(t.MListUni[0].TextsSrc, (std::vector<QString>{S(u"Стоп"), S(u"Пуск")}));
    EXPECT_EQ(t.MListUni[0].Texts, t.MListUni[0].TextsSrc);
    EXPECT_EQ(t.MListUni[0].Gr, 2);
    EXPECT_EQ(t.MListUni[0].InGr, 5);
    EXPECT_EQ(t.MListUni[2].Gr, 3);

    // Another language: the translated texts are empty unless everything is copied.
    TListText en;
    BuildListTextFromStr(false, QStringLiteral("English"), en, prm);
    EXPECT_EQ(en.MListUni[0].Texts, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(en.MListUni[0].TextsSrc.size(), 2u);
    BuildListTextFromStr(true, QStringLiteral("English"), en, prm);
    EXPECT_EQ(en.MListUni[0].Texts[1], S(u"Пуск"));

    TListText none;
    BuildListText({makeParam(QStringLiteral("a"), {}, 1, 1)}, none);
    EXPECT_TRUE(none.MListUni.empty());
}

TEST_F(TextListsTest, ResetEmptiesEverythingButKeepsNothingLoaded) {
    langTables().ListLang.resize(2);
    langTables().ListLangSaved.resize(1);
    langTables().LangCount = 2;
    langTables().LangNamesExcluded = {QStringLiteral("x")};
    langTables().ListText.MListUni.resize(3);
    ResetLangData();
    EXPECT_TRUE(langTables().ListLang.empty());
    EXPECT_TRUE(langTables().ListLangSaved.empty());
    EXPECT_EQ(langTables().LangCount, 0);
    EXPECT_TRUE(langTables().LangNamesExcluded.isEmpty());
    EXPECT_TRUE(langTables().ListText.MListUni.empty());
}

TEST_F(TextListsTest, MessagePathAndSwitchedOffImport) {
    EXPECT_EQ(messagePultPath(QStringLiteral("/p/drive.pjk")), QStringLiteral("/p/driveMessagePult.xls"));
    projectFileState().ProjectPath = QStringLiteral("/nonexistent/drive.pjk");
    model().ProjectNastr.YesMessPult = 0;
    langTables().MasMessPult.Count = 9;
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 0);
    EXPECT_TRUE(ui.dialogs.records().empty());

    model().ProjectNastr.YesMessPult = 1;
    EXPECT_TRUE(ImportMessagePultXls());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], S(u"Файл /nonexistent/driveMessagePult.xls не найден!"));
    EXPECT_EQ(langTables().MasMessPult.Flag, 1);
}

// The Debian python3 that has openpyxl and xlwt (a python3 first on PATH may be another one).
QString pythonWithOpenpyxl() {
    for (const QString& exe : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(exe, {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlwt")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return exe;
    }
    return QString();
}

// Runs python3 with openpyxl to write a workbook.
bool runPython(const QString& script) {
    static const QString exe = pythonWithOpenpyxl();
    if (exe.isEmpty()) {
        ADD_FAILURE() << "python3-openpyxl or python3-xlwt is not installed (scripts/setup.sh installs them)";
        return false;
    }
    QProcess p;
    p.start(exe, {QStringLiteral("-c"), script});
    if (!p.waitForFinished(60000)) return false;
    if (p.exitCode() != 0) ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class MessageWorkbookTest : public TextListsTest {
protected:
    void SetUp() override {
        TextListsTest::SetUp();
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
ws.title = 'Msg'
ws['A1'] = 'Код'; ws['B1'] = 'Сообщение'
ws['A2'] = 99; ws['B2'] = 'никогда не читается'
rows = [(1, 'Пуск'), (300, 'Авария'), ('5', 'Текст'), (2.0, 'Ωμέγα'), (7, 12.5), ('слово', 'конец'), (8, 'после')]
for i, (a, b) in enumerate(rows):
    ws.cell(row=3 + i, column=1, value=a); ws.cell(row=3 + i, column=2, value=b)
ws2 = wb.create_sheet('Other')
ws2['A3'] = 4; ws2['B3'] = 'second sheet'
wb.save(sys.argv[1] if len(sys.argv) > 1 else PATH)
)";

TEST_F(MessageWorkbookTest, ReadsTheFirstSheetFromRowThreeToTheFirstNonInteger) {
    const QString script = QStringLiteral("PATH = %1\n").arg(QStringLiteral("'") + workbook() + QStringLiteral("'")) +
                           QString::fromUtf8(kSheet);
    ASSERT_TRUE(runPython(script));
    EXPECT_TRUE(ImportMessagePultXls());
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    ASSERT_EQ(mp.Items.size(), 5u);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1], (TDescriptorMessPultUni{0, S(u"Авария")}));  // outside 0..255: code 0
    EXPECT_EQ(mp.Items[2], (TDescriptorMessPultUni{5, S(u"Текст")}));   // a decimal text converts
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));  // kept wide
    EXPECT_EQ(mp.Items[4], (TDescriptorMessPultUni{7, QStringLiteral("12.5")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(MessageWorkbookTest, AtMost255Messages) {
    auto sheet = [&](int n) {
        return runPython(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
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
    EXPECT_FALSE(ImportMessagePultXls());  // ends the build
    EXPECT_EQ(langTables().MasMessPult.Count, 0);
    EXPECT_TRUE(langTables().MasMessPult.Items.empty());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("255")));
}

TEST_F(MessageWorkbookTest, NameDifferingInLetterCaseIsFound) {
    const QString upper = dir.filePath(QStringLiteral("DRIVEMessagePult.XLS"));
    ASSERT_TRUE(runPython(QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                         "ws['A3'] = 3\nws['B3'] = 'x'\nwb.save('%1')\n")
                              .arg(upper)));
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 1);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(MessageWorkbookTest, AFileThatIsNoWorkbookIsReportedAndGivesNoMessages) {
    writeAll(workbook(), QByteArray("not a workbook at all"));
    EXPECT_TRUE(ImportMessagePultXls());
    EXPECT_EQ(langTables().MasMessPult.Count, 0);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, S(u"Файл") + workbook() + S(u" не открыт!"));
    EXPECT_TRUE(ui.dialogs.records()[0].caption.isEmpty());
}

// The old binary format as xlwt writes it: read through FreeXL.
TEST_F(MessageWorkbookTest, ReadsAnOldBinaryWorkbookWrittenByXlwt) {
    const QString script = QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "ws = wb.add_sheet('Msg')\n"
        "ws.write(0, 0, 'Код'); ws.write(1, 0, 99)\n"
        "rows = [(1, 'Пуск'), (300, 'Авария'), ('5', 'Текст'), (2.0, 'Ωμέγα'), (7, 12.5), ('слово', 'конец'), (8, 'x')]\n"
        "for i, (a, b) in enumerate(rows):\n"
        "    ws.write(2 + i, 0, a); ws.write(2 + i, 1, b)\n"
        "wb.add_sheet('Other').write(2, 0, 4)\n"
        "wb.save('%1')\n").arg(workbook());
    ASSERT_TRUE(runPython(script));
    EXPECT_TRUE(ImportMessagePultXls());
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1], (TDescriptorMessPultUni{0, S(u"Авария")}));
    EXPECT_EQ(mp.Items[2], (TDescriptorMessPultUni{5, S(u"Текст")}));
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));
    EXPECT_EQ(mp.Items[4], (TDescriptorMessPultUni{7, QStringLiteral("12.5")}));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// The old binary format, converted from the openpyxl workbook by LibreOffice.
TEST_F(MessageWorkbookTest, ReadsAnOldBinaryWorkbook) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no .xls can be made";
    QTemporaryDir work;
    const QString xlsx = work.filePath(QStringLiteral("m.xlsx"));
    ASSERT_TRUE(runPython(QStringLiteral("PATH = '%1'\n").arg(xlsx) + QString::fromUtf8(kSheet)));
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + work.path() + QStringLiteral("/profile"),
                      QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), work.path(), xlsx});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_TRUE(QFile::rename(work.filePath(QStringLiteral("m.xls")), workbook()));
    EXPECT_TRUE(ImportMessagePultXls());
    const TMasMessPult& mp = langTables().MasMessPult;
    ASSERT_EQ(mp.Count, 5);
    EXPECT_EQ(mp.Items[0], (TDescriptorMessPultUni{1, S(u"Пуск")}));
    EXPECT_EQ(mp.Items[1].Code, 0);
    EXPECT_EQ(mp.Items[3], (TDescriptorMessPultUni{2, S(u"Ωμέγα")}));
}

}  // namespace
}  // namespace movra::test
