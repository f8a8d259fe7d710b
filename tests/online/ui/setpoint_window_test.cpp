// The setpoint windows offscreen: opened from their main-window commands,
// reading, editing and writing against movra-drivesim, the list file and the
// column widths, and the file editor's offline edits.
#include "core/commands.h"
#include "../setpoint_drivesim.h"

#include <csignal>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QSplitter>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <modbus.h>

#include "link/drive_file_threads.h"
#include "link/drive_frames.h"
#include "link/tcp_link.h"
#include "compiler/derived_tables.h"
#include "core/build_state.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "core/ui/stop_signals.h"
#include "online/runner_function_table.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_list_file.h"
#include "online/ui/setpoint_base_params_window.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_commands_ui.h"
#include "online/ui/setpoint_file_choice.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_window.h"
#include "platform/ini_file.h"
#include "core/ui/own_ini_values.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class SetpointWindowTest : public SetpointDrivesimTest {
protected:
    void SetUp() override {
        SetpointDrivesimTest::SetUp();
        resetMainState();
        resetShellServices();
        clearWindowRegistry();
        resetProjectFileState();
        window = std::make_unique<MainWindow>();
        // The project the windows keep their files beside (after the main window's start-up).
        pjk = dir.filePath(QStringLiteral("p.pjk"));
        projectFileState().ProjectPath = pjk;
        writeAll(pjk, QByteArray("p.net\r\n"));
        writeAll(dir.filePath(QStringLiteral("p.ini")), QByteArray("[Nastr]\r\n"));
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        connectOnlineSetpointCommands(*window);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        resetSetpointReader();
        if (window) {
            for (QMdiSubWindow* f : window->mdiArea()->subWindowList()) f->close();
            QApplication::processEvents();
        }
        setMainSink(nullptr);
        sink.reset();
        window.reset();
        setSetpointDriveFileChooser(nullptr);
        clearWindowRegistry();
        resetShellServices();
        resetMainState();
        SetpointDrivesimTest::TearDown();
    }
    // The simulator's project as if built, with the serial link up to the simulator.
    bool builtAndLinked(const QStringList& simArgs = {}) {
        if (!startSim(simArgs) || !linkUpOn(link)) return false;
        demoProject();
        mainState().ProjectBuilt = 1;
        window->setDebugEnabled(true);
        return true;
    }
    SetpointFileWindow* openFileEditor() {
        window->command(cmd::CreateFileUst)->trigger();
        QApplication::processEvents();
        return qobject_cast<SetpointFileWindow*>(window->childWindow(QStringLiteral("FormCreateFileUst")));
    }
    // Saves from a window into `name`, which must not come to be, and is not
    // even asked for: the refusal comes first. The last thing said.
    template <typename Window>
    QString refusedSave(Window* w, const QString& name) {
        const QString f = dir.filePath(name);
        ui.dialogs.clear();
        ui.dialogs.queue(f);
        w->saveFile();
        EXPECT_FALSE(QFile::exists(f));
        for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("saveFileName"));
        const QString said = ui.dialogs.texts().isEmpty() ? QString() : ui.dialogs.texts().last();
        ui.dialogs.clear();  // the name not asked for is not left for the next dialog
        return said;
    }
    SetpointWindow* openSetpointWindow() {
        window->command(cmd::Setpoints)->trigger();
        QApplication::processEvents();
        return qobject_cast<SetpointWindow*>(window->childWindow(QStringLiteral("Form17")));
    }

    QString pjk;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
};

TEST_F(SetpointWindowTest, CommandsAreEnabledByTheBuildAndRefuseWithoutParameters) {
    QAction* prm = window->command(cmd::Setpoints);
    QAction* file = window->command(cmd::CreateFileUst);
    EXPECT_FALSE(prm->isEnabled());
    EXPECT_FALSE(file->isEnabled());
    EXPECT_TRUE(window->command(cmd::OpenFileUst)->isEnabled());
    window->setDebugEnabled(true);
    EXPECT_TRUE(prm->isEnabled());
    EXPECT_TRUE(file->isEnabled());
    prm->trigger();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Не создана система параметров!")});
    EXPECT_EQ(window->childWindow(QStringLiteral("Form17")), nullptr);
}

TEST_F(SetpointWindowTest, ReadsEditsWritesAndReadsBackFromTheDrive) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    // The tree: two groups with their parameters.
    ASSERT_EQ(w->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(w->tree()->topLevelItem(0)->text(0), QStringLiteral(u"01 Уставки"));
    EXPECT_EQ(w->tree()->topLevelItem(0)->childCount(), 8);

    // An empty list shows one empty row; values show ten blanks before a read.
    EXPECT_EQ(w->grid()->rowCount(), 1);
    w->addParameter(2);
    w->addParameter(5);
    w->addParameter(2);
    ASSERT_EQ(w->list(), (std::vector<int>{2, 5}));
    EXPECT_EQ(w->cellText(0, 0), QStringLiteral("01/02"));
    EXPECT_EQ(w->cellText(0, 6), QString(10, QLatin1Char(' ')));

    w->readOnce();
    ASSERT_TRUE(waitUntil([&] { return w->readFlag(); }));
    WaitReadUstFromControll();
    QApplication::processEvents();
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("3000"));
    EXPECT_EQ(w->grid()->item(1, 6)->text(), QStringLiteral("6000"));

    // Edit the value of row 0 and commit with Enter: written, then read back.
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("1234"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    EXPECT_EQ(w->statusPanel()->text(), QStringLiteral(u"Запись успешна завершена"));
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("1234"));
    model().TblParam[2].ValDrive = 0;
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    EXPECT_EQ(model().TblParam[2].ValDrive, 1234);

    // Periodic reading switches the buttons; stopping restores them.
    w->readPeriodically();
    EXPECT_FALSE(w->button(QStringLiteral("SpeedButton1"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("SpeedButton3"))->isEnabled());
    w->stopReading();
    EXPECT_TRUE(w->button(QStringLiteral("SpeedButton1"))->isEnabled());
    EXPECT_FALSE(setpointReaderRegistered());

    // The menu item "Читать по группам" and the window's box show the same option.
    window->command(cmd::ReadByGroups)->setChecked(true);
    EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
    w->setReadGroup(false);
    EXPECT_FALSE(window->command(cmd::ReadByGroups)->isChecked());

    // Saving the values read.
    ui.dialogs.queue(dir.filePath(QStringLiteral("read")));
    w->saveFile();
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("read.dtu"))).size(), 128 + 4 * 8);

    // The Delete key takes the current row off; reordering; closing keeps list and widths.
    w->addParameter(7);
    w->grid()->setCurrentCell(2, 1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->grid(), &del);
    EXPECT_EQ(w->list(), (std::vector<int>{2, 5}));
    w->moveEntry(1, 1);  // onto its own row: nothing
    w->moveEntry(1, 0);
    EXPECT_EQ(w->list(), (std::vector<int>{5, 2}));
    // The tree's width is stored only once the user dragged it.
    w->parentWidget()->resize(1600, 700);
    QApplication::processEvents();
    auto* split = w->findChild<QSplitter*>();
    ASSERT_NE(split, nullptr);
    const int before = split->sizes().value(0);
    const int total = before + split->sizes().value(1);
    split->setSizes({before == 300 ? 320 : 300, total - (before == 300 ? 320 : 300)});
    QApplication::processEvents();
    const int dragged = split->sizes().value(0);
    ASSERT_NE(dragged, before) << total;
    w->grid()->setColumnWidth(6, 222);
    window->childWindow(QStringLiteral("Form17"))->parentWidget()->close();
    // A power reader still running makes the window wait for it first.
    ASSERT_TRUE(waitUntil([&] { return window->childWindow(QStringLiteral("Form17")) == nullptr; }));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("p.rwp"))), QByteArray("1/5\r\n1/2\r\n"));
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("p.pjk.windowstate"))).readString(QStringLiteral("Form17ColWidths"),
                                                                         QStringLiteral("6"), QString()),
              QStringLiteral("222"));
    EXPECT_EQ(readOwnStoredInteger(IniFile(dir.filePath(QStringLiteral("p.pjk.windowstate"))), QStringLiteral("Form17Placement"),
                                   QStringLiteral("TreeViewPult.Width"), 0),
              dragged)
        << readAll(dir.filePath(QStringLiteral("p.pjk.windowstate"))).toStdString();
    // A new window reads the list back.
    SetpointWindow* again = openSetpointWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->list(), (std::vector<int>{5, 2}));
}

// A value typed and left without Enter when the window closes goes nowhere,
// and the log says so: nothing is taken for written.
// A read the drive refuses leaves a value no read has answered for blank
// (greyed, saying why), never a "0" the drive did not give.
TEST_F(SetpointWindowTest, AFailedReadShowsNoValueForOneNeverRead) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("3:02")}));
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->addParameter(2);
    w->addParameter(5);
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    ASSERT_TRUE(w->readFlag());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w->cellText(row, 6), QString(10, QLatin1Char(' ')));
        EXPECT_TRUE(w->valueIsOld(row));
        EXPECT_EQ(w->grid()->item(row, 6)->toolTip(), QStringLiteral(u"Значение не прочитано из привода"));
    }
    // The file editor, whose read is refused as well: the same values blank
    // and greyed, not "0".
    SetpointFileWindow* f = openFileEditor();
    ASSERT_NE(f, nullptr);
    for (const int p : {2, 5}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(f->cellText(p, 3), QString());
        EXPECT_TRUE(f->valueIsUnknown(p));
        EXPECT_EQ(f->grid()->item(p, 3)->toolTip(), QStringLiteral(u"Значение не прочитано из привода"));
    }
}

