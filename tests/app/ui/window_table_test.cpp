// Every window of the program's window table, on the demo and the console
// demo in the program wired as main.cpp wires it. Each class has an entry in
// the recipe table below; a class without one fails the first test, so a
// window is looked at the day it joins the table. A window that edits data is
// (a) opened and closed, and opened and applied, with no edit: every file of
// the project stays byte for byte; (b) edited and taken out every way it has,
// once with the edit entered and once with it still open in its editor (a
// cell, a line edit, a spin box): a question with "Отмена" keeps the window
// and the edit, or the edit is in its file; (c) edited with its file
// unwritable: the window and the edit stay, and the message names the file
// and the reason; (d) a stop signal keeps every edit in a recovery file; (e)
// in a window that edits several files, "Нет" to one file's question leaves
// the other files' edits and questions.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

#include "app/app_wiring.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/func_order.h"
#include "compiler/ui/func_order_window.h"
#include "compiler/ui/project_windows.h"
#include "core/ui/ident_window.h"
#include "console/console_ini.h"
#include "console/ui/console_editor_window.h"
#include "core/base_id_lists.h"
#include "core/build_state.h"
#include "core/close_checks.h"
#include "core/commands.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "core/recovery_file.h"
#include "platform/cp1251.h"
#include "core/ui/open_cell_edits.h"
#include "online/ui/setpoint_cell_editors.h"
#include "online/ui/setpoint_file_window.h"
#include "core/ui/project_window.h"
#include "core/window_classes.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "link/ui/link_commands_ui.h"
#include "link/ui/link_settings_window.h"
#include "online/holiday_file.h"
#include "online/ui/holiday_window.h"
#include "params/extra_flags.h"
#include "params/ui/extra_flags_window.h"
#include "params/pc_tool_lists.h"
#include "params/ui/pc_tool_lists_window.h"
#include "params/ui/param_editors_ui.h"
#include "params/ui/regmap_builder_window.h"
#include "params/ui/special_params_window.h"
#include "params/ui/base_id_commands_ui.h"
#include "params/ui/base_id_window.h"
#include "params/base_id.h"
#include "pipeline/build_command.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "wired_demo_fixture.h"

namespace movra::test {
namespace {

enum class Project { Demo, Console };

// A way out of a window.
enum class Way { Cross, Esc, CloseButton, Exit, OtherProject, Build };
const char* wayName(Way w) {
    switch (w) {
    case Way::Cross: return "×";
    case Way::Esc: return "Esc";
    case Way::CloseButton: return "Закрыть";
    case Way::Exit: return "Выход";
    case Way::OtherProject: return "Создать проект";
    case Way::Build: return "Собрать все";
    }
    return "?";
}

struct Recipe {
    // Empty for a window that edits no data: why it has no edit to lose.
    const char* noData = nullptr;
    Project project = Project::Demo;
    // Opens and shows the window.
    std::function<QWidget*(MainWindow&)> open;
    // Its Apply/OK/Save pressed with no edit (null: it has none).
    std::function<void(QWidget*)> apply;
    // One edit; ways() the window has.
    std::function<void(QWidget*)> edit;
    // One edit typed into its editor (a cell, a line edit, a spin box) and
    // left open there: no Enter, no Tab, no button (null: the window has no
    // editor that holds a text apart from its data).
    std::function<void(QWidget*)> openEdit;
    // A text the window refuses typed into one of its own cell editors over
    // its grid and left open; returns the text. Every window whose editors
    // join the door of open edits has one (or says in `refusesNothing` why
    // its editors take every text).
    std::function<QString(QWidget*)> refusedOpenEdit;
    const char* refusesNothing = nullptr;
    // Opens a window walked elsewhere (`open` null) for that check alone.
    std::function<QWidget*(MainWindow&)> openForCellEditors;
    std::vector<Way> ways;
    // The file the edit goes to (null: (c) not scripted for it); made
    // unwritable by a UTF-8 copy of itself, which the program never writes
    // over, or, with `folderInPlace`, by a folder where the file goes.
    std::function<QString()> file;
    bool folderInPlace = false;
    // A window that edits data but whose edit is not scripted here yet: what
    // covers its close question instead.
    const char* elsewhere = nullptr;
    // Its edit is the project's as soon as it is entered (× keeps it in the
    // project): the stop signal's recovery file comes from the main
    // window's close, walked in a test of its own.
    bool keptInProject = false;
};

QWidget* showStartup(MainWindow& w, const char* key) {
    QWidget* win = w.startupWindow(QString::fromLatin1(key));
    if (win) {
        win->show();
        QApplication::processEvents();
    }
    return win;
}

QWidget* openChildWindow(MainWindow& w, const char* key) {
    QMdiSubWindow* f = w.openChild(QString::fromLatin1(key));
    QApplication::processEvents();
    return f ? f->widget() : nullptr;
}

// A window the main menu's command opens, found among the open children.
template <class W>
QWidget* openByCommand(MainWindow& w, const QString& command) {
    w.command(command)->trigger();
    QApplication::processEvents();
    for (QMdiSubWindow* f : w.ListWin().items())
        if (qobject_cast<W*>(f->widget())) return f->widget();
    return nullptr;
}

QAbstractButton* buttonNamed(QWidget* w, const QString& text) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisibleTo(w)) return b;
    return nullptr;
}

// The window active with `field` holding the focus, as after a click into it.
void focusInto(QWidget* field) {
    QWidget* top = field->window();
    QApplication::setActiveWindow(top);
    top->activateWindow();
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Types `text` at the end of a field and leaves it open: no Enter, no Tab.
void typeInto(QWidget* field, const QString& text) {
    focusInto(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, text);
}

// Replaces what a line edit or spin box shows by `text`, typed, and leaves
// it open: no Enter, no Tab.
void replaceIn(QWidget* field, const QString& text) {
    focusInto(field);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
    QTest::keyClicks(field, text);
}

// Opens the editor of a cell, types `text` at the end of what it holds and
// leaves the editor open.
void typeIntoCell(QTableWidget* g, int row, int col, const QString& text) {
    if (!g->item(row, col)) g->setItem(row, col, new QTableWidgetItem);
    focusInto(g);
    g->setCurrentCell(row, col);
    g->editItem(g->item(row, col));
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != g) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, text);
    // Still open: the editor holds the text, the cell does not.
    ASSERT_TRUE(g->viewport()->isAncestorOf(QApplication::focusWidget()));
}

