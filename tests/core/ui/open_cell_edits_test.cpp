// A text still open in a cell editor when a main-window command, the close of
// a child window or the close of the program reads the tables: it is stored
// first, and a refused one stops what was asked with the refusal shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/open_cell_edits.h"
#include "main_window_fixture.h"

namespace movra::test {
namespace {

// A child window with a two-cell table edited through the view's own editor.
class EditingChild : public QWidget {
public:
    EditingChild() {
        setObjectName(QStringLiteral("FormEditing"));
        setWindowTitle(QStringLiteral("FormEditing"));
        grid = new QTableWidget(1, 2, this);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("other")));
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(grid);
        resize(300, 200);
    }
    // Opens the editor of cell (0, 0) and types a text into it, no Enter.
    void type(const QString& text) {
        grid->setCurrentCell(0, 0);
        grid->editItem(grid->item(0, 0));
        QApplication::processEvents();
        auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 0)));
        ASSERT_NE(box, nullptr);
        box->setText(text);
    }
    bool editorOpen() const { return grid->indexWidget(grid->model()->index(0, 0)) != nullptr; }
    QTableWidget* grid;
};

class OpenCellEditsTest : public MainWindowTest {
protected:
    // The child in the main window, with a registered editor of its own that
    // refuses its text while `refuse` is set.
    EditingChild* addChild(MainWindow& w) {
        auto* child = new EditingChild;
        frame = w.addChild(child);
        registerCellEditors(child, child, [this](QString* why) {
            if (!refuse) return true;
            *why = QStringLiteral(u"«abc» не сохранено.");
            return false;
        });
        QApplication::processEvents();
        return child;
    }
    bool refused() const {
        for (const DialogRecord& r : ui.dialogs.records())
            if (r.text == QStringLiteral(u"«abc» не сохранено.")) return true;
        return false;
    }
    bool refuse = false;
    QMdiSubWindow* frame = nullptr;
};

TEST_F(OpenCellEditsTest, AViewEditorIsStoredAsEnterWouldStoreIt) {
    EditingChild child;
    child.show();
    QApplication::setActiveWindow(&child);
    child.type(QStringLiteral("new"));
    EXPECT_TRUE(commitOpenEdits(nullptr));
    EXPECT_EQ(child.grid->item(0, 0)->text(), QStringLiteral("new"));
    EXPECT_FALSE(child.editorOpen());
    EXPECT_EQ(child.grid->item(0, 1)->text(), QStringLiteral("other"));
    // Another window's scope leaves the editor alone.
    child.type(QStringLiteral("newer"));
    QWidget elsewhere;
    EXPECT_TRUE(commitOpenEdits(&elsewhere));
    EXPECT_TRUE(child.editorOpen());
    EXPECT_EQ(child.grid->item(0, 1)->text(), QStringLiteral("other"));
}

// Every main-window command runs on the stored text (a build, "Выход",
// another project...); a refused text stops it, with the refusal shown.
TEST_F(OpenCellEditsTest, ACommandRunsOnTheStoredTextAndARefusalStopsIt) {
    MainWindow& w = start();
    EditingChild* child = addChild(w);
    QString seen;
    int runs = 0;
    ASSERT_TRUE(w.setCommand(cmd::ViewProject, [&] {
        ++runs;
        seen = child->grid->item(0, 0)->text();
    }));
    child->type(QStringLiteral("new"));
    w.command(cmd::ViewProject)->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, QStringLiteral("new"));

    refuse = true;
    ui.dialogs.clear();
    w.command(cmd::ViewProject)->trigger();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(refused());
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::IconMask, mb::IconWarning);
}

// The × of a child window stores the text before the window goes; a refused
// text keeps the window open.
TEST_F(OpenCellEditsTest, ClosingAChildWindowStoresTheTextOrStaysOpen) {
    MainWindow& w = start();
    EditingChild* child = addChild(w);
    QString stored;
    QObject::connect(child->grid, &QTableWidget::itemChanged, child,
                     [&stored](QTableWidgetItem* item) { stored = item->text(); });
    child->type(QStringLiteral("new"));
    refuse = true;
    frame->close();
    QApplication::processEvents();
    EXPECT_TRUE(refused());
    ASSERT_EQ(w.ListWin().size(), 1);
    EXPECT_TRUE(child->isVisible());

    refuse = false;
    frame->close();
    QApplication::processEvents();
    EXPECT_EQ(stored, QStringLiteral("new"));
    EXPECT_EQ(w.ListWin().size(), 0);
}

// The program's close (its × and "Выход") with a refused text stays, before
// anything of the orderly stop has run.
TEST_F(OpenCellEditsTest, ClosingTheProgramWithARefusedTextKeepsIt) {
    MainWindow& w = start();
    addChild(w);
    refuse = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(refused());
    EXPECT_TRUE(w.closeMarkers().isEmpty());
    EXPECT_TRUE(w.isVisible());
    ui.dialogs.clear();
    w.command(cmd::Exit)->trigger();
    EXPECT_TRUE(refused());
    EXPECT_TRUE(w.isVisible());
    refuse = false;
}

}  // namespace
}  // namespace movra::test
