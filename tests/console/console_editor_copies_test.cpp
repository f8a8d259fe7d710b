// The console-data editor's copies: each compare sees a change of exactly the
// fields its table's page can change, and every restore puts them back.
#include <gtest/gtest.h>

#include <functional>

#include "console/console_editor_copies.h"
#include "console/console_events.h"
#include "core/console_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Tables with one row in every list, so each field has something to change.
void fillTables() {
    // Each case starts from a fresh reset, so an edit made by one case never leaks into the next.
    resetConsoleTables();
    ConsoleTables& t = consoleTables();
    TTrend_type e;
    e.ID = 0;
    e.Sym = QStringLiteral("Tend0");
    e.Name = QStringLiteral(u"Авария 1");
    e.Typ = 13;
    e.TypIndEvent = 3;
    e.CountPrm = 1;
    e.MassAdrPrm = {TPrm_type{2, 3, 77, QStringLiteral("Ud"), QStringLiteral(u"Напряжение"), QStringLiteral("U")}};
    t.MassTrend_type = {e, e};
    t.MassTrend_type[1].ID = 1;
    t.CountMassTrend = 2;
    // The event-list cases set bits 0x10 and 0x10000 of this mask and clear its high bit, and each
    // of the three must count as a change.
    t.FiltrMexSPO = 0x80000403;  // a high bit an imported mask may carry: restored as it was
    SetFiltrDefault();
    // Row 5 of the special parameters and row 1 of the journal graphs are given names, so the
    // cases that rename them change an existing value.
    t.DopPrmSPOZur07[5].NameSym = QStringLiteral("Pass");
    t.ErrGPrmSPOZur07[1].NameColumn = QStringLiteral("Ia");
    // NameSearchPrm is empty in the SCADA row but "X" in the XML row, so the XML case that sets it
    // to "Y" is a real change.
    t.MassLimitPrmASU_z = {TPrmDop_type{9, 1, 2, QStringLiteral("S"), QStringLiteral("N"), {}}};
    t.MassPrmXML_Mass = {TPrmDop_type{0, 1, 2, QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("X")}};
    // One status word with one state, with texts Стоп and Пуск. A case pads Пуск with blanks, and
    // that must count as no change.
    TStructSlowSost w;
    w.ID = 4;
    w.compInst = QStringLiteral("SW");
    w.CountRash = 1;
    w.CombByte = {1};
    w.CombNamSost0 = {QStringLiteral(u"Стоп")};
    w.CombNamSost1 = {QStringLiteral(u"Пуск")};
    t.SlowSostSU = {w};
    t.MassPrmIsxPolzProtASU = {TPrmIsxPolzProt{5, 1, 1}};
    t.NastrPolzProtASU.countPrmIsxProt = 1;
    t.MassPolzProtTMC.Rows = {TPolzProtTMCRow{1, 2, 3, 4, 5, 6}};
    t.MassPolzProtTMC.countPrmIsxProt = 1;
    TEventU a;
    a.Name = QStringLiteral(u"Авария");
    a.YesMarsh = true;
    a.contWind = 1;
    TWindTr win;
    win.NameWind = QStringLiteral(u"Окно");
    a.MassWind = {win};
    t.EventU = {a};
    // One current address and one setpoint address, matching the counts of 1 that the SCADA access
    // cases change.
    t.DefaultASU = TDefaultASU{1, {277}, 1, {1034}};
}

