// The variant editor and choice, the text-component and base windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMdiArea>
#include <QTableWidget>
#include <QTest>

#include "core/commands.h"
#include "../../core/ui/main_window_fixture.h"
#include "core/build_state.h"
#include "core/main_state.h"
#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/functional_variants.h"
#include "compiler/net_compiler.h"
#include "compiler/ui/project_windows.h"
#include "core/ui/ident_window.h"
#include "core/project_settings.h"

namespace movra::test {
namespace {

class ProjectWindowsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        resetDerivedTables();
        resetNetlist();
        resetNetCompiler();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    }
    void TearDown() override {
        resetDerivedTables();
        resetNetlist();
        resetNetCompiler();
        MainWindowTest::TearDown();
    }
    QTemporaryDir dir;
};

// The editor shows the names the file holds (one name too), and every name
// keeps its number: an empty row before a name is saved empty, so the build
// gives the name after it the same bit of the functional word.
TEST_F(ProjectWindowsTest, VariantRowsSaveWithTheirNumbersAndReadBack) {
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    writeAll(ini, "[Nastr]\r\nIndexProj=1\r\n[Ver]\r\nV1=X\r\n[Other]\r\na=1\r\n");
    FunctionalDialog d;
    ASSERT_EQ(d.grid()->rowCount(), 1);
    EXPECT_EQ(d.grid()->item(0, 0)->text(), QStringLiteral("X"));
    ASSERT_TRUE(d.save());  // nothing changed: the file stays as it is
    EXPECT_EQ(readAll(ini), QByteArray("[Nastr]\r\nIndexProj=1\r\n[Ver]\r\nV1=X\r\n[Other]\r\na=1\r\n"));

    d.grid()->item(0, 0)->setText(QStringLiteral("A"));
    d.addRow();
    d.addRow();
    d.grid()->item(2, 0)->setText(QStringLiteral("C"));
    d.addRow();  // an empty last row is no variant
    ASSERT_TRUE(d.save());
    EXPECT_EQ(readAll(ini), QByteArray("[Nastr]\r\nIndexProj=1\r\n[Ver]\r\n1=A\r\n2=\r\n3=C\r\n[Other]\r\na=1\r\n"));
    ASSERT_TRUE(ReadVerIni());
    EXPECT_EQ(derivedTables().CountVer, 3);
    EXPECT_EQ(derivedTables().ListVer, (QStringList{QStringLiteral("A"), QString(), QStringLiteral("C")}));
    std::array<bool, 16> ticked{};
    ticked[2] = true;  // C
    EXPECT_EQ(FunctionalWord(ticked), 0x0004);

    // A name saved is what the editor shows next, before any build.
    d.grid()->item(0, 0)->setText(QStringLiteral("A2"));
    ASSERT_TRUE(d.save());
    FunctionalDialog again;
    ASSERT_EQ(again.grid()->rowCount(), 3);
    EXPECT_EQ(again.grid()->item(0, 0)->text(), QStringLiteral("A2"));
    EXPECT_EQ(again.grid()->item(2, 0)->text(), QStringLiteral("C"));

    for (int i = 0; i < 20; ++i) d.addRow();
    EXPECT_EQ(d.grid()->rowCount(), 16);  // sixteen variants at most
    d.grid()->setCurrentCell(0, 0);
    d.deleteRow();
    EXPECT_EQ(d.grid()->verticalHeaderItem(0)->text(), QStringLiteral("2"));  // the others keep their numbers
}

// "Добавить" leaves the user typing the new variant's name; Enter ends the
// name, and Enter again does not add rows behind the user's back.
TEST_F(ProjectWindowsTest, AddedVariantRowTakesTheTypedName) {
    writeAll(dir.filePath(QStringLiteral("p.ini")), "[Nastr]\r\nIndexProj=1\r\n");
    FunctionalDialog d;
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QPushButton* add = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral(u"Добавить")) add = b;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(d.grid()->rowCount(), 2);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the editor is closed by a queued call
    EXPECT_EQ(d.grid()->item(1, 0)->text(), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(d.grid()->rowCount(), 2);
    EXPECT_TRUE(d.isVisible());
}

