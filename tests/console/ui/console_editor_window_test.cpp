// The console-data editor window, offscreen: pages and sub-pages, the option
// and mechanism boxes, the filter page, the change control and the layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "platform/text_file.h"
#include "core/recovery_file.h"
#include "console/console_events.h"
#include "console/console_ini.h"
#include "console/ui/console_filter_page.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

const char* const kMechanismPages[kMechanismBoxes] = {"TabSheet4",  "TabSheet5",   "TabSheet8",      "TabSheet9",
                                                      "TabSheet10", "TabSheet11",  "TabSheet12",     "TabSheetXML",
                                                      "TabSheet_AutoA", "TabSheet15", "TabShPolzProt"};

class ConsoleEditorWindowTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        model().TblParam.resize(1);  // a parameter system: the alarm tree is filled without a word
    }
    // Shows the editor as a showing from "SPO" does.
    void showEditor() {
        window.show();  // the show event prepares the window at once
    }
    void tick() { window.Timer1Timer(); }
};

TEST_F(ConsoleEditorWindowTest, PagesAndSubPagesWithTheirCaptions) {
    EXPECT_EQ(window.objectName(), QStringLiteral("FormDanZuro07"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral(u"Подготовка данных проекта Зуро 07"));
    const QStringList pages = {QStringLiteral(u"Перечень  событий"), QStringLiteral(u"Фильтры событий"),
                               QStringLiteral(u"Дополнительное определение параметров"),
                               QStringLiteral(u"Меню контроллера Зуро 07"), QStringLiteral("Troubleshooting"),
                               QStringLiteral(u"Доступ по АСУ")};
    ASSERT_EQ(window.PageControl1()->count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(window.PageControl1()->tabText(i), pages[i]);
    ASSERT_EQ(window.PageControl2()->count(), 14);
    EXPECT_EQ(window.PageControl2()->tabText(13), QStringLiteral(u"Пользовательские протоколы"));
    for (const char* name : {"TabSheet6", "TabSheet3", "TabSheet13", "TabSh_ProtASU", "TabSh_ProtTMC", "TabSheetE6"})
        EXPECT_NE(window.page(QString::fromLatin1(name)), nullptr) << name;

    showEditor();
    EXPECT_FALSE(window.pageShown(QStringLiteral("TabSheet7")));
    EXPECT_FALSE(window.pageShown(QStringLiteral("TabSheet14")));
    EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("PageControl3"))->tabText(5), QStringLiteral(u"Добыча"));
    window.reject();

    // Without console software only the SCADA access page is shown.
    model().ProjectNastr.YesSPO_Zuro07 = 0;
    showEditor();
    for (const char* name : {"TabSheet6", "TabSheet2", "TabSheet_DopPrm", "TabSheet7", "TabSh_TroublSut"})
        EXPECT_FALSE(window.pageShown(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(window.pageShown(QStringLiteral("TabSheetDostASU")));
    window.reject();
}

// The mechanism mask from <project>_Trend.ini: what is ticked and which
// sub-pages show after a showing, and what remains of the mask.
TEST_F(ConsoleEditorWindowTest, MechanismBoxesAfterShowing) {
    struct Case {
        const char* value;
        std::uint32_t after;
        const char* unboxed = nullptr;  // the bits without a box, as the log names them
    };
    // "Доступ по АСУ" (bit 4) can be ticked: it stays, with its page; the
    // disabled boxes' mechanisms are switched off and named in the log, and
    // so are the bits no box stands for.
    for (const Case c : {Case{"1027", 0x0403}, Case{"80", 0x0010}, Case{"28", 0x001C},
                         Case{"2147485699", 0x0003, "11, 31 (было 2147485699)"}, Case{"65536", 0, "16 (было 65536)"},
                         Case{"2047", 0x041F}}) {
        SCOPED_TRACE(c.value);
        const qsizetype logBefore = ui.sink.logLines().size();
        writeAll(dir.path() + QStringLiteral("/Pump_Trend.ini"),
                 QByteArray("[FiltrMexSPO]\r\nValue=") + c.value + "\r\n");
        ReadIniTrend();
        showEditor();
        EXPECT_EQ(consoleTables().FiltrMexSPO, c.after);
        const QString log = ui.sink.logLines().mid(logBefore).join(QLatin1Char('\n'));
        EXPECT_EQ(log.contains(QStringLiteral(u"Счетчик электричества")), ((QByteArray(c.value).toULongLong() >> 6) & 1u) != 0)
            << log.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral(u"без флажка сброшены")), c.unboxed != nullptr) << log.toStdString();
        if (c.unboxed) EXPECT_TRUE(log.contains(QString::fromUtf8(c.unboxed))) << log.toStdString();
        for (int tag = 0; tag < kMechanismBoxes; ++tag) {
            const bool on = (c.after >> tag) & 1u;
            EXPECT_EQ(window.mechanismBox(tag)->isChecked(), on) << tag;
            EXPECT_EQ(window.pageShown(QString::fromLatin1(kMechanismPages[tag])), on) << tag;
        }
        EXPECT_TRUE(window.pageShown(QStringLiteral("TabSheet3")));
        EXPECT_TRUE(window.pageShown(QStringLiteral("TabSheet13")));
        // The showing's own clearing asks nothing at close.
        window.reject();
        EXPECT_TRUE(ui.dialogs.records().empty());
    }

    showEditor();  // "Доступ по АСУ" kept ticked from the last showing
    window.mechanismBox(4)->click();
    EXPECT_FALSE(consoleTables().FiltrMexSPO & 0x10);
    EXPECT_FALSE(window.pageShown(QStringLiteral("TabSheet10")));
    window.mechanismBox(4)->click();
    EXPECT_TRUE(consoleTables().FiltrMexSPO & 0x10);
    EXPECT_TRUE(window.pageShown(QStringLiteral("TabSheet10")));
    EXPECT_FALSE(window.mechanismBox(5)->isEnabled());
    window.reject();
}

