// "Создать файл и записать в привод" of the console setpoint tree window
// against movra-drivesim on a pseudo-terminal: the image goes into drive file
// 1 and is read back; a refused write and a failed read-back give their
// messages; a second press while the write runs makes the images again but
// starts no second write.
#include "../dump_drivesim_fixture.h"

#include <QProgressBar>

#include "console/ui/setpoint_tree_window.h"
#include "core/project_file.h"
#include "link/drive_file_threads.h"
#include "link/ui/pult_tree_link_ui.h"
#include "test_support.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class PultTreeWriteTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        resetDriveFileThreads();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        installPultTreeLink();
        // The images themselves are the console image generator's; here a
        // known file of three write blocks stands for them.
        pultTreeHooks().makeImages = [this] {
            ++made;
            writeAll(pultImagePath(), image);
            return true;
        };
    }
    void TearDown() override {
        resetDriveFileThreads();
        pultTreeHooks() = PultTreeHooks{};
        projectFileState().ProjectPath = newProjectName();
        DrivesimSerialTest::TearDown();
    }
    // Presses the button and waits for the writer's end.
    void writeAndWait(PultTreeWindow& w) {
        w.SpeedButton1Click();
        ASSERT_TRUE(waitUntil([] { return !driveFileThreads().Tread_WriteForPult; }));
    }
    QByteArray image = [] {
        QByteArray b(300, '\0');
        for (int i = 0; i < b.size(); ++i) b[i] = char(i * 7 + 1);
        return b;
    }();
    int made = 0;
};

TEST_F(PultTreeWriteTest, WritesTheImageAndRefusesASecondWriteMeanwhile) {
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(linkUpOn(link));
    PultTreeWindow w(nullptr, false);
    w.SpeedButton1Click();
    ASSERT_TRUE(driveFileThreads().Tread_WriteForPult);
    EXPECT_TRUE(w.progressPanel()->isVisibleTo(&w));
    EXPECT_EQ(w.stepBar()->maximum(), 300);
    EXPECT_EQ(w.stepBar()->value(), 0);
    auto* first = driveFileThreads().Tread_WriteForPult.get();
    w.SpeedButton1Click();  // images again, no second writer
    EXPECT_EQ(made, 2);
    EXPECT_EQ(driveFileThreads().Tread_WriteForPult.get(), first);
    ASSERT_TRUE(waitUntil([] { return !driveFileThreads().Tread_WriteForPult; }));
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w.progressPanel()->isVisibleTo(&w));
}

TEST_F(PultTreeWriteTest, RefusedWriteAndFailedReadBackAreReported) {
    struct Case {
        const char* fault;
        const char16_t* message;
    };
    for (const Case& c : {Case{"69:04", u"Файл в привод не записан!"}, Case{"68:04", u"Не прошло контроль чтением!"}}) {
        SCOPED_TRACE(c.fault);
        resetSerialLink();
        sim.stop();
        ASSERT_TRUE(startSim({QStringLiteral("--exception"), QString::fromLatin1(c.fault)}));
        ASSERT_TRUE(linkUpOn(link));
        ui.dialogs.clear();
        PultTreeWindow w(nullptr, false);
        writeAndWait(w);
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_EQ(ui.dialogs.records()[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Ошибка"));
        EXPECT_FALSE(w.progressPanel()->isVisibleTo(&w));
    }
}

TEST_F(PultTreeWriteTest, NoImageNoWrite) {
    pultTreeHooks().makeImages = [] { return false; };
    PultTreeWindow w(nullptr, false);
    w.SpeedButton1Click();
    EXPECT_FALSE(driveFileThreads().Tread_WriteForPult);
    EXPECT_FALSE(w.progressPanel()->isVisibleTo(&w));
}

}  // namespace
}  // namespace movra::test

#endif
