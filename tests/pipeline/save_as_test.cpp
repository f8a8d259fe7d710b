// "Сохранить как" into another folder takes the whole project along: built
// there, the console demo gives the very images it gives where it was, and a
// companion file already at the target is asked about, never replaced unasked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "console_demo_project.h"
#include "core/project_settings.h"

namespace movra::test {
namespace {

const char* const kOutputs[] = {"demo_console_Pult.mem", "demo_console_PultTMS.mem"};

class SaveAsTest : public ConsoleDemoTest {
protected:
    QStringList texts() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
        return out;
    }
    QString copyFile(const char* name) const { return dir.filePath(QStringLiteral("copy/") + QLatin1String(name)); }
};

TEST_F(SaveAsTest, TheProjectSavedInAnotherFolderBuildsTheSameImages) {
    ASSERT_TRUE(buildDemo()) << texts().join(QLatin1Char('|')).toStdString();
    std::map<QString, QByteArray> original;
    for (const char* f : kOutputs) original[QString::fromLatin1(f)] = readAll(file(f));
    // The demo's console settings, the window list and the watch list beside
    // its settings, all as a user's project has them.
    writeAll(file("demo_console.wt"), "X1\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));

    ui.dialogs.clear();
    ui.dialogs.queue(copyFile("demo_console"));  // typed without ".pjk"
    ASSERT_TRUE(SaveProjectAs()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(projectFileState().ProjectPath, copyFile("demo_console.pjk"));
    // Members still name the files where they are.
    EXPECT_EQ(GetFullFileName(projectFileState().ProjectPath, projectFileState().ProjectFileList[0]),
              file("demo_console.net"));
    // The companions are copied whole, each copy in the log.
    for (const char* f : {"demo_console.ini", "demo_consoleTroublShuting.ini", "demo_console.wt"}) {
        EXPECT_EQ(readAll(copyFile(f)), readAll(file(f))) << f;
        EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile(f))).size(), 1) << f;
    }

    resetBuiltProject();
    ASSERT_TRUE(OpenProjectFile(copyFile("demo_console.pjk")));
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << texts().join(QLatin1Char('|')).toStdString();
    for (const auto& [name, bytes] : original) {
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("copy/") + name)), bytes) << name.toStdString();
    }
}

TEST_F(SaveAsTest, ACompanionAlreadyAtTheTargetIsAskedAbout) {
    ASSERT_TRUE(OpenProjectFile(copyDemo()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    const QByteArray theirs = "[Nastr]\r\nIndexProj=1\r\n";
    writeAll(copyFile("demo_console.ini"), theirs);

    // "Отмена": nothing is written, the project stays where it was.
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_console.pjk")));
    EXPECT_FALSE(QFileInfo::exists(copyFile("demo_consoleTroublShuting.ini")));
    EXPECT_EQ(projectFileState().ProjectPath, file("demo_console.pjk"));
    ASSERT_EQ(texts().filter(QDir::toNativeSeparators(copyFile("demo_console.ini"))).size(), 1);

    // The default answer keeps it and copies the rest, saying so.
    ui.dialogs.clear();
    ui.dialogs.queue(copyFile("demo_console.pjk"));
    ASSERT_TRUE(SaveProjectAs());
    EXPECT_EQ(readAll(copyFile("demo_console.ini")), theirs);
    EXPECT_EQ(readAll(copyFile("demo_consoleTroublShuting.ini")), readAll(file("demo_consoleTroublShuting.ini")));
    EXPECT_EQ(ui.sink.logLines().filter(QDir::toNativeSeparators(copyFile("demo_console.ini"))).filter(S(u"оставлен")).size(),
              1);
}

}  // namespace
}  // namespace movra::test
