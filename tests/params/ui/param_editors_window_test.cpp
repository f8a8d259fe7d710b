// The special-parameter window and the PC-tool list window offscreen: their
// registration, the grids, the spin edits with the numbering control, the
// second page, the timer's buttons, apply and cancel, and the close question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>

#include <memory>

#include "core/build_state.h"
#include "core/ui/shell_window.h"
#include "params/ui/param_editors_ui.h"
#include "params/ui/pc_tool_lists_window.h"
#include "params/ui/special_params_window.h"
#include "../param_editors_fixture.h"

namespace movra::test {
namespace {

class ParamEditorsWindowTest : public ParamEditorsTest {
protected:
    void SetUp() override {
        ParamEditorsTest::SetUp();
        // Groups 1..30; group 5 holds numbers up to 12, group 3 up to 5.
        std::vector<std::pair<int, int>> codes;
        for (int g = 1; g <= 30; ++g) {
            const int top = g == 5 ? 12 : g == 3 ? 5 : 1;
            for (int n = 1; n <= top; ++n) codes.push_back({g, n});
        }
        setParams(codes);
    }
    template <class W>
    std::unique_ptr<W> open(const QString& cls) {
        registerParamEditorWindows();
        const WindowFactory f = startupWindowFactory(cls);
        EXPECT_TRUE(f);
        std::unique_ptr<W> w(qobject_cast<W*>(f(nullptr)));
        EXPECT_TRUE(w);
        w->show();
        return w;
    }
    static QStringList row(const QTableWidget* g, int r) {
        QStringList out;
        for (int c = 0; c < g->columnCount(); ++c) out << gridCell(g, r, c);
        return out;
    }
};

TEST_F(ParamEditorsWindowTest, SpecialParamsGridSpinsAndCodes) {
    model().ProjectNastr.IndexProj = 2;
    model().SpezPrmRV57.ADR_STAT2 = 389;
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_EQ(w->objectName(), QStringLiteral("FormAtrib"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"Создание  и просмотр атрибутов"));
    EXPECT_TRUE(w->pages()->isTabVisible(1));
    EXPECT_TRUE(w->numberingControl()->isChecked());
    ASSERT_EQ(w->grid()->rowCount(), 17);
    // The code 389 shows as group 3, number 5.
    EXPECT_EQ(row(w->grid(), 2), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                                              QStringLiteral("P3_5 full"), QStringLiteral(u"Cловo состояния 2")}));
    EXPECT_EQ(row(w->grid(), 1)[3], QString()) << "99/99 names no parameter";

    // Numbering control: groups 1..30; group 5 allows numbers up to 12.
    GroupNumberPicker* p = w->picker();
    EXPECT_EQ(p->group()->minimum(), 1);
    EXPECT_EQ(p->group()->allowedHigh(), 30);
    p->group()->setValue(5);
    EXPECT_EQ(p->number()->allowedHigh(), 12);
    p->number()->setCode(40);
    EXPECT_EQ(p->number()->value(), 12);
    w->numberingControl()->setChecked(false);
    EXPECT_EQ(p->group()->allowedHigh(), 99);
    EXPECT_EQ(p->number()->allowedHigh(), 99);
    w->numberingControl()->setChecked(true);