// Field-by-field equality over every table the copies cover. It is used to check that a restore
// brings back exactly what fillTables set.
bool sameTables(const ConsoleTables& a, const ConsoleTables& b) {
    return a.FiltrTrend == b.FiltrTrend && a.DopPrmSPOZur07 == b.DopPrmSPOZur07 &&
           a.ErrGPrmSPOZur07 == b.ErrGPrmSPOZur07 && a.PuskGPrmSPOZur07 == b.PuskGPrmSPOZur07 &&
           a.PrmUF_SPOZur07 == b.PrmUF_SPOZur07 && a.MassPlotter == b.MassPlotter &&
           a.MassLimitPrmASU_z == b.MassLimitPrmASU_z && a.NastrPolzProtASU == b.NastrPolzProtASU &&
           a.MassPrmIsxPolzProtASU == b.MassPrmIsxPolzProtASU && a.NastrPolzProtTMC == b.NastrPolzProtTMC &&
           a.MassPolzProtTMC == b.MassPolzProtTMC && a.MassPrmElectr_z == b.MassPrmElectr_z &&
           a.GurnalElectr == b.GurnalElectr && a.MassPrmXML_Mass == b.MassPrmXML_Mass &&
           a.SlowSostSU == b.SlowSostSU && a.Options == b.Options && a.MassTrend_type == b.MassTrend_type &&
           a.CountMassTrend == b.CountMassTrend && a.DefaultASU == b.DefaultASU && a.EventU == b.EventU &&
           a.DlNameWind == b.DlNameWind && a.DlHelpWind == b.DlHelpWind && a.DlNameKnWind == b.DlNameKnWind &&
           a.FiltrMexSPO == b.FiltrMexSPO;
}

using Compare = bool (ConsoleEditorCopies::*)() const;
// One table row: a trace label, the edit to make, the compare to ask, what that compare should
// answer, and whether SpoTablesChanged should see the edit too.
struct Case {
    const char* what;
    std::function<void(ConsoleTables&)> change;
    Compare compare;
    bool changed;  // the compare reports it
    bool spo;      // a table of <project>_SPO.ini: the timer sees it
};
// C turns the edit into the trace label and a lambda. Its arguments run fn, spo, changed, while
// Case stores changed before spo.
#define C(fn, spo, changed, expr) Case{#expr, [](ConsoleTables& t) { expr; }, &ConsoleEditorCopies::fn, changed, spo}

