// Two copies of the program on one project: a save asks before it replaces a
// project file the other copy (or any other program) changed since it was
// read, and opening a project another running copy holds says so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

#include <functional>

#include "core/project_lock.h"
#include "platform/file_guard.h"
#include "platform/owner_lock.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

class ProjectGuardTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        write(QStringLiteral("demo.pjk"), "demo.net\r\n");
        write(QStringLiteral("demo.ini"), "[Nastr]\r\nIndexProj=5\r\nYesBaseID=0\r\n");
    }
    void TearDown() override {
        releaseProjectLock();
        ProjectFixture::TearDown();
    }
    QString pjk() const { return path(QStringLiteral("demo.pjk")); }
    int questions(const QString& file) const {
        int n = 0;
        for (const QString& t : ui.dialogs.texts())
            if (t.contains(QStringLiteral(u"изменен другой программой после того, как был прочитан")) &&
                t.contains(file))
                ++n;
        return n;
    }
};

// Each project file this layer writes: what the other copy writes, and the save.
struct ProjectFileCase {
    const char* file;
    QByteArray otherCopy;
    std::function<bool()> save;
};

TEST_F(ProjectGuardTest, EachProjectFileChangedSinceItWasReadIsReplacedOnlyWhenTheUserSaysSo) {
    const ProjectFileCase cases[] = {
        {"demo.pjk", "demo.net\r\nother.dll\r\n", [] { return SaveProject(); }},
        {"demo.ini", "[Nastr]\r\nIndexProj=5\r\nYesBaseID=1\r\n",
         [] {
             model().ProjectNastr.YesLedName = 1;
             return WriteNastr(projectFileState().ProjectPath);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const int answer : {id::Cancel, id::Yes}) {
            write(QStringLiteral("demo.ini"), "[Nastr]\r\nIndexProj=5\r\nYesBaseID=0\r\n");
            write(QStringLiteral("demo.pjk"), "demo.net\r\n");
            ASSERT_TRUE(OpenAnotherProject(pjk()));
            // Unchanged: saved without a question.
            ui.dialogs.clear();
            ASSERT_TRUE(c.save());
            EXPECT_EQ(questions(QString::fromLatin1(c.file)), 0);
            // The other copy saves; this one's save asks, naming the file.
            write(QString::fromLatin1(c.file), c.otherCopy);
            ui.dialogs.clear();
            ui.dialogs.queue(answer);
            const bool saved = c.save();
            EXPECT_EQ(questions(QString::fromLatin1(c.file)), 1) << ui.dialogs.texts().join(u'|').toStdString();
            if (answer == id::Cancel) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(read(QString::fromLatin1(c.file)), c.otherCopy);  // "Отмена" keeps everything
            } else {
                EXPECT_TRUE(saved);
                EXPECT_NE(read(QString::fromLatin1(c.file)), c.otherCopy);
            }
        }
    }
}

TEST_F(ProjectGuardTest, OpeningAProjectTakesItsLockAndLetsGoOfItAtTheNext) {
    const QString lock = ownerLockPath(QFileInfo(pjk()).absoluteFilePath());
    ASSERT_TRUE(OpenAnotherProject(pjk()));
    LockHolder h;
    ASSERT_TRUE(readOwnerLock(QFileInfo(pjk()).absoluteFilePath(), h));
    EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    // The build's reload of the same project keeps it, saying nothing.
    ASSERT_TRUE(OpenProjectFile(pjk()));
    EXPECT_TRUE(QFile::exists(lock));
    // Another project: this one's lock goes.
    write(QStringLiteral("b.pjk"), "b.net\r\n");
    ASSERT_TRUE(OpenAnotherProject(path(QStringLiteral("b.pjk"))));
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("b.pjk.lock"))));
    resetProjectSession();  // the project is closed
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.pjk.lock"))));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(ProjectGuardTest, ALockOfARunningCopyIsNamedAndOneOfAnEndedCopyTakenOverSilently) {
    const QString lock = path(QStringLiteral("demo.pjk.lock"));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // An ended copy (no process has an id that high).
    write(QStringLiteral("demo.pjk.lock"), "2147483000\r\n" + host + "\r\n");
    ASSERT_TRUE(OpenAnotherProject(pjk()));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(readAll(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
    resetProjectSession();

    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted(30000));
    const QByteArray held = QByteArray::number(other.processId()) + "\r\n" + host + "\r\n";
    write(QStringLiteral("demo.pjk.lock"), held);
    ui.dialogs.clear();
    ASSERT_TRUE(OpenAnotherProject(pjk()));  // it still opens
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"уже открыт другой копией")));
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QString::number(other.processId())));
    // Not this copy's lock: closing leaves it to its holder.
    resetProjectSession();
    EXPECT_EQ(readAll(lock), held);
    other.kill();
    other.waitForFinished(30000);
}

}  // namespace
}  // namespace movra::test