    // A row that names no parameter (99/99) shows so under the control, and
    // "Изменить" leaves it unassigned; the arrows step from the highest
    // group to 99 and back, and typing a number between is not taken.
    w->selectRow(1);
    EXPECT_EQ(p->groupValue(), 99);
    EXPECT_EQ(p->numberValue(), 99);
    w->editClick();
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, NoPrmCode);
    p->setValues(30, 1);
    p->group()->stepBy(1);
    EXPECT_EQ(p->groupValue(), 99);
    p->group()->stepBy(-1);
    EXPECT_EQ(p->groupValue(), 30);
    QString typed = QStringLiteral("50");
    int pos = 2;
    EXPECT_NE(p->group()->validate(typed, pos), QValidator::Acceptable);
    // 99/99 can be entered to unassign a row.
    w->selectRow(2);
    p->setValues(99, 99);
    w->editClick();
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT2, NoPrmCode);
    w->timerTick();
    w->cancelButton()->click();
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT2, 389);

    // Selecting a row sets the spins; group 3, number 5 written into row 1 gives 389.
    w->selectRow(2);
    EXPECT_EQ(p->groupValue(), 3);
    EXPECT_EQ(p->numberValue(), 5);
    EXPECT_EQ(p->label()->text(), QStringLiteral("P3_5 full"));
    w->selectRow(1);
    p->setValues(3, 5);
    w->editClick();
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, 389);
    EXPECT_EQ(currentGridRow(w->grid()), 1);

    // Add a work entry, then the timer enables the buttons and "Удалить" on it.
    p->setValues(5, 12);
    w->addClick();
    ASSERT_EQ(w->grid()->rowCount(), 18);
    EXPECT_EQ(currentGridRow(w->grid()), 18);
    EXPECT_EQ(model().SpezPrmRV57.ADR_WORK, std::vector<std::uint16_t>{prmCode(5, 12)});
    EXPECT_EQ(row(w->grid(), 18)[4], QString());
    w->timerTick();
    EXPECT_TRUE(w->deleteButton()->isEnabled());
    EXPECT_TRUE(w->applyButton()->isEnabled());
    EXPECT_TRUE(w->cancelButton()->isEnabled());

    // A compulsory row is refused even while the button is still enabled.
    w->selectRow(3);
    w->deleteClick();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Удаление обязательного параметра невозможно!")});
    EXPECT_EQ(w->grid()->rowCount(), 18);
    w->selectRow(18);
    w->deleteClick();
    EXPECT_EQ(w->grid()->rowCount(), 17);
    EXPECT_EQ(currentGridRow(w->grid()), 17);

    // Cancel goes back to the record as it was at show.
    w->cancelButton()->click();
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, NoPrmCode);
    EXPECT_EQ(gridCell(w->grid(), 1, 1), QStringLiteral("99"));
    w->timerTick();
    EXPECT_FALSE(w->applyButton()->isEnabled());
    EXPECT_FALSE(w->deleteButton()->isEnabled());

    // Unchanged and not applied: the window closes without a question.
    ui.dialogs.clear();
    w->close();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(ParamEditorsWindowTest, SpecialParamsSecondPage) {
    model().ProjectNastr.IndexProj = 2;
    model().SpezPrmRV57.KodBeginEndLog2 = 3;
    model().SpezPrmRV57.MaskLogN = 2;
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_TRUE(w->logBox(2)->isChecked());
    EXPECT_EQ(w->logLabel(2)->text(), QStringLiteral("0x0003"));
    EXPECT_TRUE(w->logEmergency(2)->isChecked());
    EXPECT_FALSE(w->logBit(1, 0)->isEnabled());

    w->logInformational(2)->click();
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog2, 32771);
    EXPECT_EQ(w->logLabel(2)->text(), QStringLiteral("0x8003"));
    EXPECT_TRUE(w->logBit(2, 15)->isChecked());
    w->logBit(2, 15)->click();
    EXPECT_TRUE(w->logEmergency(2)->isChecked());

    w->logBox(2)->click();  // log 2 away: mask 0
    w->logBox(1)->click();
    w->logBox(3)->click();
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 5);
    EXPECT_EQ(model().SpezPrmRV57.numLogFile, 2);
    w->logBit(1, 4)->click();
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog1, 16);
    w->logBox(1)->click();
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 4);
    EXPECT_EQ(model().SpezPrmRV57.numLogFile, 1);
    EXPECT_FALSE(w->logBit(1, 4)->isChecked());
    EXPECT_FALSE(w->logBit(1, 4)->isEnabled());
    EXPECT_FALSE(w->logInformational(1)->isEnabled());

    w->startBit(0)->click();
    w->startBit(12)->click();
    EXPECT_EQ(model().SpezPrmRV57.KodPuskStop, 0x1001);
    EXPECT_EQ(w->startLabel()->text(), QStringLiteral("0x1001"));
    w->swapYes()->click();
    EXPECT_EQ(model().SpezPrmRV57.SwapDan, 1);

    // Apply makes <project>.ini (the words live nowhere else); the close then
    // asks about the ECO file even with nothing changed since.
    QStringList calls;
    bool ecoWritten = false;  // the ECO file dialog cancelled
    specialParamsServices().writeEco = [&](bool n) {
        calls << (n ? QStringLiteral("ecoN") : QStringLiteral("eco"));
        return ecoWritten;
    };
    specialParamsServices().saveBaseID = [&](int t) { calls << QStringLiteral("baseid:%1").arg(t); };
    model().ProjectNastr.YesBaseID = 1;
    w->timerTick();
    ASSERT_TRUE(w->applyButton()->isEnabled());
    w->applyButton()->click();
    EXPECT_TRUE(QFileInfo::exists(iniPath()));
    EXPECT_FALSE(w->applyButton()->isEnabled());
    // Yes, then the file dialog cancelled: the window stays, asking again.
    ui.dialogs.queue(id::Yes);
    w->close();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    const DialogRecord q = ui.dialogs.records()[0];  // records() returns a copy
    EXPECT_EQ(q.text, QStringLiteral(u"В данные внесены изменения!Сохранить ECO файл?")) << q.text.toStdString();
    EXPECT_EQ(q.caption, QStringLiteral(u"Предупреждение"));
    EXPECT_EQ(q.flags, mb::YesNoCancel | mb::IconQuestion);
    EXPECT_EQ(calls, QStringList{QStringLiteral("eco")});
    ecoWritten = true;
    ui.dialogs.queue(id::Yes);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("eco"), QStringLiteral("eco"), QStringLiteral("baseid:2")}));
}