// Rows whose changed flag is false mark fields that their compare ignores. These are the event
// name, the NameSearchPrm of journal and electricity rows, the U/f journal column, a state text
// padded with blanks, and a window's countCharHelp.
const Case kCases[] = {
    // Event list: kinds, parameters, count and every bit of the mechanism word.
    C(MassTrendChanged, false, true, t.MassTrend_type[1].Typ = 8),
    C(MassTrendChanged, false, true, t.MassTrend_type[1].TypIndEvent = 1),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].Gr = 9),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].InGr = 9),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].ID = 9),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].Sym = "x"),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].Name = "x"),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm[0].NamCool = "x"),
    C(MassTrendChanged, false, true, t.MassTrend_type[0].MassAdrPrm.push_back({}); t.MassTrend_type[0].CountPrm = 2),
    C(MassTrendChanged, false, true, t.MassTrend_type.pop_back(); t.CountMassTrend = 1),
    C(MassTrendChanged, false, true, t.FiltrMexSPO |= 0x10),
    C(MassTrendChanged, false, true, t.FiltrMexSPO |= 0x10000),
    C(MassTrendChanged, false, true, t.FiltrMexSPO &= ~0x80000000u),
    C(MassTrendChanged, false, false, t.MassTrend_type[0].Name = "x"),
    // Filters: names exactly, all 19 marks.
    C(FiltrChanged, true, true, t.FiltrTrend[2].Name = QStringLiteral(u"Запись ")),
    C(FiltrChanged, true, true, t.FiltrTrend[9].CheckFiltr[0] = true),
    C(FiltrChanged, true, true, t.FiltrTrend[0].CheckFiltr[18] = true),
    // Special parameters: all seven fields.
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[44].NameVal_SPO = "x"),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[0].NameSearchPrm = "x"),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[5].NameSym = "x"),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[5].ID = 4000000000u),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[5].InGrp = 3),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[5].InOfGrp = 3),
    C(DopPrmChanged, true, true, t.DopPrmSPOZur07[5].NamePrm = "x"),
    // Journal graphs: every field but the purpose.
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].NameVal_SPO = "x"),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].NameSym = "x"),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].ID = 1),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].InGrp = 1),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].InOfGrp = 1),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[3].NamePrm = "x"),
    C(ErrGPrmChanged, true, true, t.ErrGPrmSPOZur07[1].NameColumn = "Ib"),
    C(ErrGPrmChanged, true, false, t.ErrGPrmSPOZur07[0].NameSearchPrm = "x"),
    C(PuskGPrmChanged, true, true, t.PuskGPrmSPOZur07[5].NameColumn = "x"),
    C(PuskGPrmChanged, true, true, t.PuskGPrmSPOZur07[5].ID = 2),
    C(PuskGPrmChanged, true, false, t.PuskGPrmSPOZur07[5].NameSearchPrm = "x"),
    // U/f: every field but the journal column.
    C(PrmUFChanged, true, true, t.PrmUF_SPOZur07[7].NameSearchPrm = "x"),
    C(PrmUFChanged, true, true, t.PrmUF_SPOZur07[7].NamePrm = "x"),
    C(PrmUFChanged, true, true, t.PrmUF_SPOZur07[7].InOfGrp = 2),
    C(PrmUFChanged, true, false, t.PrmUF_SPOZur07[7].NameColumn = "x"),
    // Recorder: all ten fields.
    C(PlotterChanged, true, true, t.MassPlotter[4].NamePar = "x"),
    C(PlotterChanged, true, true, t.MassPlotter[4].NameUst = "x"),
    C(PlotterChanged, true, true, t.MassPlotter[4].IDprm = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].IDust = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].InGrpPrm = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].InOfGrpPrm = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].InGrpUst = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].InOfGrpUst = 1),
    C(PlotterChanged, true, true, t.MassPlotter[4].SymNamePar = "x"),
    C(PlotterChanged, true, true, t.MassPlotter[4].SymNameUst = "x"),
    // Parameters open to SCADA.
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z[0].ID = 1),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z[0].Gr = 7),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z[0].InGr = 7),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z[0].Sym = "x"),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z[0].Name = "x"),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z.push_back({})),
    C(LimitPrmASUChanged, true, true, t.MassLimitPrmASU_z.clear()),
    // Electricity: slots by group, number and names; the purposes are not the user's.
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z[1][27].Gr = 3),
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z[1][27].InGr = 3),
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z[5][1].Sym = "x"),
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z[0][0].Name = "x"),
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z[2].push_back({})),
    C(PrmElectrChanged, true, true, t.MassPrmElectr_z.pop_back()),
    C(PrmElectrChanged, true, false, t.MassPrmElectr_z[0][0].NameSearchPrm = "x"),
    C(GurnalElectrChanged, true, true, t.GurnalElectr[5] = true),
    // XML journal.
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass[0].Gr = 5),
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass[0].InGr = 5),
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass[0].Sym = "x"),
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass[0].Name = "x"),
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass[0].NameSearchPrm = "Y"),
    C(PrmXMLChanged, true, true, t.MassPrmXML_Mass.clear()),
    // Status words: state texts compare without their outer blanks.
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].ID = 5),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].IDGr = 5),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].IDPrm = 5),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].compInst = "x"),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].CombByte[0] = 2),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].CombNamSost0[0] = "x"),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].CombNamSost1[0] = "x"),
    C(SlowSostSUChanged, true, true, t.SlowSostSU[0].CountRash = 0),
    C(SlowSostSUChanged, true, true, t.SlowSostSU.push_back({})),
    C(SlowSostSUChanged, true, false, t.SlowSostSU[0].CombNamSost1[0] = QStringLiteral(u" Пуск  ")),
    // User protocols.
    C(PolzProtASUChanged, true, true, t.NastrPolzProtASU.PrmAdr.ID = 3),
    C(PolzProtASUChanged, true, true, t.NastrPolzProtASU.PrmEdIzm.InGr = 3),
    C(PolzProtASUChanged, true, true, t.NastrPolzProtASU.countPrmIsxProt = 2),
    C(PolzProtASUChanged, true, true, t.MassPrmIsxPolzProtASU[0].ID = 6),
    C(PolzProtASUChanged, true, true, t.MassPrmIsxPolzProtASU[0].Gr = 6),
    C(PolzProtASUChanged, true, true, t.MassPrmIsxPolzProtASU[0].InGr = 6),
    C(PolzProtASUChanged, true, true, t.MassPrmIsxPolzProtASU.push_back({})),
    C(PolzProtTMCChanged, true, true, t.NastrPolzProtTMC.PrmSpeed.Gr = 4),
    C(PolzProtTMCChanged, true, true, t.NastrPolzProtTMC.PrmStopByte.ID = 4),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.countPrmIsxProt = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmIst_ID = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmIst_Gr = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmIst_InGr = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmValue_ID = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmValue_Gr = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows[0].PrmValue_InGr = 0),
    C(PolzProtTMCChanged, true, true, t.MassPolzProtTMC.Rows.push_back({})),
    // Options, one by one.
    C(OptionsChanged, true, true, t.Options.YesReadFileUsr_FSF = true),
    C(OptionsChanged, true, true, t.Options.YesReadFileUsr_DCU = true),
    C(OptionsChanged, true, true, t.Options.YesModbusRTU_TCP = true),
    C(OptionsChanged, true, true, t.Options.YesGPRS = true),
    C(OptionsChanged, true, true, t.Options.YesDinamogr = true),
    C(OptionsChanged, true, true, t.Options.YesDopHead = true),
    C(OptionsChanged, true, true, t.Options.YesZumGrn = !t.Options.YesZumGrn),
    // Troubleshooting: the limits, the entry fields and the window fields
    // but the lengths a window was saved with.
    C(EventUChanged, false, true, t.DlNameWind = 101),
    C(EventUChanged, false, true, t.DlHelpWind = 401),
    C(EventUChanged, false, true, t.DlNameKnWind = 21),
    C(EventUChanged, false, true, t.EventU[0].Name = "x"),
    C(EventUChanged, false, true, t.EventU[0].Level = 1),
    C(EventUChanged, false, true, t.EventU[0].FlgMenu = 1),
    C(EventUChanged, false, true, t.EventU[0].Gr = 1),
    C(EventUChanged, false, true, t.EventU[0].InGr = 1),
    C(EventUChanged, false, true, t.EventU[0].AdrPrm = 1),
    C(EventUChanged, false, true, t.EventU[0].index = 1),
    C(EventUChanged, false, true, t.EventU[0].InMegGr = true),
    C(EventUChanged, false, true, t.EventU[0].YesMarsh = false),
    C(EventUChanged, false, true, t.EventU[0].contWind = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind.push_back({})),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NameWind = "x"),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NameHelp = "x"),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NameKnYes = "x"),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NameKnNot = "x"),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NameKnESC = "x"),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NomWindYes = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NomWindNot = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].WindEnd = true),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].YesKnESC = true),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].YesNorm = true),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].NomWindParent = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].IndWind = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].ColorBrush = 2),
    C(EventUChanged, false, true, t.EventU[0].MassWind[0].ColorFont = 2),
    C(EventUChanged, false, true, t.EventU.push_back({})),
    C(EventUChanged, false, false, t.EventU[0].MassWind[0].countCharHelp = 400),
    // SCADA access lists.
    C(DefaultASUChanged, false, true, t.DefaultASU.CountTek = 0),
    C(DefaultASUChanged, false, true, t.DefaultASU.AdrPrmTek[0] = 278),
    C(DefaultASUChanged, false, true, t.DefaultASU.CountUst = 2),
    C(DefaultASUChanged, false, true, t.DefaultASU.AdrPrmUst.push_back(1)),
};
#undef C

