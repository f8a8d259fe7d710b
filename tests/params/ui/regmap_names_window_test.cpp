// The table names editor offscreen: adding, renaming, deleting, moving and
// clearing tables, the default names and the setpoint-menu tables, and the
// three refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "params/ui/regmap_names_window.h"
#include "../regmap_fixture.h"

namespace movra::test {
namespace {

class TableNamesTest : public RegMapTest {
protected:
    QStringList names() const {
        QStringList r;
        for (const TStr_tab& t : regMap().MassStrTab) r << t.NameTab;
        return r;
    }
    void setTables(const QStringList& n) {
        regMap().MassStrTab.clear();
        for (const QString& s : n) regMap().MassStrTab.push_back(TStr_tab{0, s, {TSpisParam{.Gr = 1, .NGr = 1}}});
        regMap().CountStrTab = std::int32_t(n.size());
    }
    QStringList messages() const {
        QStringList r;
        for (const DialogRecord& d : ui.dialogs.records()) r << d.text;
        return r;
    }
};

TEST_F(TableNamesTest, AddAndEditRefuseEmptyAndRepeatedNamesLetterCaseCounts) {
    setTables({QStringLiteral(u"Привод")});
    TableNamesWindow w;
    w.show();
    EXPECT_TRUE(w.memo()->isVisible());
    struct Case {
        const char16_t* name;
        bool edit;
        const char16_t* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {u"", false, u"Заполните поле наименование таблицы!"},
        {u"Привод", false, u"Наименование повторяется!"},
        {u"привод", false, nullptr},  // differs in letter case only: another table
        {u"", true, u"Заполните поле наименование таблицы!"},
    };
    for (const Case& c : cases) {
        ui.dialogs.clear();
        w.nameEdit()->setText(QString::fromUtf16(c.name));
        c.edit ? w.editName() : w.addTyped();
        EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf16(c.message)} : QStringList{})
            << QString::fromUtf16(c.name).toStdString();
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral(u"Привод"), QStringLiteral(u"привод")}));
    EXPECT_EQ(regMap().CountStrTab, 2);
    EXPECT_EQ(w.tables()->currentIndex(), 1);  // the new table is selected
    EXPECT_EQ(w.memo()->toPlainText(), QStringLiteral(u"Привод\nпривод"));

    // "Edit" of the selected table without changing its name is refused too.
    ui.dialogs.clear();
    w.tables()->setCurrentIndex(0);
    w.nameEdit()->setText(QStringLiteral(u"Привод"));
    w.editName();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Наименование повторяется!")});
    // A new name renames it; its entries stay; the same table stays selected.
    w.tables()->setCurrentIndex(0);
    w.nameEdit()->setText(QStringLiteral(u"Сеть"));
    w.editName();
    EXPECT_EQ(names(), (QStringList{QStringLiteral(u"Сеть"), QStringLiteral(u"привод")}));
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 1u);
    EXPECT_EQ(w.tables()->currentIndex(), 0);
    EXPECT_TRUE(w.nameEdit()->text().isEmpty());

    // A name that does not survive the 8-bit code page compares as its 8-bit text.
    w.nameEdit()->setText(QStringLiteral(u"A\u4E00"));
    w.addTyped();
    ui.dialogs.clear();
    w.nameEdit()->setText(QStringLiteral(u"A\u4E8C"));
    w.addTyped();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Наименование повторяется!")});
}

