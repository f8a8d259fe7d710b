// The demo built, its parameter grid open, a value typed into a cell editor
// and no Enter pressed: every command that re-reads or discards the table
// (a build, "Собрать", "Выход", the grid's ×, another project, a workbook
// import, the view) stores the value first; a refused text stops the command
// with the refusal shown and keeps the window and its editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../../core/ui/main_window_fixture.h"
#include "compiler/plugin_loader.h"
#include "core/commands.h"
#include "core/recovery_file.h"
#include "core/base_id_lists.h"
#include "params/param_grid_model.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "pipeline/build_command.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

const QString kAskParams = QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта).");

class OpenCellEditsDemoTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const char* f : {"demo.net", "demo.ini"})
            ASSERT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
        pjk = dir.filePath(QStringLiteral("demo.pjk"));
        ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));
        MainWindow& w = start();
        connectBuildCommands(w);
        connectParamGridCommands(w);
        buildSettings().initPauseMs = 0;
        ASSERT_TRUE(OpenProjectFile(pjk));
        w.command(cmd::BuildAll)->trigger();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        row = -1;
        for (std::size_t i = 0; i < model().TblParam.size(); ++i)
            if (model().TblParam[i].Name == QStringLiteral("UST5")) row = int(i);
        ASSERT_GE(row, 0);
        frame = w.openChild(QStringLiteral("TForm6"));
        ASSERT_NE(frame, nullptr);
        grid = qobject_cast<ParamGridWindow*>(frame->widget());
        ASSERT_NE(grid, nullptr);
        QApplication::processEvents();
        ui.dialogs.clear();
    }
    void TearDown() override {
        ResetProjectModel();
        resetBuildUiHooks();
        resetBaseID();
        MainWindowTest::TearDown();
    }
    // Opens the cell's editor and types `text` after what it shows; no Enter.
    void type(int column, const QString& text, bool replace = false) {
        ParamGridCellEditing* editing = grid->findChild<ParamGridCellEditing*>();
        ASSERT_NE(editing, nullptr);
        editing->StartCellEdit(row, column);
        QLineEdit* box = editing->editors()->edit();
        ASSERT_TRUE(box->isVisible());
        if (replace) box->clear();
        box->end(false);
        QTest::keyClicks(box, text);
    }
    bool editorOpen() const {
        ParamGridCellEditing* editing = grid ? grid->findChild<ParamGridCellEditing*>() : nullptr;
        return editing && editing->editors()->openKind() != CellEditorHost::None;
    }
    QString shown(int column) const {
        return grid->gridModel()->data(grid->gridModel()->index(row, column), Qt::DisplayRole).toString();
    }
    const TParam& ust5() const { return model().TblParam[std::size_t(row)]; }
    bool asked(const QString& text) const { return ui.dialogs.texts().contains(text); }
    // Replaces the text of the open editor.
    void retype(const QString& text) {
        ParamGridCellEditing* editing = grid->findChild<ParamGridCellEditing*>();
        ASSERT_TRUE(editorOpen());
        editing->editors()->edit()->setText(text);
    }
    // A Max that is no number (put past the key filter): refused.
    void typeRefused() {
        type(PgMax, QString(), true);
        retype(QStringLiteral("abc"));
    }
    QString refusal() const {
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.text.contains(QStringLiteral(u"«abc»"))) return r.text;
        return QString();
    }

    QTemporaryDir dir;
    QString pjk;
    int row = -1;
    QMdiSubWindow* frame = nullptr;
    QPointer<ParamGridWindow> grid;
};