std::map<QString, Recipe> recipes() {
    std::map<QString, Recipe> r;
    const auto none = [&](const char* key, const char* why) { r[QString::fromLatin1(key)].noData = why; };
    const auto elsewhere = [&](const char* key, const char* where) { r[QString::fromLatin1(key)].elsewhere = where; };

    none("TForm1", "the main window: its ways out are the other windows' ways");
    none("TForm2", "start-up window with no data");
    none("TFormEnterYear", "asks a year; the calendar window keeps the data");
    none("TForm20", "runs a setpoint file transfer; nothing typed to keep");
    none("TFormSetParams", "start-up window with no data");
    none("TFormSelectVer", "chooses variants for one write to the drive; nothing kept");
    none("TForm19", "reads a file from the drive");
    none("TForm21", "start-up window with no data");
    none("TFormInputNumFile", "asks a file number for one transfer");
    none("TForm23", "start-up window with no data");
    none("TForm25", "writes a file to the drive");
    none("TForm_NastrKartReg", "shows what the register map builder keeps");
    none("TFormVixKartReg", "an output of the register map, written on demand");
    none("TFormVxKartReg", "an input of the register map, read on demand");
    none("TFormTablClient", "a view of the client table");
    none("TFormWait", "link wait, no data");
    none("TForm7", "a view of the text section");
    none("TForm9", "the function runner; nothing kept in a file");
    none("TForm11", "watch state view, its list rebuilt by the build");
    none("TForm14", "function-5 test; nothing kept");
    none("TForm16", "memory dump view");
    none("TForm28", "reads a file from the drive");
    none("TFormAbout", "about");
    none("TFormEvent", "a view of the event list");
    none("TFormSocket", "exchange journal view");
    none("TForm8", "graph settings only (written at close; a failed write is asked about)");
    r[QStringLiteral("TForm8")].open = [](MainWindow& w) { return openChildWindow(w, "TForm8"); };
    none("TForm_QuickGraph", "graph settings only (written at close; a failed write is asked about)");

    elsewhere("TForm_EditJrnRec", "the journal parameter window's tests (it edits through that window)");
    elsewhere("TFormSortGrp", "the console menu tree's tests (it sorts through that window)");
    elsewhere("TFMovra_EdIzm", "units_window_test");
    elsewhere("TForm24", "document_settings_dialog_test");
    elsewhere("TF_ShowKartReg", "regmap_builder_window_test");
    elsewhere("TForm3", "setpoint_tree_window_test");
    elsewhere("TForm6", "param_grid_demo_test, open_cell_edits_demo_test");
    elsewhere("TForm10", "watch_windows_test");
    // Opened and closed in a project without a .wt: no file is made.
    r[QStringLiteral("TForm10")].open = [](MainWindow& w) { return openChildWindow(w, "TForm10"); };
    elsewhere("TForm17", "setpoint_window_test");
    elsewhere("TForm22", "lang_editor_window_test");
    elsewhere("TForm26", "menu_tree_test");
    elsewhere("TFormCreateFileUst", "setpoint_demo_test");
    {
        // "Формирование файла уставок": a value past the image's 16 bits left open.
        Recipe& u = r[QStringLiteral("TFormCreateFileUst")];
        u.openForCellEditors = [](MainWindow& w) { return openChildWindow(w, "TFormCreateFileUst"); };
        u.refusedOpenEdit = [](QWidget* win) {
            auto* f = static_cast<SetpointFileWindow*>(win);
            int row = 0;
            while (row < f->grid()->rowCount() && !(f->startEdit(row) && f->editors()->kind() == UstEditor::Text)) {
                if (f->editors()->isOpen()) f->editors()->finish(UstCellEditors::End::Escape);
                ++row;
            }
            EXPECT_TRUE(f->editors()->isOpen()) << "no row takes a typed value";
            replaceIn(f->editors()->textEdit(), QStringLiteral("99999999"));
            return QStringLiteral("99999999");
        };
    }
    r[QStringLiteral("TForm10")].refusesNothing =
        "its value editor writes the drive's memory at once and says a refused value in its panel: no file's data";
    elsewhere("TFormJrnPrm", "jrn_prm_window_test");
    elsewhere("TMovra_FormCalendar", "calendar_window_test");

    {
        Recipe& p = r[QStringLiteral("TForm4")];
        p.open = [](MainWindow& w) { return openByCommand<ProjectWindow>(w, cmd::ViewProject); };
        p.edit = [](QWidget* win) {
            auto* box = win->findChild<QCheckBox*>(QStringLiteral("YesBaseID"));
            box->setChecked(!box->isChecked());
        };
        // No open edit: its only typed fields (the text lengths) take input
        // in a multilingual project only, and the demo is not one; a spin box
        // left open is walked in the "+Atribut" window.
        p.ways = {Way::Cross, Way::Exit, Way::OtherProject, Way::Build};
        p.file = [] { return projectIniPath(); };
    }
    {
        Recipe& f = r[QStringLiteral("TFormFunctional")];
        f.open = [](MainWindow& w) -> QWidget* {
            auto* d = new FunctionalDialog(&w);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->show();
            return d;
        };
        f.apply = [](QWidget* win) { static_cast<FunctionalDialog*>(win)->save(); };
        f.edit = [](QWidget* win) {
            QTableWidget* g = static_cast<FunctionalDialog*>(win)->grid();
            g->item(0, 0)->setText(g->item(0, 0)->text() + QStringLiteral("2"));
        };
        // A name typed into row 2's cell and left open there.
        f.openEdit = [](QWidget* win) {
            QTableWidget* g = static_cast<FunctionalDialog*>(win)->grid();
            typeIntoCell(g, std::min(1, g->rowCount() - 1), 0, QStringLiteral("Z"));
        };
        f.ways = {Way::Cross, Way::Esc};
        f.file = [] { return projectIniPath(); };
    }
    {
        Recipe& x = r[QStringLiteral("TForm27")];
        x.open = [](MainWindow& w) -> QWidget* { return qobject_cast<ExtraFlagsWindow*>(showStartup(w, "TForm27")); };
        x.edit = [](QWidget* win) {
            // A name typed in the names grid, as the user types it.
            QTableWidget* g = static_cast<ExtraFlagsWindow*>(win)->nameGrid();
            const int row = 9, col = g->columnCount() - 1;
            static int n = 0;
            if (!g->item(row, col)) g->setItem(row, col, new QTableWidgetItem);
            g->item(row, col)->setText(QStringLiteral("Typed%1").arg(++n));
        };
        x.openEdit = [](QWidget* win) {
            QTableWidget* g = static_cast<ExtraFlagsWindow*>(win)->nameGrid();
            typeIntoCell(g, 9, g->columnCount() - 1, QStringLiteral("Open"));
        };
        x.ways = {Way::Cross, Way::Esc};
        x.file = [] { return projectIniPath(); };
    }
    {
        Recipe& h = r[QStringLiteral("TFormStateHoliday")];
        h.open = [](MainWindow& w) { return openChildWindow(w, "TFormStateHoliday"); };
        h.edit = [](QWidget* win) {
            auto* hw = static_cast<HolidayWindow*>(win);
            hw->addRow();
            hw->grid()->setItem(hw->grid()->rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("Typed")));
            hw->grid()->setCurrentCell(hw->grid()->rowCount() - 1, 1);
            hw->pickDate(QStringLiteral("3"), QStringLiteral(u"Марта"));
        };
        h.ways = {Way::Cross, Way::Exit, Way::OtherProject, Way::Build};
        h.file = [] { return stateHolidayPath(); };
    }
    {
        Recipe& l = r[QStringLiteral("TForm15")];
        l.open = [](MainWindow& w) -> QWidget* { return qobject_cast<LinkSettingsWindow*>(showStartup(w, "TForm15")); };
        l.edit = [](QWidget* win) { static_cast<LinkSettingsWindow*>(win)->portEdit(1)->setText(QStringLiteral("1503")); };
        l.openEdit = [](QWidget* win) {
            QLineEdit* port = static_cast<LinkSettingsWindow*>(win)->portEdit(1);
            replaceIn(port, port->text() == QStringLiteral("1504") ? QStringLiteral("1505") : QStringLiteral("1504"));
        };
        l.ways = {Way::Cross, Way::Esc, Way::CloseButton};
        l.file = [] { return exeIniPath(); };
    }
    {
        Recipe& d = r[QStringLiteral("TFormDLL")];
        d.open = [](MainWindow& w) -> QWidget* { return qobject_cast<PcToolListsWindow*>(showStartup(w, "TFormDLL")); };
        d.edit = [](QWidget* win) {
            auto* pw = static_cast<PcToolListsWindow*>(win);
            pw->halfOf(PcList::Monitor).picker->setValues(1, 1);
            pw->halfOf(PcList::Monitor).add->click();
        };
        d.ways = {Way::Cross, Way::Esc};
        d.file = [] { return projectIniPath(); };
    }
    {
        Recipe& c = r[QStringLiteral("TFormDanZuro07")];
        c.project = Project::Console;
        c.open = [](MainWindow& w) -> QWidget* {
            ReadIniSPO();
            return qobject_cast<ConsoleEditorWindow*>(showStartup(w, "TFormDanZuro07"));
        };
        c.apply = [](QWidget* win) { static_cast<ConsoleEditorWindow*>(win)->But_OKClick(); };
        // A kind ticked in filter F0 (the settings file).
        c.edit = [](QWidget* win) { win->findChild<QCheckBox*>(QStringLiteral("CheckBoxF0_0"))->click(); };
        // A filter name typed and not left.
        c.openEdit = [](QWidget* win) {
            auto* pages = win->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            if (pages)
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->tabText(i) == QStringLiteral(u"Фильтры событий")) pages->setCurrentIndex(i);
            auto* name = win->findChild<QLineEdit*>(QStringLiteral("Edit2_F0"));
            ASSERT_NE(name, nullptr);
            typeInto(name, QStringLiteral("X"));
        };
        c.ways = {Way::Cross, Way::Esc};
        c.file = [] { return consoleIniPath(QStringLiteral("_SPO.ini")); };
        c.folderInPlace = true;
    }
    {
        // The "+Atribut" window: a group and number typed into the spin boxes
        // and not entered with "Изменить" are an edit too.
        Recipe& a = r[QStringLiteral("TFormAtrib")];
        a.open = [](MainWindow& w) -> QWidget* {
            auto* sp = qobject_cast<SpecialParamsWindow*>(showStartup(w, "TFormAtrib"));
            if (sp) sp->selectRow(1);
            return sp;
        };
        a.edit = [](QWidget* win) {
            auto* sp = static_cast<SpecialParamsWindow*>(win);
            sp->picker()->setValues(1, 1);
            sp->editClick();
        };
        a.openEdit = [](QWidget* win) {
            auto* sp = static_cast<SpecialParamsWindow*>(win);
            sp->selectRow(1);
            // Another parameter than the row's: "no parameter" (99), or
            // group 1 where the row has none.
            const bool none = sp->picker()->groupValue() == 99;
            replaceIn(sp->picker()->group(), none ? QStringLiteral("1") : QStringLiteral("99"));
            replaceIn(sp->picker()->number(), none ? QStringLiteral("1") : QStringLiteral("99"));
        };
        a.ways = {Way::Cross, Way::Esc};
    }
    {
        // The Base ID window (a project with Base ID support): stores its list
        // at close, and a failed store keeps it.
        Recipe& b = r[QStringLiteral("TFormBaseID")];
        b.open = [](MainWindow& w) -> QWidget* {
            model().ProjectNastr.YesBaseID = 1;
            return openChildWindow(w, "TFormBaseID");
        };
        b.edit = [](QWidget* win) { static_cast<BaseIDWindow*>(win)->addClick(); };
        b.ways = {Way::Cross, Way::Exit, Way::OtherProject, Way::Build};
        b.file = [] { return BaseIDFilePath(model().ProjectNastr.IndexProj); };
        b.folderInPlace = true;
    }
    {
        // "Значения Base": a value typed over the grid is project data the
        // ECO file carries; × leaves it in the project, and the ways out of
        // the project ask about it as about the parameter grid.
        Recipe& b = r[QStringLiteral("TForm12")];
        b.open = [](MainWindow& w) { return openChildWindow(w, "TForm12"); };
        b.edit = [](QWidget* win) {
            auto* bw = static_cast<BaseWindow*>(win);
            ASSERT_GT(bw->grid()->rowCount(), 0);
            bw->beginEdit(0, 1);
            bw->editor()->setText(QString::number(model().BaseNames[0].Value + 200));
            bw->endEdit();
        };
        b.openEdit = [](QWidget* win) {
            auto* bw = static_cast<BaseWindow*>(win);
            ASSERT_GT(bw->grid()->rowCount(), 0);
            bw->beginEdit(0, 1);
            // A value the field holds, whatever the ways before left there.
            replaceIn(bw->editor(), QString::number((model().BaseNames[0].Value + 7) % 60000));
        };
        b.refusedOpenEdit = [](QWidget* win) {
            auto* bw = static_cast<BaseWindow*>(win);
            bw->beginEdit(0, 1);
            replaceIn(bw->editor(), QStringLiteral("100099999"));
            return QStringLiteral("100099999");
        };
        b.ways = {Way::Exit, Way::OtherProject, Way::Build};
        b.keptInProject = true;
    }
    {
        // "Пересортировать функции": a block moved up is an edit; × and Esc ask.
        Recipe& f = r[QStringLiteral("TForm5")];
        f.open = [](MainWindow& w) -> QWidget* {
            auto* d = new FuncOrderWindow(funcOrderDialogData(true, model().ProjectNastr.CodAdrShbln != 0), &w);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->show();
            QApplication::processEvents();
            return d;
        };
        f.edit = [](QWidget* win) {
            auto* g = win->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            ASSERT_GE(g->rowCount(), 4);
            g->setCurrentCell(3, 0);
            win->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
            ASSERT_TRUE(static_cast<FuncOrderWindow*>(win)->rearranged());
        };
        f.ways = {Way::Cross, Way::Esc};
    }
    {
        // "Идентификация привода": text typed and not applied.
        Recipe& i = r[QStringLiteral("TForm18")];
        i.open = [](MainWindow& w) { return openByCommand<IdentWindow>(w, cmd::Ident); };
        i.edit = [](QWidget* win) {
            auto* vendor = win->findChild<QLineEdit*>(QStringLiteral("EditVendor"));
            vendor->setText(vendor->text().left(10) + QStringLiteral("X"));
        };
        i.openEdit = [](QWidget* win) {
            auto* vendor = win->findChild<QLineEdit*>(QStringLiteral("EditVendor"));
            vendor->setText(vendor->text().left(10));
            typeInto(vendor, QStringLiteral("Y"));
        };
        i.ways = {Way::Cross, Way::Exit, Way::OtherProject, Way::Build};
    }
    return r;
}

