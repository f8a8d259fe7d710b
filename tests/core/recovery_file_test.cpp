// Ending on a stop signal, the program asks nothing: setpoint values a close
// would have asked about go into a recovery file beside the project, never
// over a file of the user's, and the log says where.
#include <gtest/gtest.h>

#include <QDir>

#include "core/close_checks.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "project_fixture.h"

namespace movra::test {
namespace {

class RecoveryFileTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        projectFileState().ProjectPath = path(QStringLiteral("drive.pjk"));
        shellServices().WriteUstImage = [this](const QString& file) {
            written << file;
            writeAll(file, QByteArray("values"));
            return true;
        };
    }
    void TearDown() override {
        setStopRequestedBySignal(false);
        resetShellServices();
        ProjectFixture::TearDown();
    }
    QStringList written;
};

TEST_F(RecoveryFileTest, SetpointsAskedAboutAtTheEndGoToARecoveryFileOnAStopSignal) {
    write(QStringLiteral("drive.dtu"), "user's own");
    setStopRequestedBySignal(true);
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(QFileInfo(written[0]).fileName().startsWith(QStringLiteral("drive_recovery_setpoints_")));
    EXPECT_EQ(read(QStringLiteral("drive.dtu")), QByteArray("user's own"));
    // A second stop within the same second takes a name of its own.
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    ASSERT_EQ(written.size(), 2);
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("drive_recovery_setpoints_*.dtu")}).size(), 2);
}

TEST_F(RecoveryFileTest, AFailedRecoveryWriteIsToldAndTheEndGoesOn) {
    shellServices().WriteUstImage = [](const QString&) { return false; };
    setStopRequestedBySignal(true);
    EXPECT_FALSE(keepInRecoveryFile(QStringLiteral("setpoints"), QStringLiteral(".dtu"), QStringLiteral(u"значения уставок"),
                                    [](const QString&) { return false; }));
    ASSERT_FALSE(ui.sink.logLines().isEmpty());
    EXPECT_TRUE(ui.sink.logLines().last().startsWith(QStringLiteral(u"Несохранённые значения уставок не удалось сохранить в ")))
        << ui.sink.logLines().last().toStdString();
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

}  // namespace
}  // namespace movra::test