// Esc or × with an edit of the settings tables not applied: asked, naming the
// project's file; "Отмена" keeps the window and the edit, "Нет" drops it,
// "Да" writes it.
// A stop signal nobody answers: the window closes without a question, the
// console file stays as it is, and the edited tables go into a file of their
// own beside the project.
TEST_F(ConsoleEditorWindowTest, OnAStopSignalTheEditedTablesGoIntoARecoveryFile) {
    showEditor();
    consoleTables().FiltrTrend[0].Name = QStringLiteral("Edited");
    const QString spo = consoleIniPath(QStringLiteral("_SPO.ini"));
    const QByteArray before = QFile::exists(spo) ? readAll(spo) : QByteArray();
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    window.close();
    setStopRequestedBySignal(false);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFile::exists(spo) ? readAll(spo) : QByteArray(), before);
    const QStringList kept = QDir(QFileInfo(projectFileState().ProjectPath).absolutePath())
                                 .entryList({QStringLiteral("*_recovery_console_settings_*.ini")});
    ASSERT_EQ(kept.size(), 1);
    QStringList lines;
    ASSERT_TRUE(readTextLines(QFileInfo(projectFileState().ProjectPath).absolutePath() + QLatin1Char('/') + kept[0], lines));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Edited")));
}

TEST_F(ConsoleEditorWindowTest, CloseAsksForUnappliedEditsNamingTheFile) {
    showEditor();
    consoleTables().FiltrTrend[0].Name = QStringLiteral("Edited");
    const QString spo = consoleIniPath(QStringLiteral("_SPO.ini"));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], askUnappliedText());
    EXPECT_TRUE(askUnappliedText().contains(QFileInfo(spo).fileName()));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(consoleTables().FiltrTrend[0].Name, QStringLiteral("Edited"));

    ui.dialogs.queue(id::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(consoleTables().FiltrTrend[0].Name, QStringLiteral("Edited"));
    EXPECT_FALSE(QFile::exists(spo) && readAll(spo).contains("Edited"));

    showEditor();
    consoleTables().FiltrTrend[0].Name = QStringLiteral("Edited");
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(readAll(spo).contains("Name0=Edited"));
}

