// The program ends on a stop signal through its orderly stop: the built
// program is started offscreen on a workstation folder of its own, signalled
// once it has its handlers, and must have written movra.ini when it ends.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "core/ui/stop_signals.h"
#include "platform/ini_file.h"

namespace movra::test {
namespace {

// A main window whose close opens a box of its own (a file that could not be
// read, told once the link-wait window went), as a box is open at the signal:
// one request answers both and the window closes.
class BoxOnClose : public QWidget {
public:
    int closes = 0;
    bool boxAnswered = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (++closes == 1) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral(u"Ошибка"), QStringLiteral(u"Файл F7.bin  не прочитан!"),
                            QMessageBox::Ok, this);
            box.exec();
            boxAnswered = true;
        }
        e->accept();
    }
};

TEST(SignalStopTest, OneRequestEndsWhateverBoxIsOpen) {
    BoxOnClose w;
    SignalStop stop;
    stop.request();  // before the window exists: kept
    w.show();
    QDialog linkWait(&w);
    linkWait.setModal(true);
    bool waitAnswered = false;
    QTimer::singleShot(0, &w, [&] {
        linkWait.exec();
        waitAnswered = true;
    });
    QTimer::singleShot(20, &w, [&] { stop.setWindow(&w); });
    const QDeadlineTimer limit(10000);
    while (w.isVisible() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(waitAnswered);
    EXPECT_TRUE(w.boxAnswered);
    EXPECT_EQ(w.closes, 1);
    setStopRequestedBySignal(false);
}

// A box the start shows before the main window exists (another copy holds
// the project) is answered by the stop, and so is the next one; the window
// made afterwards closes.
TEST(SignalStopTest, BoxesBeforeTheMainWindowAreAnswered) {
    SignalStop stop;
    constexpr int kNotAnswered = 99;
    QTimer::singleShot(20, qApp, [&] { stop.request(); });
    for (const char16_t* text : {u"Проект уже открыт другой копией программы", u"Файл проекта не прочитан"}) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral(u"Ошибка"), QString::fromUtf16(text), QMessageBox::Ok);
        QTimer::singleShot(5000, &box, [&box] { box.done(kNotAnswered); });
        EXPECT_NE(box.exec(), kNotAnswered) << "the stop left the box open";
    }
    QWidget w;
    w.show();
    stop.setWindow(&w);
    const QDeadlineTimer limit(10000);
    while (w.isVisible() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w.isVisible());
    setStopRequestedBySignal(false);
}

// A window whose close asks a question with "Отмена" (unsaved values): the
// stop answers it as Esc would, which cancels the close. A close that knows a
// stop signal came takes the exit's default instead; one that never does is
// given up on, and the program ends without it; each signal starts afresh.
class AsksOnClose : public QWidget {
public:
    bool honoursTheStop = true;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        if (honoursTheStop && stopRequestedBySignal()) {
            e->accept();
            return;
        }
        ++asked;
        QMessageBox box(QMessageBox::Question, QStringLiteral(u"Предупреждение"),
                        QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // Esc (a rejected box) is "Отмена" as much as the button is.
        const int answer = box.exec();
        if (answer == QMessageBox::Yes || answer == QMessageBox::No) e->accept();
        else e->ignore();
    }
};

TEST(SignalStopTest, AQuestionIsAnsweredByTheExitsDefaultOrTheStopEndsWithoutIt) {
    setStopRequestedBySignal(false);
    {
        AsksOnClose w;
        w.show();
        SignalStop stop;
        stop.setWindow(&w);
        // A question already open when the signal comes: answered, the close
        // then tried again takes the default.
        QTimer::singleShot(0, &w, [&] { w.close(); });
        QTimer::singleShot(30, &w, [&] { stop.request(); });
        const QDeadlineTimer limit(10000);
        while (w.isVisible() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.asked, 1);
        setStopRequestedBySignal(false);
    }
    AsksOnClose w;
    w.honoursTheStop = false;
    w.show();
    SignalStop stop;
    int gaveUp = 0;
    stop.setGiveUp([&] { ++gaveUp; });
    // A window that refuses every close never takes the others' edits with
    // it: they are kept once a signal, at the first refusal, before the
    // tries go on.
    int kept = 0, askedWhenKept = -1;
    stop.setKeepEdits([&] {
        ++kept;
        askedWhenKept = w.asked;
    });
    stop.setWindow(&w);
    for (int signal = 1; signal <= 2; ++signal) {
        stop.request();
        const QDeadlineTimer limit(30000);
        while (gaveUp < signal && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(gaveUp, signal);
        EXPECT_EQ(w.asked, signal * SignalStop::kCloseAttempts);
        EXPECT_EQ(kept, signal);
        EXPECT_EQ(askedWhenKept, (signal - 1) * SignalStop::kCloseAttempts + 1);
    }
    setStopRequestedBySignal(false);
}

#ifdef MOVRA_APP_PATH
// True once the process catches the signal: the handler is in place, so the
// signal no longer ends it at once.
bool catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (sig - 1) & 1u);
        }
    return false;
}

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, EndsThroughTheOrderlyStop) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOVRA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(MOVRA_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    const QDeadlineTimer ready(20000);
    while (!catches(app.processId(), GetParam()) && !ready.hasExpired() && app.state() == QProcess::Running)
        QThread::msleep(10);
    ASSERT_TRUE(catches(app.processId(), GetParam())) << "the program never installed its handler";
    ::kill(pid_t(app.processId()), GetParam());

    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QString ini = home.filePath(QStringLiteral("movra.ini"));
    ASSERT_TRUE(QFile::exists(ini)) << "the orderly stop did not run";
    // [Common] as the orderly stop writes it: no project named at start-up
    // leaves the new project's name.
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Common"), QStringLiteral("Path"), QStringLiteral("?")),
              QStringLiteral("NewProject.pjk"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP";
                         });
#endif

}  // namespace
}  // namespace movra::test