TEST_F(ParamEditorsWindowTest, SpecialParamsOfAConsoleProjectHaveNoSecondPage) {
    model().ProjectNastr.IndexProj = 5;
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_FALSE(w->pages()->isTabVisible(1));
    EXPECT_EQ(w->grid()->rowCount(), 15);
    EXPECT_EQ(gridCell(w->grid(), 15, 4), QStringLiteral(u"Коэффициент трансформации"));
    // Esc on an edit: Cancel keeps the window and the edit; "Нет" drops the
    // edit no file holds, so the next opening does not show it as saved.
    QStringList calls;
    specialParamsServices().writeEco = [&](bool) {
        calls << QStringLiteral("eco");
        return true;
    };
    const std::uint16_t stored = model().SpezPrmU07.STATUSZURO;
    w->selectRow(6);
    w->picker()->setValues(3, 5);
    w->editClick();
    ui.dialogs.queue(id::Cancel);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(model().SpezPrmU07.STATUSZURO, 389);
    ui.dialogs.queue(id::No);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(model().SpezPrmU07.STATUSZURO, stored);
    auto again = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_EQ(gridInt(again->grid(), 6, 1), prmCodeGroup(stored));
    EXPECT_EQ(gridInt(again->grid(), 6, 2), prmCodeNumber(stored));
}

// "Применить настройки" with a changed row writes the ECO file, since no INI
// key holds a row: a cancelled dialog leaves Apply enabled, never greyed as
// if saved.
TEST_F(ParamEditorsWindowTest, SpecialParamsApplyOfARowWritesTheEcoFileOrStaysPending) {
    model().ProjectNastr.IndexProj = 2;
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    bool ecoWritten = false;
    int eco = 0;
    specialParamsServices().writeEco = [&](bool) {
        ++eco;
        return ecoWritten;
    };
    w->selectRow(1);
    w->picker()->setValues(3, 5);
    w->editClick();
    w->timerTick();
    ASSERT_TRUE(w->applyButton()->isEnabled());
    w->applyButton()->click();
    EXPECT_EQ(eco, 1);
    EXPECT_TRUE(w->applyButton()->isEnabled());
    ecoWritten = true;
    w->applyButton()->click();
    EXPECT_EQ(eco, 2);
    EXPECT_FALSE(w->applyButton()->isEnabled());
    // The ECO file holds the row: the close asks nothing.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, 389);
}