TEST_F(SetpointWindowTest, AValueTypedWithoutEnterIsSaidNotWrittenOnClose) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->addParameter(2);
    w->readOnce();
    ASSERT_TRUE(waitUntil([&] { return w->readFlag(); }));
    WaitReadUstFromControll();
    QApplication::processEvents();
    const std::uint16_t before = model().TblParam[2].ValDrive;
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("1234"));
        window->childWindow(QStringLiteral("Form17"))->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return window->childWindow(QStringLiteral("Form17")) == nullptr; }));
    EXPECT_EQ(model().TblParam[2].ValDrive, before);
    const QString name = model().TblParam[2].Name;
    EXPECT_TRUE(mainSink().logLines().contains(QStringLiteral(u"Уставка %1: введенное значение «1234» не записано в привод "
                                                           u"(ввод не подтвержден клавишей Enter)")
                                                .arg(name)))
        << mainSink().logLines().join(QLatin1Char('\n')).toStdString();
}

// At the size the window opens in, no button is squeezed below its text and
// the tree keeps a readable width.
TEST_F(SetpointWindowTest, OpensWithTheWholeBarAndTheTreeVisible) {
    // A workstation's main window: the child's opening size fits its area.
    window->resize(1500, 950);
    QApplication::processEvents();
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->isVisible()) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    for (QCheckBox* b : w->findChildren<QCheckBox*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_GE(w->tree()->width(), 150) << window->mdiArea()->viewport()->width();
}

// On the first opening (no stored widths) every column head is shown whole.
TEST_F(SetpointWindowTest, ColumnHeadsFitOnTheFirstOpening) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    QHeaderView* head = w->grid()->horizontalHeader();
    for (int c = 0; c < w->grid()->columnCount(); ++c)
        EXPECT_GE(w->grid()->columnWidth(c), head->sectionSizeHint(c))
            << w->grid()->horizontalHeaderItem(c)->text().toStdString();
    // Maximised in a large main window, the value columns share the room the grid got.
    const int before = w->grid()->columnWidth(4);
    window->resize(1600, 1000);
    QApplication::processEvents();
    window->mdiArea()->activeSubWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_GT(w->grid()->columnWidth(4), before);
    EXPECT_EQ(w->grid()->columnWidth(4), w->grid()->columnWidth(5));
    int used = 0;
    for (int c = 0; c < w->grid()->columnCount(); ++c) used += w->grid()->columnWidth(c);
    EXPECT_GT(used, w->grid()->viewport()->width() - 40) << "the room left unused";
    EXPECT_LE(used, w->grid()->viewport()->width());
    window->mdiArea()->activeSubWindow()->showNormal();
    // A narrower window keeps the heads whole too (the grid scrolls instead).
    window->mdiArea()->activeSubWindow()->resize(500, 400);
    QApplication::processEvents();
    for (int c = 0; c < w->grid()->columnCount(); ++c)
        EXPECT_GE(w->grid()->columnWidth(c), head->sectionSizeHint(c))
            << w->grid()->horizontalHeaderItem(c)->text().toStdString();
}

TEST_F(SetpointWindowTest, ClosingWhileReadingStopsTheReaderFirst) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->readPeriodically();
    ASSERT_TRUE(setpointReaderRegistered());
    QPointer<QWidget> frame = w->parentWidget();
    frame->close();
    // The first close stops the reader and waits; the window closes 100 ms later.
    EXPECT_FALSE(setpointReaderRegistered());
    EXPECT_TRUE(waitUntil([&] { return frame.isNull() || !frame->isVisible(); }));
}

TEST_F(SetpointWindowTest, TheBuildStopsAPeriodicReadBeforeItResetsTheProject) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->readPeriodically();
    ASSERT_TRUE(setpointReaderRegistered());
    ASSERT_TRUE(shellServices().StopReaderThreads);
    shellServices().StopReaderThreads();  // what "Собрать все" runs first
    EXPECT_FALSE(setpointReaderRegistered());
}

// Lines of the list that are no parameter are named (file, line, value) and
// kept in their places when the list is written back.
TEST_F(SetpointWindowTest, ListFileLinesThatDoNotParseAreNamedAndKept) {
    demoProject();
    const QString rwp = dir.filePath(QStringLiteral("p.rwp"));
    const QByteArray file("1/3\r\nx/2\r\n1/y\r\n12\r\n9/9\r\n1/3\r\n1/2.5\r\n1/99\r\n1/x\r\n2/1\r\n");
    writeAll(rwp, file);
    FieldReport damage;
    EXPECT_EQ(readSetpointList(rwp, &damage), (std::vector<int>{3, 3, 9}));
    const QStringList m = damage.messages();
    ASSERT_EQ(m.size(), 7) << m.join(u'\n').toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral(u"p.rwp")) && m[0].contains(QStringLiteral(u"строка 2")) &&
                m[0].contains(QStringLiteral("\"x\"")));
    EXPECT_TRUE(m[5].contains(QStringLiteral(u"строка 8")) && m[5].contains(QStringLiteral("1/99")));
    // Written back unchanged: byte for byte; with an entry moved, the bad lines stay where they stood.
    ASSERT_TRUE(writeSetpointList(rwp, {3, 3, 9}));
    EXPECT_EQ(readAll(rwp), file);
    readSetpointList(rwp, &damage);
    ASSERT_TRUE(writeSetpointList(rwp, {3, 9}));
    EXPECT_EQ(readAll(rwp), QByteArray("1/3\r\nx/2\r\n1/y\r\n12\r\n9/9\r\n2/1\r\n1/2.5\r\n1/99\r\n1/x\r\n"));
    // A list read and written unchanged is not written: the file keeps its
    // own spelling, blank lines and line ends.
    const QByteArray own("1/1\n1/03\n\n 2/1\n");
    writeAll(rwp, own);
    const std::vector<int> list = readSetpointList(rwp, &damage);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(writeSetpointList(rwp, list));
    EXPECT_EQ(readAll(rwp), own);
}

// Closing "Чтение/запись уставок" writes its list with the lines it could not take.
TEST_F(SetpointWindowTest, ClosingTheWindowKeepsTheLinesItCouldNotRead) {
    demoProject();
    mainState().ProjectBuilt = 1;
    window->setDebugEnabled(true);
    const QString rwp = dir.filePath(QStringLiteral("p.rwp"));
    const QByteArray file("1/3\r\n1/x\r\n1/2.5\r\n1/99\r\n2/1\r\n");
    writeAll(rwp, file);
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->list(), (std::vector<int>{3, 9}));
    window->childWindow(QStringLiteral("Form17"))->parentWidget()->close();
    ASSERT_TRUE(waitUntil([&] { return window->childWindow(QStringLiteral("Form17")) == nullptr; }));
    EXPECT_EQ(readAll(rwp), file);
}

TEST_F(SetpointWindowTest, FileEditorOnlineEditGoesToTheDriveAndOfflineStaysInTheTables) {
    ASSERT_TRUE(builtAndLinked());
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grid()->rowCount(), 8);
    EXPECT_FALSE(w->firmwareOffBox()->isVisible());
    EXPECT_EQ(w->grid()->item(0, 2)->background().color(), QColor(255, 255, 128));

    // Online: Enter writes into the drive and reads the drive again.
    ASSERT_TRUE(w->startEdit(4));
    w->editors()->textEdit()->setText(QStringLiteral("4321"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(model().TblParam[4].ValFile, 4321);
    EXPECT_EQ(model().TblParam[4].ValDrive, 4321);  // read again from the drive
    EXPECT_EQ(w->grid()->item(4, 3)->background().color(), QColor(157, 255, 189));

    // Esc drops what was typed; leaving the editor keeps it as the file's
    // value only. Neither sends anything to the drive.
    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("77"));
    w->editors()->finish(UstCellEditors::End::Escape);
    EXPECT_EQ(model().TblParam[5].ValFile, 6000);
    EXPECT_EQ(model().TblParam[5].Changed, 0);
    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("78"));
    w->editors()->finish(UstCellEditors::End::Leave);
    EXPECT_EQ(model().TblParam[5].ValFile, 78);
    EXPECT_EQ(model().TblParam[5].Changed, 0);
    EXPECT_FALSE(w->valueIsUnknown(5));  // the file's own value

    // Write the saved file into drive file 5 and read it back from there.
    setSetpointDriveFileChooser([](const QString&) { return int(ustfile::User1); });
    const QString f = dir.filePath(QStringLiteral("s.dtu"));
    ui.dialogs.queue(f);
    w->saveFile();
    ASSERT_TRUE(QFile::exists(f));
    ui.dialogs.queue(f);
    w->writeFileToDrive();
    EXPECT_EQ(ustTransfer().lastWriteStatus, 0);
    const QString back = dir.filePath(QStringLiteral("back.dtu"));
    ui.dialogs.queue(back);
    w->readDriveFile();
    WaitReadUstFile();
    EXPECT_EQ(readAll(back), readAll(f));

    // The info box names the values of the current row.
    w->grid()->setCurrentCell(4, 3);
    EXPECT_TRUE(w->infoText().startsWith(QStringLiteral("WriteValue=")));
}

// A text the file cannot take, left by a click elsewhere (the focus leaving
// the cell), is refused with its reason where it was typed: the value stays,
// and the user is told (a box; at a stop, the log). Dropped without a word
// before.
TEST_F(SetpointWindowTest, FileEditorNamesARefusedTextLeftByAClickElsewhere) {
    ASSERT_TRUE(builtAndLinked());
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* text;
        bool atStop;
    };
    for (const Case& c : {Case{"99999999", false}, Case{"abc", false}, Case{"99999999", true}}) {
        SCOPED_TRACE(std::string(c.text) + (c.atStop ? " at a stop" : ""));
        ASSERT_TRUE(w->startEdit(5));
        w->editors()->textEdit()->setText(QString::fromLatin1(c.text));
        ui.dialogs.clear();
        const qsizetype logged = sink->logLines().size();
        setStopRequestedBySignal(c.atStop);
        w->editors()->finish(UstCellEditors::End::Leave);
        setStopRequestedBySignal(false);
        EXPECT_EQ(model().TblParam[5].ValFile, 6000);
        const QString said = QStringLiteral(u"«%1» - не значение параметра UST_5").arg(QLatin1String(c.text));
        if (c.atStop) {
            EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
            const QString log = sink->logLines().mid(logged).join(u'|');
            EXPECT_TRUE(log.contains(said)) << log.toStdString();
        } else {
            ASSERT_EQ(ui.dialogs.texts().size(), 1);
            EXPECT_TRUE(ui.dialogs.texts()[0].contains(said)) << ui.dialogs.texts()[0].toStdString();
        }
    }
}

