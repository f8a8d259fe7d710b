// The register-map builder offscreen: opening from the file, the grid of a
// table, Delete, "X", sorting, the pickers and the names editor run from it,
// the workbook button and its refusal, closing and the file written then.
#include <gtest/gtest.h>

#include <QDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/value_format.h"
#include "params/regmap_hooks.h"
#include "params/ui/pickers_window.h"
#include "params/ui/column_fit.h"
#include "params/ui/regmap_builder_window.h"
#include "params/ui/regmap_names_window.h"
#include "platform/ini_file.h"
#include "../regmap_fixture.h"

namespace movra::test {
namespace {

// Tables "Сеть" (entries 2/1, 9/9 which resolves to nothing, 2/3) and "B" (empty).
const QByteArray kMap =
    "[Mass_StrSum]\r\nCont_Str=2\r\n"
    "[Mass_StrSum__Mass_Str0]\r\nName=\xD1\xE5\xF2\xFC\r\nCont_SpisParam=3\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=1\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=9\r\nNGr=9\r\n"
    "[Mass_StrSum__Mass_Str0__SpisParam2]\r\nGr=2\r\nNGr=3\r\n"
    "[Mass_StrSum__Mass_Str1]\r\nName=B\r\nCont_SpisParam=0\r\n";

class BuilderTest : public RegMapTest {
protected:
    void SetUp() override {
        RegMapTest::SetUp();
        auto& m = model();
        for (int n = 1; n <= 4; ++n)
            m.TblParam.push_back(makeParam(QStringLiteral("Ust%1").arg(n), QStringLiteral("UST_INT"), 2, n, int16Frmt));
        m.TblParam.push_back(makeParam(QStringLiteral("TekI"), QStringLiteral("TEK_INT"), 3, 7, int16Frmt));
        writeAll(mapPath(), kMap);
        regMapWorkbookHooks() = {};
    }
    void TearDown() override {
        regMapWorkbookHooks() = {};
        RegMapTest::TearDown();
    }
    static QStringList column(const RegMapBuilderWindow& w, int c) {
        QStringList r;
        for (int row = 1; row < w.gridRows(); ++row) r << w.cellText(row, c);
        return r;
    }
    QString savedKey(const QString& section, const QString& key) {
        IniFile ini(mapPath());
        return ini.readString(section, key, QStringLiteral("<none>"));
    }
};

TEST_F(BuilderTest, RegisteredAsStartUpWindows) {
    registerRegMapBuilderWindows();
    for (auto [cls, name] : {std::pair{"TF_ShowKartReg", "F_ShowKartReg"}, std::pair{"TForm_NastrKartReg", "Form_NastrKartReg"}}) {
        const WindowFactory f = startupWindowFactory(QString::fromLatin1(cls));
        ASSERT_TRUE(f) << cls;
        std::unique_ptr<QWidget> w(f(nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        EXPECT_TRUE(qobject_cast<QDialog*>(w.get()));
    }
}

TEST_F(BuilderTest, OpensWithTabsGridAndNamesAnEntryWithoutItsParameter) {
    RegMapBuilderWindow w;
    w.resize(800, 500);
    w.show();
    // The entry whose parameter the project lacks is named at opening, and its
    // row shows its group and number and why the rest is blank.
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"нет в проекте"))) << ui.dialogs.texts()[0].toStdString();
    ui.dialogs.clear();
    EXPECT_EQ(w.width(), 1010);  // narrower springs back
    ASSERT_EQ(w.tabs()->count(), 2);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral(u"Сеть"));
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    EXPECT_EQ(w.StrTabSaved.size(), 2u);
    EXPECT_EQ(w.cellText(0, 0), QStringLiteral(u"Группа"));
    EXPECT_EQ(w.cellText(0, 14), QStringLiteral("Help"));
    ASSERT_EQ(w.gridRows(), 4);
    EXPECT_EQ(column(w, 0)[0], QStringLiteral("2"));
    EXPECT_EQ(column(w, 0)[2], QStringLiteral("2"));
    EXPECT_FALSE(column(w, 0)[1].isEmpty());
    EXPECT_EQ(column(w, 6)[1], QStringLiteral(u"<параметр отсутствует в проекте>"));
    EXPECT_EQ(column(w, 2), (QStringList{"257", "", "259"}));
    EXPECT_EQ(column(w, 3), (QStringList{"$0101", "", "$0103"}));
    EXPECT_EQ(column(w, 4), (QStringList{"1", "", "1"}));
    EXPECT_EQ(column(w, 5), (QStringList{"Read/Write", "", "Read/Write"}));
    EXPECT_EQ(column(w, 12), (QStringList{GetFrmtName(int16Frmt), "", GetFrmtName(int16Frmt)}));
    // The columns by weight: unit = ((1010 - 20 - 25) - 25) / 26 = 36; a
    // column whose head or values need more is as wide as they need.
    EXPECT_GE(w.grid()->columnWidth(0), 36);
    EXPECT_EQ(w.grid()->columnWidth(6), std::max(4 * 36, fittedColumnWidth(w.grid(), 6, false)));
    EXPECT_EQ(w.grid()->columnWidth(14), std::max(5 * 36, fittedColumnWidth(w.grid(), 14, false)));
    const QFontMetrics fm = w.grid()->fontMetrics();
    for (int c = 0; c < 15; ++c)
        EXPECT_GE(w.grid()->columnWidth(c), fm.horizontalAdvance(w.cellText(0, c))) << c;