// A group and number typed into the spin boxes and not entered with
// "Изменить" are an edit: Esc asks, naming them and the row. "Отмена" keeps
// the window and the typed values; "Да" enters them into the row, which the
// record's own question then covers.
TEST_F(ParamEditorsWindowTest, SpecialParamsTypedCodeNotEnteredIsAskedAboutOnEsc) {
    model().ProjectNastr.IndexProj = 2;
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    w->selectRow(1);
    ASSERT_EQ(w->picker()->groupValue(), 99);
    for (auto [spin, text] : {std::pair{w->picker()->group(), "3"}, std::pair{w->picker()->number(), "5"}}) {
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromLatin1(text));
    }
    ASSERT_EQ(w->picker()->code(), 389);
    ui.dialogs.queue(id::Cancel);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0],
              QStringLiteral(u"Группа 3 и номер 5 набраны, но не внесены в строку 1 (кнопка «Изменить»). Внести их?"));
    EXPECT_EQ(w->picker()->code(), 389);
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, NoPrmCode);

    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::Cancel);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(ui.dialogs.texts()[1], QStringLiteral(u"В данные внесены изменения!Сохранить ECO файл?"));
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, 389);
    EXPECT_EQ(gridCell(w->grid(), 1, 1), QStringLiteral("3"));

    // "Нет" to both: the typed values go, and so does the row's change.
    ui.dialogs.clear();
    w->picker()->group()->selectAll();
    QTest::keyClicks(w->picker()->group(), QStringLiteral("4"));
    ui.dialogs.queue(id::No);
    ui.dialogs.queue(id::No);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, NoPrmCode);
}

// The close question names what "Да" saves, and "Да" saves only that: the
// [SpezPrm] words not applied, the ECO file, or both. After a failed build
// (no parameter table) it says the ECO file cannot be written; Enter then
// saves what can be saved, or closes, and the question is not asked again.
TEST_F(ParamEditorsWindowTest, SpecialParamsCloseQuestionNamesWhatYesSaves) {
    const QString lead = QStringLiteral(u"В данные внесены изменения!");
    const QString words = QStringLiteral(u"специальные параметры (секция [SpezPrm] файла настроек проекта)");
    const QString noEco = QStringLiteral(u"В данные внесены изменения, но ECO файл не записать: проект не собран "
                                         u"(нет таблицы параметров).\n");
    const QString failedEco = QStringLiteral(u"В данные внесены изменения, но ECO файл не записать: последняя сборка "
                                             u"проекта не удалась, и таблица параметров — от другой сборки.\n");
    const int asks = mb::YesNoCancel | mb::IconQuestion;
    enum Edit { Swap, Row, ConsoleRow, ConsoleRowApplied };
    enum Built { Yes, NoTable, Failed };
    const struct {
        const char* what;
        Edit edit;
        Built built;
        QString question;
        int flags;
        bool eco;         // the ECO file written
        bool iniChanged;  // by the close
    } cases[] = {
        {"a word of the settings file alone", Swap, Yes, lead + QStringLiteral(u"Сохранить ") + words + u'?', asks, false, true},
        {"a row only the ECO file holds", Row, Yes, lead + QStringLiteral(u"Сохранить ECO файл?"), asks, true, false},
        {"a console row: the ECO file and the word", ConsoleRow, Yes,
         lead + QStringLiteral(u"Сохранить ECO файл и ") + words + u'?', asks, true, true},
        {"a console row applied: the ECO file alone", ConsoleRowApplied, Yes, lead + QStringLiteral(u"Сохранить ECO файл?"),
         asks, true, false},
        {"not built, a console row: the word alone", ConsoleRow, NoTable,
         noEco + QStringLiteral(u"Сохранить ") + words +
             QStringLiteral(u"? Изменения, которые несет только ECO файл, не сохранятся."),
         asks, false, true},
        {"not built, a row only the ECO file holds: close without", Row, NoTable,
         noEco + QStringLiteral(u"Закрыть окно без сохранения изменений?"), mb::OkCancel | mb::IconWarning, false, false},
        {"a failed build, a row only the ECO file holds: close without", Row, Failed,
         failedEco + QStringLiteral(u"Закрыть окно без сохранения изменений?"), mb::OkCancel | mb::IconWarning, false, false},
        {"a failed build, a console row applied: close without", ConsoleRowApplied, Failed,
         failedEco + QStringLiteral(u"Закрыть окно без сохранения изменений?"), mb::OkCancel | mb::IconWarning, false, false},
    };
    const std::vector<TParam> table = model().TblParam;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool console = c.edit == ConsoleRow || c.edit == ConsoleRowApplied;
        model().TblParam = table;
        model().SpezPrmRV57 = {};
        model().SpezPrmU07 = {};
        writeIni(console ? "[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nRecordTypeList=0\r\nStatusZuro=0\r\n"
                         : "[Nastr]\r\nIndexProj=2\r\n[SpezPrm]\r\nSwapDan=0\r\nKodPuskStop=0\r\n");
        ReadProjectIni();
        QStringList calls;
        specialParamsServices().writeEco = [&](bool) {
            calls << QStringLiteral("eco");
            return true;
        };
        auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
        if (c.edit == Swap) {
            w->swapYes()->click();
        } else {
            w->selectRow(console ? 6 : 1);
            w->picker()->setValues(3, 5);
            w->editClick();
        }
        if (c.edit == ConsoleRowApplied) {
            w->timerTick();
            w->applyButton()->click();
            calls.clear();
        }
        const QByteArray before = readAll(iniPath());
        if (c.built == NoTable) model().TblParam.clear();
        buildState().LastBuildFailed = c.built == Failed;
        ui.dialogs.clear();
        // Enter: the first button.
        ui.dialogs.queue((c.flags & mb::ButtonMask) == mb::OkCancel ? id::Ok : id::Yes);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(ui.dialogs.records().size(), 1u) << ui.dialogs.texts().join(u'|').toStdString();
        const DialogRecord q = ui.dialogs.records()[0];
        EXPECT_EQ(q.text, c.question) << q.text.toStdString();
        EXPECT_EQ(q.flags, c.flags);
        EXPECT_EQ(calls, c.eco ? QStringList{QStringLiteral("eco")} : QStringList{});
        const QByteArray after = readAll(iniPath());
        EXPECT_EQ(after != before, c.iniChanged) << after.toStdString();
        if (c.edit == Swap) EXPECT_TRUE(after.contains("SwapDan=1\r\n")) << after.toStdString();
        if (c.edit == ConsoleRow && c.iniChanged) EXPECT_TRUE(after.contains("StatusZuro=389\r\n")) << after.toStdString();
    }
    buildState().LastBuildFailed = false;
}