TEST_F(SetpointWindowTest, ConsoleProjectEditorStartsOfflineOnTheDefaults) {
    demoProject();
    auto& tbl = model().TblParam;
    for (std::size_t i = 0; i < 8; ++i) tbl[i].DEFAULTSET = std::uint16_t(10 * i);
    tbl[3].FLGPRM = flgWithBase(flgWithDecimals(3, 1), 1);
    model().TblPrmUnitPow[3].Pow = 1;
    model().ProjectNastr.VerForZuro07 = 1;
    model().BaseNames.assign(15, TBaseName{QString(), 1000});
    mainState().ProjectBuilt = 1;
    window->setDebugEnabled(true);
    window->command(cmd::CreateFileUst)->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<SetpointFileWindow*>(window->childWindow(QStringLiteral("FormCreateFileUst")));
    ASSERT_NE(w, nullptr);
    // The info box says nothing before a row is chosen: it covers no part of the grid.
    auto* info = w->findChild<QTextEdit*>(QStringLiteral("RichEdit_Hand"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isVisible());
    EXPECT_TRUE(w->firmwareOffBox()->isVisible());
    EXPECT_TRUE(w->firmwareOffBox()->isChecked());
    EXPECT_TRUE(FirmwareOff());
    EXPECT_EQ(tbl[5].ValFile, 50);
    EXPECT_EQ(model().BaseSpoValue[0], 1000);
    // A based setpoint starts on its default, an image word like the value
    // (4096 = the base): the word 30 of base 1000 (one
    // decimal: 3,0 x 1000 / 4096 = 0,7) as value and as default.
    EXPECT_EQ(tbl[3].ValFile, 30);
    EXPECT_EQ(ustFileCellText(3, 3), QStringLiteral("0,7"));
    EXPECT_EQ(ustFileCellText(3, 9), QStringLiteral("0,7"));
    // A chosen row's details stand beside the grid and cover none of it.
    w->grid()->setCurrentCell(3, 0);
    ASSERT_TRUE(waitUntil([&] { return info->isVisible(); }));
    EXPECT_FALSE(info->geometry().intersects(w->grid()->geometry()));

    // Offline, 12.5 of a setpoint with one decimal on base 1000 is 512 image units; nothing is written.
    ASSERT_TRUE(w->startEdit(3));
    w->editors()->textEdit()->setText(QStringLiteral("12,5"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(tbl[3].ValFile, 512);
    EXPECT_EQ(tbl[3].ValDrive, 125);
    EXPECT_TRUE(setpointWriter().LastResultText.isEmpty());
    w->grid()->setCurrentCell(3, 3);
    EXPECT_TRUE(w->infoText().contains(QStringLiteral(u"Реальные значения баз:")));
    QElapsedTimer shown;
    shown.start();
    while (!info->isVisible() && shown.elapsed() < 2000) QApplication::processEvents();
    EXPECT_TRUE(info->isVisible());
    EXPECT_TRUE(info->toPlainText().startsWith(QStringLiteral("WriteValue=")));

    // Closing the editor asks about the changed values ("Нет" drops them) and ends the offline mode.
    ui.dialogs.queue(id::No);
    w->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"));
    EXPECT_FALSE(FirmwareOff());
    EXPECT_EQ(tbl[3].ValFile, 30);  // back as it opened
}

// A based setpoint's slot holds image units unsigned (0..65535, 4096 = the
// base), and the drive takes a file's value as Round(image x base / 4096),
// ties to even. The file editor shows each image value as the drive takes it,
// in every view and up to the 16-bit edge (values worked out by hand for base
// 100, no decimals); 50544 is UST8 = 1234 saved from the setpoint window.
TEST_F(SetpointWindowTest, FileEditorShowsBasedImageValuesAsTheDriveTakesThem) {
    demoProject();
    auto& tbl = model().TblParam;
    tbl[7].FLGPRM = 3 | (1u << 20);  // signed 16-bit format on base 1
    model().BaseSpoValue.fill(0);
    model().BaseSpoValue[0] = 100;
    // The images are the file's own values (no read gives them).
    markUstFileValueOwn(6, true);
    markUstFileValueOwn(7, true);
    struct Case {
        std::uint16_t image;
        const char* byBase;   // the drive's value
        const char* percent;  // percent of the base, one decimal
        const char* raw;
    };
    const Case cases[] = {
        {0, "0", "0,0", "0"},
        {1, "0", "0,0", "1"},
        {512, "12", "12,5", "512"},  // 12.5 exactly: ties to even, as the drive rounds
        {4096, "100", "100,0", "4096"},
        {32767, "800", "800,0", "32767"},
        {32768, "800", "800,0", "32768"},
        {50544, "1234", "1234,0", "50544"},
        {65535, "1600", "1600,0", "65535"},
    };
    const int savedView = model().BaseViewMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        tbl[7].ValFile = c.image;
        model().BaseViewMode = BaseViewByBase;
        EXPECT_EQ(ustFileCellText(7, 3), QString::fromUtf8(c.byBase));
        model().BaseViewMode = BaseViewPercent;
        EXPECT_EQ(ustFileCellText(7, 3), QString::fromUtf8(c.percent));
        model().BaseViewMode = BaseViewRaw;
        EXPECT_EQ(ustFileCellText(7, 3), QString::fromUtf8(c.raw));
    }
    // A setpoint without a base keeps its signed word, as the drive's register does.
    tbl[6].ValFile = 0xFFF6;
    model().BaseViewMode = BaseViewByBase;
    EXPECT_EQ(ustFileCellText(6, 3), QStringLiteral("-10"));
    // Limits are image words like the value (a limit read signed): 4096 is
    // the base, 100, and -4096 minus the base.
    tbl[7].HIGHLIM = 4096;
    tbl[7].LOWLIM = std::uint16_t(-4096);
    EXPECT_EQ(ustFileCellText(7, 6), QStringLiteral("100"));
    EXPECT_EQ(ustFileCellText(7, 5), QStringLiteral("-100"));
    model().BaseViewMode = savedView;
}

TEST_F(SetpointWindowTest, BaseParameterWindowListsOnlyBaseParameters) {
    demoProject();
    SetpointBaseParamsWindow none;
    EXPECT_EQ(none.grid()->rowCount(), 1);
    EXPECT_EQ(none.grid()->item(0, 0)->text(), QString());
    FirmwareOff() = true;
    EXPECT_FALSE(none.startEdit(0));
    FirmwareOff() = false;
}

// A value the drive refuses goes back in the base-parameter dialog, and the
// dialog says why (the writer's own status goes to the window behind it).
TEST_F(SetpointWindowTest, BaseParameterDialogSaysWhenTheDriveRefusesAValue) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("6:4")}));
    derivedTables().BasePrmIdx = {2};
    model().TblParam[2].ValFile = 3000;
    SetpointBaseParamsWindow w;
    ASSERT_EQ(w.recordOfRow(0), 2);
    ASSERT_TRUE(w.startEdit(0));
    w.editors()->textEdit()->setText(QStringLiteral("3100"));
    w.editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(w.statusPanel()->text(), QStringLiteral(u"Значение не записано в привод: Отказ записи"));
    EXPECT_EQ(model().TblParam[2].ValFile, 3000);
    EXPECT_EQ(model().TblParam[2].Changed, 0);
    derivedTables().BasePrmIdx.clear();
}

// "Проект → Открыть файл уставок" shows nothing by itself: the log says which
// file the simulation will start from.
TEST_F(SetpointWindowTest, OpeningASetpointFileForTheBuildIsLogged) {
    const QString file = dir.filePath(QStringLiteral("plant.dtu"));
    ui.dialogs.queue(file);
    window->command(cmd::OpenFileUst)->trigger();
    EXPECT_EQ(buildState().UstFileName, file);
    ASSERT_FALSE(mainSink().logLines().isEmpty());
    EXPECT_TRUE(mainSink().logLines().last().startsWith(QStringLiteral(u"Файл уставок ") +
                                                         QDir::toNativeSeparators(file) + QStringLiteral(u" выбран")));
}

TEST_F(SetpointWindowTest, DateEditorOfTwoPickersCommitsWhenTheFocusLeavesBoth) {
    demoProject();
    auto& tbl = model().TblParam;
    tbl[4].FLGPRM = 9;  // a date and time, its high word in the next record
    tbl[5].FLGPRM = 0;
    tbl[4].ValDrive = 0x5678;
    tbl[5].ValDrive = 0x1234;
    QTableWidget grid(3, 3);
    grid.resize(600, 200);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid.setItem(r, c, new QTableWidgetItem);
    grid.show();
    UstCellEditors ed(&grid);
    int ends = 0;
    UstCellEditors::End how{};
    ed.onEnd = [&](UstEditor, UstCellEditors::End h) {
        ++ends;
        how = h;
    };
    ASSERT_TRUE(ed.open(1, 2, 4, tbl[4].ValDrive, tbl[5].ValDrive, QString()));
    EXPECT_EQ(ed.unixSeconds(), 0x12345678u);
    EXPECT_GE(grid.columnWidth(2), 160);
    // Moving from the date to the time is still the same edit.
    ed.timeEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ends, 0);
    ed.dateEdit()->setDate(QDate(2024, 2, 29));
    ed.timeEdit()->setTime(QTime(13, 14, 15));
    grid.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(how, UstCellEditors::End::Leave);
    EXPECT_EQ(ed.unixSeconds(), std::uint32_t(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_FALSE(ed.timeEdit()->isVisible());
}

TEST_F(SetpointWindowTest, ChoiceOfTheDriveFile) {
    SetpointFileChoice d(QStringLiteral(u"Запись файла уставок"));
    EXPECT_EQ(d.UstFileNo(), 4);
    d.choice(6)->setChecked(true);
    EXPECT_EQ(d.UstFileNo(), 6);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(u"Запись файла уставок"));
}

