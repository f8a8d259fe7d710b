// What a user meets first: the last project gone at start-up is named with
// the reason, each project's log starts afresh, and a file dialog never opens
// in the program's folder.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextEdit>

#include <sys/stat.h>

#include "core/project_file.h"

#include "core/ui/qt_dialogs.h"
#include "main_window_fixture.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class MainWindowStartTest : public MainWindowTest {};

TEST_F(MainWindowStartTest, ALastProjectThatIsGoneIsNamedWithTheReason) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString path;
        QString reason;
    };
    const QString gone = dir.filePath(QStringLiteral("gone"));
    // A project file that is there but damaged: the reason is its damage.
    const QString utf8 = dir.filePath(QStringLiteral("utf8.pjk"));
    const QString zeros = dir.filePath(QStringLiteral("zeros.pjk"));
    writeAll(utf8, QStringLiteral(u"схема.net\r\n").toUtf8());
    writeAll(zeros, QByteArray("demo.net\r\nde\0\0\0\r\n", 15));
    const Case cases[] = {
        {"folder gone", gone + QStringLiteral("/demo.pjk"),
         QStringLiteral(u"папка %1 не найдена").arg(QDir::toNativeSeparators(gone))},
        {"file gone", dir.filePath(QStringLiteral("demo.pjk")), QStringLiteral(u"файл не найден")},
        {"another encoding", utf8,
         QStringLiteral(u"Файл utf8.pjk сохранен в кодировке UTF-8, а читается в Windows-1251: сохраните его в "
                        u"кодировке Windows-1251 (ANSI) и повторите")},
        {"zero bytes", zeros,
         QStringLiteral(u"Файл проекта %1 поврежден: строка 2 \"de???\" содержит управляющие символы")
             .arg(QDir::toNativeSeparators(zeros))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeWorkstationCommon(c.path));
        start();
        EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
        const QString said = QStringLiteral(u"Последний проект %1 не открыт: %2. Открыт новый проект.")
                                 .arg(QDir::toNativeSeparators(c.path), c.reason);
        EXPECT_EQ(window->logEdit()->toPlainText(), said);
        EXPECT_TRUE(window->logPanel()->isVisible());
        // The panel holds a short form that fits; the tip holds the whole text.
        EXPECT_EQ(window->statusPanel(3)->text(), QStringLiteral(u"Последний проект %1 не открыт. Открыт новый проект.").arg(QFileInfo(c.path).fileName()));
        EXPECT_EQ(window->statusPanel(3)->toolTip(), said);
        EXPECT_TRUE(ui.dialogs.records().empty());  // nothing to answer at start
        window->close();
        window.reset();
        // The exit keeps the path for when the share or folder is back.
        EXPECT_EQ(IniFile(exeIniPath()).readString(QStringLiteral("Common"), QStringLiteral("Path"), QString()), c.path);
    }
    // A project never saved is no loss: nothing is said.
    resetProjectSettings();  // a new run of the program
    ASSERT_TRUE(writeWorkstationCommon(newProjectName()));
    start();
    EXPECT_TRUE(window->logEdit()->toPlainText().isEmpty());
}

TEST_F(MainWindowStartTest, AnotherProjectStartsItsLogAfresh) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.pjk")), b = dir.filePath(QStringLiteral("b.pjk"));
    ASSERT_TRUE(writeTextLines(a, {QStringLiteral("a.net")}));
    ASSERT_TRUE(writeTextLines(b, {QStringLiteral("b.net")}));
    start();
    ASSERT_TRUE(OpenAnotherProject(a));
    mainSink().addLogLine(QStringLiteral(u"Для компонента: U1 не определен pin номер 2"), LogBlack);
    setProjectChanged(true);  // the same project's caption: the log stays
    EXPECT_FALSE(window->logEdit()->toPlainText().isEmpty());
    ASSERT_TRUE(OpenAnotherProject(b));
    EXPECT_TRUE(window->logEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(mainSink().logLines().isEmpty());
}