TEST_F(ParamEditorsWindowTest, PcToolListsHalves) {
    auto w = open<PcToolListsWindow>(QStringLiteral("TFormDLL"));
    EXPECT_EQ(w->objectName(), QStringLiteral("FormDLL"));
    const auto& edit = w->halfOf(PcList::Edit);
    const auto& mon = w->halfOf(PcList::Monitor);
    EXPECT_EQ(edit.grid->objectName(), QStringLiteral("StGr_MonT"));
    EXPECT_EQ(mon.picker->group()->objectName(), QStringLiteral("SpEd_nGrMonG"));
    EXPECT_EQ(mon.add->objectName(), QStringLiteral("Button5"));
    EXPECT_FALSE(w->numberingControl()->isChecked());
    EXPECT_EQ(edit.picker->group()->allowedHigh(), 99);

    // An empty list shows one blank row; "Добавить" fills it.
    ASSERT_EQ(edit.grid->rowCount(), 1);
    EXPECT_EQ(row(edit.grid, 1), (QStringList{QString(), QString(), QString(), QString()}));
    edit.picker->setValues(2, 7);
    edit.add->click();
    ASSERT_EQ(edit.grid->rowCount(), 1);
    EXPECT_EQ(row(edit.grid, 1),
              (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("7"), QString()}));
    EXPECT_EQ(projectSettings().PrmVelmarEdit, std::vector<std::uint16_t>{263});
    edit.picker->setValues(3, 5);
    edit.add->click();
    EXPECT_EQ(gridCell(edit.grid, 2, 3), QStringLiteral("P3_5 full"));
    EXPECT_EQ(currentGridRow(edit.grid), 2);
    // "Редактировать" the second row, then delete the first.
    edit.picker->setValues(1, 1);
    edit.edit->click();
    EXPECT_EQ(projectSettings().PrmVelmarEdit, (std::vector<std::uint16_t>{263, 129}));
    w->selectRow(PcList::Edit, 1);
    edit.remove->click();
    EXPECT_EQ(projectSettings().PrmVelmarEdit, std::vector<std::uint16_t>{129});
    EXPECT_EQ(gridCell(edit.grid, 1, 0), QStringLiteral("0"));
    edit.remove->click();
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
    EXPECT_EQ(edit.grid->rowCount(), 1);
    edit.remove->click();  // nothing left to delete
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());

    // The numbering control: groups 1..30 for both halves; group 5 up to 12.
    w->numberingControl()->click();
    EXPECT_EQ(mon.picker->group()->minimum(), 1);
    EXPECT_EQ(mon.picker->group()->allowedHigh(), 30);
    EXPECT_EQ(edit.picker->group()->value(), 1) << "an empty list's spins take the lowest group";
    mon.picker->group()->setValue(5);
    EXPECT_EQ(mon.picker->number()->allowedHigh(), 12);

    // Timer, cancel, and a close with nothing pending asks nothing.
    mon.picker->setValues(5, 12);
    mon.add->click();
    w->timerTick();
    EXPECT_TRUE(w->applyButton()->isEnabled());
    w->cancelButton()->click();
    EXPECT_TRUE(projectSettings().PrmVelmarMonitor.empty());
    EXPECT_EQ(mon.grid->rowCount(), 1);
    w->timerTick();
    EXPECT_FALSE(w->cancelButton()->isEnabled());
    w->close();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
}