// A name typed and ended with Enter is asked about on Esc and ×: Cancel keeps
// the window, "Да" saves [Ver], "Нет" leaves the file; the "Отмена" button
// drops the edit without a question.
TEST_F(ProjectWindowsTest, EscAndCloseAskAboutChangedVariantNames) {
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    writeAll(ini, "[Nastr]\r\nIndexProj=1\r\n[Ver]\r\n1=A\r\n2=B\r\n");
    ASSERT_TRUE(ReadVerIni());
    const QString question = QStringLiteral(u"Названия исполнений были изменены. Хотите сохранить изменения?");
    {
        FunctionalDialog d;
        d.show();
        d.grid()->item(0, 0)->setText(QStringLiteral("A2"));
        ui.dialogs.queue(id::Cancel);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
        ui.dialogs.queue(id::Yes);
        EXPECT_TRUE(d.close());
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_EQ(readAll(ini), QByteArray("[Nastr]\r\nIndexProj=1\r\n[Ver]\r\n1=A2\r\n2=B\r\n"));
    }
    ui.dialogs.clear();
    {
        FunctionalDialog d;
        d.show();
        EXPECT_TRUE(d.close());  // nothing changed: no question
        EXPECT_TRUE(ui.dialogs.records().empty());
        d.show();
        d.grid()->item(1, 0)->setText(QStringLiteral("B2"));
        ui.dialogs.queue(id::No);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    }
    ui.dialogs.clear();
    {
        FunctionalDialog d;
        d.show();
        d.grid()->item(1, 0)->setText(QStringLiteral("B3"));
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral(u"Отмена")) b->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(ui.dialogs.records().empty());
    }
    EXPECT_EQ(readAll(ini), QByteArray("[Nastr]\r\nIndexProj=1\r\n[Ver]\r\n1=A2\r\n2=B\r\n"));
}

TEST_F(ProjectWindowsTest, TicksGiveTheFunctionalWord) {
    derivedTables().ListVer = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    derivedTables().CountVer = 3;
    SelectVerDialog d;
    EXPECT_FALSE(d.box(3)->isVisibleTo(&d));
    EXPECT_EQ(d.box(2)->text(), QStringLiteral("C"));
    d.box(0)->setChecked(true);
    d.box(2)->setChecked(true);
    EXPECT_EQ(d.word(), 5);
    d.selectAll();
    EXPECT_EQ(d.word(), 7);
    d.clearAll();
    EXPECT_EQ(d.word(), 0);
}

// Enter in the variant choice is OK: it ticks nothing that was not ticked.
TEST_F(ProjectWindowsTest, EnterInTheVariantChoiceIsOk) {
    derivedTables().ListVer = {QStringLiteral("A"), QStringLiteral("B")};
    derivedTables().CountVer = 2;
    SelectVerDialog d;
    d.box(1)->setChecked(true);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.word(), 2);
}

TEST_F(ProjectWindowsTest, TextAndBaseWindows) {
    OpisComponent_type t;
    t.compInst = QStringLiteral("TEXT1");
    t.originalName = QStringLiteral("TXT");
    t.compValue = QStringLiteral(u"Скорость");
    netlist().TblOpisComponentAll = {t};
    netCompiler().ListTextComp = {0};
    TextSectionWindow text;
    ASSERT_EQ(text.grid()->rowCount(), 1);
    EXPECT_EQ(text.grid()->item(0, 0)->text(), QStringLiteral(" TEXT1"));
    EXPECT_EQ(text.grid()->item(0, 3)->text(), QStringLiteral(" "));    // no net on pin 1
    EXPECT_EQ(text.grid()->item(0, 4)->text(), QStringLiteral(" 00"));  // type byte 0

    model().BaseNames = {{QStringLiteral("Base1"), 380}, {QStringLiteral("Base2"), 50}};
    derivedTables().BasePrmList = {QStringLiteral("0101"), QString()};
    BaseWindow base;
    base.show();
    EXPECT_EQ(base.grid()->item(0, 0)->text(), QStringLiteral("  Base1"));
    base.beginEdit(0, 1);
    base.editor()->setText(QString());  // an empty value stores nothing
    QTest::keyClick(base.editor(), Qt::Key_Return);
    EXPECT_EQ(model().BaseNames[0].Value, 380);
    base.beginEdit(0, 1);
    base.editor()->setText(QStringLiteral("400"));
    QTest::keyClick(base.editor(), Qt::Key_Escape);  // Escape applies like Enter
    EXPECT_EQ(model().BaseNames[0].Value, 400);
    EXPECT_EQ(base.grid()->item(0, 1)->text(), QStringLiteral("400"));
    // A base is a 16-bit word: a larger value is refused where it is typed,
    // saying why, rather than by the next build.
    ui.dialogs.clear();
    base.beginEdit(0, 1);
    base.editor()->setText(QStringLiteral("70000"));
    QTest::keyClick(base.editor(), Qt::Key_Return);
    EXPECT_EQ(model().BaseNames[0].Value, 400);
    EXPECT_EQ(base.grid()->item(0, 1)->text(), QStringLiteral("400"));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("65535"))) << ui.dialogs.texts()[0].toStdString();
    base.beginEdit(1, 2);
    QTest::keyClicks(base.editor(), QStringLiteral("02a03,"));
    QTest::keyClick(base.editor(), Qt::Key_Return);
    EXPECT_EQ(derivedTables().BasePrmList[1], QStringLiteral("0203,"));  // letters are dropped
    EXPECT_FALSE(base.editor()->isVisible());
    EXPECT_FALSE(base.emptyHint()->isVisible());

    // Before a build there is no base yet: the window says why.
    model().BaseNames.clear();
    mainState().ProjectBuilt = 0;
    BaseWindow empty;
    empty.show();
    EXPECT_EQ(empty.grid()->rowCount(), 0);
    EXPECT_TRUE(empty.emptyHint()->isVisible());
    EXPECT_TRUE(empty.emptyHint()->text().startsWith(QStringLiteral(u"Проект не откомпилирован!!!!")));
}

