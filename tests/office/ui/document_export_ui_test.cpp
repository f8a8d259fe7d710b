// A document export seen from the parameter window, offscreen: the progress
// controls and status panel the export drives, and Escape (only a press made
// after the export began counts, and each press once).
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

#include "office/param_document.h"
#include "office/ui/document_export_ui.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "../office_fixture.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

void send(QWidget& w, QEvent::Type type, int key, bool repeat = false) {
    const QString text = key == Qt::Key_B ? QStringLiteral("b") : QString();
    QCoreApplication::postEvent(&w, new QKeyEvent(type, key, Qt::NoModifier, text, repeat));
}

TEST(EscapeWatcher, CountsOnlyPressesAfterTheStartAndEachOnce) {
    QLineEdit target;
    EscapeWatcher watch;
    // The press that closed a dialog comes before the export: its release
    // and repeats arrive later and do not count.
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    watch.start();
    send(target, QEvent::KeyPress, Qt::Key_Escape, true);
    send(target, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(watch.poll());

    send(target, QEvent::KeyPress, Qt::Key_A);
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.poll());
    EXPECT_FALSE(watch.poll());  // taken by the poll
    EXPECT_TRUE(target.text().isEmpty());  // other keys are held back meanwhile

    // A message box the export shows takes its keys; its Escape does not count.
    QDialog box;
    auto* field = new QLineEdit(&box);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    send(*field, QEvent::KeyPress, Qt::Key_B);
    send(*field, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), "b");
    EXPECT_FALSE(watch.poll());
    box.hide();

    watch.stop();
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watch.poll());
}

// A window that counts the close events that reach it (the main window
// resets the project in its close handler).
class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        QWidget::closeEvent(e);
    }
};

TEST(EscapeWatcher, NoWindowButTheExportsMessageBoxClosesMeanwhile) {
    CountingWindow main;
    main.show();
    QCoreApplication::processEvents();
    EscapeWatcher watch;
    watch.start();
    // A posted close, the window system's close (title bar, Alt+F4) and a
    // direct close all leave the window open and its handler unrun.
    QCoreApplication::postEvent(&main, new QCloseEvent);
    watch.poll();
    ASSERT_NE(main.windowHandle(), nullptr);
    EXPECT_FALSE(main.windowHandle()->close());
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.closes, 0);

    // The export's own message box closes.
    QDialog box(&main);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());

    watch.stop();
    EXPECT_TRUE(main.close());
    EXPECT_EQ(main.closes, 1);
}

class DocumentExportWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        documentExportHooks() = {};
        MainWindowTest::TearDown();
    }
    QTemporaryDir dir;
};

// The parameter window opened as the program opens it; an export of two
// parameters shows, steps and hides its progress bar and counter and writes
// to status panel 0.
TEST_F(DocumentExportWindowTest, ProgressAndStatusReachTheParameterWindow) {
    MainWindow& w = start();
    connectParamGridCommands(w);
    installDocumentExportHooks();
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
    TParam a, b;
    a.Name = a.FullName = QStringLiteral("A"), a.IDGR = 1, a.IDPRM = 1, a.FLGPRM = 3;
    b.Name = b.FullName = QStringLiteral("B"), b.IDGR = 1, b.IDPRM = 2, b.FLGPRM = 3;
    model().TblParam = {a, b};
    model().TblParamRes = model().TblParam;
    QMdiSubWindow* sub = w.openChild(QStringLiteral("TForm6"));
    auto* grid = sub ? qobject_cast<ParamGridWindow*>(sub->widget()) : nullptr;
    ASSERT_NE(grid, nullptr);
    QApplication::processEvents();
    QProgressBar* bar = grid->progressBar();
    QLabel* counter = grid->counterLabel();
    auto* panel = grid->statusBar()->findChild<QLabel*>();
    ASSERT_NE(panel, nullptr);
    panel->setText(QStringLiteral("before"));

    // What the window shows after each call of the export.
    QStringList seen;
    DocumentExportHooks& h = documentExportHooks();
    const auto controls = [&](const char* what) {
        seen << QStringLiteral("%1 bar %2 %3/%4-%5 counter %6 '%7'")
                    .arg(QLatin1String(what))
                    .arg(bar->isVisible() ? "shown" : "hidden")
                    .arg(bar->value())
                    .arg(bar->minimum())
                    .arg(bar->maximum())
                    .arg(counter->isVisible() ? "shown" : "hidden")
                    .arg(counter->text());
    };
    h.progressBegin = [&, f = h.progressBegin](int n) { f(n), controls("begin"); };
    h.progressStep = [&, f = h.progressStep](int i) { f(i), controls("step"); };
    h.progressEnd = [&, f = h.progressEnd] { f(), controls("end"); };
    h.status = [&, f = h.status](const QString& s) { f(s), seen << QStringLiteral("status '%1'").arg(panel->text()); };

    writeDocx(dir.filePath(QStringLiteral("Param.docx")), singleTableBody());
    QString out;
    ASSERT_TRUE(ExportParamToWord(&out));
    EXPECT_EQ(out, dir.filePath(QStringLiteral("drive_Param.docx")));
    const QString path = dir.path() + QStringLiteral("/drive_Param.docx");
    EXPECT_EQ(seen, QStringList({
                        QStringLiteral("begin bar shown 0/0-2 counter shown ''"),
                        QStringLiteral("step bar shown 0/0-2 counter shown '1'"),
                        QStringLiteral("step bar shown 1/0-2 counter shown '2'"),
                        QStringLiteral("status '    Запись данных  шаблона  в файл ") + path + QStringLiteral("!'"),
                        QStringLiteral("status ''"),
                        QStringLiteral("end bar hidden 1/0-2 counter hidden '2'"),
                    }));
}

}  // namespace
}  // namespace movra::test