class WindowTableTest : public WiredDemoTest {
protected:
    void TearDown() override {
        QFile::remove(stateHolidayPath());
        WiredDemoTest::TearDown();
    }
    // The demo (or the console demo) in the wired program, built.
    MainWindow& builtProject(Project p) {
        const bool console = p == Project::Console;
        // The console demo with console data in every table: a window that
        // reshaped what was loaded would change this file.
        if (console)
            EXPECT_TRUE(QFile::copy(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini"),
                                    dir.filePath(QStringLiteral("demo_console_SPO.ini"))));
        writeAll(stateHolidayPath(), "[A]\r\nDay=1\r\nMonth=1\r\n");
        MainWindow& w = openAndBuild(
            console ? QStringList{"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini"}
                    : QStringList{"demo.net", "demo.ini"},
            console ? QStringLiteral("demo_console.pjk") : QStringLiteral("demo.pjk"), [] {
                // The start-up windows the program registers with its dialogs.
                registerParamEditorWindows();
                registerRegMapBuilderWindows();
                registerConsoleEditorWindow();
            });
        EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        ui.dialogs.clear();
        return w;
    }
    // Every file of the project folder and the holiday file, by name. The
    // window-state file (placements, widths, the open-window list) is not
    // data and is left out; every other file, <project>.ini included, is
    // compared whole.
    std::map<QString, QByteArray> files() const {
        std::map<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(QStringLiteral(".windowstate"), Qt::CaseInsensitive)) continue;
            out[f] = readAll(f);
        }
        out[stateHolidayPath()] = readAll(stateHolidayPath());
        return out;
    }
    // The files that differ from `before` (or came or went).
    QStringList changedFiles(const std::map<QString, QByteArray>& before) const {
        const auto after = files();
        QStringList out;
        for (const auto& [f, bytes] : after)
            if (!before.count(f) || before.at(f) != bytes) out << QFileInfo(f).fileName();
        for (const auto& [f, bytes] : before)
            if (!after.count(f)) out << QFileInfo(f).fileName();
        return out;
    }
    // Shut a window the test left open, with every question answered "Нет"
    // (and a failed save's question "OK").
    void closeQuietly(QWidget* win) {
        if (!win || !win->isVisible()) return;
        QPointer<QWidget> shut = win;
        ui.dialogs.clear();
        for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::No);
        if (auto* f = qobject_cast<QMdiSubWindow*>(win->parentWidget())) f->close();
        else win->close();
        QApplication::processEvents();
        EXPECT_FALSE(isOpen(shut)) << "\"Нет\" to every question closes the window";
        ui.dialogs.clear();
    }
    bool isOpen(const QPointer<QWidget>& win) const { return win && win->isVisible(); }
    void takeWay(MainWindow& w, QWidget* win, Way way) {
        switch (way) {
        case Way::Cross:
            if (auto* f = qobject_cast<QMdiSubWindow*>(win->parentWidget())) f->close();
            else win->close();
            break;
        case Way::Esc: QTest::keyClick(win, Qt::Key_Escape); break;
        case Way::CloseButton:
            if (QAbstractButton* b = buttonNamed(win, QStringLiteral(u"Закрыть"))) b->click();
            break;
        case Way::Exit: w.close(); break;
        case Way::OtherProject: w.command(cmd::NewProject)->trigger(); break;
        case Way::Build: w.command(cmd::BuildAll)->trigger(); break;
        }
        QApplication::processEvents();
    }
};

TEST_F(WindowTableTest, EveryWindowClassHasAnEntry) {
    const auto table = recipes();
    for (const WindowClass& c : windowClasses())
        EXPECT_TRUE(table.count(c.key)) << c.key.toStdString() << " (" << c.role.toStdString()
                                        << ") has no entry in the window test's recipes";
    for (const auto& [key, recipe] : table) {
        EXPECT_NE(findWindowClass(key), nullptr) << key.toStdString() << " is not in the window table";
        EXPECT_TRUE(recipe.noData || recipe.open || recipe.elsewhere) << key.toStdString();
        // A child window that holds project data in memory is left by the
        // exit and by another project too, not only by its own ×.
        const WindowClass* c = findWindowClass(key);
        if (c && c->kind == WindowKind::Child && recipe.edit) {
            const auto walks = [&](Way way) { return std::find(recipe.ways.begin(), recipe.ways.end(), way) != recipe.ways.end(); };
            EXPECT_TRUE(walks(Way::Exit) && walks(Way::OtherProject))
                << key.toStdString() << ": a window with project data walks the exit and another project";
        }
    }
}