TEST_F(ParamEditorsWindowTest, PcToolListsCloseAnswers) {
    for (const int answer : {id::No, id::Yes}) {
        writeIni("[Nastr]\r\nIndexProj=1\r\n");
        resetProjectSettings();
        ui.dialogs.clear();
        auto w = open<PcToolListsWindow>(QStringLiteral("TFormDLL"));
        const auto& mon = w->halfOf(PcList::Monitor);
        mon.picker->setValues(2, 7);
        mon.add->click();
        ui.dialogs.queue(answer);
        w->close();
        EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"В данные внесены изменения!Сохранить?")});
        // "Да" writes the entry; "Нет" puts the list back as the file holds it.
        EXPECT_EQ(projectSettings().PrmVelmarMonitor,
                  answer == id::Yes ? std::vector<std::uint16_t>{263} : std::vector<std::uint16_t>{});
        EXPECT_EQ(readAll(iniPath()),
                  answer == id::Yes ? QByteArray("[Nastr]\r\nIndexProj=1\r\n[PrmVelmar]\r\ncountEditPrm=0\r\n"
                                                 "countMonitorPrm=1\r\n[PrmVelmarCountMonitorPrm]\r\n0=263\r\n")
                                    : QByteArray("[Nastr]\r\nIndexProj=1\r\n"));
    }
}