// Opened from the main window, each window comes up at its working size, not
// shrunk to the least its grid needs.
TEST_F(ProjectWindowsTest, TextAndBaseWindowsOpenAtTheirWorkingSize) {
    MainWindow& w = start();
    connectProjectWindowCommands(w);
    model().BaseNames = {{QStringLiteral("Base1"), 380}};
    const struct {
        const char* cls;
        const char* name;
        QSize size;
    } windows[] = {{"TForm12", "Form12", {600, 360}}, {"TForm7", "Form7", {900, 400}}};
    for (const auto& win : windows) {
        ASSERT_NE(w.openChild(QString::fromLatin1(win.cls)), nullptr) << win.cls;
        QWidget* child = w.childWindow(QString::fromLatin1(win.name));
        ASSERT_NE(child, nullptr) << win.cls;
        // Only the main window's work area bounds it.
        const QSize area = w.mdiArea()->viewport()->size() - QSize(40, 60);
        EXPECT_GE(child->width(), std::min(win.size.width(), area.width())) << win.cls;
        EXPECT_GE(child->height(), std::min(win.size.height(), area.height())) << win.cls;
    }
}

TEST_F(ProjectWindowsTest, CommandsFollowTheBuild) {
    MainWindow& w = start();
    int written = -1;
    connectProjectWindowCommands(w, [&](std::uint16_t word, std::function<void(int)> done) {
        written = word;
        done(0);
        return true;
    });
    EXPECT_FALSE(w.command(cmd::TextSection)->isEnabled());
    EXPECT_FALSE(w.command(cmd::Functional)->isEnabled());
    EXPECT_TRUE(w.command(cmd::BaseValues)->isEnabled());
    w.command(cmd::BaseValues)->trigger();
    EXPECT_NE(w.childWindow(QStringLiteral("Form12")), nullptr);
}

TEST_F(ProjectWindowsTest, IdentificationCommandOpensTheWindowAndApplyClosesIt) {
    MainWindow& w = start();  // starts a new project: the netlist comes after
    netlist().VendorName = QStringLiteral("MERVA");
    netlist().VerNumber = 1203;
    netlist().VerDigits = 2;
    connectProjectWindowCommands(w, {});
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
    QAction* cmd = w.command(cmd::Ident);
    ASSERT_TRUE(cmd->isEnabled());
    cmd->trigger();
    auto* ident = qobject_cast<IdentWindow*>(w.childWindow(QStringLiteral("Form18")));
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->findChild<QLineEdit*>(QStringLiteral("EditVersion"))->text(), QStringLiteral("12.03"));
    ident->findChild<QLineEdit*>(QStringLiteral("EditVendor"))->setText(QStringLiteral("ACME"));
    ui.dialogs.queue(id::No);  // no ECO file
    ident->findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    QApplication::processEvents();
    EXPECT_EQ(netlist().VendorName, QStringLiteral("ACME"));
    EXPECT_EQ(w.ListWin().size(), 0);
    EXPECT_TRUE(windowEntries().isEmpty());
    // "Нет" to the ECO file: a later save by anything else (the setpoint
    // tree's) writes the identification as it was, not the declined edit.
    EXPECT_EQ(ecoIdent().VendorName, QStringLiteral("MERVA"));

    // A second edit declined too: the ECO file still knows the first one only.
    cmd->trigger();
    ident = qobject_cast<IdentWindow*>(w.childWindow(QStringLiteral("Form18")));
    ASSERT_NE(ident, nullptr);
    ident->findChild<QLineEdit*>(QStringLiteral("EditVendor"))->setText(QStringLiteral("ACME2"));
    ui.dialogs.queue(id::No);
    ident->findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    QApplication::processEvents();
    EXPECT_EQ(ecoIdent().VendorName, QStringLiteral("MERVA"));

    // "Да": the ECO file carries the tables' identification.
    cmd->trigger();
    ident = qobject_cast<IdentWindow*>(w.childWindow(QStringLiteral("Form18")));
    ASSERT_NE(ident, nullptr);
    ident->findChild<QLineEdit*>(QStringLiteral("EditVendor"))->setText(QStringLiteral("ACME3"));
    ui.dialogs.queue(id::Yes);
    ident->findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    QApplication::processEvents();
    EXPECT_EQ(ecoIdent().VendorName, QStringLiteral("ACME3"));
    resetNetlist();
}

}  // namespace
}  // namespace movra::test