TEST_F(TableNamesTest, DeleteAndMoveAtTheEnds) {
    setTables({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    regMap().MassStrTab[2].SpisParam.push_back(TSpisParam{.Gr = 9, .NGr = 9});
    TableNamesWindow w;
    w.show();
    // Without a selection nothing changes.
    w.deleteTable();
    w.moveUp();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));

    w.tables()->setCurrentIndex(0);
    w.moveUp();  // first one up: nothing
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    w.tables()->setCurrentIndex(2);
    w.moveDown();  // last one down: nothing
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    w.moveUp();  // C with its entries moves up and stays selected
    EXPECT_EQ(names(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(regMap().MassStrTab[1].SpisParam.size(), 2u);
    EXPECT_EQ(w.tables()->currentIndex(), 1);
    w.moveDown();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(w.tables()->currentIndex(), 2);

    // Deleting the last of three selects the new last one.
    w.deleteTable();
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    EXPECT_EQ(regMap().CountStrTab, 2);
    EXPECT_EQ(w.tables()->currentIndex(), 1);
    w.tables()->setCurrentIndex(0);
    w.deleteTable();
    EXPECT_EQ(names(), (QStringList{"B"}));
    EXPECT_EQ(w.tables()->currentIndex(), 0);
    // Deleting the only table leaves nothing selected and hides the memo.
    w.deleteTable();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(regMap().CountStrTab, 0);
    EXPECT_EQ(w.tables()->currentIndex(), -1);
    EXPECT_FALSE(w.memo()->isVisible());
}

TEST_F(TableNamesTest, DefaultNamesMenuTablesAndClearAll) {
    const QStringList& defaults = DefaultRegMapTableNames();
    ASSERT_EQ(defaults.size(), 48);
    EXPECT_EQ(defaults[2], QStringLiteral(u"Текущие параметры "));
    EXPECT_EQ(defaults[6], QStringLiteral(u"Настройка сигнализации \"Перегрузка\""));
    EXPECT_EQ(defaults[47], QStringLiteral(u"Связь с ADAM-4069"));

    setTables({defaults[5], QStringLiteral(u"Привод. Сеть")});
    regMap().MassGrMenu = {TSpisMassGrMenu{QStringLiteral(u"Привод. Сеть"), 2, {}},
                           TSpisMassGrMenu{QStringLiteral(u"Привод. Двигатель"), 3, {}}};
    TableNamesWindow w;
    w.show();
    EXPECT_TRUE(w.clearAllButton()->isVisible());
    EXPECT_TRUE(w.addTreeButton()->isVisible());
    EXPECT_FALSE(w.addAllDefaultButton()->isVisible());
    EXPECT_EQ(w.defaults()->count(), 48);
    EXPECT_EQ(w.defaults()->currentText(), defaults[0]);

    // "Add" from the default list: the first item, then a repeat, then an empty text.
    w.addDefault();
    w.addDefault();
    w.defaults()->setEditText(QString());
    w.addDefault();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral(u"Наименование повторяется!"),
                                       QStringLiteral(u"Выберите наименование таблицы!")}));
    EXPECT_EQ(names().size(), 3);

    // "Add Tree" twice: the menu tables once; the one added by hand stays single.
    w.addTree();
    w.addTree();
    EXPECT_EQ(names(), (QStringList{defaults[5], QStringLiteral(u"Привод. Сеть"), defaults[0],
                                    QStringLiteral(u"Привод. Двигатель")}));
    EXPECT_EQ(w.tables()->currentIndex(), 3);

    // The hidden "Add all default": the missing defaults in list order.
    w.addAllDefaultButton()->click();
    ASSERT_EQ(names().size(), 2 + 48);
    EXPECT_EQ(names()[4], defaults[1]);
    EXPECT_EQ(names()[5], defaults[2]);
    EXPECT_EQ(names()[6], defaults[3]);
    EXPECT_EQ(names()[7], defaults[4]);
    EXPECT_EQ(names()[8], defaults[6]);
    EXPECT_EQ(names().last(), defaults[47]);
    EXPECT_EQ(regMap().CountStrTab, 50);
    EXPECT_EQ(w.tables()->currentIndex(), 49);

    // "Clear all" says what it does and asks first: "Нет" keeps every table.
    EXPECT_TRUE(w.clearAllButton()->toolTip().contains(QStringLiteral(u"всех таблиц")));
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    w.clearAllButton()->click();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Удалить все таблицы карты регистров (50) вместе с их записями?"));
    EXPECT_EQ(names().size(), 50);
    ui.dialogs.queue(id::Yes);
    w.clearAllButton()->click();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(regMap().CountStrTab, 0);
}

TEST_F(TableNamesTest, DeleteInTheMemoRenamesAndEscapeCloses) {
    setTables({QStringLiteral("A"), QStringLiteral("B")});
    TableNamesWindow w;
    w.show();
    w.tables()->setCurrentIndex(1);
    w.nameEdit()->setText(QStringLiteral("Z"));
    QTest::keyClick(w.memo(), Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"A", "Z"}));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}


// The memo is hidden while there is no table; the controls beside it keep
// their places when the first table is added (and after the last is cleared).
TEST_F(TableNamesTest, ControlsStayInPlaceWhenTheFirstTableIsAdded) {
    setTables({});
    TableNamesWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.memo()->isVisible());
    const auto places = [&] {
        QList<QRect> r;
        for (QWidget* c : {static_cast<QWidget*>(w.tables()), static_cast<QWidget*>(w.nameEdit()),
                           static_cast<QWidget*>(w.defaults())})
            r << QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
        return r;
    };
    const QList<QRect> before = places();
    w.nameEdit()->setText(QStringLiteral(u"Привод"));
    w.addTyped();
    QApplication::processEvents();
    ASSERT_EQ(names(), QStringList{QStringLiteral(u"Привод")});
    EXPECT_TRUE(w.memo()->isVisible());
    EXPECT_EQ(places(), before);
    ui.dialogs.queue(id::Yes);
    w.clearAll();
    QApplication::processEvents();
    EXPECT_FALSE(w.memo()->isVisible());
    EXPECT_EQ(places(), before);
}

}  // namespace
}  // namespace movra::test