    // Value texts: three as numbered lines; more than five as the list's name.
    auto& e = regMap().MassStrTab[0].SpisParam;
    e[0].CountText = 3;
    e[0].MassText = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    e[2].CountText = 8;
    e[2].MassText = std::vector<QString>(8, QStringLiteral("x"));
    e[2].NameText = QStringLiteral("Modes");
    w.ShowTabKart(0);
    EXPECT_EQ(w.cellText(1, 13), QStringLiteral(" 0: a\n\r 1: b\n\r 2: c\n\r"));
    EXPECT_EQ(w.cellText(3, 13), QStringLiteral("Modes"));

    // The empty table: one empty row; an index beyond the tabs is refused.
    w.SelectTabKart(1);
    EXPECT_EQ(w.gridRows(), 2);
    EXPECT_EQ(w.cellText(1, 0), QString());
    w.SelectTabKart(-1);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    w.SelectTabKart(2);
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(
                                      u"Недопустимый индекс порта! Необходимо добавить количество вкладок портов на "
                                      u"PageControl1 и перекомпилировать проект! ")});
}

TEST_F(BuilderTest, DeleteOfSelectedRowsThenXThenClosingSaves) {
    writeAll(mapPath(), "[Mass_StrSum]\r\nCont_Str=2\r\n"
                        "[Mass_StrSum__Mass_Str0]\r\nName=A\r\nCont_SpisParam=5\r\n"
                        "[Mass_StrSum__Mass_Str0__SpisParam0]\r\nGr=2\r\nNGr=1\r\n"
                        "[Mass_StrSum__Mass_Str0__SpisParam1]\r\nGr=2\r\nNGr=2\r\n"
                        "[Mass_StrSum__Mass_Str0__SpisParam2]\r\nGr=2\r\nNGr=3\r\n"
                        "[Mass_StrSum__Mass_Str0__SpisParam3]\r\nGr=2\r\nNGr=4\r\n"
                        "[Mass_StrSum__Mass_Str0__SpisParam4]\r\nGr=3\r\nNGr=7\r\n"
                        "[Mass_StrSum__Mass_Str1]\r\nName=B\r\nCont_SpisParam=1\r\n"
                        "[Mass_StrSum__Mass_Str1__SpisParam0]\r\nGr=2\r\nNGr=4\r\n");
    RegMapBuilderWindow w;
    w.show();
    // Grid rows 2 to 4 are entries 1, 2 and 3.
    w.selectGridRows(2, 4);
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    const auto& a = regMap().MassStrTab[0].SpisParam;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].NGr, 1);
    EXPECT_EQ(a[1].NGr, 7);
    EXPECT_EQ(w.gridRows(), 3);

    w.SelectTabKart(1);
    w.clearTable();  // "X": at once, no question
    EXPECT_TRUE(regMap().MassStrTab[1].SpisParam.empty());
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(regMap().MassStrTab.empty());
    EXPECT_TRUE(regMap().MassGrMenu.empty());
    EXPECT_EQ(savedKey(QStringLiteral("Mass_StrSum__Mass_Str1"), QStringLiteral("Cont_SpisParam")), QStringLiteral("0"));
    EXPECT_EQ(savedKey(QStringLiteral("Mass_StrSum__Mass_Str0"), QStringLiteral("Cont_SpisParam")), QStringLiteral("2"));
    EXPECT_EQ(savedKey(QStringLiteral("Mass_StrSum__Mass_Str0__SpisParam1"), QStringLiteral("NGr")), QStringLiteral("7"));
}

// A save at close that fails (the file saved meanwhile in UTF-8, which is
// never written over) names the file and the reason; "Отмена" keeps the
// window with its tables, "OK" lets them go and leaves the file as it is.
TEST_F(BuilderTest, AFailedSaveAtCloseKeepsTheWindowAndItsTables) {
    RegMapBuilderWindow w;
    w.show();
    w.selectGridRows(1, 1);
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    const std::size_t rows = regMap().MassStrTab[0].SpisParam.size();
    const QByteArray utf8 = "\xEF\xBB\xBF" + readAll(mapPath());
    writeAll(mapPath(), utf8);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QDir::toNativeSeparators(mapPath())) &&
                ui.dialogs.texts()[0].contains(QStringLiteral("UTF-8")))
        << ui.dialogs.texts()[0].toStdString();
    ASSERT_FALSE(regMap().MassStrTab.empty());
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), rows);
    ui.dialogs.queue(id::Ok);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readAll(mapPath()), utf8);
}

