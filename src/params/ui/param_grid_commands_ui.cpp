/*
 * Binds the parameter-system window's toolbar buttons to commands and builds the TForm6 window
 * with both its cell editing and these commands. Each command first stores any value still open in
 * a cell editor; the commands that change the table also refuse to run while it is stale. Round
 * walks every record with RoundRecord, lets events run on a timer, and stops on Esc or when the
 * window or the table goes away. Export, import and document output go through paramOfficeHooks,
 * while the attribute, extra-flag and register-map commands run start-up windows modally through
 * modalRunner, which tests can replace.
 */
#include "params/ui/param_grid_commands_ui.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "core/commands.h"
#include "core/build_state.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/ui/main_window.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/shell_window.h"
#include "core/ui/wait_cursor.h"
#include "lang/lang_tables.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_window.h"
#include "params/ui/regmap_builder_window.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

// Round lets pending events run this often, not after every cell.
constexpr int kRoundEventsMs = 30;

// Shown when a workbook export fails without a reason of its own.
QString excelMissingText() { return QStringLiteral(u"Программа Excel не установлена!"); }
QString docNotExportedText() { return QStringLiteral(u"Система параметров не экспортирована в файл DOC !"); }

}  // namespace

// Runs a start-up dialog modally with exec by default; it can be replaced so tests answer without
// a modal loop.
ParamGridCommands::ModalRunner& ParamGridCommands::modalRunner() {
    static ModalRunner runner = [](QDialog& d) { return d.exec(); };
    return runner;
}

// What Round calls to let pending events run; it can be replaced, and an empty function skips the
// events.
std::function<void()>& ParamGridCommands::roundEvents() {
    static std::function<void()> run = [] { QCoreApplication::processEvents(); };
    return run;
}

// The number of milliseconds Round works between event runs, 30 unless changed.
int& ParamGridCommands::roundEventInterval() {
    static int ms = kRoundEventsMs;
    return ms;
}

ParamGridCommands::ParamGridCommands(ParamGridWindow* window) : QObject(window), window_(window) {
    // Every command reads the table as it is: a value still open in a cell
    // editor is stored first, and a refused one stops the command.
    auto on = [this](const char* name, void (ParamGridCommands::*run)()) {
        if (auto* b = window_->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [this, run] {
                // A false result from commitOpenEdits means a value was refused, and the command
                // does not run.
                if (commitOpenEdits(window_)) (this->*run)();
            });
    };
    // The commands that change the table wait, while it is out of date, for a
    // build that succeeds: nothing edited in it could be written.
    auto onEdit = [this](const char* name, void (ParamGridCommands::*run)()) {
        if (auto* b = window_->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [this, run] {
                // A stale table stops the command with a warning before any open edit is stored.
                if (ParamTableStale()) {
                    dialogs().messageBox(staleParamTableNote(), QStringLiteral(u"Предупреждение"), mb::IconWarning);
                    return;
                }
                if (commitOpenEdits(window_)) (this->*run)();
            });
    };
    // Export, document and constants only read the table and are bound with on; the rest change it
    // and use onEdit.
    on("SpeedButton3", &ParamGridCommands::ExportWorkbook);
    onEdit("SpeedButton5", &ParamGridCommands::ImportWorkbook);
    on("SpeedButtonW", &ParamGridCommands::ExportDocument);
    onEdit("SpeedButton2", &ParamGridCommands::BaseValues);
    on("SpeedButton4", &ParamGridCommands::WriteConstants);
    onEdit("Button1", &ParamGridCommands::Round);
    onEdit("But_AddAttr", &ParamGridCommands::AddAttributes);
    onEdit("Butt_DopFl", &ParamGridCommands::ExtraFlags);
}

