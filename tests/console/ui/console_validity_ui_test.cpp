// "Проверка достоверности" from the editor's button, offscreen: the message
// shown once, a finding on a hidden sub-page examined all the same, and the
// pages left where the walk leaves them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include "console_editor_fixture.h"
#include "../console_fixture.h"

namespace movra::test {
namespace {

class ConsoleValidityUiTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        model().ProjectNastr.YesBaseID = 1;
        model().TblParam = {tableParam("Ia", u"Ток фазы A", 5, 1, 1), tableParam("Fz", u"Частота задания", 7, 2, 0)};
        ConsoleTables& t = consoleTables();
        t.FiltrMexSPO = 0;  // every mechanism off: the journal, U/f and recorder sub-pages are hidden
        for (auto& r : t.DopPrmSPOZur07) paramRow(r, QStringLiteral(u"Спец"), 5, 1, 1, "Ia", u"Ток фазы A");
        for (auto& r : t.ErrGPrmSPOZur07) paramRow(r, QStringLiteral(u"Авар"), 5, 1, 1, "Ia", u"Ток фазы A");
        for (auto& r : t.PuskGPrmSPOZur07) paramRow(r, QStringLiteral(u"Пуск"), 5, 1, 1, "Ia", u"Ток фазы A");
        for (auto& r : t.PrmUF_SPOZur07) paramRow(r, QStringLiteral(u"UF"), 7, 2, 0, "Fz", u"Частота задания");
        for (TPlotter07& p : t.MassPlotter)
            p = {QStringLiteral(u"Ток фазы A"), QStringLiteral(u"Частота задания"), 5, 7, 1, 1, 2, 0,
                 QStringLiteral("Ia"), QStringLiteral("Fz")};
        TStructSlowSost w;
        w.ID = 5;
        w.IDGr = 1;
        w.IDPrm = 1;
        w.compInst = QStringLiteral("Ia");
        t.SlowSostSU = {w};
        t.NastrPolzProtASU.PrmAdr = t.NastrPolzProtASU.PrmSpeed = t.NastrPolzProtASU.PrmStopByte = {5, 1, 1};
        t.NastrPolzProtTMC = {{5, 1, 1}, {5, 1, 1}, {7, 2, 0}, {7, 2, 0}};
        // The one finding: an alarm-journal parameter gone from the project.
        t.ErrGPrmSPOZur07[2].ID = 77;
    }
};

TEST_F(ConsoleValidityUiTest, ButtonShowsTheMessageAndLeavesThePages) {
    window.show();
    QTabWidget* sub = window.PageControl2();
    const int alarm = sub->indexOf(window.page(QStringLiteral("TabSheet4")));
    ASSERT_FALSE(sub->isTabVisible(alarm));
    ui.dialogs.clear();

    window.findChild<QPushButton*>(QStringLiteral("Button24"))->click();

    const auto records = ui.dialogs.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, QStringLiteral("showMessage"));
    const QString ok = QStringLiteral(u"          Данные достоверные!\n\r");  // ten blanks, then the leading one
    const QString subOk = QStringLiteral(u"           Данные достоверные!\n\r");
    const QString expected =
        QStringLiteral(u"     Вкладка: Перечень  событий") + ok +
        QStringLiteral(u"     Вкладка: Дополнительное определение параметров->") +
        QStringLiteral(u"     Вкладка: Специальные") + subOk +
        // The page's own finding, then the build's line for the same row.
        QStringLiteral(u"     Вкладка: Авар.журналы          Отсутствие  ID  параметров: \n\rАвар,\n\r"
                       u"Ссылки, которые сборка не примет:\n\r"
                       u"[ErrGPrmSPOZur07] ID_2 = \"77\": нет параметра с таким ID (в файле Ia)\n\r\n\r") +
        QStringLiteral(u"     Вкладка: Пуск.журналы") + subOk + QStringLiteral(u"     Вкладка: Параметры UF") + subOk +
        QStringLiteral(u"     Вкладка: График самописца") + subOk + QStringLiteral(u"     Вкладка: Доступ по АСУ") + subOk +
        QStringLiteral(u"     Вкладка: Слово состояния") + subOk + QStringLiteral(u"     Вкладка: АСУ") + subOk +
        QStringLiteral(u"     Вкладка: ТМС") + subOk + QStringLiteral(u"     Вкладка: Troubleshooting") + subOk;
    EXPECT_EQ(records[0].text, expected);

    EXPECT_EQ(window.PageControl1()->currentWidget(), window.page(QStringLiteral("TabSheet6")));
    EXPECT_EQ(sub->currentWidget(), window.page(QStringLiteral("TabSheet13")));
    EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("PageContProt"))->currentWidget(),
              window.page(QStringLiteral("TabSh_ProtTMC")));
    EXPECT_FALSE(sub->isTabVisible(alarm));  // read only: the hidden sub-page stays hidden
}

}  // namespace
}  // namespace movra::test