// For every case, both the case's compare and SpoTablesChanged must be false before the edit, so a
// true answer afterwards can only come from that edit.
TEST(ConsoleEditorCopiesTest, EachCompareSeesItsFieldsAndRestorePutsThemBack) {
    ScopedUi ui;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fillTables();
        ConsoleEditorCopies copies;
        copies.CopyAllToBackup();
        // A full copy taken after the backup, to set against the tables once they are restored.
        const ConsoleTables before = consoleTables();
        EXPECT_FALSE((copies.*c.compare)());
        EXPECT_FALSE(copies.SpoTablesChanged());
        c.change(consoleTables());
        // The compare must report exactly the expected answer, neither missing a field its page
        // can change nor flagging one it cannot.
        EXPECT_EQ((copies.*c.compare)(), c.changed);
        // The timer asks only the tables of <project>_SPO.ini.
        EXPECT_EQ(copies.SpoTablesChanged(), c.changed && c.spo);
        // Restoring everything must make the same compare report no change again.
        copies.RestoreAllFromBackup();
        EXPECT_FALSE((copies.*c.compare)());
        // For edits the compare reports, every covered table must equal the copy taken before the
        // edit.
        if (c.changed) EXPECT_TRUE(sameTables(consoleTables(), before));
    }
}

// A restored route window has no saved text lengths until it is saved again.
TEST(ConsoleEditorCopiesTest, RestoredRouteWindowsLoseTheirSavedLengths) {
    fillTables();
    // The saved text length is set before the backup is taken, so the restore starts from a copy
    // that holds 400.
    consoleTables().EventU[0].MassWind[0].countCharHelp = 400;
    ConsoleEditorCopies copies;
    copies.CopyEventUToBackup();
    copies.RestoreEventUFromBackup();
    // After the restore the length is 0, while the window's name comes back as it was.
    EXPECT_EQ(consoleTables().EventU[0].MassWind[0].countCharHelp, 0);
    EXPECT_EQ(consoleTables().EventU[0].MassWind[0].NameWind, QStringLiteral(u"Окно"));
}