class WindowTableByProject : public WindowTableTest, public ::testing::WithParamInterface<Project> {};

// (a) Opened and closed, or opened and applied, with no edit: the project's
// files stay as they were.
TEST_P(WindowTableByProject, OpeningAndApplyingWithoutAnEditChangesNoFile) {
    MainWindow& w = builtProject(GetParam());
    for (const auto& [key, recipe] : recipes()) {
        if (!recipe.open || recipe.project != GetParam()) continue;
        SCOPED_TRACE(key.toStdString());
        for (const bool apply : {false, true}) {
            if (apply && !recipe.apply) continue;
            SCOPED_TRACE(apply ? "applied" : "closed");
            const auto before = files();
            QPointer<QWidget> win = recipe.open(w);
            ASSERT_TRUE(win);
            if (apply) recipe.apply(win);
            takeWay(w, win, Way::Cross);
            EXPECT_FALSE(isOpen(win));
            EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(changedFiles(before), QStringList{}) << changedFiles(before).join(QLatin1Char(' ')).toStdString();
            closeQuietly(win);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Projects, WindowTableByProject, ::testing::Values(Project::Demo, Project::Console));
// What does not read right in a shown window: a visible child that overlaps a
// visible sibling, a label or button narrower than its own text, a window
// larger than the main window's work area. Scroll areas, spin boxes, combo
// boxes, tab bars and tool bars place their own parts over one another on
// purpose, so their insides are not walked.
QStringList layoutFaults(QWidget* top, const QSize& room) {
    QStringList out;
    const auto name = [](const QWidget* w) {
        QString n = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty()) n += QLatin1Char('#') + w->objectName();
        if (const auto* l = qobject_cast<const QLabel*>(w)) n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        return n;
    };
    if (room.isValid() && (top->width() > room.width() || top->height() > room.height()))
        out << QStringLiteral("window %1x%2 larger than %3x%4")
                   .arg(top->width()).arg(top->height()).arg(room.width()).arg(room.height());
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent) || qobject_cast<QTabBar*>(parent) || qobject_cast<QToolBar*>(parent))
            return;
        QList<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* k = qobject_cast<QWidget*>(o); k && !k->isWindow() && k->isVisible()) kids << k;
        for (int a = 0; a < kids.size(); ++a) {
            QWidget* k = kids[a];
            if (auto* l = qobject_cast<QLabel*>(k); l && !l->wordWrap() && !l->text().isEmpty() &&
                                                  l->textFormat() != Qt::RichText && l->width() < l->sizeHint().width() - 1)
                out << QStringLiteral("%1 cut: %2 of %3").arg(name(k)).arg(l->width()).arg(l->sizeHint().width());
            if (auto* b = qobject_cast<QAbstractButton*>(k); b && !b->text().isEmpty() && !qobject_cast<QToolButton*>(k)) {
                // A push button's size hint holds the style's least width
                // for a button; what its caption needs is its text, icon,
                // margins and frame.
                int need = b->sizeHint().width();
                if (qobject_cast<QPushButton*>(k)) {
                    const QStyle* st = b->style();
                    need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) +
                           (b->icon().isNull() ? 0 : b->iconSize().width() + 4) +
                           st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                           2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
                }
                if (b->width() < need - 1) out << QStringLiteral("%1 cut: %2 of %3").arg(name(k)).arg(b->width()).arg(need);
            }
            for (int b = a + 1; b < kids.size(); ++b)
                if (k->geometry().intersects(kids[b]->geometry()) &&
                    !qobject_cast<QStackedWidget*>(parent) && !qobject_cast<QTabWidget*>(parent))
                    out << QStringLiteral("%1 overlaps %2").arg(name(k), name(kids[b]));
            walk(k);
        }
    };
    walk(top);
    return out;
}

// Whether a layout of its parent (or one nested in it) places `w`.
bool heldByALayout(const QWidget* w) {
    const std::function<bool(const QLayout*)> holds = [&](const QLayout* l) {
        if (!l) return false;
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget() == w || holds(item->layout())) return true;
        }
        return false;
    };
    return w->parentWidget() && holds(w->parentWidget()->layout());
}

// A window that lays editors of its own over a grid (a line edit, a list one
// can type into or a spin box in the grid's viewport, or hidden beside a grid
// the user cannot edit in place) stores them only through the door of open
// cell edits: every
// such window the program opens is registered there, so a command, a close or
// a stop stores, refuses or keeps its open text. (An item view's own
// delegate editors need no registering.)
TEST_P(WindowTableByProject, EveryWindowWithEditorsOverAGridIsRegisteredForOpenEdits) {
    MainWindow& w = builtProject(GetParam());
    int windowsWithEditors = 0;
    for (const auto& [key, recipe] : recipes()) {
        if (!recipe.open || recipe.project != GetParam()) continue;
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> win = recipe.open(w);
        ASSERT_TRUE(win);
        QStringList editors;
        QList<QAbstractItemView*> views = win->findChildren<QAbstractItemView*>();
        // A list's drop-down is a window of its own, no grid of this one.
        views.removeIf([&](const QAbstractItemView* v) { return v->window() != win->window(); });
        for (QWidget* e : win->findChildren<QWidget*>()) {
            // A list one cannot type into holds no text apart from what it stores at once.
            const auto* combo = qobject_cast<QComboBox*>(e);
            const bool input = (combo && combo->isEditable()) || qobject_cast<QAbstractSpinBox*>(e) ||
                               (qobject_cast<QLineEdit*>(e) && !qobject_cast<QComboBox*>(e->parentWidget()) &&
                                !qobject_cast<QAbstractSpinBox*>(e->parentWidget()));
            if (!input || views.isEmpty()) continue;
            // Laid over a grid: inside its viewport, or placed by hand (no
            // layout holds it) in a window with a grid.
            const bool overGrid = std::any_of(views.begin(), views.end(), [e](const QAbstractItemView* v) {
                return v->viewport()->isAncestorOf(e);
            });
            if (overGrid || !heldByALayout(e))
                editors << (e->objectName().isEmpty() ? QString::fromLatin1(e->metaObject()->className()) : e->objectName());
        }
        if (!editors.isEmpty()) {
            ++windowsWithEditors;
            EXPECT_TRUE(cellEditorsRegistered(win)) << "editors not registered: " << editors.join(u' ').toStdString();
        }
        closeQuietly(win);
    }
    // The demo's parameter windows lay their own editors (the console demo's windows none).
    if (GetParam() == Project::Demo) EXPECT_GT(windowsWithEditors, 0);
}

// Every window the program opens, as it opens (its own size, the placement
// the project keeps), in the window's opening size.
TEST_P(WindowTableByProject, EveryWindowReadsRightAtItsOpeningSize) {
    MainWindow& w = builtProject(GetParam());
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 800);
    QApplication::processEvents();
    const QSize room = w.size();
    int looked = 0;
    const auto table = recipes();
    for (const WindowClass& c : windowClasses()) {
        if (c.kind == WindowKind::Main) continue;
        SCOPED_TRACE(c.key.toStdString());
        // A window with a recipe opens as the recipe opens it (the dialogs
        // made on demand); the others as the program opens their class.
        const auto recipe = table.find(c.key);
        const bool ownRecipe = recipe != table.end() && recipe->second.open && recipe->second.project == GetParam();
        QPointer<QWidget> win = ownRecipe ? recipe->second.open(w)
                                : c.kind == WindowKind::Startup ? showStartup(w, c.key.toLatin1().constData())
                                                                : openChildWindow(w, c.key.toLatin1().constData());
        ui.dialogs.clear();
        if (!win) continue;
        QApplication::processEvents();
        QApplication::processEvents();
        QWidget* shown = win;
        if (auto* f = qobject_cast<QMdiSubWindow*>(win->parentWidget())) shown = f;
        ++looked;
        // MOVRA_WINDOW_SHOTS=<folder> keeps a picture of each window as it
        // opened, to look at them as a user would.
        if (const QByteArray shots = qgetenv("MOVRA_WINDOW_SHOTS"); !shots.isEmpty())
            shown->grab().save(QStringLiteral("%1/%2-%3.png").arg(QString::fromLocal8Bit(shots), c.key).arg(int(GetParam())));
        // The console-data editor is a dialog of its own whose client area is
        // never smaller than 1327 x 606 (its pages are laid out for that).
        const bool ownMinimum = c.key == QStringLiteral("TFormDanZuro07");
        QStringList faults = layoutFaults(win, ownMinimum ? QSize() : room);
        // Every page of every page control, as the user turns to it.
        for (QTabWidget* tabs : win->findChildren<QTabWidget*>()) {
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was || !tabs->isTabEnabled(i)) continue;
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                for (const QString& f : layoutFaults(win, ownMinimum ? QSize() : room))
                    if (!faults.contains(f)) faults << tabs->tabText(i) + QStringLiteral(": ") + f;
            }
            tabs->setCurrentIndex(was);
        }
        EXPECT_TRUE(faults.isEmpty()) << c.key.toStdString() << " (" << shown->width() << "x" << shown->height()
                                      << "):\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        closeQuietly(win);
    }
    // The walk saw the windows, not a table that opened nothing.
    EXPECT_GE(looked, 40);
}