// A filter name typed and not yet left is an edit: it lights "Применить
// настройки" as it is typed, and the close asks about it and keeps it on
// "Отмена" (the field still holding the focus).
TEST_F(ConsoleEditorWindowTest, AFilterNameStillBeingTypedIsAnEdit) {
    showEditor();
    QApplication::setActiveWindow(&window);
    auto* name = child<QLineEdit>("Edit2_F0");
    ASSERT_NE(name, nullptr);
    const QString was = consoleTables().FiltrTrend[0].Name;
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral("X"));
    tick();
    EXPECT_TRUE(child<QPushButton>("But_OK")->isEnabled());
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(ui.dialogs.texts(), QStringList{askUnappliedText()});
    EXPECT_EQ(consoleTables().FiltrTrend[0].Name, was + QLatin1Char('X'));
    EXPECT_EQ(name->text(), was + QLatin1Char('X'));
    ui.dialogs.queue(id::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(consoleTables().FiltrTrend[0].Name, was);
}

TEST_F(ConsoleEditorWindowTest, OptionBoxesFollowTheFlags) {
    ConsoleFilterPage* page = window.filterPage();
    // Before the first showing the boxes keep their design states.
    EXPECT_TRUE(page->optionBox(6)->isChecked());
    EXPECT_FALSE(page->optionBox(0)->isChecked());
    // A project without <project>_SPO.ini starts with the flags as the boxes
    // are designed: the first showing keeps "Cумм.журнал(+пуск, стоп)" ticked.
    ASSERT_EQ(consoleTables().Options, TConsoleOptions{});
    showEditor();
    for (int i = 0; i < ConsoleFilterPage::kOptions; ++i) EXPECT_EQ(page->optionBox(i)->isChecked(), i == 6) << i;
    window.reject();
    consoleTables().Options = TConsoleOptions{true, false, true, false, true, false, false};
    showEditor();
    const bool shown[] = {true, false, true, false, true, false, false};
    for (int i = 0; i < ConsoleFilterPage::kOptions; ++i) EXPECT_EQ(page->optionBox(i)->isChecked(), shown[i]) << i;
    page->optionBox(3)->click();  // GPRS
    EXPECT_TRUE(consoleTables().Options.YesGPRS);
    page->optionBox(0)->click();  // FSF
    EXPECT_FALSE(consoleTables().Options.YesReadFileUsr_FSF);
    // Cancel puts the flags back and the boxes show them.
    tick();
    window.cancelButton()->click();
    EXPECT_FALSE(consoleTables().Options.YesGPRS);
    EXPECT_FALSE(page->optionBox(3)->isChecked());
    EXPECT_TRUE(page->optionBox(0)->isChecked());
    EXPECT_FALSE(window.findChild<QCheckBox*>(QStringLiteral("CheckBox143"))->isVisibleTo(&window));
    window.reject();
}

