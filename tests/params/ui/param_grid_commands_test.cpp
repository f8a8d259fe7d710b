// The tool-bar commands of the parameter-system window with the office
// exchange replaced by fakes: Round and its stop by Esc, the constants file,
// the workbook and document commands with their questions and messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "compiler/derived_tables.h"
#include "core/main_state.h"
#include "core/not_built.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "lang/lang_tables.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "platform/dialogs.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra {
namespace {

// kDec1 and kBase1 put the value 1 into the FLGPRM fields at DecimalsShift and BaseShift. The
// tests OR them onto a format flag, so int16Frmt | kDec1 | kBase1 is a base-scaled value shown
// with one decimal.
constexpr std::uint32_t kDec1 = 1u << flg::DecimalsShift;
constexpr std::uint32_t kBase1 = 1u << flg::BaseShift;

// Builds a parameter record named "P" of kind UST_INT with the given flags and raw limits and
// default. gr and num are cut to 8 bits into IDGR and IDPRM; the constants-file test passes 3 and
// 5, which come out as DR0305.
TParam rec(std::uint32_t flg, std::uint16_t low, std::uint16_t high, std::uint16_t def, int gr = 1, int num = 0) {
    TParam p;
    p.Name = QStringLiteral("P");
    p.Kind = QStringLiteral("UST_INT");
    p.FLGPRM = flg;
    p.LOWLIM = low;
    p.HIGHLIM = high;
    p.DEFAULTSET = def;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    return p;
}

class ParamGridCommandsTest : public ::testing::Test {
protected:
    // The model, session, derived tables and hooks are process-wide, so every test starts from a
    // reset. The project path is placed in the temporary folder so that anything the window writes
    // lands there. The office hooks and the round settings are saved here so TearDown can put them
    // back.
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetDerivedTables();
        langTables().ListLang.clear();
        setWorkstation(Workstation::pinned());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        model().BaseNames = {{QStringLiteral("Base1"), 100}};
        savedHooks = paramOfficeHooks();
        paramOfficeHooks() = {};
        savedEvents = ParamGridCommands::roundEvents();
        savedInterval = ParamGridCommands::roundEventInterval();
        // Events between every two rows, so a test can act between them.
        ParamGridCommands::roundEventInterval() = 0;
    }
    // The window is deleted before the model is reset, so it is never left showing a cleared
    // table. Deleting a null w does nothing, which covers tests that delete the window themselves.
    void TearDown() override {
        delete w;
        ParamGridCommands::roundEvents() = savedEvents;
        ParamGridCommands::roundEventInterval() = savedInterval;
        paramOfficeHooks() = savedHooks;
        langTables().ListLang.clear();
        model().reset();
        resetDerivedTables();
        resetProjectSession();
    }
    // Copying TblParam into TblParamRes makes every value equal to the built one, so no cell is
    // marked as changed. processEvents lets the first layout and paint run before a test presses
    // anything.
    void show() {
        model().TblParamRes = model().TblParam;
        w = makeParamGridWindowWithCommands(nullptr);
        w->resize(1200, 500);
        w->show();
        QApplication::processEvents();
    }
    // Finds a tool button by its object name and fails the test at once if it is missing. The
    // processEvents after the click lets queued work of the command finish before the test checks
    // results.
    void press(const char* name) {
        auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        QApplication::processEvents();
    }
    // Reads the live table, where Round writes its results back.
    const TParam& at(int i) const { return model().TblParam[std::size_t(i)]; }

    QTemporaryDir dir;
    test::ScopedUi ui;
    // Owned by the fixture and deleted in TearDown; a test that deletes it must set it to null.
    ParamGridWindow* w = nullptr;
    ParamOfficeHooks savedHooks;
    std::function<void()> savedEvents;
    int savedInterval = 0;
};

