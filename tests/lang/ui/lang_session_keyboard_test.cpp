// The language editor and a real X session with two keyboard layouts: the
// layout follows the language column whenever the editor takes the focus, and
// goes back whenever the focus leaves. The test starts its own X server (Xvfb)
// and runs itself again on it, since the other widget tests share one
// offscreen application; where Xvfb or setxkbmap is missing it is skipped.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include "lang/ui/lang_editor_window.h"
#include "lang/ui/lang_grid.h"
#include "../lang_editor_fixture.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the Qt headers.
#if defined(MOVRA_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace movra::test {
namespace {

constexpr const char* kChildVariable = "MOVRA_SESSION_KEYBOARD_CHILD";

// An X server of the test's own, gone with the object.
class OwnXServer {
public:
    ~OwnXServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) server_.kill();
            server_.waitForFinished(2000);
        }
    }
    // Starts Xvfb on a free display with the layouts given; the reason
    // when that cannot be done.
    QString start(const QString& layouts) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString setxkbmap = QStandardPaths::findExecutable(QStringLiteral("setxkbmap"));
        if (xvfb.isEmpty() || setxkbmap.isEmpty()) return QStringLiteral("Xvfb or setxkbmap is not installed");
        for (int n = 140 + int(QCoreApplication::applicationPid() % 40); n < 200; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            break;
        }
        if (display_.isEmpty()) return QStringLiteral("no free X display number");
        // -noreset: the keymap set below survives the clients that come and go.
        server_.setProgram(xvfb);
        server_.setArguments({display_, QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                              QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start();
        if (!server_.waitForStarted(5000)) return QStringLiteral("Xvfb did not start");
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display_.mid(1);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(socket) && server_.state() == QProcess::Running && t.elapsed() < 10000) QThread::msleep(50);
        if (!QFile::exists(socket)) return QStringLiteral("Xvfb did not open its display");
        QProcess map;
        map.start(setxkbmap, {QStringLiteral("-display"), display_, QStringLiteral("-layout"), layouts});
        if (!map.waitForFinished(10000) || map.exitStatus() != QProcess::NormalExit || map.exitCode() != 0)
            return QStringLiteral("setxkbmap failed: ") + QString::fromLocal8Bit(map.readAllStandardError());
        return {};
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

#if defined(MOVRA_HAVE_X11)
// The XKB group of the server, asked on a connection of the test's own, so
// that what the editor asked is seen as the server holds it.
class GroupProbe {
public:
    GroupProbe() : d_(XOpenDisplay(nullptr)) {}
    ~GroupProbe() {
        if (d_) XCloseDisplay(d_);
    }
    bool open() const { return d_ != nullptr; }
    int group() const {
        XkbStateRec s{};
        return XkbGetState(d_, XkbUseCoreKbd, &s) == Success ? int(s.group) : -1;
    }
    // The group once it reached `want` (or whatever it is after a while).
    int waitFor(int want) const {
        QElapsedTimer t;
        t.start();
        int g = group();
        while (g != want && t.elapsed() < 3000) {
            QTest::qWait(20);
            g = group();
        }
        return g;
    }

private:
    Display* d_;
};
#endif

class LangSessionKeyboardTest : public LangEditorTest {};

TEST_F(LangSessionKeyboardTest, LayoutFollowsTheFocusIntoAndOutOfTheEditor) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) {
#if !defined(MOVRA_HAVE_X11)
        GTEST_SKIP() << "built without X11";
#else
        OwnXServer x;
        if (const QString why = x.start(QStringLiteral("us,ru")); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                               QString::fromLatin1(info->name()))});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        if (out.contains(QStringLiteral("[  SKIPPED ]"))) GTEST_SKIP() << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
#endif
        return;
    }

#if defined(MOVRA_HAVE_X11)
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on X11";
    GroupProbe probe;
    ASSERT_TRUE(probe.open());
    // The user works in Russian (group 1 of "us,ru").
    {
        Display* d = XOpenDisplay(nullptr);
        XkbLockGroup(d, XkbUseCoreKbd, 1);
        XCloseDisplay(d);
    }
    ASSERT_EQ(probe.waitFor(1), 1);

    // The editor beside another pane of the program, in one window.
    QWidget top;
    auto* row = new QHBoxLayout(&top);
    auto* editor = new LangEditorWindow;
    auto* log = new QPlainTextEdit;
    row->addWidget(editor, 3);
    row->addWidget(log, 1);
    top.resize(1000, 600);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    for (QCheckBox* b : editor->maskBoxes()) b->click();
    LangGrid* names = editor->grid(QStringLiteral("strngrdLangNamePar"));
    ASSERT_NE(names, nullptr);
    const int english = names->FixedCols() + 1;
    ASSERT_EQ(names->Heading(english), langTables().ListLang[1].PageHead.NameLang);
    const auto click = [](QAbstractScrollArea* v, const QPoint& at) { QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at); };
    const QPoint cell = names->visualRect(names->model()->index(1, english)).center();
    const QPoint inLog = log->viewport()->rect().center();

    // A cell of the English column: English layout.
    click(names, cell);
    EXPECT_EQ(probe.waitFor(0), 0);
    EXPECT_TRUE(editor->hintPanel()->text().contains(QStringLiteral("us"))) << editor->hintPanel()->text().toStdString();
    // The log pane: the user's layout again, and the status line no longer names the column's.
    click(log, inLog);
    EXPECT_EQ(probe.waitFor(1), 1);
    EXPECT_FALSE(editor->hintPanel()->text().contains(QStringLiteral("us")));
    // The same cell again (the current cell does not change): English again.
    click(names, cell);
    EXPECT_EQ(probe.waitFor(0), 0);
    EXPECT_TRUE(editor->hintPanel()->text().contains(QStringLiteral("us")));

    // The cell's edit box keeps the column's layout; leaving it (which ends
    // the edit) restores, and the grid switches again.
    QTest::keyClick(names, Qt::Key_Return);
    ASSERT_TRUE(names->editing());
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(probe.waitFor(0), 0);
    log->setFocus();
    EXPECT_EQ(probe.waitFor(1), 1);
    click(names, cell);
    EXPECT_EQ(probe.waitFor(0), 0);
    // The Russian column: Russian, in the session's own group.
    click(names, names->visualRect(names->model()->index(1, english - 1)).center());
    EXPECT_EQ(probe.waitFor(1), 1);
    click(names, cell);
    EXPECT_EQ(probe.waitFor(0), 0);

    // Closing the editor gives the user's layout back.
    delete editor;
    EXPECT_EQ(probe.waitFor(1), 1);
#endif
}

}  // namespace
}  // namespace movra::test