// The recovery files among `changed` (names in dir), each with the record a
// stop writes beside it: its kind is declared, and the record names the open
// project. The records themselves are left out of the list.
QStringList recoveriesWithRecords(const QStringList& changed, const QDir& dir) {
    QStringList out;
    for (const QString& f : changed) {
        if (f.endsWith(QStringLiteral(".project"))) {
            EXPECT_TRUE(changed.contains(f.chopped(8))) << "a record without its recovery: " << f.toStdString();
            continue;
        }
        out << f;
        if (!f.contains(QStringLiteral("_recovery_"))) continue;
        EXPECT_TRUE(changed.contains(recoveryOwnerPath(f))) << "no record beside " << f.toStdString();
        EXPECT_TRUE(readAll(dir.filePath(recoveryOwnerPath(f)))
                        .startsWith(QFileInfo(projectFileState().ProjectPath).absoluteFilePath().toUtf8() + '\n'))
            << f.toStdString();
        const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
        const auto it = std::find_if(found.begin(), found.end(), [&](const RecoveryFile& r) { return r.path == dir.filePath(f); });
        EXPECT_TRUE(it != found.end() && recoveryKindDeclared(it->tag)) << "an undeclared kind: " << f.toStdString();
    }
    return out;
}

// A window whose editors join the door keeps a text it refuses: typed into
// one of its cells and left open at a stop, the text stands in the recovery
// file of refused texts. A window whose commit swallowed the refusal (took
// the old value, said nothing) fails here, as does one the table gives no
// refused text.
TEST_P(WindowTableByProject, ARefusedTextOpenInEveryWindowWithRegisteredEditorsIsKeptAtAStop) {
    MainWindow& w = builtProject(GetParam());
    int tried = 0;
    for (const auto& [key, recipe] : recipes()) {
        const auto open = recipe.open ? recipe.open : recipe.openForCellEditors;
        if (!open || recipe.project != GetParam()) continue;
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> win = open(w);
        ASSERT_TRUE(win);
        if (!cellEditorsRegistered(win) || recipe.refusesNothing) {
            closeQuietly(win);
            continue;
        }
        if (!recipe.refusedOpenEdit) {
            ADD_FAILURE() << "no refused text typed for this window's registered editors";
            closeQuietly(win);
            continue;
        }
        const QString typed = recipe.refusedOpenEdit(win);
        ++tried;
        const auto before = files();
        ui.dialogs.clear();
        setStopRequestedBySignal(true);
        EXPECT_TRUE(commitOpenEdits(win));
        setStopRequestedBySignal(false);
        EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        const QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
        const QString texts = changed.filter(QStringLiteral("_recovery_open_cells_")).value(0);
        ASSERT_FALSE(texts.isEmpty()) << "the refused text was dropped; changed: " << changed.join(u' ').toStdString();
        const QString text = QString::fromUtf8(readAll(dir.filePath(texts)));
        EXPECT_TRUE(text.contains(QStringLiteral(u"«%1» (не принято: ").arg(typed))) << text.toStdString();
        for (const QString& f : changed) {
            QFile::remove(dir.filePath(f));
            QFile::remove(dir.filePath(recoveryOwnerPath(f)));
        }
        // The refused text stays open (a close would refuse it too): Esc drops it.
        if (QWidget* open = QApplication::focusWidget(); open && win->isAncestorOf(open)) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(open, &esc);
        }
        closeQuietly(win);
    }
    if (GetParam() == Project::Demo) EXPECT_GE(tried, 2);
}


// The lines of a settings file's text that `after` has and `before` has not.
QStringList addedLines(const QByteArray& before, const QByteArray& after) {
    const QStringList was = QString::fromLatin1(before).split(QStringLiteral("\r\n"));
    QStringList out;
    for (const QString& l : QString::fromLatin1(after).split(QStringLiteral("\r\n")))
        if (!l.isEmpty() && !was.contains(l)) out << l;
    return out;
}

// Every window the program opens (its window classes, not only those the
// table scripts) that keeps something of its own in the project's settings
// file at its close (its placement, a graph's settings), found by closing
// it once as the user would: at a stop that cannot write that file (a
// folder in its place), the close asks nothing, and what it would have
// written stands in a recovery file with its project's record.
TEST_P(WindowTableByProject, AStopThatCannotWriteTheSettingsFileKeepsWhatEveryWindowWouldWrite) {
    MainWindow& w = builtProject(GetParam());
    // The project's settings file, and the window-state file the windows
    // keep their placements and widths in (made here with a line of the
    // user's, as a project that was opened before holds it).
    writeAll(windowStateIniPath(), "[Mine]\r\nA=1\r\n");
    noteFileLoaded(windowStateIniPath(), readAll(windowStateIniPath()));
    QStringList keeping;
    for (const QString& ini : {projectIniPath(), windowStateIniPath()}) {
    SCOPED_TRACE(ini.toStdString());
    const QByteArray original = readAll(ini);
    ASSERT_FALSE(original.isEmpty());
    const auto table = recipes();
    const auto openOf = [&](const WindowClass& c) -> QWidget* {
        const auto recipe = table.find(c.key);
        if (recipe != table.end() && recipe->second.open && recipe->second.project == GetParam())
            return recipe->second.open(w);
        return c.kind == WindowKind::Startup ? showStartup(w, c.key.toLatin1().constData())
                                             : openChildWindow(w, c.key.toLatin1().constData());
    };
    // A size of the user's own, the same on both closes.
    const auto resizeByHand = [](QWidget* win) {
        QWidget* frame = qobject_cast<QMdiSubWindow*>(win->parentWidget()) ? win->parentWidget() : win->window();
        frame->resize(frame->width() - 37, frame->height() - 23);
        QApplication::processEvents();
    };
    for (const WindowClass& c : windowClasses()) {
        if (c.kind == WindowKind::Main) continue;
        SCOPED_TRACE(c.key.toStdString());
        // Closed as the user closes it, the file writable: what it keeps.
        QPointer<QWidget> win = openOf(c);
        ui.dialogs.clear();
        if (!win) continue;
        resizeByHand(win);
        takeWay(w, win, Way::Cross);
        EXPECT_FALSE(isOpen(win)) << ui.dialogs.texts().join(u'|').toStdString();
        closeQuietly(win);
        const QStringList written = addedLines(original, readAll(ini));
        // Put back as the program holds it: no later close asks about it.
        writeAll(ini, original);
        noteFileLoaded(ini, original);
        if (written.isEmpty()) continue;
        keeping << c.key;
        // The same, at a stop with the file not writable.
        win = openOf(c);
        ASSERT_TRUE(win);
        resizeByHand(win);
        const auto before = files();
        ASSERT_TRUE(QFile::remove(ini));
        ASSERT_TRUE(QDir().mkdir(ini));
        ui.dialogs.clear();
        setStopRequestedBySignal(true);
        takeWay(w, win, Way::Cross);
        setStopRequestedBySignal(false);
        EXPECT_FALSE(isOpen(win));
        for (const DialogRecord& r : ui.dialogs.records())
            EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
        ASSERT_TRUE(QDir().rmdir(ini));
        writeAll(ini, original);
        noteFileLoaded(ini, original);
        QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
        changed.removeAll(QFileInfo(ini).fileName());
        ASSERT_FALSE(changed.isEmpty()) << "nothing kept of " << written.join(u' ').toStdString();
        QByteArray kept;
        for (const QString& f : changed) {
            // The record names the settings file it is a copy of, as it stood
            // at the stop (a folder: no file).
            EXPECT_TRUE(readAll(dir.filePath(recoveryOwnerPath(f)))
                            .contains("saved=" + QFileInfo(ini).absoluteFilePath().toUtf8() + "\nsha256=\n"))
                << f.toStdString() << ": " << readAll(dir.filePath(recoveryOwnerPath(f))).toStdString();
            kept += readAll(dir.filePath(f));
            QFile::remove(dir.filePath(f));
            QFile::remove(dir.filePath(recoveryOwnerPath(f)));
        }
        for (const QString& line : written)
            EXPECT_TRUE(kept.contains(line.toLatin1())) << line.toStdString() << " not in the recovery:\n" << kept.toStdString();
        closeQuietly(win);
    }
    }
    // The walk met windows that keep their placement, not a table that opened nothing.
    EXPECT_GE(keeping.size(), 3) << keeping.join(u' ').toStdString();
}

