/*
 * Keeps snapshots of the shared console tables so that an editor's changes can be undone. For each
 * table, a Backup, Save or Copy method takes a copy from consoleTables(). Its Restore writes the
 * copy back, and its Changed compares the live table with the copy. Several comparisons leave
 * fields out on purpose: the purpose text, the saved text lengths of route windows, and spaces
 * around state names. CopyAllToBackup takes every snapshot. RestoreAllFromBackup writes them back
 * in groups, and SpoTablesChanged checks the group that RestoreSpoTablesFromBackup restores.
 */
#include "console/console_editor_copies.h"

#include <algorithm>

namespace movra {

namespace {

// Every call reaches the same shared table set, so snapshots and live tables never belong to
// different owners.
ConsoleTables& T() { return consoleTables(); }

// A reference of a dynamic console list as the lists compare it: the
// purpose text (NameSearchPrm) is not the user's and is left out.
bool sameRef(const TPrmDop_type& a, const TPrmDop_type& b) {
    return a.ID == b.ID && a.Gr == b.Gr && a.InGr == b.InGr && a.Sym == b.Sym && a.Name == b.Name;
}

// Journal-graph rows: every field but the purpose.
void copyGrnRow(const TPrmGrnSPOZur07& from, TPrmGrnSPOZur07& to) {
    // The destination keeps its own purpose. A backup keeps the copy's purpose and a restore keeps
    // the live one, so the purpose text never moves in either direction.
    const QString purpose = to.NameSearchPrm;
    to = from;
    to.NameSearchPrm = purpose;
}
bool sameGrnRow(const TPrmGrnSPOZur07& a, const TPrmGrnSPOZur07& b) {
    // Matches copyGrnRow: every field but NameSearchPrm takes part, NameVal_SPO included.
    return a.NameVal_SPO == b.NameVal_SPO && a.NameSym == b.NameSym && a.ID == b.ID && a.InGrp == b.InGrp &&
           a.InOfGrp == b.InOfGrp && a.NamePrm == b.NamePrm && a.NameColumn == b.NameColumn;
}
// U/f rows: every field but the journal column, which the U/f page has not.
void copyUFRow(const TPrmGrnSPOZur07& from, TPrmGrnSPOZur07& to) {
    // The destination keeps its journal column, for the same reason the Grn copy keeps the
    // purpose.
    const QString column = to.NameColumn;
    to = from;
    to.NameColumn = column;
}
bool sameUFRow(const TPrmGrnSPOZur07& a, const TPrmGrnSPOZur07& b) {
    // Only the TDopPrmSPOZur07 base part is compared through its own operator==, so NameColumn
    // never counts as a change.
    return static_cast<const TDopPrmSPOZur07&>(a) == static_cast<const TDopPrmSPOZur07&>(b);
}

// A route window without the text lengths it was last saved with: those
// come from the limits at the next save.
TWindTr withoutLengths(TWindTr w) {
    // With the five counts zeroed, two windows that differ only in their saved lengths compare
    // equal.
    w.countCharNameWind = w.countCharHelp = w.countCharNameKnYes = w.countCharNameKnNot = w.countCharNameKnESC = 0;
    return w;
}
bool sameEventUEntry(const TEventU& a, const TEventU& b) {
    if (a.Name != b.Name || a.Level != b.Level || a.FlgMenu != b.FlgMenu || a.Gr != b.Gr || a.InGr != b.InGr ||
        a.AdrPrm != b.AdrPrm || a.InMegGr != b.InMegGr || a.index != b.index || a.YesMarsh != b.YesMarsh ||
        a.contWind != b.contWind || a.MassWind.size() != b.MassWind.size())
        return false;
    // The window counts already match, so b.MassWind[w] is in range.
    for (std::size_t w = 0; w < a.MassWind.size(); ++w)
        if (withoutLengths(a.MassWind[w]) != withoutLengths(b.MassWind[w])) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Event list

void ConsoleEditorCopies::SaveMassTrendCopy() {
    // The list, its count and the mechanism filter are taken together, and RestoreMassTrendCopy
    // puts all three back together.
    trend_.list = T().MassTrend_type;
    trend_.count = T().CountMassTrend;
    trend_.mechanisms = T().FiltrMexSPO;
}

void ConsoleEditorCopies::RestoreMassTrendCopy() {
    T().MassTrend_type = trend_.list;
    T().CountMassTrend = trend_.count;
    T().FiltrMexSPO = trend_.mechanisms;
}

bool ConsoleEditorCopies::MassTrendChanged() const {
    const ConsoleTables& t = T();
    if (trend_.mechanisms != t.FiltrMexSPO) return true;
    if (trend_.count != t.CountMassTrend) return true;
    // The count governs; a list shorter than it ends the comparison with
    // what was found so far.
    const std::size_t n = std::min({std::size_t(std::max(t.CountMassTrend, 0)), t.MassTrend_type.size(),
                                    trend_.list.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const TTrend_type& cur = t.MassTrend_type[i];
        const TTrend_type& old = trend_.list[i];
        if (cur.Typ != old.Typ || cur.TypIndEvent != old.TypIndEvent) return true;
        // After this, the copy has at least CountPrm entries, and m is no more than CountPrm, so
        // b[j] is in range.
        if (old.MassAdrPrm.size() < cur.CountPrm) return true;
        const std::size_t m = std::min<std::size_t>(cur.CountPrm, cur.MassAdrPrm.size());
        for (std::size_t j = 0; j < m; ++j) {
            const TPrm_type& a = cur.MassAdrPrm[j];
            const TPrm_type& b = old.MassAdrPrm[j];
            if (a.Gr != b.Gr || a.InGr != b.InGr || a.ID != b.ID || a.Sym != b.Sym || a.Name != b.Name ||
                a.NamCool != b.NamCool)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Filters

void ConsoleEditorCopies::SaveFiltrCopy() { filtr_ = T().FiltrTrend; }
void ConsoleEditorCopies::RestoreFiltrCopy() { T().FiltrTrend = filtr_; }
bool ConsoleEditorCopies::FiltrChanged() const {
    // Only the name and the check mark of each of the kFiltrCount filters count.
    for (int f = 0; f < kFiltrCount; ++f) {
        if (T().FiltrTrend[f].Name != filtr_[f].Name) return true;
        if (T().FiltrTrend[f].CheckFiltr != filtr_[f].CheckFiltr) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Special and journal-graph parameters

void ConsoleEditorCopies::BackupDopPrm() { dopPrm_ = T().DopPrmSPOZur07; }
void ConsoleEditorCopies::RestoreDopPrm() { T().DopPrmSPOZur07 = dopPrm_; }
// The whole array is compared with ==, purpose text included, unlike the journal rows.
bool ConsoleEditorCopies::DopPrmChanged() const { return T().DopPrmSPOZur07 != dopPrm_; }

void ConsoleEditorCopies::BackupErrGPrm() {
    // Goes through copyGrnRow, so errG_ keeps the purpose it already had.
    for (int i = 0; i < kErrGPrmCount; ++i) copyGrnRow(T().ErrGPrmSPOZur07[i], errG_[i]);
}
void ConsoleEditorCopies::RestoreErrGPrm() {
    for (int i = 0; i < kErrGPrmCount; ++i) copyGrnRow(errG_[i], T().ErrGPrmSPOZur07[i]);
}
bool ConsoleEditorCopies::ErrGPrmChanged() const {
    for (int i = 0; i < kErrGPrmCount; ++i)
        if (!sameGrnRow(T().ErrGPrmSPOZur07[i], errG_[i])) return true;
    return false;
}

void ConsoleEditorCopies::BackupPuskGPrm() {
    for (int i = 0; i < kPuskGPrmCount; ++i) copyGrnRow(T().PuskGPrmSPOZur07[i], puskG_[i]);
}
void ConsoleEditorCopies::RestorePuskGPrm() {
    for (int i = 0; i < kPuskGPrmCount; ++i) copyGrnRow(puskG_[i], T().PuskGPrmSPOZur07[i]);
}
bool ConsoleEditorCopies::PuskGPrmChanged() const {
    for (int i = 0; i < kPuskGPrmCount; ++i)
        if (!sameGrnRow(T().PuskGPrmSPOZur07[i], puskG_[i])) return true;
    return false;
}

// ---------------------------------------------------------------------------
// U/f and recorder

void ConsoleEditorCopies::BackupPrmUF() {
    // Goes through copyUFRow, so prmUF_ keeps its own journal column.
    for (int i = 0; i < kPrmUFCount; ++i) copyUFRow(T().PrmUF_SPOZur07[i], prmUF_[i]);
}
void ConsoleEditorCopies::RestorePrmUF() {
    for (int i = 0; i < kPrmUFCount; ++i) copyUFRow(prmUF_[i], T().PrmUF_SPOZur07[i]);
}
bool ConsoleEditorCopies::PrmUFChanged() const {
    for (int i = 0; i < kPrmUFCount; ++i)
        if (!sameUFRow(T().PrmUF_SPOZur07[i], prmUF_[i])) return true;
    return false;
}

void ConsoleEditorCopies::BackupPlotter() { plotter_ = T().MassPlotter; }
void ConsoleEditorCopies::RestorePlotter() { T().MassPlotter = plotter_; }
bool ConsoleEditorCopies::PlotterChanged() const { return T().MassPlotter != plotter_; }

// ---------------------------------------------------------------------------
// SCADA limit list

void ConsoleEditorCopies::BackupLimitPrmASU() {
    limitASU_ = T().MassLimitPrmASU_z;
    // The copy holds no purposes. sameRef leaves them out as well, so purpose edits alone never
    // show as a change.
    for (TPrmDop_type& r : limitASU_) r.NameSearchPrm.clear();
}
void ConsoleEditorCopies::RestoreLimitPrmASU() { T().MassLimitPrmASU_z = limitASU_; }
bool ConsoleEditorCopies::LimitPrmASUChanged() const {
    const TMasPrmDop_type& cur = T().MassLimitPrmASU_z;
    // A different length is a change. Otherwise the lists are compared pairwise with sameRef.
    if (cur.size() != limitASU_.size()) return true;
    for (std::size_t i = 0; i < cur.size(); ++i)
        if (!sameRef(cur[i], limitASU_[i])) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Electricity meter

void ConsoleEditorCopies::BackupPrmElectr() { electr_ = T().MassPrmElectr_z; }
void ConsoleEditorCopies::RestorePrmElectr() { T().MassPrmElectr_z = electr_; }
bool ConsoleEditorCopies::PrmElectrChanged() const {
    const auto& cur = T().MassPrmElectr_z;
    if (cur.size() != electr_.size()) return true;
    for (std::size_t a = 0; a < cur.size(); ++a) {
        // The slot counts are fixed; a sub-table of another length than its
        // copy is a change whichever is longer, since a restore would alter it.
        if (cur[a].size() != electr_[a].size()) return true;
        for (std::size_t s = 0; s < cur[a].size(); ++s) {
            const TPrmDop_type& x = cur[a][s];
            const TPrmDop_type& y = electr_[a][s];
            // Only the group, the in-group index, the symbol and the name count; ID and purpose do
            // not.
            if (x.Gr != y.Gr || x.InGr != y.InGr || x.Sym != y.Sym || x.Name != y.Name) return true;
        }
    }
    return false;
}

void ConsoleEditorCopies::BackupGurnalElectr() { gurnal_ = T().GurnalElectr; }
void ConsoleEditorCopies::RestoreGurnalElectr() { T().GurnalElectr = gurnal_; }
bool ConsoleEditorCopies::GurnalElectrChanged() const { return T().GurnalElectr != gurnal_; }

// ---------------------------------------------------------------------------
// XML journal

void ConsoleEditorCopies::BackupPrmXML() { xml_ = T().MassPrmXML_Mass; }
void ConsoleEditorCopies::RestorePrmXML() { T().MassPrmXML_Mass = xml_; }
bool ConsoleEditorCopies::PrmXMLChanged() const {
    const TMasPrmDop_type& cur = T().MassPrmXML_Mass;
    if (cur.size() != xml_.size()) return true;
    for (std::size_t i = 0; i < cur.size(); ++i) {
        const TPrmDop_type& a = cur[i];
        const TPrmDop_type& b = xml_[i];
        // Unlike the SCADA limit list, the purpose text counts here, but ID does not.
        if (a.Gr != b.Gr || a.InGr != b.InGr || a.Sym != b.Sym || a.Name != b.Name ||
            a.NameSearchPrm != b.NameSearchPrm)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Status words

void ConsoleEditorCopies::BackupSlowSostSU() {
    slowSost_ = T().SlowSostSU;
    nameSlowSost_ = T().NameSlowSostSU;
}
void ConsoleEditorCopies::RestoreSlowSostSU() {
    T().SlowSostSU = slowSost_;
    // The state names are made from the words; they go back with them.
    T().NameSlowSostSU = nameSlowSost_;
}
bool ConsoleEditorCopies::SlowSostSUChanged() const {
    const auto& cur = T().SlowSostSU;
    if (cur.size() != slowSost_.size()) return true;
    for (std::size_t i = 0; i < cur.size(); ++i) {
        const TStructSlowSost& a = cur[i];
        const TStructSlowSost& b = slowSost_[i];
        if (a.ID != b.ID || a.IDGr != b.IDGr || a.IDPrm != b.IDPrm || a.CountRash != b.CountRash ||
            a.compInst != b.compInst)
            return true;
        // The count of rows compared is bounded by CountRash and by all six vectors. For example,
        // CountRash 3 with byte lists of 3 and name lists of 2 compares 2 rows.
        const std::size_t rows = std::min({std::size_t(std::max(a.CountRash, 0)), a.CombByte.size(),
                                           b.CombByte.size(), a.CombNamSost0.size(), b.CombNamSost0.size(),
                                           a.CombNamSost1.size(), b.CombNamSost1.size()});
        for (std::size_t r = 0; r < rows; ++r) {
            if (a.CombByte[r] != b.CombByte[r]) return true;
            // Trimmed, so spaces added or removed at either end of a state name are not a change.
            if (a.CombNamSost0[r].trimmed() != b.CombNamSost0[r].trimmed()) return true;
            if (a.CombNamSost1[r].trimmed() != b.CombNamSost1[r].trimmed()) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// User protocols

void ConsoleEditorCopies::BackupPolzProtASU() {
    nastrASU_ = T().NastrPolzProtASU;
    isxASU_ = T().MassPrmIsxPolzProtASU;
}
void ConsoleEditorCopies::RestorePolzProtASU() {
    T().NastrPolzProtASU = nastrASU_;
    T().MassPrmIsxPolzProtASU = isxASU_;
}
bool ConsoleEditorCopies::PolzProtASUChanged() const {
    // The settings are compared through operator== alone; the parameter list through its size and
    // then !=.
    return T().MassPrmIsxPolzProtASU.size() != isxASU_.size() || !(T().NastrPolzProtASU == nastrASU_) ||
           T().MassPrmIsxPolzProtASU != isxASU_;
}

void ConsoleEditorCopies::BackupPolzProtTMC() {
    nastrTMC_ = T().NastrPolzProtTMC;
    massTMC_ = T().MassPolzProtTMC;
}
void ConsoleEditorCopies::RestorePolzProtTMC() {
    T().NastrPolzProtTMC = nastrTMC_;
    T().MassPolzProtTMC = massTMC_;
}
bool ConsoleEditorCopies::PolzProtTMCChanged() const {
    return !(T().NastrPolzProtTMC == nastrTMC_) || T().MassPolzProtTMC != massTMC_;
}

// ---------------------------------------------------------------------------
// Options

void ConsoleEditorCopies::CopyOptions() { options_ = T().Options; }
void ConsoleEditorCopies::RestoreOptions() { T().Options = options_; }
bool ConsoleEditorCopies::OptionsChanged() const { return !(T().Options == options_); }

// ---------------------------------------------------------------------------
// Troubleshooting

void ConsoleEditorCopies::CopyEventUToBackup() {
    eventU_.list = T().EventU;
    for (TEventU& e : eventU_.list)
        for (TWindTr& w : e.MassWind) w = withoutLengths(w);
    eventU_.DlNameWind = T().DlNameWind;
    eventU_.DlHelpWind = T().DlHelpWind;
    eventU_.DlNameKnWind = T().DlNameKnWind;
}
void ConsoleEditorCopies::RestoreEventUFromBackup() {
    T().EventU = eventU_.list;
    T().DlNameWind = eventU_.DlNameWind;
    T().DlHelpWind = eventU_.DlHelpWind;
    T().DlNameKnWind = eventU_.DlNameKnWind;
}
bool ConsoleEditorCopies::EventUChanged() const {
    const ConsoleTables& t = T();
    // The sizes are checked first, so index i is valid in both lists in the loop below.
    if (t.EventU.size() != eventU_.list.size() || t.DlNameWind != eventU_.DlNameWind ||
        t.DlHelpWind != eventU_.DlHelpWind || t.DlNameKnWind != eventU_.DlNameKnWind)
        return true;
    for (std::size_t i = 0; i < t.EventU.size(); ++i)
        if (!sameEventUEntry(t.EventU[i], eventU_.list[i])) return true;
    return false;
}

// ---------------------------------------------------------------------------
// SCADA access lists

void ConsoleEditorCopies::BackupDefaultASU() { defaultASU_ = T().DefaultASU; }
void ConsoleEditorCopies::RestoreDefaultASU() { T().DefaultASU = defaultASU_; }
bool ConsoleEditorCopies::DefaultASUChanged() const { return !(T().DefaultASU == defaultASU_); }

// ---------------------------------------------------------------------------

void ConsoleEditorCopies::CopyAllToBackup() {
    // Takes every snapshot, including the event list, troubleshooting and default SCADA lists,
    // which SpoTablesChanged does not check.
    SaveMassTrendCopy();
    SaveFiltrCopy();
    BackupDopPrm();
    BackupErrGPrm();
    BackupPuskGPrm();
    BackupPrmUF();
    BackupPlotter();
    BackupLimitPrmASU();
    BackupPrmElectr();
    BackupGurnalElectr();
    BackupPrmXML();
    BackupSlowSostSU();
    BackupPolzProtASU();
    BackupPolzProtTMC();
    CopyOptions();
    CopyEventUToBackup();
    BackupDefaultASU();
}

void ConsoleEditorCopies::RestoreAllFromBackup() {
    // The SPO tables first, then the three groups that RestoreSpoTablesFromBackup leaves out.
    RestoreSpoTablesFromBackup();
    RestoreMassTrendCopy();
    RestoreEventUFromBackup();
    RestoreDefaultASU();
}

void ConsoleEditorCopies::RestoreSpoTablesFromBackup() {
    RestoreFiltrCopy();
    RestoreDopPrm();
    RestoreErrGPrm();
    RestorePuskGPrm();
    RestorePrmUF();
    RestorePlotter();
    RestoreLimitPrmASU();
    RestorePrmElectr();
    RestoreGurnalElectr();
    RestorePrmXML();
    RestoreSlowSostSU();
    RestorePolzProtASU();
    RestorePolzProtTMC();
    RestoreOptions();
}

void ConsoleEditorCopies::FreeBackupCopies() {
    // Only these copies are emptied. The filter, special, journal, U/f, recorder, option and
    // protocol-setting copies keep their contents.
    trend_ = {};
    limitASU_ = {};
    electr_ = {};
    gurnal_ = {};
    xml_ = {};
    slowSost_ = {};
    nameSlowSost_ = {};
    isxASU_ = {};
    massTMC_ = {};
    eventU_ = {};
    defaultASU_ = {};
}

bool ConsoleEditorCopies::SpoTablesChanged() const {
    // Short-circuits: the checks stop at the first table found changed.
    return FiltrChanged() || DopPrmChanged() || ErrGPrmChanged() || PuskGPrmChanged() || PrmUFChanged() ||
           PlotterChanged() || LimitPrmASUChanged() || PrmElectrChanged() || GurnalElectrChanged() ||
           PrmXMLChanged() || SlowSostSUChanged() || PolzProtASUChanged() || PolzProtTMCChanged() ||
           OptionsChanged();
}

void ConsoleSavedCopies::takeAll() {
    // Takes just these three; the SPO tables are not taken here.
    takeMassTrend();
    takeEventU();
    takeDefaultASU();
}

std::uint32_t mechanismMaskAfterShowing(std::uint32_t mask) {
    // Bit tag is kept only when it is set in mask and mechanismClearedAtShowing(tag) is false, and
    // bits from kMechanismBoxes up are dropped. For example, mask 0b101 with tag 2 cleared gives
    // 0b001.
    std::uint32_t out = 0;
    for (int tag = 0; tag < kMechanismBoxes; ++tag)
        if ((mask >> tag) & 1u && !mechanismClearedAtShowing(tag)) out |= 1u << tag;
    return out;
}

}  // namespace movra
