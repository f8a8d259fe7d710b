// The console-data editor's change control: the timer's test, Apply, Cancel
// and the questions at close with their files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "console/console_editor_state.h"
#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

class ConsoleEditorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        projectFileState().ProjectPath = path(QStringLiteral("Pump.pjk"));
        writeAll(spo(), QByteArray());
        consoleTables().EventU = {TEventU{QStringLiteral(u"Авария"), 0, 0, 1, 2, 130, 0, true, false, 0, {}}};
        consoleTables().DefaultASU = TDefaultASU{1, {277}, 0, {}};
        state.takeCopiesAtShow();
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QString spo() const { return path(QStringLiteral("Pump_SPO.ini")); }
    QString troubl() const { return path(QStringLiteral("PumpTroublShuting.ini")); }
    QString dostup() const { return path(QStringLiteral("PumpDostup_ASU.ini")); }
    QString trend() const { return path(QStringLiteral("Pump_Trend.ini")); }
    // One change in each close-time table.
    void changeCloseTables() {
        consoleTables().EventU[0].Name = QStringLiteral(u"Авария 2");
        consoleTables().DefaultASU.AdrPrmTek.push_back(1034);
        consoleTables().DefaultASU.CountTek = 2;
        consoleTables().FiltrMexSPO = 0x0001;
    }
    QStringList questions() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) {
            EXPECT_EQ(r.caption, QStringLiteral(u"Предупреждение"));
            EXPECT_EQ(r.flags, mb::YesNoCancel | mb::IconQuestion);
            out << r.text;
        }
        return out;
    }

    QTemporaryDir dir;
    ScopedUi ui;
    ConsoleEditorState state;
};

TEST_F(ConsoleEditorStateTest, TimerSeesAChangeAndItsUndoingByHand) {
    EXPECT_FALSE(state.Timer1Timer());
    consoleTables().Options.YesGPRS = true;
    state.EditorBusy = true;  // while the window is prepared the test waits
    EXPECT_FALSE(state.Timer1Timer());
    state.EditorBusy = false;
    EXPECT_TRUE(state.Timer1Timer());
    consoleTables().Options.YesGPRS = false;
    EXPECT_FALSE(state.Timer1Timer());
    // The close-time tables never enable Apply.
    changeCloseTables();
    EXPECT_FALSE(state.Timer1Timer());
}

TEST_F(ConsoleEditorStateTest, ApplyWithoutChangeWritesNoFile) {
    const QDateTime before = QFileInfo(spo()).lastModified();
    state.Timer1Timer();
    state.Apply();
    EXPECT_TRUE(readAll(spo()).isEmpty());
    EXPECT_EQ(QFileInfo(spo()).lastModified(), before);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// "Отменить настройки" puts back the <project>_SPO.ini tables only: the event
// list, the routes and the SCADA access lists are files of their own and
// keep their edits, still offered at close.
TEST_F(ConsoleEditorStateTest, CancelRestoresTheSettingsFileTablesOnly) {
    consoleTables().FiltrTrend[1].Name = QStringLiteral(u"Стоп!");
    state.Timer1Timer();
    state.Apply();
    consoleTables().FiltrTrend[1].Name = QStringLiteral(u"Другое");
    consoleTables().MassPlotter[0].IDprm = 12;
    changeCloseTables();
    state.Cancel();
    EXPECT_EQ(consoleTables().FiltrTrend[1].Name, QStringLiteral(u"Стоп!"));
    EXPECT_EQ(consoleTables().MassPlotter[0].IDprm, 0u);
    EXPECT_FALSE(state.Timer1Timer());
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария 2"));
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, (std::vector<std::uint16_t>{277, 1034}));
    EXPECT_EQ(consoleTables().FiltrMexSPO, 1u);
    EXPECT_TRUE(state.saved.EventUChanged() && state.saved.DefaultASUChanged() && state.saved.MassTrendChanged());
}

// "Нет" to one file's question answers for that file: the settings file's
// "Нет" leaves the event, route and access edits and their questions, and
// "Нет" to the route question leaves the events' edit and its question.
TEST_F(ConsoleEditorStateTest, NoToOneFilesQuestionLeavesTheOtherFiles) {
    changeCloseTables();
    consoleTables().Options.YesGPRS = true;
    state.Timer1Timer();
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(state.ConfirmUnapplied());
    EXPECT_FALSE(consoleTables().Options.YesGPRS);
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария 2"));
    EXPECT_EQ(consoleTables().FiltrMexSPO, 1u);
    ui.dialogs.queue(id::No);   // routes
    ui.dialogs.queue(id::Yes);  // access lists
    ui.dialogs.queue(id::Yes);  // events
    EXPECT_TRUE(state.ConfirmSaved());
    EXPECT_EQ(questions(), (QStringList{askUnappliedText(), askTroublShutingText(), askDefaultASUText(), askTrendText()}));
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария"));
    EXPECT_TRUE(readAll(trend()).contains("Value=1"));
    EXPECT_TRUE(QFileInfo::exists(dostup()));
    EXPECT_FALSE(QFileInfo::exists(troubl()));
    EXPECT_TRUE(readAll(spo()).isEmpty());
}

