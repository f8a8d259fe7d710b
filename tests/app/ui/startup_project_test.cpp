// A project named on the command line opens at start in place of the last
// one; one that cannot be opened is named with the reason.
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>

#include "../../core/ui/main_window_fixture.h"
#include "app/command_line.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

TEST(ProjectArgument, TheFirstPjkArgumentMadeAbsolute) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList args;
        QString want;
    };
    const Case cases[] = {
        {{"movra"}, {}},
        {{"movra", "demo.pjk"}, here + "/demo.pjk"},
        {{"movra", "examples/demo/DEMO.PJK"}, here + "/examples/demo/DEMO.PJK"},
        {{"movra", "/abs/one.pjk", "two.pjk"}, "/abs/one.pjk"},
        {{"movra", "demo.net", "-x.pjk", "p.pjk"}, here + "/p.pjk"},
        {{"movra", "demo.pjk.bak"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(projectArgument(c.args), c.want);
    }
}

// "-h" and "--version" anywhere are answered in place of a start; a project
// or a Qt option is no question.
TEST(ProjectArgument, HelpAndVersionAreAnsweredInPlaceOfAStart) {
    for (const QStringList& args : {QStringList{"movra", "-h"}, QStringList{"movra", "demo.pjk", "--help"}}) {
        const QString usage = commandLineAnswer(args, QStringLiteral("1.2"));
        EXPECT_TRUE(usage.startsWith(QStringLiteral(u"Использование: movra [проект.pjk]"))) << usage.toStdString();
        EXPECT_TRUE(usage.contains(QStringLiteral("--version")));
    }
    EXPECT_EQ(commandLineAnswer({"movra", "--version"}, QStringLiteral("1.2")), QStringLiteral("movra 1.2\n"));
    for (const QStringList& args : {QStringList{"movra"}, QStringList{"movra", "demo.pjk"},
                                    QStringList{"movra", "-platform", "offscreen"}, QStringList{"movra", "-help.pjk"}})
        EXPECT_TRUE(commandLineAnswer(args, QStringLiteral("1.2")).isEmpty()) << args.join(' ').toStdString();
}

class StartupProjectTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindow::setStartupProject(QString());
        MainWindowTest::TearDown();
    }
};

TEST_F(StartupProjectTest, ANamedProjectOpensInPlaceOfTheLastOne) {
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("last.pjk")), named = dir.filePath(QStringLiteral("named.pjk"));
    ASSERT_TRUE(writeTextLines(last, {QStringLiteral("last.net")}));
    ASSERT_TRUE(writeTextLines(named, {QStringLiteral("named.net")}));
    // Its member is there: a missing one would be named in the log at the opening.
    ASSERT_TRUE(writeTextLines(dir.filePath(QStringLiteral("named.net")), {QStringLiteral("(netlist)")}));
    ASSERT_TRUE(writeWorkstationCommon(last));
    MainWindow::setStartupProject(named);
    start();
    EXPECT_EQ(projectFileState().ProjectPath, named);
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList{QStringLiteral("named.net")});
    EXPECT_TRUE(window->windowTitle().endsWith(named));
    EXPECT_TRUE(window->logEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(StartupProjectTest, ANamedProjectThatCannotBeOpenedIsNamedWithTheReason) {
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("last.pjk"));
    ASSERT_TRUE(writeTextLines(last, {QStringLiteral("last.net")}));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    struct Case {
        const char* what;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {"file gone", dir.filePath(QStringLiteral("missing.pjk")), QStringLiteral(u"файл не найден")},
        {"folder gone", gone + QStringLiteral("/demo.pjk"),
         QStringLiteral(u"папка %1 не найдена").arg(QDir::toNativeSeparators(gone))},
        {"a folder", dir.filePath(QStringLiteral("folder.pjk")), QStringLiteral(u"это не файл")},
        // A file cut mid-name: the reason is its damage.
        {"cut short", dir.filePath(QStringLiteral("cut.pjk")),
         QStringLiteral(u"Файл проекта %1 оборван: последняя строка 2 \"dem\" не закончена и такого файла нет")
             .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("cut.pjk"))))},
        // The name of a new project is still a name the user gave.
        {"the new project's name", dir.filePath(newProjectName()), QStringLiteral(u"файл не найден")},
    };
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.pjk"))));
    writeAll(dir.filePath(QStringLiteral("cut.pjk")), QByteArray("last.net\r\ndem"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeWorkstationCommon(last));
        MainWindow::setStartupProject(c.path);
        start();
        // Not the last project either: the user asked for another one.
        EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
        const QString said = QStringLiteral(u"Проект %1 не открыт: %2. Открыт новый проект.")
                                 .arg(QDir::toNativeSeparators(c.path), c.reason);
        EXPECT_EQ(window->logEdit()->toPlainText(), said);
        EXPECT_TRUE(window->logPanel()->isVisible());
        // The panel holds a short form that fits; the tip holds the whole text.
        EXPECT_EQ(window->statusPanel(3)->text(), QStringLiteral(u"Проект %1 не открыт. Открыт новый проект.").arg(QFileInfo(c.path).fileName()));
        EXPECT_EQ(window->statusPanel(3)->toolTip(), said);
        window->close();
        window.reset();
    }
}

}  // namespace
}  // namespace movra::test
