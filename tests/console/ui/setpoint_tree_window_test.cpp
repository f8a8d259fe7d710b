// The console setpoint tree window offscreen: the element editor and what it
// stores, the file-number and functional dialogs, the popup's items, drags
// among siblings, the save's renumbering and the close.
#include <gtest/gtest.h>

#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/ui/project_windows.h"
#include "console/ui/setpoint_tree_window.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

// A group with a number, a name and flags; mega marks it as a menu (megagroup), and HasComp is 1,
// which keeps the element editor enabled in the popup.
TGroup grp(int gr, const char16_t* name, bool mega = false, int flags = 15) {
    TGroup g;
    g.Gr = std::uint8_t(gr);
    g.Name = QString::fromUtf16(name);
    g.IsMenu = mega ? 1 : 0;
    g.Flags = std::uint8_t(flags);
    g.HasComp = 1;
    return g;
}

// A parameter of group gr, numbered num, with the name "P" followed by its number.
TParam prm(int gr, int num) {
    TParam p;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = 3;
    p.FullName = QStringLiteral("P%1").arg(num);
    return p;
}

class PultTreeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three plain groups, a journal megagroup numbered 9, four parameters (two in group 3) and
        // one journal record numbered 4; LengthName 16 becomes the name edit's length limit.
        model().reset();
        derivedTables() = DerivedTables{};
        PultTreeChanged() = false;
        auto& m = model();
        m.TblGroup = {grp(1, u"Один"), grp(2, u"Два"), grp(3, u"Три"),
                      grp(9, u"Журналы", true, makeFlags(7, pultkind::Journal))};
        m.TblParam = {prm(1, 1), prm(2, 1), prm(3, 1), prm(3, 2)};
        m.TblParamRes = m.TblParam;
        m.TblJrnRec = {TJrnRec{4, QStringLiteral(u"Аварии"), 3, {}, 0, QStringLiteral("h"), 7}};
        m.ProjectNastr.LengthName = 16;
    }
    // The dialog runner and the netlist are reset, so a later window neither calls a lambda from
    // this test nor sees the component links one test builds.
    void TearDown() override {
        PultTreeWindow::dialogRunner() = nullptr;
        resetNetlist();
        model().reset();
        derivedTables() = DerivedTables{};
        PultTreeChanged() = false;
    }
    // Answers the next dialog: `act` fills it, then OK or Cancel.
    static void answer(std::function<void(QDialog&)> act, bool ok) {
        // The dialog is never shown: act edits it in place and the chosen result stands in for
        // exec's return value.
        PultTreeWindow::dialogRunner() = [act, ok](QDialog& d) {
            if (act) act(d);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    // The column-0 text of each top-level item, in tree order.
    static QStringList topTexts(const PultTreeWindow& w) {
        QStringList out;
        for (int i = 0; i < w.tree()->topLevelItemCount(); ++i) out << w.tree()->topLevelItem(i)->text(0);
        return out;
    }
    ScopedUi ui;
};

TEST_F(PultTreeWindowTest, ElementEditorStoresGroupAndRecordEdits) {
    PultTreeWindow w;
    // The four groups are top-level items, and the first is selected when the window is built.
    ASSERT_EQ(w.tree()->topLevelItemCount(), 4);
    EXPECT_EQ(w.tree()->currentItem(), w.tree()->topLevelItem(0));

    // OK without a change stores nothing and marks nothing.
    QString caption;
    // The caption is the element's name followed by its two-digit number.
    answer([&](QDialog& d) { caption = d.windowTitle(); }, true);
    w.N10Click();
    EXPECT_EQ(caption, QStringLiteral(u"Один 01"));
    EXPECT_FALSE(PultTreeChanged());

    // Name, help in two lines, visibility and kind; choosing kind 0 gives 1.
    answer([](QDialog& dlg) {
        auto& d = static_cast<PultElementEditor&>(dlg);
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral(u"Один"));
        EXPECT_EQ(d.nameEdit()->maxLength(), 16);
        d.nameEdit()->setText(QStringLiteral(u"  Первая  "));
        d.textEdit()->setPlainText(QStringLiteral("ab\ncd ") + QString(200, QLatin1Char('x')));
        d.visibility(1)->setChecked(false);
        d.kindList()->setCurrentIndex(2);
        Q_EMIT d.kindList()->activated(0);
    }, true);
    w.N10Click();
    const TGroup& g = model().TblGroup[0];
    EXPECT_EQ(g.Name, QStringLiteral(u"Первая"));
    EXPECT_EQ(g.Help.size(), 127);  // 128 characters less the line break
    // The line break is dropped, and "ab" runs straight into "cd x".
    EXPECT_TRUE(g.Help.startsWith(QStringLiteral("abcd x")));
    EXPECT_EQ(g.Flags, makeFlags(5, pultkind::ParamMenu));
    // The tree text is the number, then the trimmed name.
    EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral(u"01 Первая"));
    // The flags kept on the tree item match the table after the edit.
    EXPECT_EQ(PultTreeWindow::selected(w.tree()->topLevelItem(0)), g.Flags);
    EXPECT_TRUE(PultTreeChanged());

    // A journal record under its megagroup; its kind list is disabled.
    PultTreeChanged() = false;
    // The journal record sits as the first child of the megagroup at top-level position 3.
    QTreeWidgetItem* rec = w.tree()->topLevelItem(3)->child(0);
    ASSERT_EQ(rec->text(0), QStringLiteral(u"04 Аварии"));
    w.tree()->setCurrentItem(rec);
    answer([&](QDialog& dlg) {
        auto& d = static_cast<PultElementEditor&>(dlg);
        caption = d.windowTitle();
        EXPECT_FALSE(d.kindList()->isEnabled());
        d.nameEdit()->setText(QStringLiteral(u"Пуски"));
        d.visibility(2)->setChecked(false);
    }, true);
    w.N10Click();
    EXPECT_EQ(caption, QStringLiteral(u"Аварии 04"));
    EXPECT_EQ(model().TblJrnRec[0].Name, QStringLiteral(u"Пуски"));
    // Help was not edited and stays "h"; unchecking visibility 2 clears the value 4 of the flags,
    // leaving 3.
    EXPECT_EQ(model().TblJrnRec[0].Help, QStringLiteral("h"));
    EXPECT_EQ(model().TblJrnRec[0].Flags, 3);
    EXPECT_EQ(rec->text(0), QStringLiteral(u"04 Пуски"));
    EXPECT_TRUE(PultTreeChanged());

    // Cancel changes nothing.
    PultTreeChanged() = false;
    // A rejected dialog discards the name typed into it.
    answer([](QDialog& dlg) { static_cast<PultElementEditor&>(dlg).nameEdit()->setText(QStringLiteral("Z")); }, false);
    w.N10Click();
    EXPECT_EQ(model().TblJrnRec[0].Name, QStringLiteral(u"Пуски"));
    EXPECT_FALSE(PultTreeChanged());
}