// The windows' own buttons end a value still being typed first: the setpoint
// window's "Читать" drops it (only Enter writes to the drive), the file
// editor's "Сохранить" has it in the file's values.
TEST_F(SetpointWindowTest, ButtonsEndAValueStillBeingTyped) {
    ASSERT_TRUE(builtAndLinked());
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->addParameter(2);
    // A value reaches the running drive only by Enter: a button that ends
    // the edit drops what was typed, and the read shows the drive's value.
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("1234"));
    w->button(QStringLiteral("SpeedButton2"))->click();
    EXPECT_FALSE(w->editors()->isOpen());
    EXPECT_TRUE(setpointWriter().LastResultText.isEmpty());
    WaitReadUstFromControll();
    QApplication::processEvents();
    EXPECT_EQ(model().TblParam[2].ValDrive, 3000);
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("3000"));
    // Esc too.
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("1235"));
    w->editors()->finish(UstCellEditors::End::Escape);
    EXPECT_EQ(model().TblParam[2].Changed, 0);
    EXPECT_TRUE(setpointWriter().LastResultText.isEmpty());

    window->command(cmd::CreateFileUst)->trigger();
    QApplication::processEvents();
    auto* f = qobject_cast<SetpointFileWindow*>(window->childWindow(QStringLiteral("FormCreateFileUst")));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->startEdit(5));
    f->editors()->textEdit()->setText(QStringLiteral("77"));
    const QString file = dir.filePath(QStringLiteral("typed.dtu"));
    ui.dialogs.queue(file);
    f->findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->click();
    EXPECT_FALSE(f->editors()->isOpen());
    EXPECT_EQ(model().TblParam[5].ValFile, 77);
    EXPECT_TRUE(QFile::exists(file));
}

// The file editor's file is the table it shows: "Сохранить" saves a typed
// value; "Открыть" of another file asks before it replaces one ("Отмена"
// keeps it), as the window's close does.
TEST_F(SetpointWindowTest, FileEditorSavesWhatItShowsAndAsksBeforeOpen) {
    ASSERT_TRUE(builtAndLinked());
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    const QString other = dir.filePath(QStringLiteral("other.dtu"));
    ASSERT_TRUE(WriteUstImage(other));  // the values as read: UST_5 6000

    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("61"));
    w->editors()->finish(UstCellEditors::End::Leave);
    ASSERT_EQ(w->cellText(5, 3), QStringLiteral("61"));
    const QString mine = dir.filePath(QStringLiteral("mine.dtu"));
    ui.dialogs.queue(mine);
    w->saveFile();
    // Slot 5 holds 61 = 0x003D, the value shown, not the drive's 6000.
    EXPECT_EQ(readAll(mine).mid(128 + 4 * 5, 4).toHex(), QByteArray("003d0000"));

    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("62"));
    w->editors()->finish(UstCellEditors::End::Leave);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    w->openFile();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?")});
    EXPECT_EQ(w->cellText(5, 3), QStringLiteral("62"));
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(other);
    w->openFile();
    EXPECT_EQ(w->cellText(5, 3), QStringLiteral("6000"));
    // Opened as it is on disk: the close asks nothing.
    ui.dialogs.clear();
    EXPECT_TRUE(w->parentWidget()->close());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// "Прочитать и сохранить" saves what a read gave, or nothing: with the drive
// gone no save dialog opens, and the message names the values not read.
TEST_F(SetpointWindowTest, ReadAndSaveSavesNothingAfterAFailedRead) {
    ASSERT_TRUE(builtAndLinked());
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    const QString good = dir.filePath(QStringLiteral("good.dtu"));
    ui.dialogs.queue(good);
    w->readCurrentAndSave();
    WaitThreadCycleFun();
    // The drive's 1000 = 0x03E8 and 8000 = 0x1F40 in the first and last slot.
    const QByteArray image = readAll(good);
    ASSERT_EQ(image.size(), 128 + 4 * 8) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(image.mid(128, 4).toHex(), QByteArray("03e80000"));
    EXPECT_EQ(image.mid(128 + 4 * 7, 4).toHex(), QByteArray("1f400000"));

    sim.stop();
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 0; }));
    ui.dialogs.clear();
    const QString bad = dir.filePath(QStringLiteral("bad.dtu"));
    ui.dialogs.queue(bad);  // a save dialog would take it
    w->readCurrentAndSave();
    WaitThreadCycleFun();
    EXPECT_FALSE(QFile::exists(bad));
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("saveFileName"));
    const QString said = QStringLiteral(u"Уставки не прочитаны из привода (8 из 8): UST_0, UST_1, UST_2, UST_3, "
                                        u"UST_4, UST_5, UST_6, UST_7. Файл уставок не сохранён.");
    EXPECT_TRUE(ui.dialogs.texts().contains(said)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->statusPanel()->text(), said);
}

// A write the drive took but whose read-back it refused: the drive holds the
// new value, the window does not know it. The value is shown unknown (greyed,
// with the reason) and no save takes it, until a read gives it.
TEST_F(SetpointWindowTest, AWriteNotConfirmedIsUnknownUntilARead) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--faults-on-signal"), QStringLiteral("--exception"), QStringLiteral("3:4")}));
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->addParameter(1);
    w->addParameter(2);
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    ASSERT_EQ(w->cellText(0, 6), QStringLiteral("2000"));
    EXPECT_FALSE(w->valueIsOld(0));

    sim.signal(SIGUSR1);  // reads refused from now on
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("400"));
    w->editors()->finish(UstCellEditors::End::Enter);
    // The read-back's refusal is named beside it.
    EXPECT_EQ(w->statusPanel()->text(), QStringLiteral(u"Ошибка контроля записи: Отказ привода: исключение 4"));
    EXPECT_TRUE(w->valueIsOld(0));
    EXPECT_FALSE(w->valueIsOld(1));
    EXPECT_EQ(w->valueUnknownReason(0),
              QStringLiteral(u"Значение в приводе неизвестно: запись не подтверждена (Ошибка контроля записи: "
                             u"Отказ привода: исключение 4)"));
    EXPECT_EQ(w->grid()->item(0, 6)->toolTip(), w->valueUnknownReason(0));
    EXPECT_TRUE(w->grid()->item(0, 6)->font().italic());

    // "Сохранить" refuses, naming the value.
    const QString said = refusedSave(w, QStringLiteral("unknown.dtu"));
    EXPECT_TRUE(said.startsWith(QStringLiteral(u"Файл уставок не сохранён"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"UST_1 — Значение в приводе неизвестно")));
    const QString f = dir.filePath(QStringLiteral("unknown.dtu"));

    // The drive answers reads again: the read gives the value it took.
    sim.signal(SIGUSR2);
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    EXPECT_EQ(w->cellText(0, 6), QStringLiteral("400"));
    EXPECT_FALSE(w->valueIsOld(0));
    ui.dialogs.queue(f);
    w->saveFile();
    // Slot 1 holds 400 = 0x0190.
    EXPECT_EQ(readAll(f).mid(128 + 4, 4).toHex(), QByteArray("01900000"));
}

// A drive on the serial line whose answers start coming with a bad CRC:
// "Читать" says the answers were bad, not that the drive was silent, and the
// serial status bar counts requests, answers and errors as the TCP one does.
TEST_F(SetpointWindowTest, BadAnswersOnTheSerialLinkAreToldAndCounted) {
    QPointer<MainWindow> main(window.get());
    serialLink().StatusPanel = [main](int i, const QString& t) {
        if (QLabel* p = main ? main->statusPanel(i) : nullptr) p->setText(t);
    };
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--faults-on-signal"), QStringLiteral("--bad-crc")}));
    SetpointWindow* w = openSetpointWindow();
    ASSERT_NE(w, nullptr);
    w->addParameter(1);
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    ASSERT_EQ(w->cellText(0, 6), QStringLiteral("2000"));

    sim.signal(SIGUSR1);  // answers damaged from now on
    w->readOnce();
    WaitReadUstFromControll();
    QApplication::processEvents();
    EXPECT_TRUE(w->statusPanel()->text().startsWith(
        QStringLiteral(u"Неверный ответ привода: контрольная сумма не сходится")))
        << w->statusPanel()->text().toStdString();
    EXPECT_TRUE(w->valueIsOld(0));
    ASSERT_TRUE(waitUntil([&] { return !window->statusPanel(5)->text().endsWith(QStringLiteral(u"Ошибок=0")); }));
    EXPECT_TRUE(window->statusPanel(5)->text().startsWith(QStringLiteral(u"Запросов=")))
        << window->statusPanel(5)->text().toStdString();
    // The panel follows the counters by a posted message: it catches up with
    // them once the last exchange's message is handled, not at once.
    EXPECT_TRUE(waitUntil([&] { return window->statusPanel(5)->text() == mainState().exchangeStatText(0); }))
        << window->statusPanel(5)->text().toStdString() << " / " << mainState().exchangeStatText(0).toStdString();
    // The link panel says the last answer was a bad one, not a silence.
    EXPECT_TRUE(waitUntil([&] {
        return window->statusPanel(2)->text().startsWith(QStringLiteral(u"Связь с приводом ВКЛ, неверный ответ"));
    })) << window->statusPanel(2)->text().toStdString();
    // A write whose answer is damaged is told as the bad answer it was, not
    // as a silence; the drive may have taken the value: it is unknown.
    ASSERT_TRUE(w->startEdit(0));
    w->editors()->textEdit()->setText(QStringLiteral("77"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_TRUE(w->statusPanel()->text().startsWith(
        QStringLiteral(u"Неверный ответ привода: контрольная сумма не сходится")))
        << w->statusPanel()->text().toStdString();
    EXPECT_TRUE(w->valueIsOld(0));
    EXPECT_TRUE(w->valueUnknownReason(0).startsWith(
        QStringLiteral(u"Значение в приводе неизвестно: запись не подтверждена (Неверный ответ привода")))
        << w->valueUnknownReason(0).toStdString();
    StopSerialLink();
    serialLink().StatusPanel = nullptr;
}

// The base table refused: the file editor's values were never read into it.
// They are marked so and no save writes them; the drive's values are untouched.
TEST_F(SetpointWindowTest, FileEditorMarksValuesNotReadWhenTheBaseTableIsRefused) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("68:4")}));
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(w->valueIsUnknown(r));
        // These setpoints have no base: none is blamed.
        EXPECT_EQ(w->grid()->item(r, 3)->toolTip(),
                  QStringLiteral(u"Значение не взято из прочитанного: чтение уставок из привода не завершено"));
    }
    EXPECT_TRUE(refusedSave(w, QStringLiteral("zeros.dtu"))
                    .startsWith(QStringLiteral(u"Файл уставок не сохранён: значения уставок не известны (8):\nUST_0 — ")));
    const QString f = dir.filePath(QStringLiteral("zeros.dtu"));
    EXPECT_TRUE(w->statusPanel()->text().startsWith(QStringLiteral(u"Файл уставок не сохранён")));

    // A file opened gives the editor values of its own: they save.
    const QString opened = dir.filePath(QStringLiteral("opened.dtu"));
    ASSERT_TRUE(WriteUstImage(opened));
    ui.dialogs.queue(opened);
    w->openFile();
    EXPECT_FALSE(w->valueIsUnknown(0));
    ui.dialogs.queue(f);
    w->saveFile();
    EXPECT_TRUE(QFile::exists(f));
}

