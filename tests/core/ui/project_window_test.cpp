#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "core/ui/project_window.h"
#include "../project_fixture.h"

namespace movra::test {
namespace {

class ProjectWindowTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        write(QStringLiteral("p.pjk"), "a.net\r\nb.dll\r\n\r\nA.lng\r\n");
        ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    }
    template <class T>
    T* child(ProjectWindow& w, const char* name) {
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(ProjectWindowTest, ShowLoadsTheSettingsAndTheRows) {
    TProjectNastr& n = model().ProjectNastr;
    n.IndexProj = 1;
    n.YesVelmar = 1;
    n.YesBaseID = 1;
    n.CodAdrShbln = 1;
    n.LengthEdIzm = 12;
    n.VerForZuro07 = 1;
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    EXPECT_EQ(w.windowTitle(), projectFileState().ProjectPath);
    auto* grid = child<QTableWidget>(w, "StringGrid1");
    EXPECT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("a.net"));
    EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral("A.lng"));
    EXPECT_EQ(child<QComboBox>(w, "ComBoxProj")->currentText(), QStringLiteral("RV57"));
    EXPECT_EQ(child<QComboBox>(w, "ViborSPO")->currentText(), QStringLiteral("Velmar"));
    EXPECT_TRUE(child<QCheckBox>(w, "YesBaseID")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "U32")->isChecked());
    EXPECT_EQ(child<QSpinBox>(w, "LengthEdIzm")->value(), 12);
    EXPECT_EQ(n.VerForZuro07, 0);  // follows the shown type
    EXPECT_FALSE(child<QPushButton>(w, "btnNastr")->isEnabled());
    // Without multilingual support the language rows and the lengths are locked.
    EXPECT_FALSE(child<QPushButton>(w, "btnRow3")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(w, "LengthName")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(w, "YesUnicod")->isEnabled());
    w.refreshState();
    EXPECT_FALSE(child<QPushButton>(w, "btnNastr")->isEnabled());
}

TEST_F(ProjectWindowTest, TypeAndConsoleSoftwareFollowEachOther) {
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    auto* type = child<QComboBox>(w, "ComBoxProj");
    auto* spo = child<QComboBox>(w, "ViborSPO");
    struct Step {
        QComboBox* box;
        int set, type, spo;
    } steps[] = {
        {type, 5, 5, 2}, {type, 2, 2, 1}, {type, 4, 4, 0}, {type, 3, 3, 0},
        {spo, 2, 5, 2},  {spo, 1, 1, 1},  {spo, 0, 0, 0},  {spo, 1, 1, 1},
        {type, 1, 1, 1}, {spo, 2, 5, 2},  {type, 5, 5, 2},
    };
    for (const auto& s : steps) {
        s.box->setCurrentIndex(s.set);
        EXPECT_EQ(type->currentIndex(), s.type) << (s.box == type ? "type " : "spo ") << s.set;
        EXPECT_EQ(spo->currentIndex(), s.spo) << (s.box == type ? "type " : "spo ") << s.set;
    }
}