TEST_F(PultTreeWindowTest, ElementEditorRefusesAnEmptyNameAndNamesCharactersCp1251Lacks) {
    PultTreeWindow w;
    // The refused name brings the dialog back holding every edit; Cancel
    // there changes nothing.
    QStringList seen;
    int runs = 0;
    // The first run accepts a blank name with new help; the second records what the reopened
    // dialog shows, then cancels.
    PultTreeWindow::dialogRunner() = [&](QDialog& dlg) {
        auto& e = static_cast<PultElementEditor&>(dlg);
        if (++runs == 1) {
            e.nameEdit()->setText(QStringLiteral("   "));
            e.textEdit()->setPlainText(QStringLiteral(u"Новая справка"));
            return int(QDialog::Accepted);
        }
        seen << e.nameEdit()->text() << e.textEdit()->toPlainText();
        return int(QDialog::Rejected);
    };
    w.N10Click();
    // The refusal reopened the dialog once, holding both edits, and the cancel left the group and
    // the change mark as they were.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, QStringList({QStringLiteral("   "), QStringLiteral(u"Новая справка")}));
    EXPECT_EQ(model().TblGroup[0].Name, QStringLiteral(u"Один"));
    EXPECT_FALSE(PultTreeChanged());
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Имя элемента не может быть пустым. Изменения не приняты."));
    // Characters CP1251 lacks are named before they turn into "?": No brings
    // the dialog back (Cancel there keeps the old name), Yes takes the new one.
    const QString name = QStringLiteral(u"Уставк中Ω€");
    runs = 0;
    PultTreeWindow::dialogRunner() = [&](QDialog& dlg) {
        static_cast<PultElementEditor&>(dlg).nameEdit()->setText(name);
        return int(++runs == 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    // No to the warning reopens the editor, whose second run cancels.
    ui.dialogs.queue(id::No);
    w.N10Click();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(model().TblGroup[0].Name, QStringLiteral(u"Один"));
    const QString warning = ui.dialogs.texts().last();
    EXPECT_TRUE(warning.contains(QStringLiteral(u"«中Ω»"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral(u"ФОП с Unicode"))) << warning.toStdString();
    runs = 0;
    // Yes takes the name at once, so the editor runs only once.
    ui.dialogs.queue(id::Yes);
    w.N10Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(model().TblGroup[0].Name, name);
    EXPECT_TRUE(PultTreeChanged());
    PultTreeChanged() = false;

    // Mended in the dialog that came back: the name and the help are both taken.
    runs = 0;
    // The first run blanks the name and is refused; the second supplies a name, and the help typed
    // in the first run is kept with it.
    PultTreeWindow::dialogRunner() = [&](QDialog& dlg) {
        auto& e = static_cast<PultElementEditor&>(dlg);
        if (++runs == 1) {
            e.nameEdit()->clear();
            e.textEdit()->setPlainText(QStringLiteral(u"Новая справка"));
        } else {
            e.nameEdit()->setText(QStringLiteral(u"Первая"));
        }
        return int(QDialog::Accepted);
    };
    w.N10Click();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(model().TblGroup[0].Name, QStringLiteral(u"Первая"));
    EXPECT_EQ(model().TblGroup[0].Help, QStringLiteral(u"Новая справка"));
    EXPECT_TRUE(PultTreeChanged());
}

// A group that holds a journal record is always "Журнал": another kind is
// refused, and the dialog comes back showing the kind the group has, every
// other edit as typed; Cancel there changes nothing, OK takes the rest.
TEST_F(PultTreeWindowTest, ARefusedKindComesBackAsTheGroupsOwnKind) {
    // Group "Два" is linked to the journal record: its pin 2 net is the record's pin 1 net.
    auto& comps = netlist().TblOpisComponentAll;
    // Component 0's pin 2 and component 1's pin 1 share a net, so group "Два" (component 0) holds
    // the journal record (component 1).
    comps.resize(2);
    comps[0].setPinNet(2, QStringLiteral("JRN_NET"));
    comps[1].setPinNet(1, QStringLiteral("JRN_NET"));
    model().TblGroup[1].CompIndex = 0;
    model().TblGroup[1].Flags = std::uint8_t(makeFlags(7, pultkind::Journal));
    model().TblJrnRec[0].CompIndex = 1;
    PultTreeWindow w;
    w.tree()->setCurrentItem(w.tree()->topLevelItem(1));
    // The same window and group serve both rounds; the Cancel round changes nothing, so the OK
    // round starts from the original name and flags.
    for (const bool takeTheRest : {false, true}) {
        SCOPED_TRACE(takeTheRest ? "OK" : "Cancel");
        std::vector<int> kindShown;
        QStringList nameShown;
        bool userShown = true;
        int runs = 0;
        PultTreeWindow::dialogRunner() = [&](QDialog& dlg) {
            auto& d = static_cast<PultElementEditor&>(dlg);
            kindShown.push_back(d.kindList()->currentIndex());
            if (++runs == 1) {
                d.nameEdit()->setText(QStringLiteral(u"Токи"));
                d.visibility(2)->setChecked(false);
                // Picking the parameter-menu kind is what gets refused.
                d.kindList()->setCurrentIndex(pultkind::ParamMenu);
                return int(QDialog::Accepted);
            }
            nameShown << d.nameEdit()->text();
            userShown = d.visibility(2)->isChecked();
            return int(takeTheRest ? QDialog::Accepted : QDialog::Rejected);
        };
        ui.dialogs.clear();
        w.N10Click();
        EXPECT_EQ(runs, 2);
        // Both runs show Journal: the first because that is the group's kind, the second because
        // the refused kind is put back.
        EXPECT_EQ(kindShown, (std::vector<int>{pultkind::Journal, pultkind::Journal}));
        EXPECT_EQ(nameShown, QStringList{QStringLiteral(u"Токи")});
        EXPECT_FALSE(userShown);
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Группа 02 Два содержит журнальные записи: ее вид всегда "
                                                        u"«Журнал», сборка и сохранение дерева ставят его заново. Вид "
                                                        u"«Меню параметров привода» не принят."));
        const TGroup& g = model().TblGroup[1];
        EXPECT_EQ(g.Name, takeTheRest ? QStringLiteral(u"Токи") : QStringLiteral(u"Два"));
        // On OK the visibility edit survives the refusal: 7 becomes 3, and the kind stays Journal.
        EXPECT_EQ(g.Flags, takeTheRest ? makeFlags(3, pultkind::Journal) : makeFlags(7, pultkind::Journal));
        EXPECT_EQ(PultTreeWindow::selected(w.tree()->topLevelItem(1)), g.Flags);
        EXPECT_EQ(PultTreeChanged(), takeTheRest);
    }
}

TEST_F(PultTreeWindowTest, PopupItemsByNode) {
    PultTreeWindow w;
    // Encodes the menu state as "10" plus "+" or "-" for N10 visible and enabled, then "2" or "-"
    // for N2 and "3" or "-" for N3.
    auto shown = [&](QTreeWidgetItem* node) {
        w.tree()->setCurrentItem(node);
        w.PopupMenu1Popup();
        return QStringLiteral("%1%2 %3 %4")
            .arg(w.n10()->isVisible() ? "10" : "-", w.n10()->isEnabled() ? "+" : "-", w.n2()->isVisible() ? "2" : "-",
                 w.n3()->isVisible() ? "3" : "-");
    };
    EXPECT_EQ(shown(w.tree()->topLevelItem(0)), QStringLiteral("10+ - -"));  // one version: no N2
    EXPECT_EQ(shown(w.tree()->topLevelItem(3)), QStringLiteral("10+ - 3"));  // journal megagroup
    EXPECT_EQ(shown(w.tree()->topLevelItem(3)->child(0)), QStringLiteral("10+ - -"));  // record
    EXPECT_EQ(shown(w.tree()->topLevelItem(2)->child(0)), QStringLiteral("10- - -"));  // parameter
    model().TblGroup[1].HasComp = 0;
    // Without a component the group's editor item is shown but disabled.
    EXPECT_EQ(shown(w.tree()->topLevelItem(1)), QStringLiteral("10- - -"));
}

TEST_F(PultTreeWindowTest, FileNumberAndFunctionalDialogs) {
    PultTreeWindow w;
    w.tree()->setCurrentItem(w.tree()->topLevelItem(3));
    model().TblGroup[3].NUMFILE = 7;
    int shownValue = -1;
    struct Case {
        int value;
        bool ok;
        int stored;
        bool changed;
    };
    // The same value with OK stores nothing; 300 comes with Cancel, so 7 stays; the maximum 65535
    // with OK is stored and marks a change.
    for (const Case& c : {Case{7, true, 7, false}, Case{300, false, 7, false}, Case{65535, true, 65535, true}}) {
        PultTreeChanged() = false;
        answer([&](QDialog& dlg) {
            auto& d = static_cast<InputNumFileDialog&>(dlg);
            EXPECT_EQ(d.windowTitle(), QStringLiteral(u"Номер файла"));
            EXPECT_EQ(d.editNumFile()->maximum(), 65535);
            shownValue = d.editNumFile()->value();
            d.editNumFile()->setValue(c.value);
        }, c.ok);
        w.N3Click();
        // Each dialog opens on 7, the value stored before it; only the last case stores anything
        // else.
        EXPECT_EQ(shownValue, 7);
        EXPECT_EQ(model().TblGroup[3].NUMFILE, c.stored);
        EXPECT_EQ(PultTreeChanged(), c.changed);
    }

    // The functional boxes come from the version list when shown, also in a
    // dialog made before the project (with more versions) was opened.
    SelectVerDialog early;
    derivedTables().ListVer = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    derivedTables().CountVer = 3;
    early.show();
    EXPECT_TRUE(early.box(2)->isVisible());
    EXPECT_EQ(early.box(2)->text(), QStringLiteral("C"));
    early.hide();

    w.tree()->setCurrentItem(w.tree()->topLevelItem(2));  // group 3 at position 2
    // VERPO 1 is box 0; with box 0 off and box 2 on the word becomes 4, copied to the VER of both
    // parameters of group 3 and to no other group's parameters.
    model().TblGroup[2].VERPO = 1;
    for (bool ok : {false, true}) {
        PultTreeChanged() = false;
        answer([](QDialog& dlg) {
            auto& d = static_cast<SelectVerDialog&>(dlg);
            EXPECT_TRUE(d.box(0)->isChecked());
            d.box(0)->setChecked(false);
            d.box(2)->setChecked(true);
        }, ok);
        w.N2Click();
        EXPECT_EQ(model().TblGroup[2].VERPO, ok ? 4 : 1);
        EXPECT_EQ(model().TblParam[2].VER, ok ? 4 : 0);
        EXPECT_EQ(model().TblParam[3].VER, ok ? 4 : 0);
        EXPECT_EQ(model().TblParam[1].VER, 0);  // group 2, position 1
        EXPECT_EQ(PultTreeChanged(), ok);
        if (ok) break;
        // After the Cancel round VERPO is set back to 1 for the OK round.
        model().TblGroup[2].VERPO = 1;
    }
    // A group without parameters: its own word changed is the edit, asked
    // about at close like any other.
    model().TblParam.erase(model().TblParam.begin());  // group 1's only one
    model().TblParamRes = model().TblParam;
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    model().TblGroup[0].VERPO = 1;
    PultTreeChanged() = false;
    answer([](QDialog& dlg) { static_cast<SelectVerDialog&>(dlg).box(1)->setChecked(true); }, true);
    w.N2Click();
    // Box 1 is added to box 0 already set: 2 | 1 gives 3.
    EXPECT_EQ(model().TblGroup[0].VERPO, 2 | 1);
    EXPECT_TRUE(PultTreeChanged());
}

TEST_F(PultTreeWindowTest, DragsAmongSiblingsAndRefusedDrags) {
    PultTreeWindow w;
    auto top = [&](int i) { return w.tree()->topLevelItem(i); };
    // First onto third: last of the three; third onto first: first.
    w.tree()->setCurrentItem(top(0));
    // A drop onto a sibling moves the current item to it: from above it lands after the target,
    // from below before it.
    EXPECT_TRUE(w.TreeViewPultDragDrop(top(2)));
    EXPECT_EQ(topTexts(w).mid(0, 3), (QStringList{QStringLiteral(u"02 Два"), QStringLiteral(u"03 Три"), QStringLiteral(u"01 Один")}));
    EXPECT_TRUE(PultTreeChanged());
    w.tree()->setCurrentItem(top(2));
    EXPECT_TRUE(w.TreeViewPultDragDrop(top(0)));
    EXPECT_EQ(topTexts(w).mid(0, 3), (QStringList{QStringLiteral(u"01 Один"), QStringLiteral(u"02 Два"), QStringLiteral(u"03 Три")}));

    PultTreeChanged() = false;
    w.tree()->setCurrentItem(top(0));
    // A drop onto an item with another parent, onto a parameter or onto nothing is refused, and
    // none of them marks a change.
    EXPECT_FALSE(w.TreeViewPultDragDrop(top(2)->child(0)));  // another parent
    w.tree()->setCurrentItem(top(2)->child(0));
    EXPECT_FALSE(w.TreeViewPultDragDrop(top(2)->child(1)));  // a parameter
    EXPECT_FALSE(w.TreeViewPultDragDrop(nullptr));
    EXPECT_FALSE(PultTreeChanged());
}

TEST_F(PultTreeWindowTest, SaveNumbersInTreeOrderAndCloseAsksOnlyAfterChanges) {
    auto w = std::make_unique<PultTreeWindow>();
    w->tree()->setCurrentItem(w->tree()->topLevelItem(2));
    // Group 3 is moved to the front, so the tree order differs from the table order before the
    // save.
    ASSERT_TRUE(w->TreeViewPultDragDrop(w->tree()->topLevelItem(0)));
    int images = 0;
    // The hook counts calls and reports success; it is cleared right after the save, so no later
    // save calls a lambda capturing this test's local.
    pultTreeHooks().makeImages = [&] { return ++images, true; };
    w->sbSaveClick();
    pultTreeHooks() = PultTreeHooks{};
    EXPECT_EQ(images, 1);
    const auto& g = model().TblGroup;
    EXPECT_EQ(g[0].Name, QStringLiteral(u"Три"));
    EXPECT_EQ(g[1].Name, QStringLiteral(u"Один"));
    // The save sorts the table into tree order and renumbers Order from 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[std::size_t(i)].Order, i + 1);
    EXPECT_EQ(topTexts(*w).first(), QStringLiteral(u"03 Три"));  // rebuilt from the sorted table

    // Esc is the ×: the close asks, and "Отмена" keeps the window.
    w->show();
    ui.dialogs.queue(id::Cancel);
    // Escape closes the window as the × does; the close asks once, and Cancel keeps the window
    // open.
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(w->isVisible());
    ui.dialogs.clear();
    // The close saves; with the change mark it asks, after No the next window asks again.
    ui.dialogs.queue(id::No);
    // With No the window closes, but the change mark stays set, so the next window's close asks
    // again.
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(PultTreeChanged());
    PultTreeWindow second;
    ui.dialogs.queue(id::No);
    second.close();
    EXPECT_EQ(ui.dialogs.records().size(), 2u);

    PultTreeChanged() = false;
    ui.dialogs.clear();
    // With no change mark the close asks nothing, yet still saves: the Order set to 9 is
    // renumbered back to 1.
    PultTreeWindow third;
    model().TblGroup[0].Order = 9;
    third.close();
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(model().TblGroup[0].Order, 1);  // the save ran
}

}  // namespace
}  // namespace movra::test
