// The setpoint window when the drive behind the serial link goes away: a read
// without an answer says so in the window's status panel and marks the values
// it could not refresh, until a read gets them again.
#include "core/commands.h"
#include "../setpoint_drivesim.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QThread>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "link/setpoint_writer.h"
#include "platform/modbus_crc.h"
#include "online/ui/setpoint_commands_ui.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_window.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class SetpointWindowLinkLossTest : public SetpointDrivesimTest {
protected:
    void SetUp() override {
        SetpointDrivesimTest::SetUp();
        // A scale reader another test left running (one that waits out a
        // lost link) must not count as one this test's window started.
        resetScaleState();
        resetMainState();
        resetShellServices();
        clearWindowRegistry();
        resetProjectFileState();
        serialLink().timing.searchPauseMs = 30;
        window = std::make_unique<MainWindow>();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        connectOnlineSetpointCommands(*window);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        resetSetpointReader();
        resetScaleState();
        for (QMdiSubWindow* f : window->mdiArea()->subWindowList()) f->close();
        QApplication::processEvents();
        setMainSink(nullptr);
        sink.reset();
        window.reset();
        clearWindowRegistry();
        resetShellServices();
        resetMainState();
        SetpointDrivesimTest::TearDown();
    }
    // Reads once from the window and waits for the reader's end.
    static bool readOnce(SetpointWindow* w) {
        w->readOnce();
        return waitUntil([] { return !setpointReaderRegistered(); });
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
};

TEST_F(SetpointWindowLinkLossTest, ReadWithoutAnAnswerSaysSoAndMarksTheOldValues) {
    ASSERT_TRUE(startSimLinked());
    demoProject();
    mainState().ProjectBuilt = 1;
    window->setDebugEnabled(true);
    window->command(cmd::Setpoints)->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<SetpointWindow*>(window->childWindow(QStringLiteral("Form17")));
    ASSERT_NE(w, nullptr);
    w->addParameter(2);
    w->addParameter(5);
    ASSERT_TRUE(readOnce(w));
    QApplication::processEvents();
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("3000"));
    EXPECT_FALSE(w->valueIsOld(0));
    EXPECT_TRUE(w->grid()->item(0, 6)->toolTip().isEmpty());
    EXPECT_TRUE(w->statusPanel()->text().isEmpty());

    // The simulation stands ready (debugging is on), but while the link is
    // switched on it never answers in the drive's place.
    int simulated = 0;
    setLocalExchangeEntry([&simulated](std::uint8_t* buf, std::uint8_t len, std::uint8_t) {
        ++simulated;
        buf[1] |= 0x80;
        buf[2] = 0x04;
        appendModbusCRC(buf, 3);
        return len > 0 ? 5 : 0;
    });
    sim.stop();
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 0; }));
    ASSERT_TRUE(readOnce(w));
    QApplication::processEvents();
    // The last values stay, shown as old ones; the panel says the drive did not answer.
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("3000"));
    EXPECT_TRUE(w->valueIsOld(0));
    EXPECT_TRUE(w->valueIsOld(1));
    QTableWidgetItem* cell = w->grid()->item(1, 6);
    EXPECT_EQ(cell->toolTip(), QStringLiteral(u"Значение не обновлено: привод не ответил"));
    EXPECT_TRUE(cell->font().italic());
    // The count is of the values the window shows (2), not of the registers read (12).
    EXPECT_EQ(w->statusPanel()->text(), QStringLiteral(u"Привод не ответил, не обновлено значений: 2"));
    // The name columns are not marked.
    EXPECT_TRUE(w->grid()->item(1, 1)->toolTip().isEmpty());
    // A write from the grid reaches no drive and says so; the powers and units
    // are read only after a write that succeeded, so nothing replaces the text.
    projectSettings().Read67Command = true;
    // No scale reader runs before the write (the link's own start-up reads
    // end with their time-outs), so one afterwards is the write's.
    ASSERT_TRUE(waitUntil([] { return !variableParamsReaderRegistered(); }));
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("120"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Не получен ответ от контроллера"));
    EXPECT_FALSE(variableParamsReaderRegistered());
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(w->statusPanel()->text(), QStringLiteral(u"Не получен ответ от контроллера"));
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("3000"));
    EXPECT_EQ(simulated, 0);
    projectSettings().Read67Command = false;
    setLocalExchangeEntry(nullptr);

    QFile::remove(link);
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 1; }));
    ASSERT_TRUE(readOnce(w));
    QApplication::processEvents();
    EXPECT_FALSE(w->valueIsOld(1));
    EXPECT_TRUE(cell->toolTip().isEmpty());
    EXPECT_FALSE(cell->font().italic());
    EXPECT_TRUE(w->statusPanel()->text().isEmpty());
}

}  // namespace
}  // namespace movra::test

#endif