// How the edit is made: entered, or typed and left open in its editor.
enum class EditKind { Entered, LeftOpen };
const std::function<void(QWidget*)>& editOf(const Recipe& r, EditKind k) {
    return k == EditKind::Entered ? r.edit : r.openEdit;
}

struct TableCase {
    Project project;
    EditKind kind;
};
std::string caseName(const ::testing::TestParamInfo<TableCase>& info) {
    return std::string(info.param.project == Project::Demo ? "Demo" : "Console") +
           (info.param.kind == EditKind::Entered ? "Entered" : "LeftOpen");
}

class WindowTableByEdit : public WindowTableTest, public ::testing::WithParamInterface<TableCase> {
protected:
    // The recipes that script this case's edit in this case's project.
    std::vector<std::pair<QString, Recipe>> walked() const {
        std::vector<std::pair<QString, Recipe>> out;
        for (const auto& [key, recipe] : recipes())
            if (editOf(recipe, GetParam().kind) && recipe.project == GetParam().project) out.emplace_back(key, recipe);
        return out;
    }
};

// (b) One edit, then each way out with "Отмена" to whatever is asked: a
// question with "Отмена" keeps the window and the edit; without a question
// the edit must be in its file.
TEST_P(WindowTableByEdit, EveryWayOutAsksWithCancelOrStoresTheEdit) {
    MainWindow& w = builtProject(GetParam().project);
    int walkedWays = 0;
    for (const auto& [key, recipe] : walked()) {
        for (const Way way : recipe.ways) {
            SCOPED_TRACE(key.toStdString() + " " + wayName(way));
            const auto before = files();
            QPointer<QWidget> win = recipe.open(w);
            ASSERT_TRUE(win);
            editOf(recipe, GetParam().kind)(win);
            ui.dialogs.clear();
            for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::Cancel);
            takeWay(w, win, way);
            bool askedWithCancel = false;
            for (const DialogRecord& r : ui.dialogs.records())
                if (r.kind == QStringLiteral("messageBox") &&
                    ((r.flags & mb::ButtonMask) == mb::YesNoCancel || (r.flags & mb::ButtonMask) == mb::OkCancel))
                    askedWithCancel = true;
            if (askedWithCancel) {
                EXPECT_TRUE(isOpen(win)) << "the question's Отмена let the window go";
                EXPECT_TRUE(w.isVisible());
            } else {
                EXPECT_FALSE(changedFiles(before).isEmpty()) << "no question, and the edit is in no file: dropped; asked: "
                                                             << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
            }
            closeQuietly(win);
            ASSERT_TRUE(w.isVisible());
            ++walkedWays;
        }
    }
    EXPECT_GT(walkedWays, 0);
}

// (c) The edit's file cannot be written: "Да" to the question, then the
// failure names the file (and, for a file saved in UTF-8 by another program,
// the reason), and "Отмена" keeps the window and the edit.
TEST_P(WindowTableByEdit, AFailedSaveKeepsTheWindowAndNamesTheFile) {
    MainWindow& w = builtProject(GetParam().project);
    for (const auto& [key, recipe] : walked()) {
        if (!recipe.file) continue;
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> win = recipe.open(w);
        ASSERT_TRUE(win);
        editOf(recipe, GetParam().kind)(win);
        const QString file = recipe.file();
        const QByteArray kept = readAll(file);
        const bool existed = QFileInfo::exists(file);
        if (recipe.folderInPlace) {
            QFile::remove(file);
            ASSERT_TRUE(QDir().mkdir(file));
        } else {
            writeAll(file, "\xEF\xBB\xBF" + kept);
        }
        ui.dialogs.clear();
        ui.dialogs.queue(id::Yes);
        for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::Cancel);
        takeWay(w, win, Way::Cross);
        EXPECT_TRUE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        bool named = false;
        for (const QString& t : ui.dialogs.texts())
            if (t.contains(QFileInfo(file).fileName()) && (recipe.folderInPlace || t.contains(QStringLiteral("UTF-8"))))
                named = true;
        EXPECT_TRUE(named) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        // The edit is still there: a second close asks again (or stores it,
        // now that the file can be written).
        if (recipe.folderInPlace) QDir().rmdir(file);
        if (existed) writeAll(file, kept);
        const auto before = files();
        ui.dialogs.clear();
        ui.dialogs.queue(id::Cancel);
        takeWay(w, win, Way::Cross);
        EXPECT_TRUE(!ui.dialogs.records().empty() || !changedFiles(before).isEmpty()) << "the edit went with the failure";
        if (existed) writeAll(file, kept);
        else QFile::remove(file);
        closeQuietly(win);
    }
}

// (d) A stop signal (a logout) ends the program and nobody answers: every
// window with an edit closes without a question, its edit in a recovery file
// beside the project, and none of the user's files changes.
TEST_P(WindowTableByEdit, OnAStopSignalEveryEditGoesIntoARecoveryFile) {
    MainWindow& w = builtProject(GetParam().project);
    int kept = 0;
    for (const auto& [key, recipe] : walked()) {
        if (recipe.keptInProject) continue;
        SCOPED_TRACE(key.toStdString());
        const auto before = files();
        QPointer<QWidget> win = recipe.open(w);
        ASSERT_TRUE(win);
        editOf(recipe, GetParam().kind)(win);
        ui.dialogs.clear();
        setStopRequestedBySignal(true);
        takeWay(w, win, Way::Cross);
        setStopRequestedBySignal(false);
        EXPECT_FALSE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        for (const DialogRecord& r : ui.dialogs.records())
            EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
        // Only recovery files (a window whose data spans two files keeps
        // one of each).
        const QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
        ASSERT_FALSE(changed.isEmpty()) << "the edit was dropped";
        for (const QString& f : changed) {
            EXPECT_TRUE(f.contains(QStringLiteral("_recovery_"))) << f.toStdString();
            if (recipe.file) EXPECT_NE(readAll(dir.filePath(f)), readAll(recipe.file())) << "a copy without the edit";
            // The next window's comparison starts without it.
            QFile::remove(dir.filePath(f));
            QFile::remove(dir.filePath(recoveryOwnerPath(f)));
        }
        closeQuietly(win);
        ++kept;
    }
    EXPECT_GE(kept, GetParam().project == Project::Demo ? 4 : 1);
}

INSTANTIATE_TEST_SUITE_P(Edits, WindowTableByEdit,
                         ::testing::Values(TableCase{Project::Demo, EditKind::Entered},
                                           TableCase{Project::Demo, EditKind::LeftOpen},
                                           TableCase{Project::Console, EditKind::Entered},
                                           TableCase{Project::Console, EditKind::LeftOpen}),
                         caseName);