// At a stop the same failed save asks nothing: the window closes and its
// tables stand in a recovery file of the register map's settings, the
// user's file as it was.
TEST_F(BuilderTest, AStopThatCannotSaveKeepsTheTablesInARecoveryFile) {
    RegMapBuilderWindow w;
    w.show();
    w.selectGridRows(1, 1);
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    const QByteArray utf8 = "\xEF\xBB\xBF" + readAll(mapPath());
    writeAll(mapPath(), utf8);
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    w.close();
    setStopRequestedBySignal(false);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(readAll(mapPath()), utf8);
    const std::vector<RecoveryFile> kept = recoveryFilesOf(projectFileState().ProjectPath);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].tag, QStringLiteral("regmap_settings"));
    // The table "Сеть" without its deleted second entry.
    const IniFile ini(kept[0].path);
    EXPECT_EQ(ini.readString(QStringLiteral("Mass_StrSum__Mass_Str0"), QStringLiteral("Cont_SpisParam"), QString()),
              QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("Mass_StrSum__Mass_Str1"), QStringLiteral("Name"), QString()), QStringLiteral("B"));
    QFile::remove(kept[0].path);
    QFile::remove(recoveryOwnerPath(kept[0].path));
}

TEST_F(BuilderTest, WorkbookAfterARenameIsRefusedClosesAndSavesTheName) {
    std::vector<std::pair<int, bool>> calls;
    RegMapBuilderWindow w;
    w.show();
    // Unchanged names: the workbook hook, unset at first, then called with the frame box.
    w.makeWorkbook();
    EXPECT_TRUE(ui.sink.logLines().join(QString()).contains(QStringLiteral(u"недоступно")));
    regMapWorkbookHooks().createMapRegExcel = [&](int lang, bool frame) {
        calls.emplace_back(lang, frame);
        return true;
    };
    w.frameCells()->setChecked(true);
    w.makeWorkbook();
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{-1, true}}));
    EXPECT_FALSE(w.StrTabChanged());  // no languages: only the names count

    // Rename the first table through the names editor run from the builder.
    w.runModal = [](QDialog& d) {
        auto& names = dynamic_cast<TableNamesWindow&>(d);
        names.show();
        names.tables()->setCurrentIndex(0);
        names.nameEdit()->setText(QStringLiteral("Renamed"));
        names.editName();
        names.close();
    };
    w.editNames();
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("Renamed"));
    EXPECT_TRUE(w.StrTabChanged());
    ui.dialogs.clear();
    w.makeWorkbook();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"В списке наименований таблиц есть изменения!\n\r"
                                                             u"Необходимо перекомпилировать проект для подтягивания в "
                                                             u"языковые структуры наименований!")});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(savedKey(QStringLiteral("Mass_StrSum__Mass_Str0"), QStringLiteral("Name")), QStringLiteral("Renamed"));
}

TEST_F(BuilderTest, PickerAddsToTheCurrentTableAndRefillsTheGrid) {
    RegMapBuilderWindow w;
    w.show();
    w.SelectTabKart(1);
    w.runModal = [](QDialog& d) {
        auto& p = dynamic_cast<ParamPickerWindow&>(d);
        EXPECT_EQ(p.IndexTab, 1);
        EXPECT_EQ(p.ModeASU, 0);
        p.show();
        p.clickRow(4);  // Ust4
        p.addClick();
        p.close();
    };
    w.openPicker(PickerKind::Ust);
    ASSERT_EQ(regMap().MassStrTab[1].SpisParam.size(), 1u);
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
    EXPECT_EQ(w.cellText(1, 2), QStringLiteral("260"));
}

TEST_F(BuilderTest, AFileThatDoesNotDecodeLeavesTheWindowWithoutTabs) {
    writeAll(mapPath(), "[Mass_StrSum]\r\nCont_Str=two\r\n");
    RegMapBuilderWindow w;
    w.show();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"[Mass_StrSum] Cont_Str = \"two\": не число")))
        << ui.dialogs.texts()[0].toStdString();
    EXPECT_EQ(w.tabs()->count(), 0);
    w.showKartRegCtl(1, 0);  // the outside program's close request
    EXPECT_FALSE(w.isVisible());
    // Closing the unchanged window leaves the file as it was.
    EXPECT_EQ(readAll(mapPath()), QByteArray("[Mass_StrSum]\r\nCont_Str=two\r\n"));
}

}  // namespace
}  // namespace movra::test