// "Сохранить как" that could not copy a file writes no project file and
// keeps the project: what was said about it, and what the save itself said
// (the file not copied), stays in the log.
TEST_F(MainWindowStartTest, TheProjectSavedUnderAnotherNameKeepsItsLog) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.pjk"));
    ASSERT_TRUE(writeTextLines(a, {QStringLiteral("a.net")}));
    ASSERT_TRUE(writeTextLines(dir.filePath(QStringLiteral("aTroublShuting.ini")), {QStringLiteral("[R]")}));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copy")));
    const QString fifo = dir.filePath(QStringLiteral("copy/cTroublShuting.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    start();
    ASSERT_TRUE(OpenAnotherProject(a));
    mainSink().addLogLine(QStringLiteral(u"Для компонента: U1 не определен pin номер 2"), LogBlack);
    ui.dialogs.queue(dir.filePath(QStringLiteral("copy/c.pjk")));
    ASSERT_FALSE(SaveProjectAs());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("copy/c.pjk"))));
    const QString log = window->logEdit()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(u"U1 не определен pin"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QDir::toNativeSeparators(fifo)) && log.contains(QStringLiteral(u"канал (FIFO)"))) << log.toStdString();
    EXPECT_TRUE(ui.dialogs.texts().join(QLatin1Char('\n')).contains(QDir::toNativeSeparators(fifo)));
    // Another project still starts afresh.
    const QString b = dir.filePath(QStringLiteral("b.pjk"));
    ASSERT_TRUE(writeTextLines(b, {QStringLiteral("b.net")}));
    ASSERT_TRUE(OpenAnotherProject(b));
    EXPECT_TRUE(window->logEdit()->toPlainText().isEmpty());
}

TEST(FileDialogStart, NeverTheProgramsFolder) {
    QTemporaryDir dir;
    const QString home = QDir::homePath();
    const QString inDir = dir.filePath(QStringLiteral("demo.eco"));
    EXPECT_EQ(fileDialogStart(inDir), inDir);
    EXPECT_EQ(fileDialogStart(dir.path()), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(fileDialogStart(dir.filePath(QStringLiteral("gone/demo.eco"))), home + QStringLiteral("/demo.eco"));
    EXPECT_EQ(fileDialogStart(QStringLiteral("demo.eco")), home + QStringLiteral("/demo.eco"));
    EXPECT_EQ(fileDialogStart(QString()), home);
    // The program's "Projects" folder when it does not exist.
    const QString projects = QCoreApplication::applicationDirPath() + QStringLiteral("/Projects-none");
    EXPECT_EQ(fileDialogStart(projects), home);
}

// A name typed without its extension gets the kind's extension inside the
// dialog, so the dialog's own question about an existing file sees the name
// that is written.
// The save dialog completes a name typed without its extension with the
// chosen kind's (its default suffix), so its own question about replacing a
// file sees the name that will be written; another kind chosen brings its own.
TEST(SaveFileDialog, ATypedNameGetsTheKindsExtension) {
    QTemporaryDir dir;
    QtDialogs dialogs(nullptr);
    QStringList suffixes;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The visible file dialog, whichever window holds the focus offscreen.
        QFileDialog* fd = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) fd = d;
        if (!fd) return;
        poll.stop();
        suffixes << fd->defaultSuffix();
        fd->selectNameFilter(fd->nameFilters().value(1));
        Q_EMIT fd->filterSelected(fd->nameFilters().value(1));
        suffixes << fd->defaultSuffix();
        fd->selectNameFilter(fd->nameFilters().value(0));
        Q_EMIT fd->filterSelected(fd->nameFilters().value(0));
        suffixes << fd->defaultSuffix();
        fd->reject();
    });
    poll.start();
    const QString chosen = dialogs.saveFileName(QStringLiteral("t"), dir.path(),
                                                QStringLiteral(u"Файл ECO(*.eco)|*.eco|Файл уставок(*.dtu)|*.dtu"));
    EXPECT_EQ(suffixes, (QStringList{QStringLiteral("eco"), QStringLiteral("dtu"), QStringLiteral("eco")}));
    EXPECT_TRUE(chosen.isEmpty());  // cancelled
}

}  // namespace
}  // namespace movra::test