// A drive reconnected (maybe another one) refuses its base table: the bases
// of the drive read before are not its own, so the netlist's base serves, as
// at a fresh start, and the limits shown follow it.
TEST_F(SetpointWindowTest, ARefusedBaseTableDropsTheBasesOfTheDriveReadBefore) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("68:4")}));
    model().TblParam[2].FLGPRM = flgWithBase(3, 8);
    model().BaseNames.resize(8);
    model().BaseNames[7].Value = 5000;
    model().BaseSpoValue[7] = 100;  // the drive read before the reconnection
    ASSERT_EQ(ustWindowBase(2), 100);
    ui.dialogs.clear();
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().first().startsWith(QStringLiteral(u"Таблица базовых величин не прочитана из привода")));
    EXPECT_EQ(model().BaseSpoValue[7], 0);
    EXPECT_EQ(ustWindowBase(2), 5000);
    // The limit shown is the netlist base's share: 4096 image units = 5000.
    EXPECT_EQ(ustLimitText(2, 4096, 0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 5000.0);
}

// A value the drive refuses does not become the file's: the cell keeps the
// file's value and a save writes it.
TEST_F(SetpointWindowTest, FileEditorKeepsTheFilesValueWhenTheDriveRefusesIt) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("6:4")}));
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cellText(5, 3), QStringLiteral("6000"));
    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("77"));
    w->editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(w->statusPanel()->text(), QStringLiteral(u"Отказ записи"));
    EXPECT_EQ(w->cellText(5, 3), QStringLiteral("6000"));
    EXPECT_FALSE(w->valueIsUnknown(5));
    EXPECT_EQ(model().TblParam[5].Changed, 0);
    const QString f = dir.filePath(QStringLiteral("kept.dtu"));
    ui.dialogs.queue(f);
    w->saveFile();
    // Slot 5 holds 6000 = 0x1770.
    EXPECT_EQ(readAll(f).mid(128 + 4 * 5, 4).toHex(), QByteArray("17700000"));
}

// The base-parameter dialog takes a typed text back through the view it
// shows: in "Проценты" 25,0 of UST_2 on the drive's base 8 (800) is a
// quarter of it, 200 in the register, shown again as 25,0.
TEST_F(SetpointWindowTest, BaseParameterDialogTakesTheTextThroughItsView) {
    ASSERT_TRUE(startSimLinked());
    demoProject();
    model().TblParam[2].FLGPRM = flgWithBase(3, 8);
    mainState().ProjectBuilt = 1;
    window->setDebugEnabled(true);
    SetpointFileWindow* f = openFileEditor();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(model().BaseSpoValue[7], 800);
    f->setView(BaseViewPercent);
    derivedTables().BasePrmIdx = {2};
    SetpointBaseParamsWindow w;
    ASSERT_TRUE(w.startEdit(0));
    w.editors()->textEdit()->setText(QStringLiteral("25,0"));
    w.editors()->finish(UstCellEditors::End::Enter);
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    EXPECT_EQ(model().TblParam[2].ValDrive, 200);
    EXPECT_EQ(w.grid()->item(0, 3)->text().trimmed(), QStringLiteral("25,0"));
    // Esc and leaving the editor send nothing.
    for (const auto how : {UstCellEditors::End::Escape, UstCellEditors::End::Leave}) {
        ASSERT_TRUE(w.startEdit(0));
        w.editors()->textEdit()->setText(QStringLiteral("50,0"));
        setpointWriter().LastResultText.clear();
        w.editors()->finish(how);
        EXPECT_TRUE(setpointWriter().LastResultText.isEmpty());
        EXPECT_EQ(model().TblParam[2].Changed, 0);
    }
    derivedTables().BasePrmIdx.clear();
    f->setView(BaseViewByBase);
}

// The drive's register as an independent Modbus TCP master reads it.
int registerByLibmodbus(int port, int reg) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx) return -1;
    modbus_set_slave(ctx, 1);
    std::uint16_t v = 0;
    const bool ok = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, reg, 1, &v) == 1;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok ? int(v) : -1;
}

// The simulator's Modbus TCP port from its port file.
int tcpPortIn(const QString& portFile) {
    for (const QByteArray& l : readAll(portFile).split('\n'))
        if (l.startsWith("tcp ")) return l.mid(4).toInt();
    return 0;
}

// A fraction typed key by key in "Проценты" reaches the drive as the per cent
// it shows, in every window whose editor takes it: UST_2 on the drive's base
// 8 (800) with a register of no decimals, "0.5" is 4 in the register (the
// editor once dropped the point: 5 %, 40). The register is read by libmodbus
// over the simulator's Modbus TCP port, beside the link's own line.
TEST_F(SetpointWindowTest, AFractionTypedInPercentReachesTheDriveAsShown) {
    const QString ports = dir.filePath(QStringLiteral("ports"));
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--port-file"), ports}));
    const int port = tcpPortIn(ports);
    ASSERT_GT(port, 0);
    model().TblParam[2].FLGPRM = flgWithBase(3, 8);
    SetpointFileWindow* f = openFileEditor();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(model().BaseSpoValue[7], 800);
    f->setView(BaseViewPercent);
    derivedTables().BasePrmIdx = {2};
    SetpointBaseParamsWindow dialog;
    SetpointWindow* rw = openSetpointWindow();
    ASSERT_NE(rw, nullptr);
    rw->addParameter(2);
    const struct Case {
        const char* where;
        const char* typed;
        int reg;
    } cases[] = {
        {"base dialog", "0.5", 4},   {"base dialog", "12,5", 100}, {"file editor", "0.5", 4},
        {"file editor", "2.5", 20},  {"read/write window", "0.5", 4}, {"read/write window", "3", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.typed);
        const std::string where = c.where;
        // The dialog lists the base parameters; the file editor edits any other.
        derivedTables().BasePrmIdx = where == "base dialog" ? std::vector<int>{2} : std::vector<int>{};
        UstCellEditors* e = where == "base dialog" ? dialog.editors() : where == "file editor" ? f->editors() : rw->editors();
        const bool opened = where == "base dialog" ? dialog.startEdit(0) : where == "file editor" ? f->startEdit(2) : rw->startEdit(0);
        ASSERT_TRUE(opened);
        e->textEdit()->clear();
        QTest::keyClicks(e->textEdit(), QString::fromLatin1(c.typed));
        QString shown = QString::fromLatin1(c.typed);
        EXPECT_EQ(e->textEdit()->text(), shown);
        QTest::keyClick(e->textEdit(), Qt::Key_Return);
        WaitThreadCycleFun();
        ASSERT_TRUE(waitUntil([&] { return registerByLibmodbus(port, 0x4002) == c.reg; }))
            << registerByLibmodbus(port, 0x4002);
    }
    derivedTables().BasePrmIdx.clear();
    f->setView(BaseViewByBase);
}

// A stop signal while the file editor holds unsaved values: nobody answers a
// question, the values go into a recovery file beside the project (never over
// the user's file) and the window closes.
TEST_F(SetpointWindowTest, AStopSignalKeepsUnsavedValuesInARecoveryFile) {
    ASSERT_TRUE(builtAndLinked());
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("61"));
    w->editors()->finish(UstCellEditors::End::Leave);
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(w->parentWidget()->close());
    setStopRequestedBySignal(false);
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("p_recovery_*.dtu")});
    ASSERT_EQ(kept.size(), 1);
    // Slot 5 holds 61 = 0x003D.
    EXPECT_EQ(readAll(dir.filePath(kept.first())).mid(128 + 4 * 5, 4).toHex(), QByteArray("003d0000"));
}