// Ctrl+R and the hidden "Собрать": the typed help text is in the table when the
// build asks whether to keep the edits (cancelled here, so it stays).
TEST_F(OpenCellEditsDemoTest, ABuildStoresTheOpenValueFirst) {
    for (const QString& key : {cmd::BuildAll, cmd::Assemble}) {
        SCOPED_TRACE(key.toStdString());
        type(PgHelp, QStringLiteral(" NEW"));
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        window->command(key)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(asked(kAskParams)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(editorOpen());
        ASSERT_TRUE(grid);
        EXPECT_EQ(ust5().OFSHLP.right(4), QStringLiteral(" NEW"));
        // The next round starts from the stored text again.
        model().TblParam[std::size_t(row)].OFSHLP = model().TblParamRes[std::size_t(row)].OFSHLP;
    }
}

TEST_F(OpenCellEditsDemoTest, ARefusedValueStopsTheBuildAndKeepsItsEditor) {
    const std::uint16_t high = ust5().HIGHLIM;
    typeRefused();
    window->command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(refusal().isEmpty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(asked(kAskParams));
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(ust5().HIGHLIM, high);
}

// "Выход" and the program's ×: the typed Max is what the exit offers to save.
TEST_F(OpenCellEditsDemoTest, TheExitOffersTheOpenValue) {
    // The child windows close before the saves (the grid's close stores the
    // typed text), so the table is read.
    int atSave = -1;
    shellServices().WriteEcoFile = [&] {
        atSave = ust5().HIGHLIM;
        return true;
    };
    type(PgMax, QStringLiteral("900"), true);
    ui.dialogs.queue(id::Yes);
    window->command(cmd::Exit)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(asked(kAskParams)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(atSave, 900);
}

TEST_F(OpenCellEditsDemoTest, ARefusedValueKeepsTheProgramOpen) {
    typeRefused();
    window->command(cmd::Exit)->trigger();
    EXPECT_FALSE(window->close());
    QApplication::processEvents();
    EXPECT_FALSE(refusal().isEmpty());
    EXPECT_FALSE(asked(kAskParams));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->closeMarkers().isEmpty());
    ASSERT_TRUE(grid);
    EXPECT_TRUE(editorOpen());
}

// The grid's ×: the typed Max is in the table after the window went; a
// refused one keeps the window.
TEST_F(OpenCellEditsDemoTest, TheGridsCloseStoresTheOpenValue) {
    typeRefused();
    frame->close();
    QApplication::processEvents();
    EXPECT_FALSE(refusal().isEmpty());
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(window->ListWin().size(), 1);

    retype(QStringLiteral("900"));
    frame->close();
    QApplication::processEvents();
    EXPECT_FALSE(grid);
    EXPECT_EQ(window->ListWin().size(), 0);
    // Opened again, the grid shows what was typed.
    frame = window->openChild(QStringLiteral("TForm6"));
    ASSERT_NE(frame, nullptr);
    grid = qobject_cast<ParamGridWindow*>(frame->widget());
    ASSERT_TRUE(grid);
    EXPECT_EQ(shown(PgMax), QStringLiteral("900"));
}

// "Создать проект" and "Открыть проект" discard the table: a refused value
// keeps the project; an accepted one is in the table when it is discarded.
TEST_F(OpenCellEditsDemoTest, AnotherProjectStoresTheOpenValueFirstOrStops) {
    // Whether the table held an edited Max when it was discarded.
    int resets = 0;
    bool edited = false;
    auto reset = shellServices().ResetProject;
    shellServices().ResetProject = [&](bool newProject) {
        ++resets;
        const auto& t = model().TblParam;
        const auto& res = model().TblParamRes;
        edited = std::size_t(row) < t.size() && std::size_t(row) < res.size() &&
                 t[std::size_t(row)].HIGHLIM != res[std::size_t(row)].HIGHLIM;
        if (reset) reset(newProject);
    };
    typeRefused();
    window->command(cmd::NewProject)->trigger();
    window->command(cmd::OpenProject)->trigger();
    EXPECT_FALSE(refusal().isEmpty());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(projectFileState().ProjectPath, pjk);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(editorOpen());

    retype(QStringLiteral("900"));
    // The changed parameter system is let go ("Нет"): a "Да" whose ECO
    // dialog is cancelled would keep the project.
    ui.dialogs.queue(id::No);
    window->command(cmd::NewProject)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(edited);
    EXPECT_NE(projectFileState().ProjectPath, pjk);
}

// Every command that replaces the loaded project offers what the exit offers,
// in the exit's order, before the tables go: here changed setpoints (kept
// unsaved) and a Max still being typed (saved: the ECO file is written with
// it, before the reset).
class ProjectLeavingTest : public OpenCellEditsDemoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProjectLeavingTest, OffersTheExitsSavesBeforeTheProjectGoes) {
    const QString askSetpoints = QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?");
    int atSave = -1;
    int resetsAtSave = -1;
    int resets = 0;
    auto reset = shellServices().ResetProject;
    shellServices().ResetProject = [&](bool newProject) {
        ++resets;
        if (reset) reset(newProject);
    };
    shellServices().WriteEcoFile = [&] {
        atSave = ust5().HIGHLIM;
        resetsAtSave = resets;
        return true;
    };
    model().TblParam[std::size_t(row)].ValFile ^= 1;
    type(PgMax, QStringLiteral("800"), true);
    QStringList expected;
    if (window->windowTitle().contains(QStringLiteral("(*)"))) {
        expected << QStringLiteral(u"Проект был изменен. Хотите сохранить изменения?");
        ui.dialogs.queue(id::No);
    }
    expected << askSetpoints << kAskParams;
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(QString());  // the open dialog, if any, is cancelled
    window->command(QString::fromLatin1(GetParam()))->trigger();
    QApplication::processEvents();
    QStringList questions;
    for (const DialogRecord& r : ui.dialogs.records())
        if (r.kind == QStringLiteral("messageBox") && r.text.contains(QStringLiteral(u"Хотите"))) questions << r.text;
    EXPECT_EQ(questions, expected) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(atSave, 800);
    EXPECT_EQ(resetsAtSave, 0);
    // "Открыть проект" whose file choice is cancelled keeps the project.
    EXPECT_EQ(resets, QByteArray(GetParam()) == "N26Click" ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, ProjectLeavingTest,
                         ::testing::Values("NFileCreateClick", "N26Click", "N41Click", "NExitClick"));

// The project's questions come while its windows are still open: "Отмена" to
// the first (here the changed setpoints) stops the exit, "Создать проект" and
// "Открыть проект" before any window is closed (the language editor, whose
// own question would come next, stays with its data) and nothing is given up.
class StubbornChild : public QWidget {
public:
    StubbornChild() { setObjectName(QStringLiteral("Form22")); }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (dialogs().messageBox(QStringLiteral(u"Данные сохранить?"), QString(), mb::YesNoCancel) == id::Cancel)
            e->ignore();
        else
            e->accept();
    }
};

class CancelledChildCloseTest : public OpenCellEditsDemoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CancelledChildCloseTest, StopsTheCommandSilently) {
    int resets = 0;
    auto reset = shellServices().ResetProject;
    shellServices().ResetProject = [&](bool newProject) {
        ++resets;
        if (reset) reset(newProject);
    };
    model().TblParam[std::size_t(row)].ValFile ^= 1;
    QPointer<QWidget> child = new StubbornChild;
    window->addChild(child);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    window->command(QString::fromLatin1(GetParam()))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?")})
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mainState().AppClosing, 0);
    EXPECT_TRUE(child);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(projectFileState().ProjectPath, pjk);
    // The answer is taken: a second exit with "Нет" closes the program.
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(child);
}

