// A window's placement at its close: written into the project's window-state
// file (never into its settings file, which the build reads), and when it
// cannot be, said rather than passed over.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "core/project_file.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

// A project in a folder of its own and a window "Form9" at 40,50 300x200.
class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        writeAll(projectFileState().ProjectPath, "p.net\r\n");
        window.setObjectName(QStringLiteral("Form9"));
        window.setGeometry(40, 50, 300, 200);
    }
    void TearDown() override {
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        projectFileState().ProjectPath.clear();
    }
    ScopedUi ui;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("p.pjk.windowstate"));
    const QString settings = dir.filePath(QStringLiteral("p.ini"));
    QWidget window;
};

TEST_F(WindowPlacement, AnUnsavedPlacementIsSaid) {
    const struct {
        const char* what;
        QByteArray file;  // empty: no file
        bool readOnly;
        bool saved;
        QString said;  // the log line, as it begins
    } cases[] = {
        {"the file exists", "[Other]\r\nA=1\r\n", false, true, QString()},
        {"no file: made", QByteArray(), false, true, QString()},
        {"a read-only file", "[Other]\r\nA=1\r\n", true, false, QStringLiteral(u"Положение окна не сохранено: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(ini);
        if (!c.file.isEmpty()) writeAll(ini, c.file);
        if (c.readOnly) ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
        ui.sink.clear();
        EXPECT_EQ(saveWindowPlacement(&window), c.saved);
        const QStringList lines = ui.sink.logLines();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
            EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Form9Placement"), QStringLiteral("Left"), {}),
                      QStringLiteral("40"));
        } else {
            ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(lines[0].startsWith(c.said)) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("p.pjk.windowstate"))) << lines[0].toStdString();
        }
        if (!c.file.isEmpty() && !c.saved) EXPECT_EQ(readAll(ini), c.file);
        EXPECT_FALSE(QFile::exists(settings));
    }
    // A project not on disk keeps nothing, and says nothing.
    QFile::remove(ini);
    QFile::remove(projectFileState().ProjectPath);
    ui.sink.clear();
    EXPECT_TRUE(saveWindowPlacement(&window));
    EXPECT_TRUE(ui.sink.logLines().isEmpty());
    EXPECT_FALSE(QFile::exists(ini));
}

// A project whose placements stood in its settings file: they are read from
// there until the window-state file holds its own, and that file is never
// written again (its bytes are the user's, left where they stand).
TEST_F(WindowPlacement, APlacementIsNeverWrittenIntoTheProjectsSettingsFile) {
    const QByteArray old = "[Nastr]\r\nIndexProj=1\r\n[Form9Placement]\r\nLeft=10\r\nTop=20\r\nWidth=310\r\n"
                           "Height=210\r\nMine=7\r\n[OpenWindows]\r\nTForm9=1\r\n";
    writeAll(settings, old);
    QWidget framed;
    framed.setObjectName(QStringLiteral("Form9"));
    restoreWindowPlacement(&framed);
    EXPECT_EQ(framed.size(), QSize(310, 210));
    EXPECT_EQ(windowStateReadPath(QStringLiteral("Form9Placement")), settings);
    framed.setGeometry(60, 70, 320, 220);
    EXPECT_TRUE(saveWindowPlacement(&framed));
    EXPECT_EQ(readAll(settings), old);
    // The state file has the section now, the user's key with it.
    EXPECT_EQ(readAll(ini), QByteArray("[Form9Placement]\r\nLeft=60\r\nTop=70\r\nWidth=320\r\nHeight=220\r\nMine=7\r\n"));
    EXPECT_EQ(windowStateReadPath(QStringLiteral("Form9Placement")), ini);
    QWidget again;
    again.setObjectName(QStringLiteral("Form9"));
    restoreWindowPlacement(&again);
    EXPECT_EQ(again.size(), QSize(320, 220));
    // Unmoved since its opening from the old file: nothing written anywhere.
    QFile::remove(ini);
    QWidget still;
    still.setObjectName(QStringLiteral("Form9"));
    restoreWindowPlacement(&still);
    EXPECT_TRUE(saveWindowPlacement(&still));
    EXPECT_EQ(readAll(settings), old);
}

// A placement section the user wrote into: a save writes only the keys
// the window owns and only when their values change; a comment, a key of
// the user's and a repeat stay byte for byte. The same writer serves the
// quick graphs, the graph window and the project's member list.
// The state file of one project is never the settings file of another one
// beside it (a project saved as "<name>.windows.pjk", say), nor any file a
// build reads: its ending is one no file of a build has.
TEST_F(WindowPlacement, TheStateFileIsNoProjectsSettingsFile) {
    for (const char* name : {"p.pjk", "demo.windows.pjk", "a.b.pjk", "x.ini.pjk", "noext"}) {
        SCOPED_TRACE(name);
        const QString project = dir.filePath(QLatin1String(name));
        writeAll(project, "p.net\r\n");
        const QString state = windowStateIniPath(project);
        EXPECT_FALSE(state.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) << state.toStdString();
        for (const char* other : {"p.pjk", "demo.windows.pjk", "demo.pjk", "a.b.pjk", "a.pjk", "x.ini.pjk", "noext"})
            EXPECT_NE(QString::compare(state, projectIniPath(dir.filePath(QLatin1String(other))), Qt::CaseInsensitive), 0)
                << other;
    }
    // The state of "demo.pjk" stays apart from the settings of "demo.windows.pjk".
    writeAll(dir.filePath(QStringLiteral("demo.pjk")), "p.net\r\n");
    EXPECT_NE(windowStateIniPath(dir.filePath(QStringLiteral("demo.pjk"))),
              projectIniPath(dir.filePath(QStringLiteral("demo.windows.pjk"))));
}

TEST_F(WindowPlacement, ASaveWritesOnlyTheWindowsKeysAndKeepsTheRest) {
    const QByteArray file = "[Nastr]\nIndexProj=1\n[Form9Placement]\n; placement note\nLeft=40\nMyKey=5\nTop=50\n"
                            "Width=300\nHeight=200\nTop=50\n\n[Other]\nA=1\n";
    const struct {
        const char* what;
        QRect geometry;
        QByteArray after;  // empty: not written
    } cases[] = {
        {"where the file says: not written", QRect(40, 50, 300, 200), {}},
        {"moved: Left alone changes", QRect(60, 50, 300, 200),
         "[Nastr]\nIndexProj=1\n[Form9Placement]\n; placement note\nLeft=60\nMyKey=5\nTop=50\n"
         "Width=300\nHeight=200\nTop=50\n\n[Other]\nA=1\n"},
        {"moved down: Top in both its lines", QRect(40, 70, 300, 200),
         "[Nastr]\nIndexProj=1\n[Form9Placement]\n; placement note\nLeft=40\nMyKey=5\nTop=70\n"
         "Width=300\nHeight=200\nTop=70\n\n[Other]\nA=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(ini, file);
        window.setGeometry(c.geometry);
        EXPECT_TRUE(saveWindowPlacement(&window));
        EXPECT_EQ(readAll(ini), c.after.isEmpty() ? file : c.after);
    }
    // A section the file lacks is made with the window's keys.
    writeAll(ini, "[Nastr]\nIndexProj=1\n");
    window.setGeometry(40, 50, 300, 200);
    EXPECT_TRUE(saveWindowPlacement(&window));
    EXPECT_EQ(readAll(ini), QByteArray("[Nastr]\nIndexProj=1\n[Form9Placement]\nLeft=40\nTop=50\nWidth=300\nHeight=200\n"));
    EXPECT_FALSE(QFile::exists(settings));
}

}  // namespace
}  // namespace movra::test
