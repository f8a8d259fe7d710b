// A window's placement at its close: written into the project's settings
// file, and when it cannot be, said rather than passed over.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "core/project_file.h"
#include "core/ui/window_placement.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

TEST(WindowPlacement, AnUnsavedPlacementIsSaid) {
    ScopedUi ui;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    QWidget window;
    window.setObjectName(QStringLiteral("Form9"));
    window.setGeometry(40, 50, 300, 200);
    const QString absent = QStringLiteral(u"Положение окон не сохраняется: нет файла настроек проекта ");

    const struct {
        const char* what;
        QByteArray file;  // empty: no file
        bool readOnly;
        bool saved;
        QString said;  // the log line, as it begins
    } cases[] = {
        {"the file exists", "[Nastr]\r\nIndexProj=1\r\n", false, true, QString()},
        {"no file: said once", QByteArray(), false, true, absent},
        {"a read-only file", "[Nastr]\r\nIndexProj=1\r\n", true, false, QStringLiteral(u"Положение окна не сохранено: ")},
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
            EXPECT_TRUE(lines[0].contains(QStringLiteral("p.ini"))) << lines[0].toStdString();
        }
        if (!c.file.isEmpty() && !c.saved) EXPECT_EQ(readAll(ini), c.file);
        // The absent file is not said again at the next close.
        if (c.file.isEmpty()) {
            ui.sink.clear();
            EXPECT_TRUE(saveWindowPlacement(&window));
            EXPECT_TRUE(ui.sink.logLines().isEmpty());
        }
    }
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    projectFileState().ProjectPath.clear();
}

}  // namespace
}  // namespace movra::test