// A stop signal while values the window does not know stand beside an edit
// (the base table refused): the recovery file keeps the edit alone, in a text
// that cannot be opened later as a setpoint file of the drive's values, and
// names the values it left out; the log says so too.
TEST_F(SetpointWindowTest, AStopSignalKeepsOnlyKnownValuesInTheRecoveryFile) {
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--exception"), QStringLiteral("68:4")}));
    SetpointFileWindow* w = openFileEditor();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->valueIsUnknown(5));
    ASSERT_TRUE(w->startEdit(5));
    w->editors()->textEdit()->setText(QStringLiteral("61"));
    w->editors()->finish(UstCellEditors::End::Leave);
    ASSERT_FALSE(w->valueIsUnknown(5));
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(w->parentWidget()->close());
    setStopRequestedBySignal(false);
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("p_recovery_*.dtu")}).isEmpty());
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("p_recovery_setpoints_*.txt")});
    ASSERT_EQ(kept.size(), 1);
    const QString text = QString::fromUtf8(readAll(dir.filePath(kept.first())));
    EXPECT_TRUE(text.contains(QStringLiteral("\nUST_5 = 61\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(u"Не сохранены: значения не известны (7):\nUST_0 — Значение не взято из "
                                             u"прочитанного: чтение уставок из привода не завершено")))
        << text.toStdString();
    for (const char* other : {"UST_0 =", "UST_4 =", "UST_7 ="}) EXPECT_FALSE(text.contains(QLatin1String(other))) << other;
    bool said = false;
    for (const QString& line : mainSink().logLines())
        said |= line.startsWith(QStringLiteral(u"Несохранённые значения уставок (кроме не известных: UST_0, UST_1, UST_2, "
                                               u"UST_3, UST_4, UST_6, UST_7) сохранены в файл восстановления"));
    EXPECT_TRUE(said) << mainSink().logLines().join(QLatin1Char('\n')).toStdString();
}

// Edits made in the window while a slow drive still answers the first write
// are written after it, each counted as the drive's only by its own confirmed
// answer; the values shown meanwhile are the drive's, and a read then shows
// what the drive holds.
class SetpointWriteQueueTest : public SetpointWindowTest {
protected:
    // A drive that waits 300 ms before each answer: a write and its read-back
    // take 600 ms per value. `simArgs` start another drive.
    SetpointWindow* openOnSlowDrive(const QStringList& simArgs = {QStringLiteral("--delay"), QStringLiteral("300")}) {
        serialLink().timing.readConstantMs = 1000;  // the answer comes within it
        if (!startSim(simArgs) || !linkUpOn(link)) return nullptr;
        demoProject();
        mainState().ProjectBuilt = 1;
        window->setDebugEnabled(true);
        SetpointWindow* w = openSetpointWindow();
        if (!w) return nullptr;
        for (int p : {1, 5, 6}) w->addParameter(p);
        readOnce(w);
        return w;
    }
    static void readOnce(SetpointWindow* w) {
        w->readOnce();
        WaitReadUstFromControll();
        QApplication::processEvents();
    }
    static void edit(SetpointWindow* w, int row, const QString& text) {
        ASSERT_TRUE(w->startEdit(row));
        w->editors()->textEdit()->setText(text);
        w->editors()->finish(UstCellEditors::End::Enter);
    }
    static QStringList shown(SetpointWindow* w) {
        return {w->cellText(0, 6), w->cellText(1, 6), w->cellText(2, 6)};
    }
    // Runs `action` once, from the event loop the write waits in, as soon as
    // the write that starts next has sent its first request to the drive:
    // what a test does "during the write" waits on that, never on a clock (a
    // slow machine, a sanitizer's build, reached its pause before the write
    // was on the line).
    static void onceTheWriteIsSent(SetpointWindow* w, std::function<void()> action) {
        const unsigned before = mainState().ExchCounters[0];
        auto* t = new QTimer(w);
        t->setInterval(2);
        QObject::connect(t, &QTimer::timeout, w, [t, before, action = std::move(action)] {
            if (!setpointWriteRunning() || mainState().ExchCounters[0] <= before) return;
            t->stop();
            t->deleteLater();
            action();
        });
        t->start();
    }
};

TEST_F(SetpointWriteQueueTest, SecondAndThirdEditDuringAWriteAreWrittenAfterIt) {
    SetpointWindow* w = openOnSlowDrive();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(shown(w), (QStringList{"2000", "6000", "7000"}));
    // While UST_1 -> 111 is being written (its answer 300 ms after the
    // request, then the read-back's): UST_5 -> 77, then UST_1 again -> 112.
    QStringList whileRunning;
    onceTheWriteIsSent(w, [&] {
        edit(w, 1, QStringLiteral("77"));
        whileRunning << w->cellText(1, 6) << w->statusPanel()->text();
        edit(w, 0, QStringLiteral("112"));
    });
    edit(w, 0, QStringLiteral("111"));
    ASSERT_TRUE(waitUntil([&] { return whileRunning.size() == 2 && !setpointWriteRunning(); }));
    // The queued edit was not shown as written while it waited, and said it waits.
    EXPECT_EQ(whileRunning, (QStringList{"6000", setpointWriteQueuedText()}));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
    EXPECT_EQ(shown(w), (QStringList{"112", "77", "7000"}));
    for (const TParam& p : model().TblParam) EXPECT_EQ(p.Changed, 0) << p.Name.toStdString();

    // The drive holds what the window shows.
    for (TParam& p : model().TblParam) p.ValDrive = 0;
    readOnce(w);
    EXPECT_EQ(shown(w), (QStringList{"112", "77", "7000"}));
}

TEST_F(SetpointWriteQueueTest, ALinkLostMidWriteMarksNothingWrittenAndDropsTheQueuedEdit) {
    // A drive that falls silent on SIGUSR1 (pending once kill() returns: the
    // simulator, one thread, handles it before it reads the write), so the
    // write waits for an answer that never comes; once it is on the line, an
    // edit is queued behind it and the drive goes away.
    SetpointWindow* w = openOnSlowDrive({QStringLiteral("--silence"), QStringLiteral("--faults-on-signal")});
    ASSERT_NE(w, nullptr);
    sim.signal(SIGUSR1);
    bool lost = false;
    onceTheWriteIsSent(w, [&] {
        edit(w, 1, QStringLiteral("77"));
        sim.stop();
        lost = true;
    });
    edit(w, 0, QStringLiteral("111"));
    ASSERT_TRUE(waitUntil([&] { return lost && !setpointWriteRunning(); }));
    // Neither the unanswered write nor the edit queued behind it counts as the
    // drive's; the queued one is named.
    EXPECT_EQ(setpointWriter().LastResultText,
              QStringLiteral(u"Не получен ответ от контроллера; не записаны: UST_5"));
    EXPECT_EQ(w->statusPanel()->text(), setpointWriter().LastResultText);
    EXPECT_EQ(shown(w), (QStringList{"2000", "6000", "7000"}));
    for (const TParam& p : model().TblParam) EXPECT_EQ(p.Changed, 0) << p.Name.toStdString();
    // The write that went out unanswered may have been carried out: UST_1 is unknown.
    EXPECT_EQ(w->valueUnknownReason(0),
              QStringLiteral(u"Значение в приводе неизвестно: запись не подтверждена (Не получен ответ от контроллера)"));
    // The serial link lost: the other values were read before the loss and say so.
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 0; }));
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return w->valueIsOld(1);
    }));
    EXPECT_EQ(w->valueUnknownReason(1), QStringLiteral(u"Значение не обновлено: привод не ответил"));

    // The drive back (a new one, on its own values): a read shows what it holds.
    QFile::remove(link);
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 1; }));
    for (TParam& p : model().TblParam) p.ValDrive = 0;
    readOnce(w);
    EXPECT_EQ(shown(w), (QStringList{"2000", "6000", "7000"}));
}

// What a value typed for a based setpoint sends to the drive, in the
// read/write window, the setpoint file editor and the base-parameter dialog
// alike, over the serial
// link, Modbus TCP and RTU over TCP: each view ("по Base", "Проценты", "Без
// пересчета") with the drive's base table read, not read, or refused by the
// drive, and a positive, a negative, a past-the-field and a fractional value.
// The word the simulator holds afterwards is read by libmodbus over its own
// Modbus TCP port, beside the link's line; the words are worked out by hand
// from the simulator's base 8 (800).
namespace typed {

// UST_2 (register 0x4002) on base 8 with one decimal. The netlist's base 8
// says 1500 and the session's BaseSpoValue holds 1500 too (an offline tool,
// an earlier drive): neither may convert a value for the drive, whose base 8
// is 800.
constexpr int kUst = 2;
constexpr int kRegister = 0x4002;
constexpr int kSentinel = 777;  // what the register holds before each value

enum class Bases { Read, NotRead, Refused };
const char* basesName(Bases b) {
    return b == Bases::Read ? "bases read" : b == Bases::NotRead ? "bases not read" : "bases refused";
}

bool writeRegister(int port, int value) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx) return false;
    modbus_set_slave(ctx, 1);
    const bool ok = modbus_connect(ctx) == 0 && modbus_write_register(ctx, kRegister, value) == 1;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok;
}

}  // namespace typed

// A based value over every link kind, in every window that writes or shows
// one (UST_2, one decimal, base 8; the netlist's bases say 1500): the
// simulator serves its bases from a base file the test rewrites, as the
// drive's panel or another master would change them.
class BasedValueOverEveryLinkTest : public SetpointWindowTest {
protected:
    enum Where { ReadWrite, FileEditor, BaseDialog };
    static constexpr const char* kWhere[] = {"read/write window", "file editor", "base-parameter dialog"};
    struct Link {
        const char* name;
        int type;
    };
    static constexpr Link kLinks[] = {{"serial", 0}, {"Modbus TCP", 1}, {"RTU over TCP", 2}};