TEST_F(ParamGridCommandsTest, RoundWritesBackDisplayedValuesOfNumericRecordsOnly) {
    // With base 100 and one decimal 1000 shows as "2,4" (1000 * 100 / 4096
    // = 24.41 tenths), which is 983 raw (24 * 4096 / 100 = 983.04); 2000 shows
    // as "4,9", 2007 raw. An unscaled 123 with one decimal is "12,3" already.
    auto& t = model().TblParam;
    // Row 0 is the only base-scaled numeric record. Rows 1 to 5 are text, time, seconds, address
    // and journal-reference formats, which Round must leave alone. Row 6 is numeric but unscaled.
    t = {rec(int16Frmt | kDec1 | kBase1, 1000, 0, 2000),
         rec(NtxtFrmt, 1000, 1000, 1000),
         rec(UTimeFrmt, 1000, 1000, 1000),
         rec(sec2Frmt, 1000, 1000, 1000),
         rec(adrFrmt | kBase1, 1000, 1000, 1000),
         rec(refJrnFmt, 1000, 1000, 1000),
         rec(int16Frmt | kDec1, 123, 0xFFF6, 0)};
    // Kept so rows 1 to 6 can be compared field by field after the run.
    const std::vector<TParam> before = t;
    EXPECT_EQ(RoundCellText(t, 0, PgMin), QStringLiteral("2,4"));
    EXPECT_EQ(RoundCellText(t, 0, PgDefault), QStringLiteral("4,9"));
    // 0xFFF6 read as a signed 16-bit value is -10, and one decimal shows it as "-1,0".
    EXPECT_EQ(RoundCellText(t, 6, PgMax), QStringLiteral("-1,0"));
    show();
    press("Button1");
    EXPECT_EQ(at(0).LOWLIM, 983);
    // A raw 0 shows as "0,0" and writes back as 0.
    EXPECT_EQ(at(0).HIGHLIM, 0);
    EXPECT_EQ(at(0).DEFAULTSET, 2007);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(at(i), before[std::size_t(i)]) << i;
    // The progress bar and the counter are shown only while a run lasts.
    EXPECT_FALSE(w->progressBar()->isVisible());
    EXPECT_FALSE(w->counterLabel()->isVisible());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    // Only in the view "по Base".
    w->setView(BaseViewPercent);
    // The percent view has no Round.
    EXPECT_FALSE(w->roundButton()->isEnabled());
}