// Words of [SpezPrm] the read could not take: the window names them (file,
// key, value) and shows no substitute 0 for them, their rows and boxes take
// no edit, and an apply of the rest keeps their text on disk. The damage of
// the PC-tool lists belongs to their own window.
TEST_F(ParamEditorsWindowTest, SpecialParamsShowDamagedWordsAndLockThem) {
    writeIni("[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nRecordTypeList=130\r\nEventGroupList=70000\r\n"
             "StatusZuro=abc\r\n[PrmVelmar]\r\ncountEditPrm=x\r\n");
    ReadProjectIni();
    ASSERT_EQ(model().ProjectNastr.IndexProj, 5);
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    const QString text = w->damageLabel()->text();
    EXPECT_TRUE(w->damageLabel()->isVisibleTo(w.get()));
    EXPECT_TRUE(text.contains(QStringLiteral("Файл Drive.ini: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[SpezPrm] StatusZuro")) && text.contains(QStringLiteral("abc")));
    EXPECT_TRUE(text.contains(QStringLiteral("[SpezPrm] EventGroupList")) && text.contains(QStringLiteral("70000")));
    EXPECT_FALSE(text.contains(QStringLiteral("PrmVelmar")));
    // Rows 2 and 6 hold the damaged words: no number, no name, no edit.
    for (const int r : {2, 6}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(row(w->grid(), r).mid(1, 3), (QStringList{QStringLiteral("?"), QStringLiteral("?"), QString()}));
        w->selectRow(r);
        w->timerTick();
        EXPECT_FALSE(w->editButton()->isEnabled());
        w->picker()->setValues(3, 5);
        w->editClick();
        EXPECT_EQ(gridCell(w->grid(), r, 1), QStringLiteral("?"));
    }
    EXPECT_EQ(model().SpezPrmU07.STATUSZURO, 0);
    EXPECT_EQ(model().SpezPrmU07.EVENTGROUPLIST, 0);
    // A sound row is edited and applied; the damaged keys stay as they stand.
    w->selectRow(1);
    w->timerTick();
    EXPECT_TRUE(w->editButton()->isEnabled());
    EXPECT_EQ(row(w->grid(), 1).mid(1, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    w->picker()->setValues(3, 5);
    w->editClick();
    w->timerTick();
    w->applyButton()->click();
    const QByteArray disk = readAll(iniPath());
    EXPECT_TRUE(disk.contains("RecordTypeList=389\r\n")) << disk.toStdString();
    EXPECT_TRUE(disk.contains("EventGroupList=70000\r\n"));
    EXPECT_TRUE(disk.contains("StatusZuro=abc\r\n"));
    EXPECT_TRUE(disk.contains("countEditPrm=x\r\n"));

    // A sound file: no red line, every row editable.
    writeIni("[Nastr]\r\nIndexProj=5\r\n[SpezPrm]\r\nStatusZuro=7\r\n");
    ReadProjectIni();
    auto sound = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_FALSE(sound->damageLabel()->isVisibleTo(sound.get()));
    EXPECT_EQ(gridCell(sound->grid(), 6, 1), QStringLiteral("0"));
    EXPECT_EQ(gridCell(sound->grid(), 6, 2), QStringLiteral("7"));
}

TEST_F(ParamEditorsWindowTest, SpecialParamsSecondPageLocksDamagedWords) {
    writeIni("[Nastr]\r\nIndexProj=2\r\n[SpezPrm]\r\nSwapDan=x\r\nKodPuskStop=1.5\r\nKodBeginEndLog1=3\r\n"
             "KodBeginEndLog2=-1\r\nMaskLogN=3\r\nnumLogFile=2\r\n");
    ReadProjectIni();
    auto w = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_TRUE(w->damageLabel()->text().contains(QStringLiteral("KodBeginEndLog2")));
    EXPECT_EQ(w->startLabel()->text(), QStringLiteral("?"));
    EXPECT_FALSE(w->startBit(0)->isEnabled());
    EXPECT_EQ(w->logLabel(2)->text(), QStringLiteral("?"));
    EXPECT_FALSE(w->logBox(2)->isEnabled());
    EXPECT_FALSE(w->logBit(2, 0)->isEnabled());
    EXPECT_FALSE(w->logEmergency(2)->isChecked());
    EXPECT_FALSE(w->swapYes()->isEnabled());
    EXPECT_FALSE(w->swapYes()->isChecked() || w->swapNo()->isChecked());
    // The sound log stays editable.
    EXPECT_EQ(w->logLabel(1)->text(), QStringLiteral("0x0003"));
    EXPECT_TRUE(w->logBit(1, 4)->isEnabled());
    w->logBit(1, 4)->click();
    // The editor refuses the damaged words whatever asks.
    w->editor().setStartBit(3, true);
    w->editor().setLogBit(2, 3, true);
    w->editor().setLogPresent(2, false);
    w->editor().setSwap(true);
    EXPECT_EQ(model().SpezPrmRV57.KodPuskStop, 0);
    EXPECT_EQ(model().SpezPrmRV57.KodBeginEndLog2, 0);
    EXPECT_EQ(model().SpezPrmRV57.MaskLogN, 3);
    w->timerTick();
    w->applyButton()->click();
    const QByteArray disk = readAll(iniPath());
    for (const char* kept : {"SwapDan=x\r\n", "KodPuskStop=1.5\r\n", "KodBeginEndLog1=19\r\n", "KodBeginEndLog2=-1\r\n",
                             "MaskLogN=3\r\n"}) {
        EXPECT_TRUE(disk.contains(kept)) << kept << "\n" << disk.toStdString();
    }
}

// Lists read only in part are named, shown empty and take no edit; a sound
// file opens them as before.
TEST_F(ParamEditorsWindowTest, PcToolListsRefusedAreShownReadOnly) {
    writeIni("[PrmVelmar]\r\ncountMonitorPrm=3\r\n[PrmVelmarCountMonitorPrm]\r\n0=10\r\n1=x\r\n");
    ReadProjectIni();
    ASSERT_TRUE(projectSettings().PrmVelmarRefused);
    auto w = open<PcToolListsWindow>(QStringLiteral("TFormDLL"));
    const QString text = w->damageLabel()->text();
    EXPECT_TRUE(w->damageLabel()->isVisibleTo(w.get()));
    EXPECT_TRUE(text.contains(QStringLiteral("Файл Drive.ini: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("[PrmVelmarCountMonitorPrm] 1")) && text.contains(QStringLiteral("\"x\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[PrmVelmarCountMonitorPrm] 2")));
    const auto& mon = w->halfOf(PcList::Monitor);
    ASSERT_EQ(mon.grid->rowCount(), 1);
    EXPECT_EQ(row(mon.grid, 1), (QStringList{QString(), QString(), QString(), QString()}));
    for (const PcList which : {PcList::Edit, PcList::Monitor}) {
        const auto& h = w->halfOf(which);
        EXPECT_FALSE(h.add->isEnabled());
        EXPECT_FALSE(h.edit->isEnabled());
        EXPECT_FALSE(h.remove->isEnabled());
        EXPECT_FALSE(h.picker->group()->isEnabled());
    }
    w->addClick(PcList::Edit);
    w->deleteClick(PcList::Monitor);
    w->timerTick();
    EXPECT_FALSE(w->applyButton()->isEnabled());
    EXPECT_EQ(projectSettings().PrmVelmarMonitor.size(), 3u) << "the part read stays as read";
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
    w->close();
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());

    writeIni("[PrmVelmar]\r\ncountMonitorPrm=1\r\n[PrmVelmarCountMonitorPrm]\r\n0=263\r\n");
    resetProjectSettings();
    ReadProjectIni();
    auto sound = open<PcToolListsWindow>(QStringLiteral("TFormDLL"));
    EXPECT_FALSE(sound->damageLabel()->isVisibleTo(sound.get()));
    EXPECT_TRUE(sound->halfOf(PcList::Monitor).add->isEnabled());
    EXPECT_EQ(gridCell(sound->halfOf(PcList::Monitor).grid, 1, 1), QStringLiteral("2"));
}

// A <project>.ini saved in UTF-8 is not read: both windows say so and lock
// what the file would hold.
TEST_F(ParamEditorsWindowTest, WindowsOfAProjectIniInAnotherEncodingAreLocked) {
    writeIni(QStringLiteral(u"[Nastr]\r\nIndexProj=5\r\n; Проект\r\n[SpezPrm]\r\nStatusZuro=7\r\n").toUtf8());
    ReadProjectIni();
    ASSERT_FALSE(projectSettings().ProjectIniEncoding.isEmpty());
    model().ProjectNastr.IndexProj = 5;
    auto spez = open<SpecialParamsWindow>(QStringLiteral("TFormAtrib"));
    EXPECT_TRUE(spez->damageLabel()->text().contains(QStringLiteral("UTF-8")));
    EXPECT_EQ(gridCell(spez->grid(), 6, 1), QStringLiteral("?"));
    auto lists = open<PcToolListsWindow>(QStringLiteral("TFormDLL"));
    EXPECT_TRUE(lists->damageLabel()->text().contains(QStringLiteral("UTF-8")));
    EXPECT_FALSE(lists->halfOf(PcList::Edit).add->isEnabled());
}

}  // namespace
}  // namespace movra::test