    // The simulator serving base 8 from its base file, the three windows open.
    void open(int base8) {
        ports = dir.filePath(QStringLiteral("ports"));
        baseFile = dir.filePath(QStringLiteral("bases.txt"));
        setBase8(base8);
        ASSERT_TRUE(builtAndLinked({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"), QStringLiteral("0"),
                                    QStringLiteral("--port-file"), ports, QStringLiteral("--base-file"), baseFile,
                                    QStringLiteral("--exception"), QStringLiteral("68:02"), QStringLiteral("--faults-on-signal")}));
        ASSERT_TRUE(waitUntil([&] { return readAll(ports).contains("rtu-tcp "); }));
        for (const QByteArray& l : readAll(ports).split('\n')) {
            if (l.startsWith("tcp ")) tcpPort = l.mid(4).toInt();
            if (l.startsWith("rtu-tcp ")) rtuPort = l.mid(8).toInt();
        }
        ASSERT_TRUE(tcpPort > 0 && rtuPort > 0);
        model().TblParam[typed::kUst].FLGPRM = flgWithBase(3, 8);
        model().TblPrmUnitPow[typed::kUst].Pow = 1;
        model().BaseNames.assign(15, {});
        for (auto& b : model().BaseNames) b.Value = 1500;
        file = openFileEditor();
        rw = openSetpointWindow();
        ASSERT_TRUE(file && rw);
        rw->addParameter(typed::kUst);
        // The dialog lists UST_2 throughout; the file editor's edits go without it.
        derivedTables().BasePrmIdx = {typed::kUst};
        dialog = std::make_unique<SetpointBaseParamsWindow>();
        ASSERT_EQ(dialog->recordOfRow(0), typed::kUst);
    }
    void TearDown() override {
        sim.signal(SIGUSR2);
        StopLink();
        StopSerialLink();
        dialog.reset();
        derivedTables().BasePrmIdx.clear();
        model().BaseViewMode = BaseViewByBase;
        SetpointWindowTest::TearDown();
    }
    void setBase8(int base8) {
        QByteArray t;
        for (int k = 1; k <= 15; ++k) t += QByteArray::number(k == 8 ? base8 : 100 * k) + (k % 5 ? " " : "\n");
        writeAll(baseFile, t);
    }
    bool linkTo(int type) {
        StopSerialLink();
        StopLink();
        linkState().TipProtocolConect = type;
        if (type == 0) return linkUpOn(link);
        useShortTcpTiming();
        tcpLink().settings.NomPort = tcpPort;
        tcpLink().settings.NomPortZ = rtuPort;
        return StartTcpLink() && waitUntil([] { return linkState().LinkUp == 1; });
    }
    // Types `text` and presses Enter in a window; what the window then says.
    QString type(Where where, const QString& text) {
        using typed::kUst;
        model().TblParam[kUst].ValFile = 0;
        model().TblParam[kUst].ValDrive = typed::kSentinel;
        derivedTables().BasePrmIdx = where == FileEditor ? std::vector<int>{} : std::vector<int>{kUst};
        UstCellEditors* e = where == ReadWrite ? rw->editors() : where == FileEditor ? file->editors() : dialog->editors();
        const bool opened = where == ReadWrite ? rw->startEdit(0) : where == FileEditor ? file->startEdit(kUst) : dialog->startEdit(0);
        EXPECT_TRUE(opened);
        if (!opened) return QString();
        e->textEdit()->setText(text);
        QTest::keyClick(e->textEdit(), Qt::Key_Return);
        QApplication::processEvents();
        derivedTables().BasePrmIdx = {kUst};
        return (where == ReadWrite ? rw->statusPanel() : where == FileEditor ? file->statusPanel() : dialog->statusPanel())->text();
    }
    void readOnce() {
        rw->readOnce();
        WaitReadUstFromControll();
        QApplication::processEvents();
    }

    QString ports, baseFile;
    int tcpPort = 0, rtuPort = 0;
    SetpointFileWindow* file = nullptr;
    SetpointWindow* rw = nullptr;
    std::unique_ptr<SetpointBaseParamsWindow> dialog;
};

TEST_F(BasedValueOverEveryLinkTest, EveryWindowWritesByTheDrivesBaseOrRefuses) {
    using namespace typed;
    ASSERT_NO_FATAL_FAILURE(open(800));
    // The session's knowledge of the drive's bases before a value is typed.
    const auto prepare = [&](Bases b) {
        sim.signal(SIGUSR2);
        QThread::msleep(20);
        if (b == Bases::Read) {
            ASSERT_TRUE(readDriveBaseTable());
        } else {
            // A drive reached anew: what was read before is another session's.
            ++linkState().LinkSession;
            if (b == Bases::Refused) sim.signal(SIGUSR1);
        }
        // The fault switch is the simulator's to take before the next request.
        QThread::msleep(20);
        model().BaseSpoValue.fill(1500);
    };
    // -1: refused where it is typed, nothing sent. Every other value is
    // refused too while the drive's bases are refused: a based value is
    // checked and converted by the drive's base alone.
    const struct Case {
        int view;
        const char* typed;
        int word;
    } cases[] = {
        // The register as it stands, one decimal; its field ends at 16 bases
        // (12799 for 800, the image word's 65535) within 32767.
        {BaseViewByBase, "12,5", 125},
        {BaseViewByBase, "-1,5", -1},
        {BaseViewByBase, "3276,8", -1},  // 32768
        {BaseViewByBase, "12,25", 122},  // 122.5, ties to even
        // Per cent of the drive's 800: x * 8 (the netlist's 1500 made 1,5 % a word of 22).
        {BaseViewPercent, "1,5", 12},
        {BaseViewPercent, "-1,5", -1},   // once 0xFFFE
        {BaseViewPercent, "5000", -1},   // 40000
        {BaseViewPercent, "0,35", 3},    // 2.8
        // Image words: x * 800 / 4096.
        {BaseViewRaw, "4096", 800},
        {BaseViewRaw, "-4096", -1},
        {BaseViewRaw, "70000", -1},      // past the image word's 16 bits
        {BaseViewRaw, "100,5", 20},      // 19.63
    };
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(linkTo(l.type));
        for (const Bases b : {Bases::Read, Bases::NotRead, Bases::Refused}) {
            for (const Case& c : cases) {
                for (const Where where : {ReadWrite, FileEditor, BaseDialog}) {
                    SCOPED_TRACE(std::string(basesName(b)) + ", view " + std::to_string(c.view) + ", «" + c.typed +
                                 "», " + kWhere[where]);
                    ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
                    prepare(b);
                    model().BaseViewMode = c.view;
                    const QString said = type(where, QString::fromLatin1(c.typed));
                    const bool refused = c.word < 0 || b == Bases::Refused;
                    EXPECT_EQ(registerByLibmodbus(tcpPort, kRegister), refused ? kSentinel : c.word) << said.toStdString();
                    if (refused) {
                        EXPECT_TRUE(said.startsWith(QStringLiteral(u"Значение «%1» не").arg(QString::fromLatin1(c.typed))))
                            << said.toStdString();
                        EXPECT_EQ(model().TblParam[kUst].Changed, 0);
                    }
                    // A value refused for want of the drive's bases says so.
                    if (refused && c.word >= 0)
                        EXPECT_TRUE(said.contains(QStringLiteral(u"базы привода не прочитаны"))) << said.toStdString();
                }
            }
        }
    }
}

// Between the read and the write: the value goes out by the base the drive
// holds at the write (1,5 % of 1000 is 15; by the base read before, 100, it
// was 2 and the drive then held 0,15 %), or is refused when the bases cannot
// be read just then.
TEST_F(BasedValueOverEveryLinkTest, AValueIsWrittenByTheBaseTheDriveHoldsAtTheWrite) {
    using namespace typed;
    ASSERT_NO_FATAL_FAILURE(open(100));
    const struct Case {
        int view;
        const char* typed;
        int byNow;  // the register by the base the drive holds at the write (1000)
    } cases[] = {
        {BaseViewPercent, "1,5", 15},  // by the 100 read before: 2
        {BaseViewRaw, "4096", 1000},   // 100
        {BaseViewByBase, "12,5", 125},
    };
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(linkTo(l.type));
        for (const Where where : {ReadWrite, FileEditor, BaseDialog}) {
            for (const Case& c : cases) {
                for (const bool refused : {false, true}) {
                    SCOPED_TRACE(std::string(kWhere[where]) + ", view " + std::to_string(c.view) + ", «" + c.typed + "»" +
                                 (refused ? ", bases refused at the write" : ""));
                    model().BaseViewMode = c.view;
                    sim.signal(SIGUSR2);
                    setBase8(100);
                    QThread::msleep(20);
                    ASSERT_TRUE(readDriveBaseTable());
                    ASSERT_EQ(model().BaseSpoValue[7], 100);
                    // Changed on the drive after the program read it.
                    setBase8(1000);
                    if (refused) sim.signal(SIGUSR1);
                    QThread::msleep(20);
                    ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
                    const QString said = type(where, QString::fromLatin1(c.typed));
                    EXPECT_EQ(registerByLibmodbus(tcpPort, kRegister), refused ? kSentinel : c.byNow) << said.toStdString();
                    if (refused) {
                        EXPECT_TRUE(said.contains(QStringLiteral(u"базы привода не прочитаны перед записью"))) << said.toStdString();
                        EXPECT_EQ(model().TblParam[kUst].Changed, 0);
                    } else {
                        EXPECT_EQ(model().BaseSpoValue[7], 1000);
                    }
                }
            }
        }
    }
}