TEST_F(ParamGridCommandsTest, EscStopsRoundBetweenRows) {
    model().TblParam = {rec(int16Frmt | kDec1 | kBase1, 1000, 1000, 1000),
                        rec(int16Frmt | kDec1 | kBase1, 1000, 1000, 1000),
                        rec(int16Frmt | kDec1 | kBase1, 1000, 1000, 1000)};
    show();
    int runs = 0;
    // With the interval set to 0, this hook runs between every two rows. The Esc goes to the grid
    // on the second call.
    ParamGridCommands::roundEvents() = [&] {
        // Esc typed while the first row was rounded: no other row is started.
        if (++runs == 2) QTest::keyClick(w->grid(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    press("Button1");
    // Two calls and only row 0 changed: the run stopped before row 1 was started.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(at(0).LOWLIM, 983);
    // All three values of row 0 were 1000, and each becomes 983.
    EXPECT_EQ(at(0).DEFAULTSET, 983);
    EXPECT_EQ(at(1).LOWLIM, 1000);
    EXPECT_EQ(at(2).DEFAULTSET, 1000);
    EXPECT_FALSE(w->progressBar()->isVisible());
    // A later Esc does not reach a finished run.
    ParamGridCommands::roundEvents() = [] {};
    press("Button1");
    // Row 2 is rounded, so the Esc of the first run was not kept for this one.
    EXPECT_EQ(at(2).LOWLIM, 983);
}

// The window closed (and deleted) while Round lets events run, by its own
// close or by a command that closes the child windows: the run ends there,
// nothing touches the gone window, and the program goes on.
TEST_F(ParamGridCommandsTest, RoundEndsWhenItsWindowGoes) {
    // The first pass only closes the window and leaves its deletion to the event loop; the second
    // pass deletes it at once inside the hook.
    for (bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt);
        model().TblParam.assign(4, rec(int16Frmt | kDec1 | kBase1, 1000, 1000, 1000));
        show();
        int runs = 0;
        ParamGridCommands::roundEvents() = [&] {
            if (++runs == 2) {
                w->close();  // deletes itself once events run
                if (deleteIt) delete w;
                // Nulling w keeps TearDown from deleting the window a second time.
                w = nullptr;
            }
            QApplication::processEvents();
        };
        // The button is fetched before the click, because w is null once the hook has run.
        auto* round = w->roundButton();
        round->click();
        // Runs the deferred deletion that close queued, so the first pass also ends with the
        // window gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(at(0).LOWLIM, 983);
        EXPECT_EQ(at(1).LOWLIM, 1000);
        EXPECT_EQ(at(3).LOWLIM, 1000);
    }
}

TEST_F(ParamGridCommandsTest, ConstantsFileInTheCurrentFolderNamedInTheLogPane) {
    model().TblParam = {rec(int16Frmt, 0, 0, 0, 3, 5)};
    show();
    const QString cwd = QDir::currentPath();
    // The constants file is written into the current folder, so the test switches it to the
    // temporary folder and back.
    QDir::setCurrent(dir.path());
    press("SpeedButton4");
    QDir::setCurrent(cwd);
    const QString path = dir.filePath(QStringLiteral("ConstDR.pas"));
    // The file ends with DR0305 = 0 under const, with CRLF line ends: group 3 and number 5 from
    // rec, value 0.
    EXPECT_TRUE(test::readAll(path).endsWith("const\r\n  DR0305 = 0;\r\n"));
    // The log pane names the full path of the file that was written.
    EXPECT_TRUE(ui.sink.logLines().join(QLatin1Char('\n')).contains(path));
}

TEST_F(ParamGridCommandsTest, WorkbookCommandsSwitchTheViewAndReportFailures) {
    model().TblParam = {rec(int16Frmt, 0, 0, 0)};
    model().BaseViewMode = BaseViewRaw;
    std::vector<int> exported;
    QStringList imported;
    QString reason;
    // This hook reports failure. With an empty reason the window shows its own message that Excel
    // is missing; otherwise it shows the reason itself.
    paramOfficeHooks().exportParamWorkbook = [&](int lang, QString* why) {
        exported.push_back(lang);
        if (why) *why = reason;
        return false;
    };
    paramOfficeHooks().importParamWorkbook = [&](const QString& f) {
        imported << f;
        return true;
    };
    show();
    press("SpeedButton3");
    // No languages are loaded in SetUp, so the export is asked for language -1.
    EXPECT_EQ(exported, std::vector<int>{-1});
    // The export switched the view from raw to "by Base".
    EXPECT_TRUE(w->viewButton(BaseViewByBase)->isChecked());
    ASSERT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Программа Excel не установлена!")});
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::Ok | mb::IconError);
    // No wait cursor is left behind after a failed export.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A book the program could not write says why, not that a spreadsheet
    // program is missing.
    reason = QStringLiteral(u"Книга /p/demo.xlsx не записана: на диске нет места");
    ui.dialogs.clear();
    press("SpeedButton3");
    ASSERT_EQ(ui.dialogs.texts(), QStringList{reason});
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::Ok | mb::IconError);

    // A cancelled file choice does nothing.
    w->setView(BaseViewRaw);
    press("SpeedButton5");
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_TRUE(w->viewButton(BaseViewRaw)->isChecked());
    // Queues the name the next file dialog returns.
    ui.dialogs.queue(dir.filePath(QStringLiteral("x.xlsx")));
    press("SpeedButton5");
    EXPECT_EQ(imported, QStringList{dir.filePath(QStringLiteral("x.xlsx"))});
    EXPECT_TRUE(w->viewButton(BaseViewByBase)->isChecked());
}

