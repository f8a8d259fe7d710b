// What the orderly stop counts as a change of the parameter system, the
// setpoints and the journal parameters.
#include <gtest/gtest.h>

#include "core/close_checks.h"
#include "core/shell_services.h"
#include "platform/dialogs.h"
#include "test_support.h"

namespace movra {
namespace {

std::vector<TParam> table() {
    TParam lo;
    lo.FLGPRM = 3;
    lo.IDGR = 1;
    lo.IDPRM = 2;
    TParam hi;  // second half of a 32-bit parameter: display format 0
    hi.FLGPRM = 0;
    TParam other;
    other.FLGPRM = 5;
    return {lo, hi, other};
}

TEST(CloseChecks, ParameterSystemFields) {
    const auto res = table();
    EXPECT_FALSE(paramSystemChanged(table(), res));
    const std::vector<std::function<void(TParam&)>> edits{
        [](TParam& p) { p.IDGR = 9; },       [](TParam& p) { p.IDPRM = 9; },     [](TParam& p) { p.UNITRAZM = 9; },
        [](TParam& p) { p.FLGPRM |= 1u << 17; }, [](TParam& p) { p.LOWLIM = 9; }, [](TParam& p) { p.HIGHLIM = 9; },
        [](TParam& p) { p.DEFAULTSET = 9; }, [](TParam& p) { p.OFSHLP = QStringLiteral("h"); },
        [](TParam& p) { p.SHORTNAME = 1; },  [](TParam& p) { p.ID = 9; },
        // The name, version and address texts edited in the grid.
        [](TParam& p) { p.FullName = QStringLiteral("n"); }, [](TParam& p) { p.VER = 2; },
        [](TParam& p) { p.ADDRPAR = QStringLiteral("a"); },
    };
    for (std::size_t k = 0; k < edits.size(); ++k) {
        auto t = table();
        edits[k](t[2]);
        EXPECT_TRUE(paramSystemChanged(t, res)) << k;
    }
    // Values and names are not part of the parameter system.
    auto t = table();
    t[0].ValFile = 5;
    t[0].ValDrive = 5;
    t[0].Name = QStringLiteral("X");
    EXPECT_FALSE(paramSystemChanged(t, res));
    // The high half of a 32-bit parameter.
    for (auto field : {&TParam::LOWLIM, &TParam::HIGHLIM, &TParam::DEFAULTSET}) {
        auto h = table();
        h[1].*field = 1;
        EXPECT_TRUE(paramSystemChanged(h, res));
    }
}

TEST(CloseChecks, Setpoints) {
    const auto res = table();
    auto t = table();
    t[0].LOWLIM = 4;  // not a setpoint value
    EXPECT_FALSE(setpointsChanged(t, res));
    t[1].ValFile = 1;  // high word of the 32-bit setpoint
    EXPECT_TRUE(setpointsChanged(t, res));
}

TEST(CloseChecks, NoReserveCopyMeansNothingToCompare) {
    EXPECT_FALSE(paramSystemChanged(table(), {}));
    EXPECT_FALSE(setpointsChanged(table(), {}));
    auto shorter = table();
    shorter.pop_back();
    EXPECT_TRUE(paramSystemChanged(shorter, table()));
}

TEST(CloseChecks, JournalParametersOfBothModes) {
    TJrnPrm j;
    j.IDJRN = 1;
    j.K = 1.5f;
    TJrnPrmN n;
    n.IDJRN = 2;
    EXPECT_FALSE(journalParamsChanged({j}, {j}, {n}, {n}));
    const std::vector<std::function<void(TJrnPrm&)>> edits{
        [](TJrnPrm& p) { p.IDJRN = 3; },    [](TJrnPrm& p) { p.IDPRM = 3; }, [](TJrnPrm& p) { p.UNITRAZM = 3; },
        [](TJrnPrm& p) { p.FLGPRM = 1; },   [](TJrnPrm& p) { p.K = 1.25f; },
        [](TJrnPrm& p) { p.FullName = QStringLiteral("t"); },
    };
    for (std::size_t k = 0; k < edits.size(); ++k) {
        TJrnPrm c = j;
        edits[k](c);
        EXPECT_TRUE(journalParamsChanged({c}, {j}, {}, {})) << k;
    }
    TJrnPrm renamed = j;
    renamed.Name = QStringLiteral("JPRM9");  // the instance name is not compared
    EXPECT_FALSE(journalParamsChanged({renamed}, {j}, {}, {}));
    TJrnPrmN cn = n;
    cn.FullName = QStringLiteral("t");
    EXPECT_TRUE(journalParamsChanged({}, {}, {cn}, {n}));
    // A table without a reserve copy is not compared.
    EXPECT_FALSE(journalParamsChanged({j}, {}, {cn}, {}));
}

// The questions of the stop, also asked before a build: Yes saves the ECO
// file and (with YesBaseID) the Base ID file; Cancel, where offered, stops.
TEST(CloseChecks, OfferToSaveParamChanges) {
    test::ScopedUi ui;
    ShellServices& sv = shellServices();
    const ShellServices saved = sv;
    int eco = 0, baseId = 0;
    bool written = true;
    sv.WriteEcoFile = [&] {
        ++eco;
        return written;
    };
    sv.SaveBaseIDFile = [&](int) { ++baseId; };
    model().ProjectNastr.YesBaseID = 1;
    const CloseChanges both{true, false, true};
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(offerToSaveParamChanges(both, QStringLiteral("T"), false));
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта)."),
                                               QStringLiteral(u"Дополнительные параметры были изменены. Хотите сохранить изменения?")}));
    EXPECT_EQ(eco, 1);
    EXPECT_EQ(baseId, 1);
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(offerToSaveParamChanges(both, QStringLiteral("T"), true));
    EXPECT_EQ(ui.dialogs.texts().size(), 3);  // the journal question is not asked after Cancel
    EXPECT_EQ(eco, 1);
    EXPECT_TRUE(offerToSaveParamChanges(CloseChanges{}, QStringLiteral("T"), true));
    EXPECT_EQ(ui.dialogs.texts().size(), 3);
    // A Yes whose file dialog was cancelled saved nothing: with Cancel on
    // offer that stops the caller, and the Base ID file is not written alone.
    written = false;
    ui.dialogs.queue(id::Yes);
    EXPECT_FALSE(offerToSaveParamChanges(both, QStringLiteral("T"), true));
    EXPECT_EQ(eco, 2);
    EXPECT_EQ(baseId, 1);
    EXPECT_EQ(ui.dialogs.records().back().flags, mb::YesNoCancel);
    // Without Cancel on offer the questions go on.
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(offerToSaveParamChanges(both, QStringLiteral("T"), false));
    sv = saved;
    model().reset();
}

// "Значения Base" changed, exit, "Да": an ECO file the project does not list
// is said in a box, since the log goes with the window.
TEST(CloseChecks, AnEcoFileOutsideTheProjectWrittenAtTheExitIsSaid) {
    test::ScopedUi ui;
    ShellServices& sv = shellServices();
    const ShellServices saved = sv;
    QString note = QStringLiteral(u"Этот файл не входит в проект");
    sv.WriteEcoFile = [] { return true; };
    sv.EcoOutsideProjectNote = [&] { return note; };
    CloseChanges bases;
    bases.bases = true;
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(offerToSaveParamChanges(bases, QStringLiteral("T"), true));
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_EQ(ui.dialogs.texts().back(), note);
    // The project's own ECO member: nothing more is said.
    note.clear();
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(offerToSaveParamChanges(bases, QStringLiteral("T"), true));
    EXPECT_EQ(ui.dialogs.texts().size(), 3);
    sv = saved;
    model().reset();
}

}  // namespace
}  // namespace movra