// _SPO.ini damaged before its option flags: the page shows no tick the file
// did not give (neither ticked nor unticked), takes no click on them, and
// says which section was not loaded.
TEST_F(ConsoleEditorWindowTest, OptionBoxesOfASectionNotLoadedAreMarkedNotRead) {
    writeAll(dir.filePath(QStringLiteral("Pump_SPO.ini")),
             "[MassPrmXML_Mass]\r\ncount=0\r\n[YesReadFileUsr]\r\nYesGPRS=x\r\n");
    ReadIniSPO();
    ASSERT_TRUE(unloadedSections(QStringLiteral("_SPO.ini")).contains(QStringLiteral("YesReadFileUsr")));
    showEditor();
    ConsoleFilterPage* page = window.filterPage();
    for (int i = 0; i < ConsoleFilterPage::kOptions; ++i) {
        EXPECT_EQ(page->optionBox(i)->checkState(), Qt::PartiallyChecked) << i;
        EXPECT_FALSE(page->optionBox(i)->isEnabled()) << i;
    }
    // The filters were loaded: ordinary boxes.
    EXPECT_TRUE(page->kindBox(0, 0)->isEnabled());
    EXPECT_NE(page->kindBox(0, 0)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(page->damageLabel()->isHidden());
    EXPECT_TRUE(page->damageLabel()->text().contains(QStringLiteral("[YesReadFileUsr]")));
    EXPECT_FALSE(page->damageLabel()->text().contains(QStringLiteral("[FiltrTrend]")));
    window.reject();
}

TEST_F(ConsoleEditorWindowTest, FilterPageRoundTripRenameAndDefault) {
    ConsoleTables& t = consoleTables();
    t.FiltrTrend[2].Name = QStringLiteral(u"Запись");
    t.FiltrTrend[2].CheckFiltr[1] = true;
    t.FiltrTrend[2].CheckFiltr[17] = true;  // no box: kept as it is
    showEditor();
    ConsoleFilterPage* page = window.filterPage();
    EXPECT_EQ(page->filterGroup(2)->title(), QStringLiteral(u"Запись"));
    EXPECT_EQ(page->nameEdit(2)->text(), QStringLiteral(u"Запись"));
    EXPECT_TRUE(page->kindBox(2, 1)->isChecked());
    EXPECT_FALSE(page->kindBox(2, 0)->isChecked());
    EXPECT_EQ(page->kindBox(9, 14)->objectName(), QStringLiteral("CheckBox155"));

    // Ticking a box reads the page back, names untouched.
    page->nameEdit(2)->setText(QStringLiteral(u"Записи"));
    page->kindBox(2, 14)->click();
    EXPECT_TRUE(t.FiltrTrend[2].CheckFiltr[14]);
    EXPECT_TRUE(t.FiltrTrend[2].CheckFiltr[17]);
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Запись"));
    // Leaving the edit renames the group and the filter.
    page->Edit2Exit(2);
    EXPECT_EQ(page->filterGroup(2)->title(), QStringLiteral(u"Записи"));
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Записи"));
    tick();
    EXPECT_TRUE(window.applyButton()->isEnabled());

    // Enter in a name edit ends the edit: it presses no button, so neither
    // "Default" nor Apply runs.
    page->nameEdit(4)->setFocus();
    page->nameEdit(4)->setText(QStringLiteral(u"Сеть"));
    ui.dialogs.clear();
    QTest::keyClick(page->nameEdit(4), Qt::Key_Return);
    QTest::keyClick(page->nameEdit(4), Qt::Key_Enter);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(t.FiltrTrend[4].Name, QStringLiteral(u"Сеть"));
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Записи"));
    EXPECT_TRUE(window.isVisible());
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }

    // "Default" asks first; No keeps the user's filters.
    ui.dialogs.queue(id::No);
    page->Button1Click();
    ASSERT_EQ(ui.dialogs.texts(), QStringList{QString::fromUtf16(kFiltrDefaultQuestion)});
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Записи"));
    EXPECT_EQ(page->filterGroup(2)->title(), QStringLiteral(u"Записи"));
    EXPECT_TRUE(t.FiltrTrend[2].CheckFiltr[14]);
    ui.dialogs.queue(id::Yes);
    page->Button1Click();
    EXPECT_EQ(page->filterGroup(9)->title(), QStringLiteral(u"Электроенергия"));
    EXPECT_EQ(t.FiltrTrend[2].Name, QStringLiteral(u"Запись"));
    EXPECT_TRUE(page->kindBox(7, 14)->isChecked());
    EXPECT_FALSE(page->kindBox(2, 14)->isChecked());
    EXPECT_EQ(FiltrMask(7), 0x0080);
    // The defaults shown already: nothing to ask.
    ui.dialogs.clear();
    page->Button1Click();
    EXPECT_TRUE(ui.dialogs.records().empty());
    window.reject();
}

