// The console setpoint tree's save on the built console demo: the image it
// writes is taken into the build's set (the next opening does not call the
// project unbuilt), and a rebuild that would replace an image holding tree
// edits not in the ECO file says so and asks first.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "../console_demo_project.h"
#include "console/ui/setpoint_tree_window.h"
#include "consoleimage/pult_image.h"
#include "core/build_stamp.h"
#include "eco/eco_file.h"
#include "link/ui/pult_tree_link_ui.h"

namespace movra::test {
namespace {

class PultTreeStampTest : public ConsoleDemoTest {
protected:
    void TearDown() override {
        PultTreeChanged() = false;
        pultTreeHooks() = PultTreeHooks{};
        ConsoleDemoTest::TearDown();
    }
    // Drags the megagroup's first group after its second and saves the tree
    // ("Сохранить файл").
    void saveReorderedTree() {
        PultTreeWindow w;
        QTreeWidget* t = w.tree();
        ASSERT_GE(t->topLevelItemCount(), 1);
        QTreeWidgetItem* mega = t->topLevelItem(0);
        ASSERT_GE(mega->childCount(), 2);
        t->setCurrentItem(mega->child(0));
        ASSERT_TRUE(w.TreeViewPultDragDrop(mega->child(1)));
        ASSERT_TRUE(PultTreeChanged());
        w.sbSaveClick();
    }
};

TEST_F(PultTreeStampTest, TheTreesImageKeepsTheSetWholeAndARebuildAsksBeforeDroppingItsEdits) {
    ASSERT_TRUE(buildDemo());
    installPultTreeLink();
    const QString pjk = projectFileState().ProjectPath;
    const QString image = pultImagePath(1);
    const QByteArray built = readAll(image);
    ASSERT_FALSE(built.isEmpty());
    ASSERT_EQ(checkBuildOutputs(pjk).kind, BuildSetState::Whole);

    saveReorderedTree();
    const QByteArray tree = readAll(image);
    ASSERT_NE(tree, built);
    // The next opening finds one build's set.
    const BuildSetState set = checkBuildOutputs(pjk);
    EXPECT_EQ(set.kind, BuildSetState::Whole) << set.text.toStdString();
    ASSERT_FALSE(unsavedTreeOutputs(pjk).isEmpty());

    // A later session: the tables hold no tree edit, the image does.
    PultTreeChanged() = false;
    const QString question = unsavedTreeOutputsText(pjk) + QStringLiteral(u" Собрать проект?");
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    N29Click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_EQ(ui.dialogs.records().front().flags & mb::ButtonMask, mb::YesNo);
    EXPECT_TRUE(ProjectBuilt());
    EXPECT_EQ(readAll(image), tree);

    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_EQ(readAll(image), built);
    EXPECT_TRUE(unsavedTreeOutputs(pjk).isEmpty());
}

// Edits the tree's close or the build's own question put into the ECO file
// are not asked about again.
TEST_F(PultTreeStampTest, EditsSavedToTheEcoFileAreNotAskedAboutAgain) {
    ASSERT_TRUE(buildDemo());
    installPultTreeLink();
    const QString pjk = projectFileState().ProjectPath;
    saveReorderedTree();
    ASSERT_FALSE(unsavedTreeOutputs(pjk).isEmpty());

    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(file("demo_console.eco"));
    N29Click();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.texts().filter(QStringLiteral(u"Собрать проект?")), QStringList{});
    EXPECT_EQ(ui.dialogs.texts().filter(QStringLiteral(u"Дерево уставок было изменено")).size(), 1);
}

}  // namespace
}  // namespace movra::test