// Closing asks about troubleshooting, the SCADA access lists and the events,
// in that order; No leaves its file unwritten and puts the table back as the
// file holds it, so a later build cannot take the declined edit.
// <project>_SPO.ini is never asked about.
TEST_F(ConsoleEditorStateTest, CloseAsksTheThreeQuestionsInOrder) {
    changeCloseTables();
    consoleTables().Options.YesGPRS = true;  // unapplied: stays in memory, unsaved
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(state.ConfirmSaved());
    state.Close();
    EXPECT_EQ(questions(), (QStringList{askTroublShutingText(), askDefaultASUText(),
                                        askTrendText()}));
    EXPECT_TRUE(QFileInfo::exists(troubl()));
    EXPECT_FALSE(QFileInfo::exists(dostup()));
    EXPECT_EQ(consoleTables().DefaultASU.AdrPrmTek, std::vector<std::uint16_t>{277});
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария 2"));
    EXPECT_TRUE(QFileInfo::exists(trend()));
    EXPECT_TRUE(readAll(spo()).isEmpty());
    EXPECT_TRUE(consoleTables().Options.YesGPRS);
}

// "Отмена" and a failed write keep the window with its edits; the question is
// asked again at the next try.
TEST_F(ConsoleEditorStateTest, CancelOrFailedWriteAtCloseKeepsTheEdits) {
    changeCloseTables();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(state.ConfirmSaved());
    EXPECT_EQ(questions(), QStringList{askTroublShutingText()});
    EXPECT_FALSE(QFileInfo::exists(troubl()));
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария 2"));

    ui.dialogs.clear();
    ASSERT_TRUE(QDir().mkdir(troubl()));  // a folder where the file should be: the write fails
    ui.dialogs.queue(id::Yes);
    EXPECT_FALSE(state.ConfirmSaved());
    EXPECT_EQ(consoleTables().EventU[0].Name, QStringLiteral(u"Авария 2"));
    EXPECT_TRUE(state.saved.EventUChanged());
    ASSERT_GE(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QStringLiteral("PumpTroublShuting.ini"))) << ui.dialogs.texts()[1].toStdString();
}

TEST_F(ConsoleEditorStateTest, CloseWithoutChangeAsksNothing) {
    EXPECT_TRUE(state.ConfirmSaved());
    state.Close();
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// Apply writes only <project>_SPO.ini, so the edits of the event list, the
// routes and the SCADA access lists are still offered at close after it.
TEST_F(ConsoleEditorStateTest, CloseTimeTablesAreStillOfferedAfterApply) {
    changeCloseTables();
    consoleTables().FiltrTrend[0].Name = QStringLiteral(u"Пуск двигателя");
    EXPECT_TRUE(state.Timer1Timer());
    state.Apply();
    EXPECT_FALSE(readAll(spo()).isEmpty());
    EXPECT_FALSE(state.Timer1Timer());
    for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(state.ConfirmSaved());
    state.Close();
    EXPECT_EQ(questions().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(troubl()) && QFileInfo::exists(dostup()) && QFileInfo::exists(trend()));
}

// What Apply writes is an INI file an independent reader takes whole.
TEST_F(ConsoleEditorStateTest, AppliedSettingsFileReadsInConfigParser) {
    consoleTables().FiltrTrend[2].Name = QStringLiteral(u"Запись уставок");
    consoleTables().Options.YesDopHead = true;
    consoleTables().DopPrmSPOZur07[3].ID = 4000000000u;
    state.Timer1Timer();
    state.Apply();
    const QString script = QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='cp1251')\n"
        "f=c['FiltrTrend']\n"
        "names=[v for k,v in f.items() if 'name' in k.lower()]\n"
        "print(names[2])\n"
        "print(c['YesReadFileUsr']['YesDopHead'])\n"
        "print([v for k,v in c['DopPrmSPOZur07'].items() if v=='4000000000'][0])\n");
    QProcess py;
    py.start(python3Path(), {QStringLiteral("-c"), script, spo()});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral(u"Запись уставок"));
    EXPECT_EQ(lines[1], QStringLiteral("1"));
    EXPECT_EQ(lines[2], QStringLiteral("4000000000"));
}

}  // namespace
}  // namespace movra::test