// Cancel refills the filter page: a cancelled tick left on it would be read
// back by the next click and saved by the next Apply.
TEST_F(ConsoleEditorWindowTest, CancelClearsTheCancelledTicksOfTheFilterPage) {
    showEditor();
    ConsoleFilterPage* page = window.filterPage();
    page->kindBox(0, 2)->click();
    tick();
    window.cancelButton()->click();
    EXPECT_FALSE(page->kindBox(0, 2)->isChecked());
    page->kindBox(1, 3)->click();
    EXPECT_FALSE(consoleTables().FiltrTrend[0].CheckFiltr[2]);
    EXPECT_TRUE(consoleTables().FiltrTrend[1].CheckFiltr[3]);
    window.reject();
}

// A fresh console project has no settings file: Apply creates it, and the
// next reading (as the next build does) brings the edits back.
TEST_F(ConsoleEditorWindowTest, ApplyCreatesTheMissingSettingsFile) {
    const QString spo = dir.filePath(QStringLiteral("Pump_SPO.ini"));
    ASSERT_FALSE(QFile::exists(spo));
    showEditor();
    window.filterPage()->kindBox(3, 5)->click();
    consoleTables().MassPlotter[2].IDprm = 12;
    tick();
    window.applyButton()->click();
    EXPECT_TRUE(QFile::exists(spo));
    EXPECT_TRUE(ui.dialogs.records().empty());
    tick();
    EXPECT_FALSE(window.applyButton()->isEnabled());
    window.reject();
    resetConsoleTables();
    ReadIniSPO();
    EXPECT_TRUE(consoleTables().FiltrTrend[3].CheckFiltr[5]);
    EXPECT_EQ(consoleTables().MassPlotter[2].IDprm, 12u);
}

// A status word claiming two thousand million states: the file is reported
// once, the editor opens whole (hidden pages hidden) and Apply finishes,
// keeping what was not loaded as the file has it.
TEST_F(ConsoleEditorWindowTest, BadStateCountOpensWholeAndApplies) {
    const QString spo = dir.filePath(QStringLiteral("Pump_SPO.ini"));
    const QByteArray unloaded = "[SlowSostSU]\r\nCount=1\r\nID_0=3\r\nCountRash_0=2000000000\r\n[YesReadFileUsr]\r\nYesGPRS=1\r\n";
    writeAll(spo, unloaded);
    ReadIniSPO();
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(consoleTables().SlowSostSU.empty());
    showEditor();
    EXPECT_FALSE(window.pageShown(QStringLiteral("TabSheet7")));
    EXPECT_TRUE(window.pageShown(QStringLiteral("TabSheet6")));
    window.filterPage()->kindBox(1, 1)->click();
    tick();
    window.applyButton()->click();
    EXPECT_TRUE(readAll(spo).startsWith(unloaded));
    EXPECT_TRUE(readAll(spo).contains("CheckFiltr1_1=1\r\n"));
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
    window.reject();
}

// A settings file that cannot be written is reported, and the edits stay
// pending: Apply and Cancel stay on.
TEST_F(ConsoleEditorWindowTest, FailedApplyKeepsTheEditsPending) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Pump_SPO.ini"))));
    showEditor();
    window.filterPage()->kindBox(3, 5)->click();
    tick();
    window.applyButton()->click();
    EXPECT_EQ(ui.dialogs.texts().size(), 1);
    tick();
    EXPECT_TRUE(window.applyButton()->isEnabled());
    window.cancelButton()->click();
    EXPECT_FALSE(consoleTables().FiltrTrend[3].CheckFiltr[5]);
    window.reject();
}

// Cancel is disabled at show, Apply follows at the next tick; a change enables
// both and undoing it by hand disables them again.
TEST_F(ConsoleEditorWindowTest, ChangeControlFollowsTheTimer) {
    showEditor();
    EXPECT_TRUE(window.timer()->isActive());
    EXPECT_EQ(window.timer()->interval(), 1000);
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    tick();
    EXPECT_FALSE(window.applyButton()->isEnabled());
    window.filterPage()->kindBox(0, 2)->click();
    tick();
    EXPECT_TRUE(window.cancelButton()->isEnabled());
    EXPECT_TRUE(window.applyButton()->isEnabled());
    window.filterPage()->kindBox(0, 2)->click();
    tick();
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    EXPECT_FALSE(window.applyButton()->isEnabled());
    window.reject();
    EXPECT_FALSE(window.timer()->isActive());
}

