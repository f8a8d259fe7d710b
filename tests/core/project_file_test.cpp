/*
 * Checks opening, saving, saving-as and resolving project files, and the member commands of the
 * project window, against ProjectFixture's temporary folder (write, read, path). Project state
 * lives in the global projectFileState, and callbacks are hooked through projectHooks. Each test
 * queues dialog answers in ui.dialogs before calling a command, then inspects the recorded boxes,
 * the log lines and progress of ui.sink, and the file bytes on disk. A refused open or save must
 * leave both the open project and every file as they were.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <utility>

#include <sys/stat.h>

#include "core/project_file.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

// Adds nothing to ProjectFixture; the tests below use its folder, dialogs and sink.
class ProjectFileTest : public ProjectFixture {};

TEST(BlankLineRuleTest, ClosesUpLanguageLinesInOnePass) {
    struct Case {
        QStringList in, out;
    } cases[] = {
        // A single empty language line moves to the end.
        {{"a.net", "b.dll", "", "A.lng", "", "B.lng"}, {"a.net", "b.dll", "", "A.lng", "B.lng", ""}},
        // Lines 0 to 2 never move.
        {{"", "", "", "A.lng"}, {"", "", "", "A.lng"}},
        // Of two adjacent empty lines the first stays.
        {{"n", "l", "e", "", "", "A.lng"}, {"n", "l", "e", "", "A.lng", ""}},
        {{"n", "l", "e", "", "A.lng", "", "B.lng"}, {"n", "l", "e", "A.lng", "", "B.lng", ""}},
        {{}, {}},
        {{"n", "l", "e", ""}, {"n", "l", "e", ""}},
    };
    // The lists keep their length in every case: an empty line taken out at index 3 or later
    // reappears at the end, and at most one line moves in a call.
    for (auto& c : cases) {
        QStringList l = c.in;
        applyBlankLineRule(l);
        EXPECT_EQ(l, c.out) << c.in.join(QLatin1Char('|')).toStdString();
    }
}

TEST(FileNamePartsTest, ExtensionAndFolderTakeEitherSeparator) {
    // The extension is taken only after the last separator, '\\' or '/', so a dot in a folder name
    // yields none; filePath keeps the trailing separator and is empty when there is no folder.
    EXPECT_EQ(fileExt(QStringLiteral("a\\b.c\\x.net")), QStringLiteral(".net"));
    EXPECT_EQ(fileExt(QStringLiteral("a.b/x")), QString());
    EXPECT_EQ(filePath(QStringLiteral("/p/q.pjk")), QStringLiteral("/p/"));
    EXPECT_EQ(filePath(QStringLiteral("q.pjk")), QString());
    EXPECT_EQ(changeFileExt(QStringLiteral("/p/q.pjk"), QStringLiteral(".ini")), QStringLiteral("/p/q.ini"));
}

TEST_F(ProjectFileTest, OpenAppliesBlankLineRuleAndFillsState) {
    // CRLF lines with two empty language lines: the empty one at index 4 is closed up, giving six
    // lines with the empty one last.
    write(QStringLiteral("p.pjk"), "a.net\r\nb.dll\r\n\r\nA.lng\r\n\r\nB.lng\r\n");
    int captions = 0;
    projectHooks().captionChanged = [&] { ++captions; };
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    const auto& st = projectFileState();
    EXPECT_EQ(st.ProjectFileList, QStringList({"a.net", "b.dll", "", "A.lng", "B.lng", ""}));
    EXPECT_EQ(st.ProjectPath, path(QStringLiteral("p.pjk")));
    // ProjectFiles is indexed by row, so row 3 holds the first language file and a row past the
    // list is empty.
    EXPECT_EQ(st.ProjectFiles[3], QStringLiteral("A.lng"));
    EXPECT_EQ(st.ProjectFiles[6], QString());
    EXPECT_FALSE(st.Changed);
    EXPECT_GE(captions, 1);
    // A shorter project leaves no line of the earlier one behind.
    write(QStringLiteral("q.pjk"), "q.net\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("q.pjk"))));
    EXPECT_EQ(st.ProjectFiles[0], QStringLiteral("q.net"));
    EXPECT_EQ(st.ProjectFiles[3], QString());
    // The caption is a fixed Russian prefix followed by the project's path, with no change mark
    // after a fresh open.
    EXPECT_EQ(projectCaption(), QStringLiteral(u"Мовра для создания микропрограмм - ") + path(QStringLiteral("q.pjk")));
}

// A save that would write what the file already lists leaves it as it is
// (its LF line ends too); a changed list is written.
TEST_F(ProjectFileTest, SavingAnUnchangedProjectLeavesItsFileAlone) {
    // A file with LF ends: saving the unchanged list leaves those bytes; once c.lng is added,
    // every line is written with CRLF, the last one too.
    write(QStringLiteral("p.pjk"), "a.net\nb.dll\n");
    const QString p = path(QStringLiteral("p.pjk"));
    ASSERT_TRUE(OpenProjectFile(p));
    ASSERT_TRUE(SaveProject());
    EXPECT_EQ(read(QStringLiteral("p.pjk")), QByteArray("a.net\nb.dll\n"));
    projectFileState().ProjectFileList << QStringLiteral("c.lng");
    ASSERT_TRUE(SaveProject());
    EXPECT_EQ(read(QStringLiteral("p.pjk")), QByteArray("a.net\r\nb.dll\r\nc.lng\r\n"));
    // A blank member line the opening closed up is no change: the file keeps
    // it until the user changes the members.
    const QByteArray gap = "a.net\r\nb.dll\r\n\r\n\r\nA.lng\r\n";
    write(QStringLiteral("p.pjk"), gap);
    ASSERT_TRUE(OpenProjectFile(p));
    ASSERT_TRUE(SaveCommand());
    EXPECT_EQ(read(QStringLiteral("p.pjk")), gap);
    projectFileState().ProjectFileList << QStringLiteral("B.lng");
    // After the open the list was a.net, b.dll, "", A.lng, "" (the rule closed up one blank);
    // appending B.lng and saving writes those six lines, each ended by CRLF.
    ASSERT_TRUE(SaveProject());
    EXPECT_EQ(read(QStringLiteral("p.pjk")), QByteArray("a.net\r\nb.dll\r\n\r\nA.lng\r\n\r\nB.lng\r\n"));
}

TEST_F(ProjectFileTest, FailedOpenLeavesProjectAndItsFileUntouched) {
    const QByteArray bytes = "a.net\r\nb.dll\r\nc.eco\r\n";
    write(QStringLiteral("p.pjk"), bytes);
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    const QString missing = path(QStringLiteral("gone.pjk"));
    // A missing file yields exactly one box: the path in a fixed message, the error caption and
    // IconError flags.
    EXPECT_FALSE(OpenProjectFile(missing));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Файл - ") + missing + QStringLiteral(u" не прочитан."));
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Ошибка"));
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::IconError);
    // The list and path still belong to p.pjk after the refusal.
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "c.eco"}));
    EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("p.pjk")));
    // "Сохранить" after the failure writes the project as it was.
    ASSERT_TRUE(SaveCommand());
    EXPECT_EQ(read(QStringLiteral("p.pjk")), bytes);

    // A folder by the project's name is said as such.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dir.pjk"))));
    ui.dialogs.clear();
    EXPECT_FALSE(OpenProjectFile(path(QStringLiteral("dir.pjk"))));
    // For a folder the text gets a second line taken from notReadableMessage with
    // PathKind::Folder.
    EXPECT_EQ(ui.dialogs.texts().value(0), QStringLiteral(u"Файл - ") + path(QStringLiteral("dir.pjk")) +
                                               QStringLiteral(u" не прочитан.\n") +
                                               notReadableMessage(path(QStringLiteral("dir.pjk")), PathKind::Folder));
}

// A good project file, damaged in the ways a file is: each refused whole
// with its reason, the project open before and its file untouched.
TEST_F(ProjectFileTest, ADamagedProjectFileIsRefusedNamingFileAndLine) {
    // Both member files exist, so the accepted cases can resolve them.
    write(QStringLiteral("a.net"), "x");
    write(QStringLiteral("LanguageENU.lng"), "x");
    const QByteArray open = "a.net\r\n";
    // open.pjk is the project open before each case; a refused case must leave it open and its
    // list as the one line a.net.
    write(QStringLiteral("open.pjk"), open);
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("open.pjk"))));
    const QByteArray good = "a.net\r\n\r\n\r\nLanguageENU.lng\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        // says is a text that the single error box must contain.
        const char* says;  // nullptr: taken
    } cases[] = {
        {"good", good, nullptr},
        {"last line end missing, the file exists", "a.net\r\n\r\n\r\nLanguageENU.lng", nullptr},
        {"cut mid-name", "a.net\r\n\r\n\r\nLanguage", "строка 4 \"Language\""},
        {"filled up with zero bytes", good + QByteArray(6, '\0'), "управляющие символы"},
        {"a member in UTF-8", "a.net\r\n\r\n\r\n\xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA.lng\r\n", "UTF-8"},
        {"UTF-16", QByteArray("\xFF\xFE" "a\0.\0n\0e\0t\0\r\0\n\0", 16), "UTF-16"},
        {"a language given twice", good + "LanguageENU.lng\r\n", "строка 5 \"LanguageENU.lng\" называет тот же языковой файл, что и строка 4"},
        {"a language given twice, spelt otherwise", "a.net\r\n\r\n\r\n./languageenu.LNG\r\n\r\nLanguageENU.lng\r\n",
         "строка 6 \"LanguageENU.lng\" называет тот же языковой файл, что и строка 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(QStringLiteral("p.pjk"), c.bytes);
        ui.dialogs.clear();
        const bool opened = OpenProjectFile(path(QStringLiteral("p.pjk")));
        EXPECT_EQ(opened, c.says == nullptr);
        // An accepted case opened p.pjk; open.pjk is opened again so that the next case starts
        // from the same project.
        if (opened) {
            EXPECT_EQ(projectFileState().ProjectFileList.value(3), QStringLiteral("LanguageENU.lng"));
            ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("open.pjk"))));
            continue;
        }
        // A refused file gives exactly one box, which names p.pjk and the reason, and p.pjk keeps
        // its bytes.
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        const QString text = ui.dialogs.records()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("p.pjk"))) << text.toStdString();
        EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("open.pjk")));
        EXPECT_EQ(projectFileState().ProjectFileList, QStringList{QStringLiteral("a.net")});
        EXPECT_EQ(read(QStringLiteral("p.pjk")), c.bytes);
    }
}

TEST_F(ProjectFileTest, StartupLoadThatFailsChangesNothing) {
    // At startup a failed load shows no box, and the project keeps its new-project name.
    EXPECT_FALSE(loadProjectAtStartup(path(QStringLiteral("none.pjk"))));
    EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// Members resolve against the project's folder, accept '\\' or '/', fall back to a name that
// differs only in letter case, and prefer the exact name when both exist.
TEST_F(ProjectFileTest, MembersResolveWithEitherSeparatorAndAnyLetterCase) {
    write(QStringLiteral("p.pjk"), "");
    write(QStringLiteral("Sub/Net1.NET"), "x");
    write(QStringLiteral("exact.net"), "x");
    write(QStringLiteral("EXACT.net"), "x");
    const QString pjk = path(QStringLiteral("p.pjk"));
    struct Case {
        const char* member;
        QString expect;
    } cases[] = {
        {"Sub\\Net1.NET", path(QStringLiteral("Sub/Net1.NET"))},
        {"Sub/Net1.NET", path(QStringLiteral("Sub/Net1.NET"))},
        // Only the letter case differs: the file on disk is taken.
        {"sub\\net1.net", path(QStringLiteral("Sub/Net1.NET"))},
        // The exact name wins over a case-differing one.
        {"exact.net", path(QStringLiteral("exact.net"))},
        {"EXACT.net", path(QStringLiteral("EXACT.net"))},
        // A missing member keeps its name.
        {"Sub\\missing.lng", path(QStringLiteral("Sub/missing.lng"))},
        {"Sub\\..\\exact.net", path(QStringLiteral("exact.net"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFullFileName(pjk, QString::fromUtf8(c.member)), c.expect) << c.member;
}

// A name found only in another letter case is taken when it is the one such
// name and no other project's file, and the log says so; two such names, or
// the file of a project whose name differs from ours only in case, are not
// taken and named.
TEST_F(ProjectFileTest, ACaseVariantIsTakenOnlyWhenItIsOursAndTheOnlyOne) {
    write(QStringLiteral("demo_console.pjk"), "");
    write(QStringLiteral("Demo_Console.pjk"), "");
    write(QStringLiteral("Demo_Console_Trend.ini"), "theirs");
    write(QStringLiteral("demo_consoleTROUBLSHUTING.ini"), "ours");
    write(QStringLiteral("Notes.TXT"), "a");
    write(QStringLiteral("NOTES.txt"), "b");
    // Spelled after neither project (a medium that upper-cases names): as
    // much Demo_Console.pjk's as demo_console.pjk's, so taken by neither.
    write(QStringLiteral("DEMO_CONSOLEKONFIGMAPEREG.INI"), "whose");
    // The open project is demo_console.pjk; Demo_Console.pjk beside it differs only in case, so a
    // companion spelt after it belongs to that project.
    const QString pjk = path(QStringLiteral("demo_console.pjk"));
    struct Case {
        const char* member;
        QString expect;
        const char16_t* said;
    } cases[] = {
        {"demo_console_Trend.ini", path(QStringLiteral("demo_console_Trend.ini")), u"файл проекта Demo_Console.pjk"},
        {"demo_consoleTroublShuting.ini", path(QStringLiteral("demo_consoleTROUBLSHUTING.ini")), u"взят"},
        {"notes.txt", path(QStringLiteral("notes.txt")), u"Ни один не взят"},
        {"demo_consoleKonfigMapeReg.ini", path(QStringLiteral("demo_consoleKonfigMapeReg.ini")),
         u"может быть и файлом проекта Demo_Console.pjk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFullFileName(pjk, QString::fromUtf8(c.member)), c.expect) << c.member;
        // Exactly one log line mentions each member, and looking the member up again must add
        // none.
        const QStringList said = ui.sink.logLines().filter(QString::fromUtf8(c.member));
        ASSERT_EQ(said.size(), 1) << c.member << " " << ui.sink.logLines().join(u'|').toStdString();
        EXPECT_TRUE(said.first().contains(QString::fromUtf16(c.said))) << said.first().toStdString();
        // Said once, however often the member is looked up.
        GetFullFileName(pjk, QString::fromUtf8(c.member));
        EXPECT_EQ(ui.sink.logLines().filter(QString::fromUtf8(c.member)).size(), 1) << c.member;
    }
    // Looked up from the other project, the all-upper file is refused just the same, and the log
    // names demo_console.pjk.
    EXPECT_EQ(GetFullFileName(path(QStringLiteral("Demo_Console.pjk")), QStringLiteral("Demo_ConsoleKonfigMapeReg.ini")),
              path(QStringLiteral("Demo_ConsoleKonfigMapeReg.ini")));
    EXPECT_EQ(ui.sink.logLines().filter(QStringLiteral(u"может быть и файлом проекта demo_console.pjk")).size(), 1)
        << ui.sink.logLines().join(u'|').toStdString();
    // The build refuses both projects while it stands, naming it; the
    // other project's own file, or ours in another spelling, is no clash.
    for (const char* project : {"demo_console.pjk", "Demo_Console.pjk"}) {
        // Each project reports exactly one clash, the all-upper file; companions spelt after
        // either project are no clash.
        const QStringList clashes = projectCaseClashes(path(QString::fromLatin1(project)));
        ASSERT_EQ(clashes.size(), 1) << project << " " << clashes.join(u'|').toStdString();
        EXPECT_TRUE(clashes.first().contains(QStringLiteral("DEMO_CONSOLEKONFIGMAPEREG.INI"))) << clashes.first().toStdString();
    }
    // Two spellings of one companion name add a second clash, and the first entry lists both
    // spellings.
    write(QStringLiteral("Demo_Console_spo.ini"), "a");
    write(QStringLiteral("DEMO_CONSOLE_SPO.INI"), "b");
    const QStringList two = projectCaseClashes(pjk);
    ASSERT_EQ(two.size(), 2) << two.join(u'|').toStdString();
    EXPECT_TRUE(two.first().contains(QStringLiteral("DEMO_CONSOLE_SPO.INI")) &&
                two.first().contains(QStringLiteral("Demo_Console_spo.ini")))
        << two.first().toStdString();
}

TEST_F(ProjectFileTest, IndexOfMemberComparesExtensionsWithoutCase) {
    const QStringList list = {"", "lib.DLL", "x.eco", "A.lng", "B.Lng"};
    // The extension is compared without case and may be given alone or inside a full name; no
    // match, or an empty list, gives -1.
    EXPECT_EQ(IndexOfMember(list, QStringLiteral(".dll")), 1);
    EXPECT_EQ(IndexOfMember(list, QStringLiteral("foo.LNG")), 3);
    EXPECT_EQ(IndexOfMember(list, QStringLiteral(".net")), -1);
    EXPECT_EQ(IndexOfMember(QStringList(), QStringLiteral(".net")), -1);
    // fw.so at index 1 is taken as the library member.
    EXPECT_EQ(IndexOfLibraryMember({"a.net", "fw.so"}), 1);
}

TEST_F(ProjectFileTest, FileNameBinFindsAFreeName) {
    // The .bin files are looked for beside the project path set here.
    projectFileState().ProjectPath = path(QStringLiteral("p.pjk"));
    // With false the name comes back as given; with true the "_x" tail is dropped, and when
    // Dump.bin exists the first free name among Dump_0, Dump_1 and so on is returned.
    EXPECT_EQ(GetFileNameBin(false, QStringLiteral("Dump_x")), QStringLiteral("Dump_x"));
    EXPECT_EQ(GetFileNameBin(true, QStringLiteral("Dump_x")), QStringLiteral("Dump"));
    write(QStringLiteral("Dump.bin"), "x");
    EXPECT_EQ(GetFileNameBin(true, QStringLiteral("Dump_x")), QStringLiteral("Dump_0"));
    write(QStringLiteral("Dump_0.bin"), "x");
    write(QStringLiteral("Dump_1.bin"), "x");
    // Dump.bin, Dump_0.bin and Dump_1.bin are all taken, so the answer is Dump_2.
    EXPECT_EQ(GetFileNameBin(true, QStringLiteral("Dump")), QStringLiteral("Dump_2"));
}

TEST_F(ProjectFileTest, SaveAsRewritesMembersRelativeAndKeepsEmptyLines) {
    write(QStringLiteral("old/p.pjk"), "a.net\r\nlib\\b.dll\r\n\r\nA.lng\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("old/p.pjk"))));
    QString shown;
    projectHooks().showProjectWindow = [&](const QString& p) { shown = p; };
    // The queued answer is the save-as dialog's choice.
    ui.dialogs.queue(path(QStringLiteral("new/q")));  // no extension: ".pjk" is added
    QDir().mkpath(path(QStringLiteral("new")));
    ASSERT_TRUE(SaveProjectAs());
    EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("new/q.pjk")));
    EXPECT_EQ(shown, path(QStringLiteral("new/q.pjk")));
    // Every member is rewritten relative to new/, with '/' as separator, and the empty third line
    // is kept as an empty line.
    EXPECT_EQ(read(QStringLiteral("new/q.pjk")), QByteArray("../old/a.net\r\n../old/lib/b.dll\r\n\r\n../old/A.lng\r\n"));
    // The members still resolve to the same files.
    EXPECT_EQ(GetFullFileName(projectFileState().ProjectPath, projectFileState().ProjectFileList[1]),
              path(QStringLiteral("old/lib/b.dll")));
}

TEST_F(ProjectFileTest, SaveCommandKeepsTheChangeMarkWhenNothingWasWritten) {
    // A list with no project path saved yet; the change mark is set by hand.
    projectFileState().ProjectFileList = {"a.net"};
    setProjectChanged(true);
    // New project: the save-as dialog is cancelled.
    EXPECT_FALSE(SaveCommand());
    EXPECT_TRUE(projectFileState().Changed);
    // The caption shows the change mark " (*)" while the project stays unsaved.
    EXPECT_TRUE(projectCaption().endsWith(QStringLiteral(" (*)")));
    ui.dialogs.queue(path(QStringLiteral("n.pjk")));
    EXPECT_TRUE(SaveCommand());
    EXPECT_FALSE(projectFileState().Changed);
    EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("n.pjk")));
    // With a path queued the save succeeds, clears the mark, takes n.pjk as the project path and
    // writes a.net as the last line.
    EXPECT_TRUE(read(QStringLiteral("n.pjk")).endsWith("a.net\r\n"));
}

TEST_F(ProjectFileTest, ProposedSaveAsNameFollowsTheNetlist) {
    projectFileState().ProjectFileList = {"", "x.dll"};
    // Without a .net member the proposal is NewProject.pjk; with one it is the netlist's folder
    // and base name with .pjk.
    EXPECT_TRUE(proposedSaveAsPath().endsWith(QStringLiteral("/NewProject.pjk")));
    projectFileState().ProjectFileList = {path(QStringLiteral("d/Drive.net"))};
    EXPECT_EQ(proposedSaveAsPath(), path(QStringLiteral("d/Drive.pjk")));
}

TEST_F(ProjectFileTest, WindowRowsShowRolesAndLanguageLines) {
    // Rows follow roles, not input order: .net in row 0, .dll in row 1, .eco in row 2, language
    // files from row 3, other files after them, and a row past them is empty.
    const auto rows = projectWindowRows({"x.eco", "a.net", "b.dll", "A.lng", "B.lng", "c.txt"});
    EXPECT_EQ(rows[0], QStringLiteral("a.net"));
    EXPECT_EQ(rows[1], QStringLiteral("b.dll"));
    EXPECT_EQ(rows[2], QStringLiteral("x.eco"));
    EXPECT_EQ(rows[3], QStringLiteral("A.lng"));
    EXPECT_EQ(rows[4], QStringLiteral("B.lng"));
    EXPECT_EQ(rows[5], QStringLiteral("c.txt"));
    EXPECT_EQ(rows[6], QString());
}

class MemberCommandTest : public ProjectFixture {
protected:
    // Every member test starts from the same four-line project, counts window reshows in reopened,
    // and clears the dialog records left by the open.
    void SetUp() override {
        ProjectFixture::SetUp();
        write(QStringLiteral("p.pjk"), "a.net\r\nb.dll\r\n\r\nA.lng\r\n");
        ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
        projectHooks().showProjectWindow = [this](const QString&) { ++reopened; };
        ui.dialogs.clear();
    }
    int reopened = 0;
};

TEST_F(MemberCommandTest, MessageSetsTheFilterAndReplacesRowWithoutQuestion) {
    ProjectWindowSelection sel{0, QStringLiteral("a.net")};
    ui.dialogs.queue(path(QStringLiteral("other.net")));
    // Replacing row 0's own .net member asks nothing; the filter for .net files is set, the row
    // gets the chosen file, the window is shown again and the project is marked changed.
    EXPECT_TRUE(ProjectFileMessage(0, 0, &sel));
    EXPECT_EQ(projectFileState().MemberFilter, QStringLiteral(u"Файл NetList (*.net)|*.net"));
    EXPECT_EQ(projectFileState().ProjectFileList[0], QStringLiteral("other.net"));
    EXPECT_EQ(ui.dialogs.records().size(), 1u);  // the file dialog only
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(projectCaption().endsWith(QStringLiteral(" (*)")));
}

TEST_F(MemberCommandTest, FiltersByKind) {
    // The filter is chosen by row: 2 gives ECO files, 6 language files, and 1 begins with the Dll
    // filter and may go on with more.
    EXPECT_EQ(memberFileFilter(2), QStringLiteral(u"Файл ECO (*.eco)|*.eco"));
    EXPECT_EQ(memberFileFilter(6), QStringLiteral(u"Файл Language (*.lng)|*.lng"));
    EXPECT_TRUE(memberFileFilter(1).startsWith(QStringLiteral(u"Файл Dll (*.dll)|*.dll")));
}

TEST_F(MemberCommandTest, PadsUpToTheTargetRow) {
    ProjectWindowSelection sel{6, QString()};
    ui.dialogs.queue(path(QStringLiteral("C.lng")));
    // The list has four lines, so rows 4 and 5 are filled with empty lines before C.lng lands in
    // row 6.
    EXPECT_TRUE(ProjectFileMessage(0, 6, &sel));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "", "A.lng", "", "", "C.lng"}));
}

TEST_F(MemberCommandTest, ListedLanguageFileAsksFirst) {
    const QString question = QStringLiteral(u"В проект файл с расширением .lng уже включен. Хотите заменить?");
    ProjectWindowSelection sel{4, QString()};
    // A.lng is already listed in row 3, so a warning question is asked; the Cancel answer leaves
    // the list and the change mark as they were.
    ui.dialogs.queue(path(QStringLiteral("A.lng")));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(AddMemberFile(&sel));
    EXPECT_EQ(ui.dialogs.records().back().text, question);
    EXPECT_EQ(ui.dialogs.records().back().caption, QStringLiteral(u"Предупреждение"));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "", "A.lng"}));
    EXPECT_FALSE(projectFileState().Changed);

    ui.dialogs.queue(path(QStringLiteral("A.lng")));
    ui.dialogs.queue(id::Ok);
    // Answered Ok, the old row 3 is emptied and A.lng is placed in the selected row 4.
    EXPECT_TRUE(AddMemberFile(&sel));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "", "", "A.lng"}));

    // The same file spelt otherwise is the same language: asked about, and
    // taken in its new place only once.
    projectFileState().ProjectFileList = {"a.net", "b.dll", "", "./a.LNG"};
    ui.dialogs.queue(path(QStringLiteral("A.lng")));
    ui.dialogs.queue(id::Ok);
    EXPECT_TRUE(AddMemberFile(&sel));
    EXPECT_EQ(ui.dialogs.records().back().text, question);
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "", "", "A.lng"}));
}

TEST_F(MemberCommandTest, RefusesUnsupportedFilesAndAClosedWindow) {
    ProjectWindowSelection sel{0, QString()};
    ui.dialogs.queue(path(QStringLiteral("x.NET")));
    // The chosen x.NET is refused with a box naming it.
    EXPECT_FALSE(AddMemberFile(&sel));
    EXPECT_EQ(ui.dialogs.records().back().text,
              QStringLiteral(u"Файл - ") + path(QStringLiteral("x.NET")) + QStringLiteral(u" не поддерживаемого формата."));
    // A null selection is refused with a box asking to open a project; the list is untouched and
    // the window is not reshown.
    EXPECT_FALSE(ProjectFileMessage(1, 0, nullptr));
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Откройте проект для просмотра!"));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "b.dll", "", "A.lng"}));
    EXPECT_EQ(reopened, 0);
}

TEST_F(MemberCommandTest, MemberOutsideTheFolderKeepsItsRelativePath) {
    ProjectWindowSelection sel{2, QString()};
    write(QStringLiteral("../x.eco"), "");
    // The file lies one folder above the project, so the member is stored as the relative
    // "../x.eco"; it is removed afterwards because it lies outside the fixture folder.
    ui.dialogs.queue(QFileInfo(path(QStringLiteral("../x.eco"))).absoluteFilePath());
    EXPECT_TRUE(AddMemberFile(&sel));
    EXPECT_EQ(projectFileState().ProjectFileList[2], QStringLiteral("../x.eco"));
    QFile::remove(path(QStringLiteral("../x.eco")));
}

TEST_F(MemberCommandTest, RemoveEmptiesTheSelectedMember) {
    ProjectWindowSelection sel{1, QStringLiteral("b.dll")};
    // With first argument 1 the selected row is emptied rather than removed, so the rows after it
    // keep their places; the project is marked changed and the window shown again.
    EXPECT_TRUE(ProjectFileMessage(1, 0, &sel));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList({"a.net", "", "", "A.lng"}));
    EXPECT_TRUE(projectFileState().Changed);
    EXPECT_EQ(reopened, 1);
}

TEST_F(ProjectFileTest, OpenCommandRefusesAFolderWithAPoint) {
    write(QStringLiteral("v1.2/p.pjk"), "a.net\r\n");
    int shown = 0;
    projectHooks().showProjectWindow = [&](const QString&) { ++shown; };
    ui.dialogs.queue(path(QStringLiteral("v1.2/p.pjk")));
    // The file in v1.2/ is read into the project path, but the window is not shown, and the box
    // names the folder and asks to replace the point.
    OpenProjectCommand();
    EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("v1.2/p.pjk")));
    EXPECT_EQ(shown, 0);
    const QString folder = path(QStringLiteral("v1.2/"));
    EXPECT_EQ(ui.dialogs.records().back().text,
              QStringLiteral(u"В пути файла проекта -\n\r (") + folder +
                  QStringLiteral(u")\n\r есть \".\". Замените символ \".\" на \"_\"!"));
}

// A cancelled choice, or a file that is no project, keeps the open project
// (nothing reset) and says so; a project file opens with its window.
TEST_F(ProjectFileTest, OpenCommandKeepsTheProjectUntilAProjectFileIsChosen) {
    write(QStringLiteral("p_1/p.pjk"), "a.net\r\n");
    write(QStringLiteral("p_1/p.PJK"), "a.net\r\n");
    int shown = 0;
    bool reset = false;
    projectHooks().showProjectWindow = [&](const QString&) { ++shown; };
    // reset becomes true only when the hook is called with false.
    projectHooks().resetProject = [&](bool n) {
        reset = !n;
        return true;
    };
    // p.PJK, differing from p.pjk only in case, is answered as no project file; nothing is reset
    // and the project keeps its new-project name.
    ui.dialogs.queue(path(QStringLiteral("p_1/p.PJK")));
    OpenProjectCommand();
    EXPECT_FALSE(reset);
    EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral(u"не является файлом проекта")));
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral("p.PJK")));
    // A cancelled choice only writes a log line that begins with the cancel message.
    ui.dialogs.queue(QString());  // the choice cancelled
    OpenProjectCommand();
    EXPECT_FALSE(reset);
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    EXPECT_TRUE(ui.sink.logLines().last().startsWith(QStringLiteral(u"Открытие проекта отменено."))) << ui.sink.logLines().last().toStdString();
    // Only a real project file resets the project once, opens it with its window and reports the
    // opening as the last progress text.
    ui.dialogs.queue(path(QStringLiteral("p_1/p.pjk")));
    OpenProjectCommand();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(reset);
    const auto progress = ui.sink.progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().text, QStringLiteral(u"Открытие проекта ") + path(QStringLiteral("p_1/p.pjk")));
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// Save as into a folder where a companion's name is taken by a link, a FIFO
// or a dangling link: nothing is written through them, nothing blocks, each
// is named in a box with what stands there, and the copy short of them gets
// no project file (the open project stays).
TEST_F(ProjectFileTest, ACompanionThatCannotBeCopiedIsNamedInABox) {
    write(QStringLiteral("old/p.pjk"), "a.net\r\n");
    for (const char* name : {"pTroublShuting.ini", "p_SPO.ini", "pKonfigMapeReg.ini"})
        write(QStringLiteral("old/") + QLatin1String(name), "[S]\r\nk=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("old/p.pjk"))));
    QDir().mkpath(path(QStringLiteral("new")));
    write(QStringLiteral("elsewhere.ini"), "mine\r\n");
    // The three q-named companion names are taken in advance: one by a link to elsewhere.ini, one
    // by a FIFO, one by a link to a file that does not exist.
    const QString link = path(QStringLiteral("new/qTroublShuting.ini")), fifo = path(QStringLiteral("new/q_SPO.ini")),
                  dangling = path(QStringLiteral("new/qKonfigMapeReg.ini"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere.ini")), link));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("none.ini")), dangling));
    ui.dialogs.queue(path(QStringLiteral("new/q")));
    // The lambda returns true when SaveProjectAs fails.
    ASSERT_TRUE(withoutBlocking("SaveProjectAs", [] { return !SaveProjectAs(); }));
    // No q.pjk is written, the old project stays open, the link's target keeps its bytes and the
    // dangling link's target is not created.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new/q.pjk"))));
    EXPECT_EQ(projectFileState().ProjectPath, path(QStringLiteral("old/p.pjk")));
    EXPECT_EQ(read(QStringLiteral("elsewhere.ini")), QByteArray("mine\r\n"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.ini"))));
    // All refused companions are named in exactly one box.
    const QStringList boxes = ui.dialogs.texts().filter(QStringLiteral(u"не скопированы файлы проекта"));
    ASSERT_EQ(boxes.size(), 1) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Each entry is the companion's native path followed by what stands in its place.
    for (const auto& [p, told] : {std::pair{link, S(u"символическая ссылка")}, std::pair{fifo, S(u"канал (FIFO)")},
                                  std::pair{dangling, S(u"символическая ссылка")}})
        EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(p) + S(u" не записан: на его месте ") + told))
            << boxes[0].toStdString();
}

}  // namespace
}  // namespace movra::test