// An empty table (before a build) is not exported: no book and no document
// is written, and the refusal says why and what to do.
TEST_F(ParamGridCommandsTest, AnEmptyTableIsNotExported) {
    int writes = 0;
    // Any write at all counts; the loop requires the count to stay 0.
    paramOfficeHooks().exportParamWorkbook = [&](int, QString*) { return ++writes, true; };
    paramOfficeHooks().exportParamDocument = [&](int) { return ++writes, true; };
    // Answers every language question with language 0, so a loaded language list alone can never
    // cause a refusal.
    paramOfficeHooks().chooseLanguage = [](bool) { return 0; };
    const QString refusal = QStringLiteral(u"Таблица параметров пуста: экспортировать нечего, файл не записан.\n\n");
    struct Case {
        int built;
        int languages;
        const char* button;
        QString why;
    };
    // SpeedButton3 is the workbook export, SpeedButtonW the document and SpeedButton4 the
    // constants file. Each is tried on an unbuilt project and, for two of them, on a built project
    // with no parameters. Each case expects a different reason after the same refusal text.
    const Case cases[] = {
        {0, 0, "SpeedButton3", notBuiltText() + QStringLiteral(u"\nСистема параметров появится здесь после сборки.")},
        {0, 2, "SpeedButton3", notBuiltText() + QStringLiteral(u"\nСистема параметров появится здесь после сборки.")},
        {0, 0, "SpeedButtonW", notBuiltText() + QStringLiteral(u"\nСистема параметров появится здесь после сборки.")},
        {0, 0, "SpeedButton4", notBuiltText() + QStringLiteral(u"\nСистема параметров появится здесь после сборки.")},
        {1, 0, "SpeedButton4", QStringLiteral(u"В проекте нет параметров.")},
        {1, 0, "SpeedButton3", QStringLiteral(u"В проекте нет параметров.")},
    };
    // A constants file an earlier build left stays as it was.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QByteArray kept = "const\r\n  DR0305 = 0;\r\n";
    // A pre-existing constants file with known bytes, which every case must leave byte for byte.
    test::writeAll(dir.filePath(QStringLiteral("ConstDR.pas")), kept);
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // mainState is not reset by the fixture, so the flag is restored by hand at the end.
        mainState().ProjectBuilt = c.built;
        langTables().ListLang.resize(std::size_t(c.languages));
        ui.dialogs.clear();
        press(c.button);
        EXPECT_EQ(ui.dialogs.texts(), QStringList{refusal + c.why});
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(test::readAll(dir.filePath(QStringLiteral("ConstDR.pas"))), kept);
    }
    QDir::setCurrent(cwd);
    mainState().ProjectBuilt = 0;
}

// The import proposes what the export writes (<project>.xlsx); a workbook of
// the old format only when it is the one there.
TEST_F(ParamGridCommandsTest, ImportProposesTheExportedWorkbook) {
    // With nothing in the folder, the export's .xlsx is proposed. With only demo.xls present, that
    // file is proposed; once demo.xlsx exists too, it is preferred again.
    EXPECT_EQ(proposedParamWorkbook(dir.path(), QStringLiteral("demo")), dir.filePath(QStringLiteral("demo.xlsx")));
    test::writeAll(dir.filePath(QStringLiteral("demo.xls")), "x");
    EXPECT_EQ(proposedParamWorkbook(dir.path(), QStringLiteral("demo")), dir.filePath(QStringLiteral("demo.xls")));
    test::writeAll(dir.filePath(QStringLiteral("demo.xlsx")), "x");
    EXPECT_EQ(proposedParamWorkbook(dir.path(), QStringLiteral("demo")), dir.filePath(QStringLiteral("demo.xlsx")));
}

