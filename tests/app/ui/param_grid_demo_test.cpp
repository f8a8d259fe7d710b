// The parameter-system window on the demo project after a build, opened by
// its menu command in the program wired as main.cpp wires it: one instance,
// a row per record, nothing marked changed right after the build, an edit
// marked at the next refresh, and the view switch repainting the values.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/app_wiring.h"
#include "compiler/derived_tables.h"
#include "core/base_id_lists.h"
#include "core/close_checks.h"
#include "core/commands.h"
#include "core/value_format.h"
#include "core/build_state.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "link/ui/link_commands_ui.h"
#include "params/param_grid_model.h"
#include "params/ui/param_grid_window.h"
#include "pipeline/build_command.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/text_file.h"
#include "wired_demo_fixture.h"

namespace movra::test {
namespace {

class ParamGridDemoTest : public WiredDemoTest {
protected:
    // The demo copied into dir (with the extra files of the demo folder),
    // opened in the wired program and built.
    MainWindow& builtDemo(std::initializer_list<const char*> extra = {}) {
        QStringList files{QStringLiteral("demo.net"), QStringLiteral("demo.ini")};
        for (const char* f : extra) files << QString::fromLatin1(f);
        return openAndBuild(files, QStringLiteral("demo.pjk"));
    }
};

// "→ doc" on the built demo with the template the demo ships: the document is
// written beside the project and said in the log; no box reports a failure.
TEST_F(ParamGridDemoTest, TheDemosTemplateGivesTheParameterDocument) {
    MainWindow& w = builtDemo({"Param.docx"});
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    w.command(cmd::ParamSystem)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w.ListWin().size(), 1);
    auto* grid = qobject_cast<ParamGridWindow*>(w.ListWin().items()[0]->widget());
    ASSERT_NE(grid, nullptr);
    auto* doc = grid->findChild<QAbstractButton*>(QStringLiteral("SpeedButtonW"));
    ASSERT_NE(doc, nullptr);

    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::No);  // the full list, not the register map
    doc->click();
    QApplication::processEvents();
    const QString out = dir.filePath(QStringLiteral("demo_Param.docx"));
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(ui.dialogs.records().size(), 2u) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sink->logLines().contains(QStringLiteral(u"Документ записан в файл ") + QDir::toNativeSeparators(out)));

    // Without the template: one message, naming it with a single separator.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Param.docx"))));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Ok);
    ui.dialogs.queue(id::No);
    doc->click();
    QApplication::processEvents();
    ASSERT_EQ(ui.dialogs.records().size(), 3u) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.records()[2].text,
              QStringLiteral(u"Файл шаблона ") + dir.filePath(QStringLiteral("Param.docx")) + QStringLiteral(u" не найден!"));
}

TEST_F(ParamGridDemoTest, OpensOnTheBuiltDemoAndShowsTheLiveTable) {
    MainWindow& w = builtDemo();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();

    w.command(cmd::ParamSystem)->trigger();
    w.command(cmd::ParamSystem)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w.ListWin().size(), 1);  // at most one instance
    auto* grid = qobject_cast<ParamGridWindow*>(w.ListWin().items()[0]->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("Form6"));
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Система параметров"));

    const auto& tbl = model().TblParam;
    ASSERT_FALSE(tbl.empty());
    ParamGridModel* m = grid->gridModel();
    EXPECT_EQ(m->rowCount(), int(tbl.size()));
    EXPECT_EQ(m->columnCount(), paramGridColumnCount(derivedTables().CountVer));
    m->beginPaint();
    for (int r = 0; r < m->rowCount(); ++r) {
        EXPECT_EQ(m->cellText(r, PgName), tbl[std::size_t(r)].Name);
        EXPECT_NE(m->cellMark(r, PgName), CellMark::RowChanged) << r;
    }
    grid->grab();  // every visible cell painted once

    // A setpoint's limit edited in the table shows at the refresh message.
    int ust = -1;
    for (std::size_t i = 0; i < tbl.size(); ++i)
        if (isUstKind(tbl[i].Kind) && flgFormat(tbl[i].FLGPRM) != NtxtFrmt && flgFormat(tbl[i].FLGPRM) != 0) {
            ust = int(i);
            break;
        }
    ASSERT_GE(ust, 0);
    model().TblParam[std::size_t(ust)].HIGHLIM ^= 1;
    w.handleMessage(WM_RefreshParamGrid, 0, 0);
    grid->grab();
    EXPECT_EQ(m->cellMark(ust, PgName), CellMark::RowChanged);
    EXPECT_NE(m->cellMark(ust, PgMax), CellMark::None);

    grid->viewButton(2)->click();
    EXPECT_EQ(model().BaseViewMode, BaseViewRaw);
    EXPECT_EQ(m->cellMark(ust, PgName), CellMark::RowChanged);
    grid->viewButton(0)->click();
    ASSERT_TRUE(w.CloseAllChildren());
}

// "Собрать все" (Ctrl+R) with the table open keeps it open on the rebuilt
// table. With an edit pending, "Отмена" to the question before the build keeps
// the table open and the edit in it.
TEST_F(ParamGridDemoTest, RebuildKeepsTheTableOpenAndCancelKeepsTheEdit) {
    MainWindow& w = builtDemo();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    w.command(cmd::ParamSystem)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w.ListWin().size(), 1);
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ProjectBuilt());
    ASSERT_EQ(w.ListWin().size(), 1);
    auto* grid = qobject_cast<ParamGridWindow*>(w.ListWin().items()[0]->widget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->gridModel()->rowCount(), int(model().TblParam.size()));

    model().TblParam[0].HIGHLIM ^= 1;
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта)."));
    EXPECT_EQ(w.ListWin().size(), 1);
    EXPECT_TRUE(paramSystemChanged(model().TblParam, model().TblParamRes));

    // The same for the way out to another project.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    w.command(cmd::NewProject)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.ListWin().size(), 1);
    EXPECT_TRUE(paramSystemChanged(model().TblParam, model().TblParamRes));
    model().TblParam[0].HIGHLIM ^= 1;
    ASSERT_TRUE(w.CloseAllChildren());
}

}  // namespace
}  // namespace movra::test