INSTANTIATE_TEST_SUITE_P(Commands, CancelledChildCloseTest, ::testing::Values("NExitClick", "NFileCreateClick", "N26Click"));

// A build re-reads the setpoints with the parameter system: changed ones are
// offered with the exit's question first; "Да" writes them to the chosen file,
// "Нет" lets them go as the user chose.
TEST_F(OpenCellEditsDemoTest, ABuildOffersTheChangedSetpoints) {
    const QString askSetpoints = QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?");
    for (const int answer : {int(id::Yes), int(id::No)}) {
        SCOPED_TRACE(answer);
        QStringList written;
        shellServices().WriteUstImage = [&](const QString& file) {
            written << file;
            return true;
        };
        model().TblParam[std::size_t(row)].ValFile ^= 1;
        ui.dialogs.clear();
        ui.dialogs.queue(answer);
        ui.dialogs.queue(dir.filePath(QStringLiteral("kept")));
        window->command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(ui.dialogs.texts().count(askSetpoints), 1) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(written, answer == int(id::Yes) ? QStringList{dir.filePath(QStringLiteral("kept.dtu"))} : QStringList{});
        EXPECT_TRUE(ProjectBuilt());
    }
}

// The grid's own commands read the table too: the workbook import (here
// cancelled in its file dialog) and the switch of the view, which reads the
// typed value in the view it was typed in.
TEST_F(OpenCellEditsDemoTest, TheGridsCommandsStoreTheOpenValueFirst) {
    auto* import = grid->findChild<QToolButton*>(QStringLiteral("SpeedButton5"));
    ASSERT_NE(import, nullptr);
    typeRefused();
    import->click();
    EXPECT_FALSE(refusal().isEmpty());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);  // no file dialog
    EXPECT_EQ(ui.dialogs.records()[0].kind, QStringLiteral("messageBox"));
    retype(QStringLiteral("900"));
    ui.dialogs.clear();
    import->click();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].kind, QStringLiteral("openFileName"));
    EXPECT_EQ(shown(PgMax), QStringLiteral("900"));

    grid->setView(0);
    type(PgMax, QStringLiteral("800"), true);
    grid->viewButton(2)->click();
    EXPECT_FALSE(editorOpen());
    grid->viewButton(0)->click();
    EXPECT_EQ(shown(PgMax), QStringLiteral("800"));
    // A refused value keeps the view.
    typeRefused();
    grid->viewButton(2)->click();
    EXPECT_TRUE(grid->viewButton(0)->isChecked());
    EXPECT_EQ(model().BaseViewMode, 0);
}