TEST_F(ProjectWindowTest, TimerEnablesOkAndKeepsDependentControlsInStep) {
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    auto* ok = child<QPushButton>(w, "btnNastr");
    auto* poli = child<QCheckBox>(w, "YesPoliLang");
    auto* unicod = child<QCheckBox>(w, "YesUnicod");
    poli->setChecked(true);
    w.refreshState();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "btnRow6")->isEnabled());
    unicod->setChecked(true);
    poli->setChecked(false);
    w.refreshState();
    EXPECT_FALSE(unicod->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    child<QComboBox>(w, "ComBoxProj")->setCurrentIndex(5);
    w.refreshState();
    EXPECT_TRUE(child<QCheckBox>(w, "YesLedName")->isChecked());
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(ProjectWindowTest, OkWithoutProjectIniCreatesIt) {
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    child<QComboBox>(w, "ComBoxProj")->setCurrentIndex(4);
    child<QRadioButton>(w, "U32")->setChecked(true);
    child<QCheckBox>(w, "YesPoliLang")->setChecked(true);
    child<QSpinBox>(w, "LengthName")->setValue(30);
    int applied = 0;
    QObject::connect(&w, &ProjectWindow::settingsApplied, [&] { ++applied; });
    w.refreshState();  // the timer's tick enables "OK"
    child<QPushButton>(w, "btnNastr")->click();
    const TProjectNastr& n = model().ProjectNastr;
    EXPECT_EQ(n.IndexProj, 4);
    EXPECT_EQ(n.VerForPelta, 1);
    EXPECT_EQ(n.CodAdrShbln, 1);
    EXPECT_EQ(n.YesPoliLang, 1);
    EXPECT_EQ(n.LengthName3, 30);
    EXPECT_EQ(n.YesSPO_Zuro07, 0);
    EXPECT_EQ(applied, 1);
    // The settings of a project without <project>.ini survive a restart.
    EXPECT_TRUE(read(QStringLiteral("p.ini")).startsWith("[Nastr]\r\nLengthName=30\r\n"));

    write(QStringLiteral("p.ini"), "[Other]\r\nK=1\r\n");
    child<QComboBox>(w, "ViborSPO")->setCurrentIndex(2);
    // Changed by another program since: replaced only on "Да" (Enter keeps it).
    ui.dialogs.queue(id::Yes);
    w.applySettings();
    EXPECT_EQ(n.IndexProj, 5);
    EXPECT_EQ(n.YesSPO_Zuro07, 1);
    const QByteArray ini = read(QStringLiteral("p.ini"));
    EXPECT_TRUE(ini.startsWith("[Other]\r\nK=1\r\n[Nastr]\r\nLengthName=30\r\n"));
    EXPECT_TRUE(ini.contains("YesSPO_Zuro07=1\r\n"));
    EXPECT_TRUE(ini.contains("IndexProj=5\r\n"));
}

// A setting changed and not taken over with "OK" is asked about when the
// window closes: Cancel keeps the window, "Нет" drops it, "Да" saves it.
TEST_F(ProjectWindowTest, CloseAsksAboutSettingsNotTakenOver) {
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    child<QCheckBox>(w, "YesBaseID")->setChecked(true);
    const QString question = QStringLiteral(u"Настройки проекта были изменены. Хотите сохранить изменения?");

    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::ButtonMask, mb::YesNoCancel);

    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(model().ProjectNastr.YesBaseID, 1);
    EXPECT_TRUE(read(QStringLiteral("p.ini")).contains("YesBaseID=1\r\n"));

    // Unchanged settings close without a word; a "Нет" leaves the project's.
    ui.dialogs.clear();
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ui.dialogs.records().empty());
    w.show();
    child<QCheckBox>(w, "YesBaseID")->setChecked(false);
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    EXPECT_EQ(model().ProjectNastr.YesBaseID, 1);
}

// A write that fails leaves the setting the project's as before: the window
// keeps showing the change with "OK" on, and closing asks about it again.
// A console type with LedName off in the file shows it off: no tick of the
// window's own counts as an edit.
TEST_F(ProjectWindowTest, FailedWriteKeepsTheChangePendingAndLoadingIsNoEdit) {
    write(QStringLiteral("p.ini"), "[Nastr]\r\nIndexProj=5\r\nYesSPO_Zuro07=1\r\nVerForZuro07=1\r\nYesLedName=0\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    const QByteArray before = read(QStringLiteral("p.ini"));
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    auto* led = child<QCheckBox>(w, "YesLedName");
    auto* ok = child<QPushButton>(w, "btnNastr");
    w.refreshState();
    EXPECT_FALSE(led->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(read(QStringLiteral("p.ini")), before);

    w.show();
    led->setChecked(true);
    w.refreshState();
    ASSERT_TRUE(ok->isEnabled());
    // The file's place taken by a folder: the write fails.
    QFile::remove(path(QStringLiteral("p.ini")));
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("p.ini"))));
    int applied = 0;
    QObject::connect(&w, &ProjectWindow::settingsApplied, [&] { ++applied; });
    ok->click();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(path(QStringLiteral("p.ini")))) << ui.dialogs.texts()[0].toStdString();
    EXPECT_EQ(model().ProjectNastr.YesLedName, 0);
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(led->isChecked());
    EXPECT_TRUE(ok->isEnabled());
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Настройки проекта были изменены. Хотите сохранить изменения?")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(led->isChecked());
}