// (e) The console data editor edits several files: "Нет" to the settings
// file's question drops that file's edit only; the event list's edit stays,
// with its own question, and "Отмена" to it keeps the window.
TEST_F(WindowTableTest, NoToOneFilesQuestionLeavesTheOtherFilesEditsAndQuestions) {
    MainWindow& w = builtProject(Project::Console);
    const Recipe console = recipes().at(QStringLiteral("TFormDanZuro07"));
    const auto before = files();
    QPointer<QWidget> win = console.open(w);
    ASSERT_TRUE(win);
    console.openEdit(win);  // a filter name: the settings file
    auto* mechanism = win->findChild<QCheckBox*>(QStringLiteral("CheckBox193"));
    ASSERT_NE(mechanism, nullptr);
    const bool ticked = mechanism->isChecked();
    mechanism->click();  // a mechanism: the event file
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::Cancel);
    takeWay(w, win, Way::Cross);
    EXPECT_TRUE(isOpen(win));
    ASSERT_EQ(ui.dialogs.texts().size(), 2) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("demo_console_SPO.ini")));
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QStringLiteral("demo_console_Trend.ini")) ||
                ui.dialogs.texts()[1].contains(QStringLiteral("_Trend.ini")));
    EXPECT_NE(mechanism->isChecked(), ticked) << "the event edit went with the settings file's Нет";
    // The declined name is gone from the table and from the page that shows it.
    EXPECT_EQ(win->findChild<QLineEdit*>(QStringLiteral("Edit2_F0"))->text(), consoleTables().FiltrTrend[0].Name);
    EXPECT_FALSE(consoleTables().FiltrTrend[0].Name.endsWith(QLatin1Char('X')));
    // The event file's own question, once more: "Да" writes it, and the
    // settings file stays as it was.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    takeWay(w, win, Way::Cross);
    EXPECT_FALSE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.texts().size(), 1) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList changed = changedFiles(before);
    // The event file written is a member of the project from then on: the
    // project's settings name it (and nothing else of them changes).
    if (changed.removeAll(QStringLiteral("demo_console.ini")))
        EXPECT_TRUE(requiredConsoleFiles(projectFileState().ProjectPath).contains(dir.filePath(QStringLiteral("demo_console_Trend.ini"))));
    EXPECT_EQ(changed.size(), 1) << changed.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(changed.contains(QStringLiteral("demo_console_SPO.ini")));
    closeQuietly(win);
}

// A failed store of the Base ID list at the window's close keeps the window
// and the list; once the user lets the window go, the exit still asks about
// the list and "Отмена" keeps the program.
TEST_F(WindowTableTest, ABaseIDListThatCouldNotBeStoredIsAskedAboutAtTheExit) {
    MainWindow& w = builtProject(Project::Demo);
    const Recipe base = recipes().at(QStringLiteral("TFormBaseID"));
    QPointer<QWidget> win = base.open(w);
    ASSERT_TRUE(win);
    base.edit(win);
    const QString file = base.file();
    ASSERT_TRUE(QDir().mkdir(file));
    // The close asks; "Да" fails, and "Отмена" to the failure keeps the window.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Cancel);
    takeWay(w, win, Way::Cross);
    EXPECT_TRUE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QFileInfo(file).fileName())) << ui.dialogs.texts()[1].toStdString();
    // "OK" to the failure: the window goes without the list being written
    // (the folder that stands in the file's place since the window read it
    // is asked about as another program's change first).
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Ok);
    takeWay(w, win, Way::Cross);
    EXPECT_FALSE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The exit asks, naming the file; "Отмена" keeps the program.
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    takeWay(w, nullptr, Way::Exit);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QFileInfo(file).fileName())) << ui.dialogs.texts()[0].toStdString();
    // Once the file can be written, "Да" stores the list and the exit goes on.
    ASSERT_TRUE(QDir().rmdir(file));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::No);
    takeWay(w, nullptr, Way::Exit);
    std::vector<TBaseIDParam> back;
    EXPECT_EQ(DecodeBaseIDFile(readAll(file), back), BaseIDDecode::Ok);
    EXPECT_FALSE(back.empty());
}

// "Отмена" to the question about a Base ID file another program changed
// keeps the window and the list; "Нет" to the window's own question puts
// back the list it opened with, and the exit asks nothing more.
TEST_F(WindowTableTest, BaseIDKeepsItsWindowOnCancelAndForgetsADeclinedList) {
    MainWindow& w = builtProject(Project::Demo);
    const Recipe base = recipes().at(QStringLiteral("TFormBaseID"));
    const QString file = base.file();
    // A list saved from the window ("Да"): the file is the program's own now.
    QPointer<QWidget> win = base.open(w);
    ASSERT_TRUE(win);
    base.edit(win);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    takeWay(w, win, Way::Cross);
    ASSERT_FALSE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    win = base.open(w);
    ASSERT_TRUE(win);
    const auto atOpen = baseID().BaseIDWork;
    base.edit(win);
    ASSERT_NE(baseID().BaseIDWork.size(), atOpen.size());
    // Another program writes the file meanwhile.
    const QByteArray theirs = "changed elsewhere";
    writeAll(file, theirs);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);     // save the list
    ui.dialogs.queue(id::Cancel);  // over the other program's change: no
    takeWay(w, win, Way::Cross);
    EXPECT_TRUE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.texts().size(), 2) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAll(file), theirs);
    EXPECT_NE(baseID().BaseIDWork.size(), atOpen.size()) << "the list went with the Отмена";
    // "Нет": the window goes and the list is the one it opened with.
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    takeWay(w, win, Way::Cross);
    EXPECT_FALSE(isOpen(win));
    EXPECT_EQ(baseID().BaseIDWork.size(), atOpen.size());
    EXPECT_EQ(readAll(file), theirs);
    // The exit asks nothing more about it.
    ui.dialogs.clear();
    for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::No);
    takeWay(w, nullptr, Way::Exit);
    for (const QString& t : ui.dialogs.texts()) EXPECT_FALSE(t.contains(QStringLiteral("BaseID"))) << t.toStdString();
}

// "Значения Base": a changed value is asked about at the exit, another
// project and a build as the grid is ("Отмена" keeps all); "Да" puts it in
// the ECO file; under a stop signal it is in the recovery ECO file.
TEST_F(WindowTableTest, ABaseValueIsAskedAboutOnEveryWayOutAndGoesIntoTheEcoFile) {
    MainWindow& w = builtProject(Project::Demo);
    ASSERT_FALSE(model().BaseNames.empty());
    const Recipe base = recipes().at(QStringLiteral("TForm12"));
    QPointer<QWidget> win = base.open(w);
    ASSERT_TRUE(win);
    base.edit(win);
    const int value = model().BaseNames[0].Value;
    // × keeps it in the project, asking nothing.
    ui.dialogs.clear();
    takeWay(w, win, Way::Cross);
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(model().BaseNames[0].Value, value);
    for (const Way way : {Way::Exit, Way::OtherProject, Way::Build}) {
        SCOPED_TRACE(wayName(way));
        ui.dialogs.clear();
        for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::Cancel);
        takeWay(w, nullptr, way);
        ASSERT_TRUE(w.isVisible());
        ASSERT_FALSE(ui.dialogs.texts().isEmpty());
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"значения Base"))) << ui.dialogs.texts()[0].toStdString();
        EXPECT_EQ(model().BaseNames[0].Value, value);
    }
    // A stop signal: the recovery ECO file carries the value.
    {
        const auto before = files();
        ui.dialogs.clear();
        setStopRequestedBySignal(true);
        EXPECT_TRUE(offerToSaveParamChanges(detectCloseChanges(model()), QStringLiteral("x"), true));
        setStopRequestedBySignal(false);
        const QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
        ASSERT_EQ(changed.size(), 1) << changed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(readAll(dir.filePath(changed[0])).toUpper().contains(QStringLiteral("\"BASE0_VAL\" \"%1\"").arg(value).toLatin1()));
        QFile::remove(dir.filePath(changed[0]));
        QFile::remove(dir.filePath(recoveryOwnerPath(changed[0])));
    }
    // "Да": the ECO file holds it, and the exit asks no more.
    const QString eco = dir.filePath(QStringLiteral("bases.eco"));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(eco);
    EXPECT_TRUE(offerToSaveParamChanges(detectCloseChanges(model()), QStringLiteral("x"), true));
    EXPECT_TRUE(readAll(eco).toUpper().contains(QStringLiteral("\"BASE0_VAL\" \"%1\"").arg(value).toLatin1())) << readAll(eco).toStdString();
    EXPECT_FALSE(detectCloseChanges(model()).bases);
}

// A base value past its field left open in the Base window at a stop: the
// stop asks nothing, keeps the text with its base and reason among the
// refused texts, and the value entered before it still reaches the recovery
// ECO file.
TEST_F(WindowTableTest, ARefusedBaseValueOpenAtAStopIsKeptAsTextAndTheEnteredOneGoesOn) {
    MainWindow& w = builtProject(Project::Demo);
    ASSERT_GE(model().BaseNames.size(), 2u);
    const Recipe base = recipes().at(QStringLiteral("TForm12"));
    QPointer<QWidget> win = base.open(w);
    ASSERT_TRUE(win);
    base.edit(win);
    const int value = model().BaseNames[0].Value;
    auto* bw = static_cast<BaseWindow*>(win.data());
    bw->beginEdit(1, 1);
    replaceIn(bw->editor(), QStringLiteral("100099999"));
    const auto before = files();
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(commitOpenEdits());
    EXPECT_TRUE(offerToSaveParamChanges(detectCloseChanges(model()), QStringLiteral("x"), true));
    setStopRequestedBySignal(false);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
    ASSERT_EQ(changed.size(), 2) << changed.join(QLatin1Char(' ')).toStdString();
    const QString texts = changed.filter(QStringLiteral("_recovery_open_cells_")).value(0);
    const QString eco = changed.filter(QStringLiteral("_recovery_params_")).value(0);
    const QString text = QString::fromUtf8(readAll(dir.filePath(texts)));
    EXPECT_TRUE(text.contains(QStringLiteral(u"Base: строка 2 «%1», столбец Значение: «100099999» (не принято: Значение базы "
                                             u"100099999 не принято")
                                  .arg(model().BaseNames[1].Text.trimmed())))
        << text.toStdString();
    EXPECT_TRUE(readAll(dir.filePath(eco)).toUpper().contains(QStringLiteral("\"BASE0_VAL\" \"%1\"").arg(value).toLatin1()));
    for (const QString& f : changed) {
        QFile::remove(dir.filePath(f));
        QFile::remove(dir.filePath(recoveryOwnerPath(f)));
    }
    closeQuietly(win);
}