TEST_F(ParamGridCommandsTest, LanguageChoiceCancelledEndsTheWorkbookExport) {
    model().TblParam = {rec(int16Frmt, 0, 0, 0)};
    langTables().ListLang.resize(2);
    std::vector<bool> asked;
    int exports = 0;
    // The first question is cancelled with -1, and the second one picks language 1.
    paramOfficeHooks().chooseLanguage = [&](bool doc) {
        asked.push_back(doc);
        return asked.size() == 1 ? -1 : 1;
    };
    paramOfficeHooks().exportParamWorkbook = [&](int lang, QString*) {
        EXPECT_EQ(lang, 1);
        ++exports;
        return true;
    };
    show();
    press("SpeedButton3");
    // The cancel ends the export before the hook is called and before any wait cursor stays set.
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    press("SpeedButton3");
    EXPECT_EQ(exports, 1);
    // Both questions came from the workbook export, so each was asked with false.
    EXPECT_EQ(asked, (std::vector<bool>{false, false}));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(ParamGridCommandsTest, DocumentCommandByLanguageState) {
    const QString close = QStringLiteral(u"Закройте все файлы открытые в Word-е  и потом нажмите OK!!!    ");
    const QString none = QStringLiteral(u"Нет выбора языка!");
    const QString notDone = QStringLiteral(u"Система параметров не экспортирована в файл DOC !");
    // Both questions have the same text; they are kept apart to name the two cases.
    const QString askBase = QStringLiteral(u"Сформировать карту регистров? Иначе будет подготовлен полный перечень параметров.");
    const QString askLang = QStringLiteral(u"Сформировать карту регистров? Иначе будет подготовлен полный перечень параметров.");
    std::vector<int> docs;
    bool docResult = false;
    mainState().WordGridOption = 0;
    paramOfficeHooks().exportParamDocument = [&](int lang) {
        docs.push_back(lang);
        return docResult;
    };
    // The document command must ask with true; language 0 is then exported.
    paramOfficeHooks().chooseLanguage = [](bool doc) {
        EXPECT_TRUE(doc);
        return 0;
    };
    model().TblParam = {rec(int16Frmt, 0, 0, 0)};
    show();

    // A multilingual project whose languages are not loaded is refused.
    model().ProjectNastr.YesPoliLang = 1;
    press("SpeedButtonW");
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{close, none}));
    EXPECT_EQ(ui.dialogs.records()[0].caption, w->windowTitle());
    EXPECT_TRUE(docs.empty());

    // Base language, "No": the document in the view "по Base", its failure reported.
    ui.dialogs.clear();
    model().ProjectNastr.YesPoliLang = 0;
    w->setView(BaseViewPercent);
    // The first queued answer confirms the prompt to close Word; the second answers No to the
    // register-map question.
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::No);
    press("SpeedButtonW");
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{close, askBase, notDone}));
    EXPECT_EQ(ui.dialogs.records()[1].flags, mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(docs, std::vector<int>{-1});
    // After the No, WordGridOption reads 1.
    EXPECT_EQ(mainState().WordGridOption, 1);
    EXPECT_TRUE(w->viewButton(BaseViewByBase)->isChecked());

    // Languages loaded: the chosen language, "No", exported.
    ui.dialogs.clear();
    // One language is loaded, so the language question is asked and its 0 reaches the exporter.
    langTables().ListLang.resize(1);
    docResult = true;
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::No);
    press("SpeedButtonW");
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{close, askLang}));
    EXPECT_EQ(docs, (std::vector<int>{-1, 0}));

    // Without the office exporter the document is reported as not exported.
    ui.dialogs.clear();
    // With no exporter hook, the command reports a failure the same way an exporter returning
    // false does.
    paramOfficeHooks().exportParamDocument = nullptr;
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::No);
    press("SpeedButtonW");
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{close, askLang, notDone}));
}

}  // namespace
}  // namespace movra