// A failure while the editor state is set up is told; the pages are filled,
// the timer runs and the window is laid out all the same. A failure later in
// the preparation is silent.
TEST_F(ConsoleEditorWindowTest, FailuresWhilePreparing) {
    consoleTables().FiltrTrend[4].Name = QStringLiteral(u"Напряжение");
    int troubl = 0;
    window.hooks().initTroublPage = [] { throw std::runtime_error("no panel"); };
    window.hooks().fillTroublPage = [&] { ++troubl; };
    showEditor();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Ошибка инициализация структур,интерфейса")});
    EXPECT_EQ(window.filterPage()->filterGroup(4)->title(), QStringLiteral(u"Напряжение"));
    EXPECT_EQ(troubl, 1);
    EXPECT_TRUE(window.timer()->isActive());
    EXPECT_FALSE(window.state().EditorBusy);
    window.reject();

    ui.dialogs.clear();
    window.hooks().initTroublPage = nullptr;
    window.hooks().fillSlowSost = [] { throw std::runtime_error("bad grid"); };
    showEditor();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(troubl, 1);  // the later steps are skipped
    EXPECT_TRUE(window.timer()->isActive());
    // The handlers work and Cancel has the tables as they stood.
    window.filterPage()->kindBox(4, 0)->click();
    EXPECT_TRUE(consoleTables().FiltrTrend[4].CheckFiltr[0]);
    tick();
    window.cancelButton()->click();
    EXPECT_EQ(consoleTables().FiltrTrend[4].Name, QStringLiteral(u"Напряжение"));
    EXPECT_FALSE(consoleTables().FiltrTrend[4].CheckFiltr[0]);
    window.reject();
}

// The four fillers that go together: a failure skips the rest of them only.
TEST_F(ConsoleEditorWindowTest, FillerGroupFailureSkipsOnlyItsRest) {
    QStringList ran;
    auto& h = window.hooks();
    h.fillLimitASUGrid = [&] { ran << QStringLiteral("limit"); };
    h.fillElectrContents = [&] {
        ran << QStringLiteral("electr");
        throw std::runtime_error("x");
    };
    h.fillElectrJournalBoxes = [&] { ran << QStringLiteral("journal"); };
    h.fillXMLContents = [&] { ran << QStringLiteral("xml"); };
    h.fillAutoADinamogr = [&] { ran << QStringLiteral("autoa"); };
    h.fillTroublPage = [&] { ran << QStringLiteral("troubl"); };
    showEditor();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("limit"), QStringLiteral("electr"), QStringLiteral("autoa"),
                                QStringLiteral("troubl")}));
    window.reject();
}

TEST_F(ConsoleEditorWindowTest, LayoutKeepsTheMinimumSize) {
    showEditor();
    window.resize(800, 400);
    EXPECT_GE(window.width(), 1327);
    EXPECT_GE(window.height(), 606);
    const QRect pc = window.PageControl1()->geometry();
    EXPECT_EQ(pc.width(), window.width() - 5);
    EXPECT_EQ(window.applyButton()->y(), pc.bottom() + 1 + 2);
    EXPECT_EQ(consoleGridUnit(235, 21), 10);
    window.reject();
}

// Sub-page changes run the page's own handler and then the SCADA-limit page's,
// except while the pages are filled.
TEST_F(ConsoleEditorWindowTest, SubPageChangeRunsItsHandlers) {
    QStringList ran;
    window.hooks().subPageActivated[QStringLiteral("TabSheet13")] = [&] { ran << QStringLiteral("status"); };
    window.hooks().pageControlASUChange = [&] { ran << QStringLiteral("asu"); };
    showEditor();
    window.PageControl2()->setCurrentWidget(window.page(QStringLiteral("TabSheet13")));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("status"), QStringLiteral("asu")}));
    window.state().filling.grids = true;
    window.PageControl2()->setCurrentIndex(0);
    EXPECT_EQ(ran.size(), 2);
    window.state().filling.grids = false;
    window.reject();
}

}  // namespace
}  // namespace movra::test
