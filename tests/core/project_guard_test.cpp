// Two copies of the program on one project: a save asks before it replaces a
// project file the other copy (or any other program) changed since it was
// read, and opening a project another running copy holds says so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/project_lock.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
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
                // The project file's box says once what was not written, and why.
                const QString said = ui.dialogs.texts().last();
                if (QByteArray(c.file) == "demo.pjk")
                    EXPECT_EQ(said, QStringLiteral(u"Файл %1 не записан: он изменен другой программой, замена отменена.")
                                        .arg(QDir::toNativeSeparators(pjk())));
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

    // A live process that is not this program (its id handed on after a
    // restart) holds nothing: taken over silently.
    QProcess stranger;
    stranger.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(stranger.waitForStarted(30000));
    write(QStringLiteral("demo.pjk.lock"), QByteArray::number(stranger.processId()) + "\r\n" + host + "\r\n");
    ui.dialogs.clear();
    ASSERT_TRUE(OpenAnotherProject(pjk()));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(readAll(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
    resetProjectSession();
    stranger.kill();
    stranger.waitForFinished(30000);

    const RunningCopy other;
    const QByteArray held = QByteArray::number(other.pid) + "\r\n" + host + "\r\n";
    write(QStringLiteral("demo.pjk.lock"), held);
    ui.dialogs.clear();
    ASSERT_TRUE(OpenAnotherProject(pjk()));  // it still opens
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"уже открыт другой копией")));
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QString::number(other.pid)));
    // Not this copy's lock: closing leaves it to its holder.
    resetProjectSession();
    EXPECT_EQ(readAll(lock), held);
}

TEST_F(ProjectGuardTest, TheCopyStillOpenTakesTheLockOverWhenTheHolderLeaves) {
    const QString lock = path(QStringLiteral("demo.pjk.lock"));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray mine = QByteArray::number(QCoreApplication::applicationPid());
    // The holder closes the project (removing its lock), or ends without a word.
    for (const bool holderRemovesItsLock : {true, false}) {
        SCOPED_TRACE(holderRemovesItsLock ? "holder removed its lock" : "holder ended");
        ui.dialogs.clear();
        ui.sink.setLogLines({}, LogBlack);
        auto copy = std::make_unique<RunningCopy>();
        write(QStringLiteral("demo.pjk.lock"), QByteArray::number(copy->pid) + "\r\n" + host + "\r\n");
        ASSERT_TRUE(OpenAnotherProject(pjk()));
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        // While the holder runs, it keeps the lock.
        EXPECT_FALSE(retakeProjectLock());
        EXPECT_FALSE(readAll(lock).startsWith(mine));
        copy.reset();
        if (holderRemovesItsLock) QFile::remove(lock);
        EXPECT_TRUE(retakeProjectLock());
        EXPECT_EQ(heldProjectLock(), QFileInfo(pjk()).absoluteFilePath());
        EXPECT_TRUE(readAll(lock).startsWith(mine));
        EXPECT_TRUE(ui.sink.logLines().join(u'|').contains(QStringLiteral(u"блокировка проекта перешла к этой копии")))
            << ui.sink.logLines().join(u'|').toStdString();
        // A third copy now hears of this one; this one's close removes the lock.
        LockHolder h;
        ASSERT_TRUE(readOwnerLock(QFileInfo(pjk()).absoluteFilePath(), h));
        EXPECT_EQ(h.pid, QCoreApplication::applicationPid());
        resetProjectSession();
        EXPECT_FALSE(QFile::exists(lock));
    }
}

TEST_F(ProjectGuardTest, ALockThatIsNotARegularFileIsNamedAtOpeningAndLeftAlone) {
    const QString lock = path(QStringLiteral("demo.pjk.lock"));
    write(QStringLiteral("notes.txt"), "the user's notes");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("notes.txt")), lock));
    ASSERT_TRUE(OpenAnotherProject(pjk()));  // the project opens all the same
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QDir::toNativeSeparators(lock)));
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"символическая ссылка")));
    EXPECT_TRUE(heldProjectLock().isEmpty());
    resetProjectSession();
    EXPECT_EQ(read(QStringLiteral("notes.txt")), QByteArray("the user's notes"));
    EXPECT_EQ(QFile::symLinkTarget(lock), path(QStringLiteral("notes.txt")));
}

}  // namespace
}  // namespace movra::test