// A new link session with other bases: the read/write window reads the bases
// with the values ("2,0" % for a register of 20 by 1000, not "20,0" by the
// 100 of the session before); where they cannot be read, or are not read yet,
// a value shown by a base not read in this session is marked in every window
// that shows it.
TEST_F(BasedValueOverEveryLinkTest, ANewSessionShowsBasedValuesByItsOwnBasesOrMarksThem) {
    using namespace typed;
    ASSERT_NO_FATAL_FAILURE(open(100));
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(linkTo(l.type));
        // A value the drive gave in the file editor (not the file's own).
        ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
        model().BaseViewMode = BaseViewPercent;
        type(FileEditor, QStringLiteral("2"));
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(refused ? "bases refused" : "bases answered");
            sim.signal(SIGUSR2);
            model().BaseViewMode = BaseViewPercent;
            setBase8(100);
            QThread::msleep(20);
            ASSERT_TRUE(readDriveBaseTable());
            readOnce();
            setBase8(1000);
            ASSERT_TRUE(writeRegister(tcpPort, 20));  // 2 % of 1000
            ASSERT_TRUE(linkTo(l.type));
            EXPECT_FALSE(driveBaseTable().has_value());
            // Shown by the bases of the session before: marked where they show.
            model().BaseViewMode = BaseViewByBase;
            file->refreshGrid();
            dialog->ShowStringGrid1();
            EXPECT_TRUE(file->grid()->item(kUst, 3)->text().endsWith(ustUnreadBaseMark()));
            EXPECT_TRUE(file->grid()->item(kUst, 5)->text().endsWith(ustUnreadBaseMark()));
            EXPECT_TRUE(dialog->grid()->item(0, 3)->text().endsWith(ustUnreadBaseMark()));
            EXPECT_TRUE(rw->cellText(0, 4).endsWith(ustUnreadBaseMark()));
            model().BaseViewMode = BaseViewPercent;
            // The file editor's value the drive gave was made from its
            // register by the base of the session before: marked in every
            // view; its limits (image words) only where a base shows them.
            file->refreshGrid();
            EXPECT_TRUE(file->grid()->item(kUst, 3)->text().endsWith(ustUnreadBaseMark()));
            EXPECT_FALSE(file->grid()->item(kUst, 5)->text().endsWith(ustUnreadBaseMark()));
            if (refused) sim.signal(SIGUSR1);
            QThread::msleep(20);
            readOnce();
            sim.signal(SIGUSR2);
            if (refused) {
                EXPECT_EQ(rw->cellText(0, 6), QStringLiteral("20,0") + ustUnreadBaseMark());
                EXPECT_TRUE(rw->valueIsOld(0));
                EXPECT_TRUE(rw->statusPanel()->text().contains(QStringLiteral(u"Базы привода не прочитаны")));
            } else {
                EXPECT_EQ(rw->cellText(0, 6), QStringLiteral("2,0"));
                EXPECT_FALSE(rw->valueIsOld(0));
                model().BaseViewMode = BaseViewByBase;
                file->refreshGrid();
                dialog->ShowStringGrid1();
                EXPECT_FALSE(file->grid()->item(kUst, 3)->text().endsWith(ustUnreadBaseMark()));
                EXPECT_FALSE(dialog->grid()->item(0, 3)->text().endsWith(ustUnreadBaseMark()));
                // Within the same session the drive's base changes: the next
                // read takes it with the values (register 20 of base 100 is 20 %).
                model().BaseViewMode = BaseViewPercent;
                setBase8(100);
                QThread::msleep(20);
                readOnce();
                EXPECT_EQ(rw->cellText(0, 6), QStringLiteral("20,0"));
                // And when the table is refused with the values, the value
                // shown by the table read before is marked, and the setpoint
                // recovery does not count it known.
                setBase8(1000);
                sim.signal(SIGUSR1);
                QThread::msleep(20);
                readOnce();
                sim.signal(SIGUSR2);
                EXPECT_EQ(rw->cellText(0, 6), QStringLiteral("20,0") + ustUnreadBaseMark());
                EXPECT_TRUE(rw->statusPanel()->text().contains(QStringLiteral(u"Базы привода не прочитаны")));
                QStringList leftOut;
                ustFileRecoveryText(&leftOut);
                EXPECT_TRUE(leftOut.contains(model().TblParam[kUst].Name));
            }
        }
    }
}

// A based value the drive's base cannot hold as typed is written as the
// nearest it holds, and every window says so beside the success: 1,5 % of a
// base of 100 is the register 2, that is 2,0 %.
TEST_F(SetpointWindowTest, AValueTheBaseRoundsIsToldAsWritten) {
    using namespace typed;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    const QString baseFile = dir.filePath(QStringLiteral("bases.txt"));
    QByteArray t;
    for (int k = 1; k <= 15; ++k) t += QByteArray::number(k == 8 ? 100 : 100 * k) + " ";
    writeAll(baseFile, t);
    // The drive here always answers: the link waits for it as long as the
    // program does, not the fixture's fraction of a second meant for a silent
    // peer (on a loaded machine the simulator's answer to a read-back came
    // later than two such waits, and a sound write was told as unconfirmed).
    serialLink().timing.readConstantMs = SerialLinkTiming{}.readConstantMs;
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--port-file"), ports,
                                QStringLiteral("--base-file"), baseFile}));
    const int tcpPort = tcpPortIn(ports);
    ASSERT_GT(tcpPort, 0);
    model().TblParam[kUst].FLGPRM = flgWithBase(3, 8);
    model().TblPrmUnitPow[kUst].Pow = 1;
    SetpointFileWindow* file = openFileEditor();
    SetpointWindow* rw = openSetpointWindow();
    ASSERT_TRUE(file && rw);
    rw->addParameter(kUst);
    derivedTables().BasePrmIdx = {kUst};
    SetpointBaseParamsWindow dialog;
    const struct {
        int view;
        const char* typed;
        int reg;
        const char* written;  // empty: the value typed
    } cases[] = {
        {BaseViewPercent, "1,5", 2, "2,0 %"},
        {BaseViewPercent, "2", 2, ""},
        {BaseViewRaw, "150", 4, "164"},   // 3,66 -> 4 -> 163,84
        {BaseViewRaw, "4096", 100, ""},
        {BaseViewByBase, "12,25", 122, "12,2"},
    };
    for (int where = 0; where < 3; ++where) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(where) + ", view " + std::to_string(c.view) + " «" + c.typed + "»");
            model().BaseViewMode = c.view;
            model().TblParam[kUst].ValFile = 0;
            model().TblParam[kUst].ValDrive = kSentinel;
            derivedTables().BasePrmIdx = where == 2 ? std::vector<int>{kUst} : std::vector<int>{};
            UstCellEditors* e = where == 0 ? rw->editors() : where == 1 ? file->editors() : dialog.editors();
            ASSERT_TRUE(where == 0 ? rw->startEdit(0) : where == 1 ? file->startEdit(kUst) : dialog.startEdit(0));
            e->textEdit()->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(e->textEdit(), Qt::Key_Return);
            QApplication::processEvents();
            const QString said = (where == 0 ? rw->statusPanel() : where == 1 ? file->statusPanel() : dialog.statusPanel())->text();
            EXPECT_EQ(registerByLibmodbus(tcpPort, kRegister), c.reg);
            if (*c.written)
                EXPECT_TRUE(said.contains(QStringLiteral(u"записано %1 вместо введенного «%2»")
                                              .arg(QString::fromUtf8(c.written), QString::fromLatin1(c.typed))))
                    << said.toStdString();
            else
                EXPECT_FALSE(said.contains(QStringLiteral(u"вместо введенного"))) << said.toStdString();
        }
    }
    derivedTables().BasePrmIdx.clear();
    StopLink();
    model().BaseViewMode = BaseViewByBase;
}

// The program itself writes the drive's base table (file 14, as «Записать
// файл в привод» does) after both windows wrote by it: the table it had read
// is dropped at once, and the next value typed in either window goes out by
// the drive's new base 8 (1600: 1,5 % is 24, by the old 800 it was 12).
TEST_F(SetpointWindowTest, AValueTypedAfterTheBaseTableWasWrittenGoesByTheNewBase) {
    using namespace typed;
    const QString ports = dir.filePath(QStringLiteral("ports"));
    ASSERT_TRUE(builtAndLinked({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--port-file"), ports}));
    ASSERT_TRUE(waitUntil([&] { return readAll(ports).contains("tcp "); }));
    int tcpPort = 0;
    for (const QByteArray& l : readAll(ports).split('\n'))
        if (l.startsWith("tcp ")) tcpPort = l.mid(4).toInt();
    ASSERT_GT(tcpPort, 0);
    model().TblParam[kUst].FLGPRM = flgWithBase(3, 8);
    model().TblPrmUnitPow[kUst].Pow = 1;
    model().BaseNames.assign(15, {});
    for (auto& b : model().BaseNames) b.Value = 1500;
    model().BaseViewMode = BaseViewPercent;
    SetpointFileWindow* file = openFileEditor();
    SetpointWindow* rw = openSetpointWindow();
    ASSERT_TRUE(file && rw);
    rw->addParameter(kUst);
    const auto typeIn = [&](bool fileEditor, const QString& text) {
        UstCellEditors* e = fileEditor ? file->editors() : rw->editors();
        model().TblParam[kUst].ValFile = 0;
        model().TblParam[kUst].ValDrive = kSentinel;
        ASSERT_TRUE(fileEditor ? file->startEdit(kUst) : rw->startEdit(0));
        e->textEdit()->setText(text);
        QTest::keyClick(e->textEdit(), Qt::Key_Return);
        QApplication::processEvents();
    };
    // The drive's table as file 14 holds it: word 0 unused, bases 1..15 high byte first.
    const auto baseFile = [](std::uint16_t base8) {
        QByteArray f(32, 0);
        for (int k = 1; k <= 15; ++k) {
            const std::uint16_t v = k == 8 ? base8 : std::uint16_t(100 * k);
            f[2 * k] = char(v >> 8);
            f[2 * k + 1] = char(v & 0xFF);
        }
        return f;
    };
    ASSERT_TRUE(readDriveBaseTable());
    for (const bool fileEditor : {false, true}) {
        ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
        typeIn(fileEditor, QStringLiteral("1,5"));
        EXPECT_EQ(registerByLibmodbus(tcpPort, kRegister), 12) << fileEditor;
    }
    for (const std::uint16_t base8 : {std::uint16_t(1600), std::uint16_t(800)}) {
        SCOPED_TRACE(base8);
        TTread_WriteFile write(drivefile::BaseTable, baseFile(base8), 0, 0);
        write.Start();
        write.WaitFor();
        ASSERT_EQ(write.Status, 0) << write.Failure.toStdString();
        EXPECT_FALSE(driveBaseTable().has_value());
        EXPECT_TRUE(driveBaseTableMissingText().contains(QStringLiteral(u"таблица баз записана в привод")));
        for (const bool fileEditor : {false, true}) {
            ASSERT_TRUE(writeRegister(tcpPort, kSentinel));
            typeIn(fileEditor, QStringLiteral("1,5"));
            EXPECT_EQ(registerByLibmodbus(tcpPort, kRegister), base8 == 1600 ? 24 : 12) << fileEditor;
        }
    }
    StopSerialLink();
    model().BaseViewMode = BaseViewByBase;
}

}  // namespace
}  // namespace movra::test

#endif