bool ParamGridCommands::eventFilter(QObject* watched, QEvent* e) {
    // While Round runs, this filter watches the whole application: Esc anywhere sets escape_ and
    // is swallowed, and every other event passes.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        escape_ = true;
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void ParamGridCommands::Round() {
    // A disabled Round button also stops a direct call, not only a click.
    if (!window_->roundButton()->isEnabled()) return;
    // An open cell editor is stored first; one that refuses its text keeps
    // the run from starting.
    if (!commitOpenEdits(window_)) return;
    // The QPointers let the loop see whether the window or these commands were deleted by the
    // events it runs.
    const QPointer<ParamGridWindow> window(window_);
    const QPointer<ParamGridCommands> self(this);
    QProgressBar* bar = window_->progressBar();
    QLabel* counter = window_->counterLabel();
    ParamGridView* grid = window_->grid();
    const int rows = int(model().TblParam.size());
    // The table's size and data pointer are taken once; stillHere compares against them to detect
    // a replaced table.
    const TParam* table = model().TblParam.data();
    bar->setRange(0, rows);
    bar->setValue(0);
    bar->show();
    counter->show();
    // Esc anywhere in the program stops the run between rows.
    escape_ = false;
    qApp->installEventFilter(this);
    // The window stays responsive through the pending events run every few
    // tens of milliseconds. Whatever they do may close and delete the window
    // (and these commands with it) or start a build that replaces the table:
    // the run then ends without touching either.
    const auto stillHere = [&] {
        return self && window && window->isVisible() && !mainState().BuildBusy &&
               int(model().TblParam.size()) == rows && model().TblParam.data() == table;
    };
    const auto end = [&] {
        // The filter is removed only while this object still exists; the bar and counter are
        // touched only while the window does.
        if (self) qApp->removeEventFilter(this);
        if (!window) return;
        bar->hide();
        counter->hide();
        if (window->isVisible()) window->ShowStringGrid1();
    };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool first = true;
    for (int row = 0; row < rows; ++row) {
        // The first row always runs events; after that, rows pass without events until the
        // interval has elapsed. At 30 ms with rows taking 1 ms each, events run about every 30
        // rows, and the bar and counter move only then.
        if (first || sinceEvents.elapsed() >= roundEventInterval()) {
            first = false;
            bar->setValue(row);
            counter->setText(QString::number(row + 1));
            // The current cell moves to the row's PgMin column to show how far the run has got.
            grid->setCurrentIndex(grid->model()->index(row, PgMin));
            if (roundEvents()) roundEvents()();
            // The check follows the events, so no row is rounded after the window closes, a build
            // starts, the table changes or Esc is pressed.
            if (!stillHere() || escape_) break;
            sinceEvents.restart();
        }
        // Each row is reached through model() rather than through the stored pointer.
        RoundRecord(model().TblParam, row);
    }
    end();
}

void ParamGridCommands::WriteConstants() {
    // An empty table shows a warning and nothing is written.
    if (refuseEmptyParamTableExport()) return;
    const QString path = constDrPath();
    QString why;
    // A failed write shows its reason; on success the path is logged in the log panel.
    if (!WriteConstDR(path, model().TblParam, &why)) {
        dialogs().messageBox(why, mainCaption(), mb::Ok | mb::IconError);
        return;
    }
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Константы параметров записаны в файл ") + path, LogBlack);
}

bool refuseEmptyParamTableExport() {
    // Returns true and warns the user when there is nothing to export; callers return at once.
    if (!model().TblParam.empty()) return false;
    dialogs().messageBox(emptyParamTableRefusal(), mainCaption(), mb::Ok | mb::IconWarning);
    return true;
}

void ParamGridCommands::ExportWorkbook() {
    if (refuseEmptyParamTableExport()) return;
    const ParamOfficeHooks& h = paramOfficeHooks();
    int lang = -1;
    // With languages loaded, the user picks one and a cancel (-1) stops the export; with none, the
    // view switches to by-base and the export gets -1.
    if (!langTables().ListLang.empty()) {
        lang = h.chooseLanguage ? h.chooseLanguage(false) : -1;
        if (lang < 0) return;
    } else {
        window_->setView(BaseViewByBase);
    }
    bool ok = false;
    QString why;
    {
        WaitCursor wait;
        // A missing export hook counts as a failure.
        ok = h.exportParamWorkbook && h.exportParamWorkbook(lang, &why);
    }
    // The workbook is written by the program itself: what stopped it (a full
    // disk, a read-only folder) is the message, not a missing spreadsheet program.
    if (!ok) dialogs().messageBox(why.isEmpty() ? excelMissingText() : why, mainCaption(), mb::Ok | mb::IconError);
}

void ParamGridCommands::ImportWorkbook() {
    const ParamOfficeHooks& h = paramOfficeHooks();
    const QString folder = projectFolder();
    // The proposed file is derived from the project folder and the project file's name without its
    // extension.
    const QString proposed =
        proposedParamWorkbook(folder, QFileInfo(projectFileState().ProjectPath).completeBaseName());
    const QString file =
        dialogs().openFileName(QString(), proposed, h.importFilter ? h.importFilter() : QStringLiteral("*.xlsx *.xls"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) return;
    window_->setView(BaseViewByBase);
    {
        WaitCursor wait;
        // The import reports its own failures.
        if (h.importParamWorkbook) h.importParamWorkbook(file);
    }
    // The grid repaints whether or not the import succeeded.
    window_->ShowStringGrid1();
}

void ParamGridCommands::ExportDocument() {
    if (refuseEmptyParamTableExport()) return;
    const ParamOfficeHooks& h = paramOfficeHooks();
    dialogs().messageBox(QStringLiteral(u"Закройте все файлы открытые в Word-е  и потом нажмите OK!!!    "),
                         window_->windowTitle(), mb::Ok | mb::IconInformation);
    const bool langsLoaded = !langTables().ListLang.empty();
    auto exportDoc = [&](int lang) {
        bool ok = false;
        {
            WaitCursor wait;
            ok = h.exportParamDocument && h.exportParamDocument(lang);
        }
        if (!ok) dialogs().messageBox(docNotExportedText(), mainCaption(), mb::Ok | mb::IconError);
    };
    // With no languages loaded and YesPoliLang clear, the user chooses between the register map
    // and the full list in the base language. With languages loaded, a language is chosen first.
    // With YesPoliLang set and no languages loaded, the command is refused.
    if (!langsLoaded && !model().ProjectNastr.YesPoliLang) {
        const int answer = dialogs().messageBox(
            QStringLiteral(u"Сформировать карту регистров? Иначе будет подготовлен полный перечень параметров."),
            mainCaption(), mb::YesNo | mb::IconQuestion);
        if (answer == id::Yes) {
            // The register map gets -1 as its language index.
            openRegisterMap(-1);
        } else {
            // The base-language document frames its table cells.
            mainState().WordGridOption = 1;
            window_->setView(BaseViewByBase);
            exportDoc(-1);
        }
    } else if (langsLoaded) {
        // The language picker is called with true here and with false for the workbook; a cancel
        // (-1) ends the command.
        const int lang = h.chooseLanguage ? h.chooseLanguage(true) : -1;
        if (lang < 0) return;
        const int answer = dialogs().messageBox(
            QStringLiteral(u"Сформировать карту регистров? Иначе будет подготовлен полный перечень параметров."),
            mainCaption(), mb::YesNo | mb::IconQuestion);
        if (answer == id::Yes) openRegisterMap(lang);
        else exportDoc(lang);
    } else {
        dialogs().messageBox(QStringLiteral(u"Нет выбора языка!"), mainCaption(), mb::Ok | mb::IconError);
        return;
    }
    QCoreApplication::processEvents();
}

int ParamGridCommands::runStartupWindow(const QString& className, const std::function<void(QDialog&)>& prepare) {
    MainWindow* main = MainWindow::instance();
    // With no main window, or a start-up window that is not a QDialog, Rejected is returned and
    // nothing is shown.
    auto* d = main ? qobject_cast<QDialog*>(main->startupWindow(className)) : nullptr;
    if (!d) return QDialog::Rejected;
    // prepare runs before the dialog is shown.
    if (prepare) prepare(*d);
    return modalRunner() ? modalRunner()(*d) : d->exec();
}

void ParamGridCommands::openRegisterMap(int lang) {
    runStartupWindow(QStringLiteral("TF_ShowKartReg"), [lang](QDialog& d) {
        // LangIndex is set only when the window is the register-map builder.
        if (auto* kart = qobject_cast<RegMapBuilderWindow*>(&d)) kart->LangIndex = lang;
    });
}

void ParamGridCommands::AddAttributes() { runStartupWindow(QStringLiteral("TFormAtrib")); }

void ParamGridCommands::ExtraFlags() {
    runStartupWindow(QStringLiteral("TForm27"));
    // The grid repaints afterwards because the extra-flag window changes TblParam directly.
    window_->ShowStringGrid1();
}

void ParamGridCommands::BaseValues() {
    // Triggers the main window's BaseValues action, so the button does the same as that command;
    // without the main window or the action nothing happens.
    if (MainWindow* main = MainWindow::instance())
        if (QAction* a = main->command(cmd::BaseValues)) a->trigger();
}

ParamGridWindow* makeParamGridWindowWithCommands(QWidget* parent) {
    // The editing object is attached before the commands, and both are children of the window.
    ParamGridWindow* w = makeEditableParamGridWindow(parent);
    new ParamGridCommands(w);
    return w;
}

void connectParamGridCommands(MainWindow& window) {
    (void)window;
    // TForm6 is made with both its cell editing and its commands.
    registerChildWindow(QStringLiteral("TForm6"), [](QWidget* parent) { return makeParamGridWindowWithCommands(parent); });
}

}  // namespace movra