// The event list's count governs: events past it, or a list shorter than it,
// end the comparison instead of reading past the list.
TEST(ConsoleEditorCopiesTest, EventListComparesUpToItsCountWithinBothLists) {
    fillTables();
    ConsoleEditorCopies copies;
    // Saves only the event-list copy, whose count is 2.
    copies.SaveMassTrendCopy();
    ConsoleTables& t = consoleTables();
    // A third event with a different type lies beyond CountMassTrend, which is 2, so the compare
    // never looks at it.
    t.MassTrend_type.push_back(t.MassTrend_type[0]);
    t.MassTrend_type[2].Typ = 1;
    EXPECT_FALSE(copies.MassTrendChanged());  // beyond CountMassTrend
    // One event is left while the count stays 2. The comparison stops at the end of the shorter
    // list and reports the one row it saw as unchanged.
    t.MassTrend_type.resize(1);
    EXPECT_FALSE(copies.MassTrendChanged());  // shorter than the count: what was found so far
    // Once the backup copies are freed, the saved count is gone, so the same tables now compare as
    // changed.
    copies.FreeBackupCopies();
    EXPECT_TRUE(copies.MassTrendChanged());   // the copy's count is gone
}

TEST(ConsoleEditorCopiesTest, MechanismMaskAfterShowing) {
    struct M {
        std::uint32_t in, out;
    };
    // Each pair matches keeping only the bits 0x041F of the input. For example, 0x0050 gives
    // 0x0010 and 0x07FF gives 0x041F, while all the high bits of 0xFFFFF800 give 0.
    for (const M m : {M{0x0403, 0x0403}, M{0x0050, 0x0010}, M{0x001C, 0x001C}, M{0x07FF, 0x041F}, M{0xFFFFF800u, 0}})
        EXPECT_EQ(mechanismMaskAfterShowing(m.in), m.out) << std::hex << m.in;
}

}  // namespace
}  // namespace movra::test