// "Пересортировать функции": an order confirmed with OK whose ECO dialog was
// cancelled is asked about at the exit; "Отмена" keeps the program, "Да"
// writes it into the ECO file.
TEST_F(WindowTableTest, AFunctionOrderWhoseEcoWasCancelledIsAskedAboutAtTheExit) {
    MainWindow& w = builtProject(Project::Demo);
    const std::vector<int> built = funcOrder().ListFuncNum;
    ASSERT_GE(built.size(), 4u);
    QVariantList order;
    for (int ci : built) order << ci;
    order.move(3, 0);  // U10 moved up three rows
    QVariantMap answer;
    answer.insert(QStringLiteral("order"), order);
    answer.insert(QStringLiteral("waiting"), QVariantList{});
    ui.dialogs.clear();
    ui.dialogs.queue(answer);
    ui.dialogs.queue(QString());  // the ECO dialog cancelled
    w.command(cmd::ResortFunctions)->trigger();
    ASSERT_EQ(funcOrder().ListFuncNum[0], built[3]);
    for (const Way way : {Way::Exit, Way::OtherProject}) {
        SCOPED_TRACE(wayName(way));
        ui.dialogs.clear();
        for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::Cancel);
        takeWay(w, nullptr, way);
        ASSERT_TRUE(w.isVisible());
        ASSERT_FALSE(ui.dialogs.texts().isEmpty());
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"порядок функций"))) << ui.dialogs.texts()[0].toStdString();
    }
    const QString eco = dir.filePath(QStringLiteral("order.eco"));
    const QString first = netlist().TblOpisComponentAll[std::size_t(built[3])].compInst;
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(eco);
    for (int i = 0; i < 4; ++i) ui.dialogs.queue(id::No);
    takeWay(w, nullptr, Way::Exit);
    EXPECT_TRUE(QString::fromLatin1(readAll(eco)).contains(QStringLiteral("\"%1\" \"NUM\" \"0\"").arg(first)))
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// The console editor's "Дополнительное определение параметров": a group
// and number typed into the spin boxes without "Редактировать" are asked
// about at Esc, as in "+Atribut"; "Нет" lets the window go.
TEST_F(WindowTableTest, AParameterTypedIntoTheConsolePickerIsAskedAboutAtEsc) {
    MainWindow& w = builtProject(Project::Console);
    const Recipe console = recipes().at(QStringLiteral("TFormDanZuro07"));
    const auto before = files();
    QPointer<QWidget> win = console.open(w);
    ASSERT_TRUE(win);
    auto* editor = static_cast<ConsoleEditorWindow*>(win.data());
    QTabWidget* pages = editor->PageControl1();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == QStringLiteral(u"Дополнительное определение параметров")) pages->setCurrentIndex(i);
    editor->PageControl2()->setCurrentWidget(editor->page(QStringLiteral("TabSheet3")));
    QApplication::processEvents();
    auto* group = win->findChild<QSpinBox*>(QStringLiteral("SpinEditGr"));
    auto* number = win->findChild<QSpinBox*>(QStringLiteral("SpinEditNGr"));
    auto* id = win->findChild<QSpinBox*>(QStringLiteral("SpinEdit4"));
    ASSERT_TRUE(group && number && id);
    if (group->isVisible()) {
        replaceIn(group, group->value() == 3 ? QStringLiteral("4") : QStringLiteral("3"));
        replaceIn(number, QStringLiteral("1"));
    } else {
        replaceIn(id, id->value() == 3 ? QStringLiteral("4") : QStringLiteral("3"));
    }
    ui.dialogs.clear();
    for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::Cancel);
    takeWay(w, win, Way::Esc);
    EXPECT_TRUE(isOpen(win));
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"«Редактировать»"))) << ui.dialogs.texts()[0].toStdString();
    ui.dialogs.clear();
    for (int i = 0; i < 3; ++i) ui.dialogs.queue(id::No);
    takeWay(w, win, Way::Esc);
    EXPECT_FALSE(isOpen(win)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(changedFiles(before), QStringList{});
}

// A stop signal's recovery file is named in the log at the next opening of
// the project and offered in its window: the Base ID list comes back into
// the Base ID window as an edit of it.
TEST_F(WindowTableTest, ARecoveryFileIsOfferedInItsWindowAtTheNextOpening) {
    MainWindow& w = builtProject(Project::Demo);
    const Recipe base = recipes().at(QStringLiteral("TFormBaseID"));
    QPointer<QWidget> win = base.open(w);
    ASSERT_TRUE(win);
    base.edit(win);
    const auto edited = baseID().BaseIDWork;
    setStopRequestedBySignal(true);
    takeWay(w, win, Way::Cross);
    setStopRequestedBySignal(false);
    ASSERT_FALSE(isOpen(win));
    const std::vector<RecoveryFile> found = recoveryFilesOf(projectFileState().ProjectPath);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].tag, QStringLiteral("baseid"));
    EXPECT_FALSE(found[0].written.isEmpty());
    // At opening: named, nothing asked (the window needs a build).
    ui.dialogs.clear();
    EXPECT_EQ(offerRecoveryFiles(projectFileState().ProjectPath), 1);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    // After the build: offered; "Да" opens it in the Base ID window.
    baseID().BaseIDWork.clear();
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    EXPECT_EQ(offerRecoveryFiles(projectFileState().ProjectPath, true), 1);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QFileInfo(found[0].path).fileName()));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("Base ID")));
    EXPECT_EQ(baseID().BaseIDWork.size(), edited.size());
    bool shown = false;
    for (QMdiSubWindow* f : w.ListWin().items()) shown = shown || qobject_cast<BaseIDWindow*>(f->widget());
    EXPECT_TRUE(shown);
    // Offered once a session.
    ui.dialogs.clear();
    offerRecoveryFiles(projectFileState().ProjectPath, true);
    EXPECT_TRUE(ui.dialogs.records().empty());
    QFile::remove(found[0].path);
}

// The main window's own questions at the end: the project's member list and
// the parameter system each go into a recovery file (the setpoint values'
// recovery file has its own tests with the setpoint windows).
TEST_F(WindowTableTest, OnAStopSignalTheProjectsEditsGoIntoRecoveryFiles) {
    MainWindow& w = builtProject(Project::Demo);
    const auto before = files();
    ProjectModel& m = model();
    ASSERT_FALSE(m.TblParam.empty());
    m.TblParam[0].FullName += QStringLiteral("X");
    const QString edited = m.TblParam[0].FullName;
    projectFileState().ProjectFileList << QStringLiteral("extra.net");
    setProjectChanged(true);
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    w.close();
    setStopRequestedBySignal(false);
    EXPECT_FALSE(w.isVisible()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_NE(r.kind, QStringLiteral("messageBox")) << r.text.toStdString();
    QStringList changed = recoveriesWithRecords(changedFiles(before), QDir(dir.path()));
    changed.sort();
    ASSERT_EQ(changed.size(), 2) << changed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(changed[0].startsWith(QStringLiteral("demo_recovery_params_")) && changed[0].endsWith(QStringLiteral(".eco")));
    EXPECT_TRUE(changed[1].startsWith(QStringLiteral("demo_recovery_project_")) && changed[1].endsWith(QStringLiteral(".pjk")));
    // The ECO file carries the edited name (CP1251, as it stands in the model).
    EXPECT_TRUE(readAll(dir.filePath(changed[0])).contains(toCp1251(edited)));
    EXPECT_TRUE(readAll(dir.filePath(changed[1])).contains("extra.net"));
}

}  // namespace
}  // namespace movra::test