// Damaged [Nastr] values are named, their controls locked (no substitute is
// offered), and OK of another change writes them back as they stand.
TEST_F(ProjectWindowTest, DamagedSettingsAreShownLockedAndKeptByOk) {
    write(QStringLiteral("p.ini"), "[Nastr]\r\nLengthName=20\r\nLengthMess=300\r\nLengthEdIzm=30\r\nYesPoliLang=1\r\n"
                                   "YesAddAttr=yes\r\nIndexProj=1\r\nYesVelmar=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    auto* damage = child<QLabel>(w, "NastrDamage");
    EXPECT_TRUE(damage->isVisible());
    for (const char* shown : {"LengthMess = \"300\"", "LengthEdIzm = \"30\"", "YesAddAttr = \"yes\"", "p.ini"})
        EXPECT_TRUE(damage->text().contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(child<QSpinBox>(w, "LengthMess")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(w, "LengthEdIzm")->isEnabled());
    EXPECT_EQ(child<QSpinBox>(w, "LengthMess")->text(), QStringLiteral("?"));  // no substitute shown
    EXPECT_FALSE(child<QCheckBox>(w, "YesAddAttr")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>(w, "LengthName")->isEnabled());  // sound and multilingual: editable
    w.refreshState();
    EXPECT_FALSE(child<QPushButton>(w, "btnNastr")->isEnabled());  // nothing changed
    EXPECT_FALSE(child<QSpinBox>(w, "LengthMess")->isEnabled());   // the timer keeps it locked
    child<QCheckBox>(w, "YesBaseID")->setChecked(true);
    w.refreshState();
    ASSERT_TRUE(child<QPushButton>(w, "btnNastr")->isEnabled());
    child<QPushButton>(w, "btnNastr")->click();
    const QByteArray ini = read(QStringLiteral("p.ini"));
    for (const char* kept : {"\nLengthMess=300\r\n", "\nLengthEdIzm=30\r\n", "\nYesAddAttr=yes\r\n", "\nYesBaseID=1\r\n",
                             "\nLengthName=20\r\n"})
        EXPECT_TRUE(ini.contains(kept)) << kept << ini.toStdString();
}

TEST_F(ProjectWindowTest, SettingsInAnotherEncodingAreShownAndNotApplied) {
    const QByteArray bom = "\xEF\xBB\xBF[Nastr]\r\nIndexProj=2\r\n";
    write(QStringLiteral("p.ini"), bom);
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    EXPECT_TRUE(child<QLabel>(w, "NastrDamage")->text().contains(QStringLiteral("UTF-8")));
    EXPECT_FALSE(child<QComboBox>(w, "ComBoxProj")->isEnabled());
    child<QComboBox>(w, "ComBoxProj")->setCurrentIndex(3);
    w.refreshState();
    EXPECT_FALSE(child<QPushButton>(w, "btnNastr")->isEnabled());
    w.applySettings();
    EXPECT_EQ(read(QStringLiteral("p.ini")), bom);
}

TEST_F(ProjectWindowTest, ButtonsDoubleClicksAndDeletePostToTheMainWindow) {
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    child<QPushButton>(w, "btnRow2")->click();
    EXPECT_EQ(w.selection().row, 2);
    auto* grid = child<QTableWidget>(w, "StringGrid1");
    // A language row while its button is locked: nothing.
    Q_EMIT grid->cellDoubleClicked(4, 0);
    Q_EMIT grid->cellDoubleClicked(1, 0);
    w.selectRow(0);
    QTest::keyClick(grid, Qt::Key_Delete);
    const auto msgs = ui.sink.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].msg, 1026);
    EXPECT_EQ(msgs[0].wParam, 0);
    EXPECT_EQ(msgs[0].lParam, 2);
    EXPECT_EQ(msgs[1].lParam, 1);
    EXPECT_EQ(msgs[2].wParam, 1);
    EXPECT_EQ(msgs[2].lParam, 0);
    EXPECT_FALSE(msgs[0].sent);
    EXPECT_EQ(w.selection().text, QStringLiteral("a.net"));
}

