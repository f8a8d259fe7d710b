// Defects of the main window found by trying it: windows that close
// themselves, the identification command, the change mark after "Сохранить
// как", names CP1251 cannot hold, and INI writes that fail.
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/commands.h"
#include "core/ui/about_window.h"
#include "core/ui/qt_dialogs.h"
#include "main_window_fixture.h"

namespace movra::test {
namespace {

using MainWindowDefectsTest = MainWindowTest;

TEST_F(MainWindowDefectsTest, WindowsClosingThemselvesTakeTheirFrameAndEntry) {
    MainWindow& w = start();
    for (int round = 0; round < 2; ++round) {
        w.command(cmd::Help)->trigger();
        QApplication::processEvents();
        ASSERT_EQ(w.ListWin().size(), 1);
        QMdiSubWindow* frame = w.ListWin().items()[0];
        // The About window has no border icons, on its frame either.
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinMaxButtonsHint);
        EXPECT_EQ(windowEntries().size(), 1);
        frame->widget()->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.ListWin().size(), 0);
        EXPECT_TRUE(windowEntries().isEmpty());
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    }
}

TEST_F(MainWindowDefectsTest, SaveAsClearsTheChangeMark) {
    QTemporaryDir dir;
    MainWindow& w = start();
    projectFileState().ProjectFileList = {QStringLiteral("a.net")};
    setProjectChanged(true);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (*)")));
    ui.dialogs.queue(dir.filePath(QStringLiteral("saved.pjk")));
    w.command(cmd::SaveAs)->trigger();
    EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("(*)")));
    EXPECT_FALSE(projectFileState().Changed);
}

TEST_F(MainWindowDefectsTest, NamesOutsideCp1251AreRefusedNotWrittenAsQuestionMarks) {
    QTemporaryDir dir;
    start();
    const QString pjk = dir.filePath(QStringLiteral("drive.pjk"));
    projectFileState().ProjectPath = pjk;
    projectFileState().ProjectFileList = {QString::fromUtf16(u"схема\u4e2d.net")};
    EXPECT_FALSE(SaveProject());
    EXPECT_FALSE(QFile::exists(pjk));
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().contains(QStringLiteral("Windows-1251")));

    // A project path the workstation file cannot hold is not written as "?".
    QString err;
    EXPECT_FALSE(writeWorkstationCommon(dir.filePath(QString::fromUtf16(u"\u4e2d.pjk")), &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(exeIniPath()));
}

TEST_F(MainWindowDefectsTest, FailedWorkstationWriteAtExitIsShown) {
    start();
    // A folder where the file should be: the write fails.
    QDir().mkpath(exeIniPath());
    window->close();
    QDir(exeIniPath()).removeRecursively();
    bool shown = false;
    for (const QString& t : ui.dialogs.texts()) shown |= t.contains(exeIniPath()) && t.contains(QStringLiteral(u"не записан"));
    EXPECT_TRUE(shown);
    window.reset();
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

TEST(QtTranslationsTest, QtOwnButtonsSpeakRussian) {
    ASSERT_TRUE(installRussianQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral(u"Отмена"));
}

}  // namespace
}  // namespace movra::test
