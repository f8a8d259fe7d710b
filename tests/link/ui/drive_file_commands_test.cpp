// The drive file commands of the main window: the start-up windows are the
// drive file windows, the debugging commands open them once debugging is on.
#include "core/commands.h"
#include "../drive_file_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>

#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/drive_file_list.h"
#include "platform/text_file.h"

#include <QPushButton>
#include "link/ui/coil_test_window.h"
#include "link/ui/drive_file_commands_ui.h"
#include "link/ui/drive_file_windows.h"

namespace movra::test {
namespace {

using DriveFileCommandsTest = DriveFileTest;

TEST_F(DriveFileCommandsTest, CommandsReachTheirWindows) {
#ifdef __SANITIZE_THREAD__
    // A whole main window starts Qt's own pooled threads, which the thread
    // checker sees without their synchronisation (Qt is not instrumented).
    GTEST_SKIP() << "main window under ThreadSanitizer";
#endif
    clearWindowRegistry();
    registerDriveFileWindows();
    {
        MainWindow w;
        // The start-up loads the last project: this test's project again.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        connectDriveFileCommands(w);
        w.show();
        EXPECT_TRUE(qobject_cast<DriveFileReadWindow*>(w.startupWindow(QStringLiteral("TForm19"))));
        EXPECT_TRUE(qobject_cast<DriveFileWriteWindow*>(w.startupWindow(QStringLiteral("TForm25"))));
        // Debugging commands stay disabled until debugging is switched on.
        EXPECT_FALSE(w.command(cmd::Check0x05)->isEnabled());
        w.setDebugEnabled(true);
        for (const QString& c : {cmd::Check0x05, cmd::WriteFileToDrive})
            EXPECT_TRUE(w.command(c)->isEnabled()) << c.toStdString();

        w.command(cmd::Check0x05)->trigger();
        EXPECT_TRUE(qobject_cast<CoilTestWindow*>(w.childWindow(QStringLiteral("Form14"))));

        // "Прочитать файл из привода" hands the reading window its fields as properties.
        auto* reader = qobject_cast<DriveFileReadWindow*>(w.startupWindow(QStringLiteral("TForm19")));
        reader->setProperty("graphFileName", QStringLiteral("Osc_2"));
        reader->setProperty("graphNumFile", 5u);
        reader->setProperty("graphKolWord", 10u);
        reader->setProperty("graphYesFileIndex", true);
        reader->show();
        EXPECT_EQ(reader->nameEdit()->text(), QStringLiteral("Osc_2"));
        EXPECT_EQ(reader->fileNoEdit()->text(), QStringLiteral("5"));
        EXPECT_TRUE(reader->indexBox()->isChecked());
        EXPECT_FALSE(reader->property("graphFileName").isValid());
        reader->hide();

        writeAll(projectIniPath(), "[Nastr]\r\n");
        projectSettings().MassFileGrafPrm = {{QStringLiteral("Osc"), 10, 5, false, false, false}};
        ui.dialogs.queue(id::Yes);  // written by "another program" since: replaced on "Да"
        ASSERT_TRUE(WriteFileDataIni());
        w.openChild(QStringLiteral("TForm28"));
        auto* quick = qobject_cast<DriveFileQuickReadWindow*>(w.childWindow(QStringLiteral("Form28")));
        ASSERT_TRUE(quick);
        EXPECT_EQ(quick->lineCount(), 1);

        // A line's "OK" reads the file through TForm19 and gives the entry its next indexed name.
        {
            projectSettings().MassFileGrafPrm = {{QStringLiteral("Osc"), 2, 5, true, true, true}};
            ASSERT_TRUE(WriteFileDataIni());
            quick->rebuild();
            FakeDrive drive;
            drive.setFile(5, bytesOf({9, 8, 7, 6}));
            quick->lineButton(0)->click();
            WaitReadFile();
            QByteArray got;
            ASSERT_TRUE(readFileBytes(dir.filePath(QStringLiteral("Osc.bin")), got));
            EXPECT_EQ(toBytes(got), bytesOf({9, 8, 7, 6}));  // file 5: in the order received
            ReadFileDataIni();
            EXPECT_EQ(projectSettings().MassFileGrafPrm.at(0).NameFileForWrite, QStringLiteral("Osc_0"));
            EXPECT_FALSE(driveFileSelection().quickRead);
            EXPECT_EQ(driveFileSelection().graphName, QStringLiteral("Osc"));  // for the user function
        }

        // The write command asks for a file first; cancelled, nothing opens.
        w.command(cmd::WriteFileToDrive)->trigger();
        EXPECT_EQ(ui.dialogs.records().back().kind, QStringLiteral("openFileName"));
        w.CloseAllChildren();
    }
    clearWindowRegistry();
}

}  // namespace
}  // namespace movra::test
