// Two copies of the program on one project, each a process of its own on the
// offscreen platform: the second is told of the first, and when the first
// ends, the copy still open holds the project's lock, so a third would be
// told of it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "test_support.h"

#if defined(MOVRA_PROGRAM_PATH) && defined(MOVRA_SIMFW_PATH)

namespace movra::test {
namespace {

// The pid the lock names, or 0 while there is none.
qint64 lockPid(const QString& lock) {
    const QByteArray text = readAll(lock);
    const qsizetype end = text.indexOf('\r');
    return end > 0 ? text.left(end).toLongLong() : 0;
}

bool waitForLockPid(const QString& lock, qint64 pid) {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (lockPid(lock) == pid) return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(TwoCopies, TheCopyStillOpenKeepsTheProjectLockedWhenTheFirstEnds) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char* name : {"demo.net", "demo.ini"})
        writeAll(folder + QLatin1Char('/') + QString::fromLatin1(name),
                 readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/") + QString::fromLatin1(name)));
    const QString pjk = folder + QStringLiteral("/demo.pjk");
    writeAll(pjk, "demo.net\r\n" + QByteArray(MOVRA_SIMFW_PATH) + "\r\n");
    const QString lock = pjk + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/home")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOVRA_HOME"), folder + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    first.start(QStringLiteral(MOVRA_PROGRAM_PATH), {pjk});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(waitForLockPid(lock, first.processId()));
    // The second copy opens the project (told of the first); the lock stays the first's.
    second.start(QStringLiteral(MOVRA_PROGRAM_PATH), {pjk});
    ASSERT_TRUE(second.waitForStarted(30000));
    QThread::msleep(3000);
    EXPECT_EQ(lockPid(lock), first.processId());
    // The first ends as a stop signal ends it; the second takes the lock over.
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
    EXPECT_TRUE(waitForLockPid(lock, second.processId())) << readAll(lock).toStdString();
    second.kill();
    second.waitForFinished(30000);
}

}  // namespace
}  // namespace movra::test

#endif