// A stop signal (a logout) while the grid holds a refused text open and a
// committed edit in another row: nothing is asked, the program ends, the
// committed edit goes into the parameter changes' recovery file and the
// typed text, with its cell, into a text recovery file of its own. Without
// the mend the close was refused at every try and no recovery was written.
TEST_F(OpenCellEditsDemoTest, AStopWithARefusedTextOpenKeepsTheCommittedEditsAndTheText) {
    const int ust5Row = row;
    for (std::size_t i = 0; i < model().TblParam.size(); ++i)
        if (model().TblParam[i].Name == QStringLiteral("UST1")) row = int(i);
    ASSERT_NE(row, ust5Row);
    type(PgMax, QStringLiteral("1400"), true);
    ParamGridCellEditing* editing = grid->findChild<ParamGridCellEditing*>();
    QTest::keyClick(editing->editors()->edit(), Qt::Key_Return);
    ASSERT_FALSE(editorOpen());
    ASSERT_EQ(model().TblParam[std::size_t(row)].HIGHLIM, 1400);
    row = ust5Row;
    type(PgMax, QString(), true);
    retype(QStringLiteral("100099999"));
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    const bool closed = window->close();
    QApplication::processEvents();
    setStopRequestedBySignal(false);
    EXPECT_TRUE(closed);
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
    const QStringList eco = QDir(dir.path()).entryList({QStringLiteral("demo_recovery_params_*.eco")});
    ASSERT_EQ(eco.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
    EXPECT_TRUE(readAll(dir.filePath(eco[0])).contains("1400")) << readAll(dir.filePath(eco[0])).toStdString();
    const QStringList typed = QDir(dir.path()).entryList({QStringLiteral("demo_recovery_open_cells_*.txt")});
    ASSERT_EQ(typed.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
    const QString text = QString::fromUtf8(readAll(dir.filePath(typed[0])));
    EXPECT_TRUE(text.contains(QStringLiteral("UST5")) && text.contains(QStringLiteral(u"«100099999»")))
        << text.toStdString();
}

}  // namespace
}  // namespace movra::test
