// movra-build on a project folder where a name the program uses is not a
// regular file: the tool returns (never waits on a FIFO), says what stands
// there, and leaves what a link leads to as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "test_support.h"

#if defined(MOVRA_BUILD_TOOL_PATH) && defined(MOVRA_SIMFW_PATH)

namespace movra::test {
namespace {

// Fixture giving each test a fresh temporary folder with copies of the demo netlist and settings,
// a project file that names them, and an empty home folder for the tool.
class BuildToolFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"demo.net", "demo.ini"}) {
            const QString from = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/") + QString::fromLatin1(name);
            writeAll(path(name), readAll(from));
        }
        // The project file lists the netlist and then the simulator firmware path, each line ended
        // by CRLF.
        writeAll(path("demo.pjk"), "demo.net\r\n" + QByteArray(MOVRA_SIMFW_PATH) + "\r\n");
        // run() passes this folder as MOVRA_HOME, so the tool's per-user files stay inside the
        // temporary folder.
        ASSERT_TRUE(QDir().mkpath(path("home")));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Runs the tool; false when it did not end within the limit (it is then killed).
    bool run(int& rc, QString& out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOVRA_HOME"), path("home"));
        p.setProcessEnvironment(env);
        // Merged channels let the checks find the tool's messages whether it writes them to stdout
        // or stderr.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(MOVRA_BUILD_TOOL_PATH), {path("demo.pjk")});
        // If the tool cannot start within 30 s, this returns false and leaves rc and out
        // untouched.
        if (!p.waitForStarted(30000)) return false;
        const bool ended = p.waitForFinished(90000);
        // After 90 s the tool is killed and given 10 s to end, so a tool blocked on a FIFO fails
        // the test instead of stalling the suite.
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        out = QString::fromUtf8(p.readAll());
        rc = p.exitCode();
        return ended;
    }
    QTemporaryDir dir;
};

TEST_F(BuildToolFiles, ALockThatIsALinkIsNamedAndWhatItLeadsToIsLeftAsItWas) {
    const QByteArray net = readAll(path("demo.net"));
    // The lock name is a symbolic link to the netlist; the test then checks that both the
    // netlist's bytes and the link's target stayed the same.
    ASSERT_TRUE(QFile::link(path("demo.net"), path("demo.pjk.lock")));
    int rc = -1;
    QString out;
    ASSERT_TRUE(run(rc, out)) << "movra-build did not return";
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QDir::toNativeSeparators(path("demo.pjk.lock")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(u"символическая ссылка"))) << out.toStdString();
    EXPECT_EQ(readAll(path("demo.net")), net);
    EXPECT_EQ(QFile::symLinkTarget(path("demo.pjk.lock")), path("demo.net"));
}

TEST_F(BuildToolFiles, AFifoInPlaceOfTheLockOrTheSettingsDoesNotHangTheBuild) {
    struct Case {
        const char* fifo;
        int rc;
        const char* told;
    };
    // A FIFO as the lock still lets the build succeed (exit 0), while a FIFO as the settings file
    // fails it (exit 1); in both cases the tool must return and name the FIFO.
    for (const Case& c : {Case{"demo.pjk.lock", 0, "Проект собран"}, Case{"demo.ini", 1, "Проект не собран"}}) {
        SCOPED_TRACE(c.fifo);
        // Removes any lock left by the previous case so each case starts from the same folder.
        QFile::remove(path("demo.pjk.lock"));
        QFile::remove(path(c.fifo));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(c.fifo)).constData(), 0644), 0);
        int rc = -1;
        QString out;
        ASSERT_TRUE(run(rc, out)) << "movra-build did not return";
        EXPECT_EQ(rc, c.rc) << out.toStdString();
        EXPECT_TRUE(out.contains(QDir::toNativeSeparators(path(c.fifo)))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral(u"канал (FIFO)"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.told))) << out.toStdString();
        struct stat st {};
        // lstat rather than stat, so the check sees the path itself and proves the tool did not
        // replace the FIFO.
        ASSERT_EQ(::lstat(QFile::encodeName(path(c.fifo)).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        QFile::remove(path(c.fifo));
        // Puts back the settings file that the second case replaced with a FIFO.
        writeAll(path("demo.ini"), readAll(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo.ini")));
    }
}

TEST_F(BuildToolFiles, TemporariesOfAKilledBuildAreRemovedByTheNextOne) {
    // What a build killed between writing and renaming its outputs leaves.
    const QString stale = path("demo_Pult.mem.tmp2147483000-abcdef");
    writeAll(stale, "half an image");
    int rc = -1;
    QString out;
    ASSERT_TRUE(run(rc, out));
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(path("demo_Pult.mem")));
    // Hidden is included so that dot-prefixed leftovers would also fail the check.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.tmp*-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace movra::test

#endif