// "OK" gives the project the console version of the type it takes, across
// the console kinds both ways, in a saved project as in a new one; after it
// nothing is asked at close. A file whose version disagrees with its type
// enables "OK" but asks nothing: the user changed nothing.
TEST_F(ProjectWindowTest, OkGivesTheConsoleVersionOfTheTypeAndAsksOnlyAfterAChange) {
    write(QStringLiteral("p.ini"), "[Nastr]\r\nIndexProj=1\r\nYesVelmar=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    auto* type = child<QComboBox>(w, "ComBoxProj");
    for (const int kind : {5, 1, 5, 0, 5, 4}) {
        SCOPED_TRACE(kind);
        type->setCurrentIndex(kind);
        w.refreshState();
        ASSERT_TRUE(w.applySettings());
        const bool console = kind == 5;
        EXPECT_EQ(model().ProjectNastr.VerForZuro07, console ? 1 : 0);
        EXPECT_TRUE(read(QStringLiteral("p.ini")).contains(console ? "VerForZuro07=1\r\n" : "VerForZuro07=0\r\n"));
        // Read back as the next opening and build read it: the same version.
        ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
        EXPECT_EQ(model().ProjectNastr.VerForZuro07, console ? 1 : 0);
        w.refreshState();
        EXPECT_FALSE(child<QPushButton>(w, "btnNastr")->isEnabled());
    }
    ui.dialogs.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();

    // A console type written with the version off: "OK" puts it right, the
    // close asks nothing.
    write(QStringLiteral("p.ini"), "[Nastr]\r\nIndexProj=5\r\nYesSPO_Zuro07=1\r\nVerForZuro07=0\r\nYesLedName=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    ProjectWindow again(projectFileState().ProjectPath);
    again.show();
    model().ProjectNastr.VerForZuro07 = 0;  // as a build's reread of the file leaves it
    again.refreshState();
    EXPECT_TRUE(child<QPushButton>(again, "btnNastr")->isEnabled());
    EXPECT_TRUE(again.close());
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// A change of type asks the former type's lists to be let go first (a "no"
// keeps the type and writes nothing), then hands the new type its own.
TEST_F(ProjectWindowTest, TypeChangeLeavesTheFormerTypesListsFirst) {
    write(QStringLiteral("p.ini"), "[Nastr]\r\nIndexProj=5\r\nYesSPO_Zuro07=1\r\nVerForZuro07=1\r\nYesLedName=1\r\n");
    ASSERT_TRUE(OpenProjectFile(path(QStringLiteral("p.pjk"))));
    const QByteArray before = read(QStringLiteral("p.ini"));
    QList<int> left, entered;
    bool letGo = false;
    projectTypeHooks().leave = [&](int from) {
        left << from;
        return letGo;
    };
    projectTypeHooks().enter = [&](int to) { entered << to; };
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    child<QComboBox>(w, "ComBoxProj")->setCurrentIndex(1);
    EXPECT_FALSE(w.applySettings());
    EXPECT_EQ(model().ProjectNastr.IndexProj, 5);
    EXPECT_EQ(read(QStringLiteral("p.ini")), before);
    EXPECT_TRUE(entered.isEmpty());
    letGo = true;
    EXPECT_TRUE(w.applySettings());
    EXPECT_EQ(model().ProjectNastr.IndexProj, 1);
    EXPECT_EQ(left, (QList<int>{5, 5}));
    EXPECT_EQ(entered, QList<int>{1});
    // Another setting changed alone leaves the type's lists be.
    child<QCheckBox>(w, "YesBaseID")->setChecked(true);
    EXPECT_TRUE(w.applySettings());
    EXPECT_EQ(entered, QList<int>{1});
    projectTypeHooks() = {};
    w.close();
}

TEST_F(ProjectWindowTest, TypeTheListCannotShowKeepsItsConsoleFlag) {
    model().ProjectNastr.IndexProj = 6;
    model().ProjectNastr.VerForZuro07 = 1;
    ProjectWindow w(projectFileState().ProjectPath);
    w.show();
    EXPECT_EQ(child<QComboBox>(w, "ComBoxProj")->currentIndex(), -1);
    EXPECT_EQ(model().ProjectNastr.VerForZuro07, 1);
}

}  // namespace
}  // namespace movra::test
