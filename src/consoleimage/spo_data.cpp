#include "consoleimage/spo_data.h"

#include "console/console_events.h"
#include "console/param_refs.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "lang/lang_tables.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

#include <span>

namespace movra {

namespace {

[[noreturn]] void rangeError(const char* what, std::int64_t v) {
    throw ConsoleImageError(QStringLiteral(u"Значение %1 не помещается в поле %2 данных СПО")
                                .arg(v)
                                .arg(QString::fromLatin1(what)));
}

// A group or number into its byte: above 255 is a range error. A negative
// value (the console tables keep -1 for "no parameter chosen") goes in as its
// low byte, as it always has, so an unassigned special parameter does not
// stop the preparation.
std::uint8_t byteField(std::int64_t v, const char* what) {
    if (v > 255) rangeError(what, v);
    return std::uint8_t(v & 0xFF);
}
std::uint16_t wordField(std::int64_t v, const char* what) {
    if (v < 0 || v > 0xFFFF) rangeError(what, v);
    return std::uint16_t(v);
}
std::uint8_t countByte(std::size_t n, const char* what) {
    if (n > 255) rangeError(what, std::int64_t(n));
    return std::uint8_t(n);
}

// Trim as the console software's names are compared: characters of code 32
// or less go at both ends.
QString trimCtl(const QString& s) {
    qsizetype i = 0, e = s.size();
    while (i < e && s[i].unicode() <= u' ') ++i;
    while (e > i && s[e - 1].unicode() <= u' ') --e;
    return s.mid(i, e - i);
}

TPrmRefSPO ref(std::uint32_t id, std::int64_t gr, std::int64_t inGr) {
    TPrmRefSPO r;
    r.ID = std::int32_t(id);
    r.Gr = byteField(gr, "Gr");
    r.InGr = byteField(inGr, "InGr");
    return r;
}
TProtSetupSPO setup(const TProtSetup& s) {
    TProtSetupSPO out;
    const TPrmRef* refs[4] = {&s.PrmAdr, &s.PrmSpeed, &s.PrmStopByte, &s.PrmEdIzm};
    for (int i = 0; i < 4; ++i) out[i] = ref(refs[i]->ID, refs[i]->Gr, refs[i]->InGr);
    return out;
}

TPrmGraf graf(const TPrmGrnSPOZur07& g, std::uint16_t index) {
    TPrmGraf r;
    static_cast<TPrmRefSPO&>(r) = ref(g.ID, g.InGrp, g.InOfGrp);
    r.Index = index;
    return r;
}

const ProjectStateRegistrar kSpoDataUnit{"consoleimage.PrmSPOZur07", session_order::SpoData,
                                         [] { PrmSPOZur07() = TPrmSPOZURO07{}; },
                                         [] { return PrmSPOZur07() == TPrmSPOZURO07{}; }};

}  // namespace

TPrmSPOZURO07& PrmSPOZur07() {
    static TPrmSPOZURO07 r;
    return r;
}

void SetOptionBit(bool ticked, std::uint32_t bit, std::uint32_t& mask) {
    if (ticked) mask |= bit;
    else mask &= ~bit;
}

std::uint16_t FindHeadColumn(const QString& text) {
    try {
        const QString t = trimCtl(text);
        if (t.isEmpty()) return 0xFFFF;
        const auto& heads = consoleTables().HeadTable;
        for (std::size_t i = 0; i < heads.size() && i < 0xFFFF; ++i) {
            const QString c = trimCtl(shortText(heads[i].NameColumn, kHeadColumnLen));
            if (c.contains(t)) return std::uint16_t(i);
        }
    } catch (...) {
    }
    return 0xFFFF;
}

std::uint16_t spo::FindParamByName(const QString& text) {
    try {
        const QString t = trimCtl(text);
        const auto& tbl = model().TblParam;
        for (std::size_t i = 0; i < tbl.size() && i < 0xFFFF; ++i)
            if (trimCtl(tbl[i].Name) == t) return std::uint16_t(i);
    } catch (...) {
    }
    return 0xFFFF;
}

void PrepareSPOData() {
    TPrmSPOZURO07& r = PrmSPOZur07();
    ConsoleTables& t = consoleTables();
    const TProjectNastr& nastr = model().ProjectNastr;
    std::uint64_t count = 4;

    // 1-3
    r.CountLangSPO = wordField(std::int64_t(langTables().ListLang.size()), "CountLangSPO");
    r.ReservSPO = 0;
    r.CountDopSpPrm = kDopPrmCount;
    count += 6;

    // 4: the special parameters
    r.DopSpPrm.assign(kDopPrmCount, {});
    for (int i = 0; i < kDopPrmCount; ++i) {
        const TDopPrmSPOZur07& d = t.DopPrmSPOZur07[i];
        static_cast<TPrmRefSPO&>(r.DopSpPrm[i]) = ref(d.ID, d.InGrp, d.InOfGrp);
        r.DopSpPrm[i].Name = d.NameVal_SPO;
        count += 12;
    }

    // 5: the mechanisms and the options. The options come from the stored
    // flags, which the console-data editor keeps equal to its check boxes, so
    // they hold whether or not the editor was shown in this run. Write
    // blocking through SCADA has no flag of its own and stays off.
    const TConsoleOptions& o = t.Options;
    r.MaskBoolVar = t.FiltrMexSPO;
    SetOptionBit(o.YesGPRS, 0x800, r.MaskBoolVar);
    SetOptionBit(o.YesModbusRTU_TCP, 0x1000, r.MaskBoolVar);
    SetOptionBit(o.YesDinamogr, 0x4000, r.MaskBoolVar);
    SetOptionBit(t.FiltrTrend[9].CheckFiltr[14], 0x8000, r.MaskBoolVar);
    SetOptionBit(false, 0x2000, r.MaskBoolVar);
    SetOptionBit(o.YesReadFileUsr_DCU, 0x10000, r.MaskBoolVar);
    SetOptionBit(o.YesReadFileUsr_FSF, 0x20000, r.MaskBoolVar);
    SetOptionBit(o.YesDopHead, 0x200000, r.MaskBoolVar);
    count += 4;

    // 6-7: graph parameters of the alarm and start journals
    r.Count_ParLEv = kErrGPrmCount;
    count += 1;
    r.MasParLEv.clear();
    for (const TPrmGrnSPOZur07& g : t.ErrGPrmSPOZur07) {
        r.MasParLEv.push_back(graf(g, FindHeadColumn(g.NameColumn)));
        count += 8;
    }
    r.Count_ParPEv = kPuskGPrmCount;
    count += 1;
    r.MasParPEv.clear();
    for (const TPrmGrnSPOZur07& g : t.PuskGPrmSPOZur07) {
        r.MasParPEv.push_back(graf(g, FindHeadColumn(g.NameColumn)));
        count += 8;
    }

    // 8: the filters
    r.CountFiltr = kFiltrCount;
    count += 1;
    r.CheckBoxFiltr.clear();
    for (int i = 0; i < kFiltrCount; ++i) {
        r.CheckBoxFiltr.push_back(std::uint16_t(i));
        count += 2;
    }

    // 9: the recorder pairs
    r.CountParPlotter = kPlotterCount;
    count += 1;
    r.masParPlotter.clear();
    for (const TPlotter07& p : t.MassPlotter) {
        r.masParPlotter.push_back({ref(p.IDprm, p.InGrpPrm, p.InOfGrpPrm), ref(p.IDust, p.InGrpUst, p.InOfGrpUst)});
        count += 12;
    }

    // 10: the U/f points
    r.countPrmUF = kPrmUFCount;
    count += 1;
    r.MassPrmUF.clear();
    {
        // A point's index is the parameter its reference resolves to, by the
        // resolver the build's check used: a point given by its ID and pair
        // with an empty name is that parameter too, never "no parameter".
        const ParamRefTable table(model().TblParam);
        const bool baseId = nastr.YesBaseID != 0;
        std::vector<ParamRefSite> sites;
        for (ParamRefSite& site : SpoParamRefs())
            if (site.section == QLatin1StringView("PrmUF_SPOZur07")) sites.push_back(std::move(site));
        for (std::size_t i = 0; i < t.PrmUF_SPOZur07.size(); ++i) {
            const TPrmGrnSPOZur07& g = t.PrmUF_SPOZur07[i];
            QString why;
            const int found = i < sites.size() ? table.resolve(sites[i], baseId, why) : -1;
            if (!why.isEmpty()) throw ConsoleImageError(why);
            if (found > 0xFFFE) rangeError("Index", found);
            r.MassPrmUF.push_back(graf(g, found < 0 ? std::uint16_t(0xFFFF) : std::uint16_t(found)));
            count += 8;
        }
    }

    // 11: the status words
    r.CountPrmStatus = countByte(t.SlowSostSU.size(), "CountPrmStatus");
    count += 1;
    r.MassPrmStatus.clear();
    for (const TStructSlowSost& w : t.SlowSostSU) {
        TPrmStatus st;
        static_cast<TPrmRefSPO&>(st) = ref(w.ID, w.IDGr, w.IDPrm);
        if (w.CountRash < 0 || std::size_t(w.CountRash) > w.CombByte.size())
            rangeError("CountRash", w.CountRash);
        st.CountRash = w.CountRash;
        st.CombByte.assign(w.CombByte.begin(), w.CombByte.begin() + w.CountRash);
        for (int k = 0; k < w.CountRash; ++k) st.IndexBit.push_back(std::uint16_t(k));
        r.MassPrmStatus.push_back(std::move(st));
        count += 10 + 4 * std::uint64_t(w.CountRash);
    }

    // 12: the user SCADA protocol
    r.CountPrmPolzProtASU = countByte(t.MassPrmIsxPolzProtASU.size(), "CountPrmPolzProtASU");
    count += 1;
    r.ProtASU = setup(t.NastrPolzProtASU);
    count += 24;
    r.PolzProtASU.clear();
    for (const TPrmIsxPolzProt& p : t.MassPrmIsxPolzProtASU) {
        r.PolzProtASU.push_back(ref(p.ID, p.Gr, p.InGr));
        count += 6;
    }

    // 13: the user TMC protocol
    const auto& tmc = t.MassPolzProtTMC.Rows;
    r.CountPrmPolzProtTMC = countByte(tmc.size(), "CountPrmPolzProtTMC");
    count += 1;
    r.PolzProtTMC.Ist.clear();
    r.PolzProtTMC.Value.clear();
    r.ProtTMC = setup(t.NastrPolzProtTMC);
    count += 24;
    for (const TPolzProtTMCRow& p : tmc) {
        r.PolzProtTMC.Ist.push_back(ref(p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr));
        r.PolzProtTMC.Value.push_back(ref(p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr));
        count += 12;
    }

    // 14: the journal columns; a column without a parameter gets group and
    // number 0, the others the low bytes of theirs.
    r.HeadTableSPO.clear();
    r.Count_HeadTable = wordField(std::int64_t(t.HeadTable.size()), "Count_HeadTable");
    count += 2;
    for (std::size_t j = 0; j < t.HeadTable.size(); ++j) {
        const THeadTable& h = t.HeadTable[j];
        THeadTableSPO e;
        e.ID = h.ID;
        if (h.Gr != -1) {
            e.Gr = std::uint8_t(h.Gr & 0xFF);
            e.InGr = std::uint8_t(h.InGr & 0xFF);
        }
        e.Index = std::int32_t(j);
        e.ColKind = h.TypColumn;
        e.ColSubKind = h.TypDopColumn;
        r.HeadTableSPO.push_back(e);
        count += 20;
    }

    // 15: the events, each with its filter mask recomputed in the event list
    r.CountTrend = std::uint32_t(t.MassTrend_type.size());
    count += 4;
    r.MassTrend.clear();
    for (TTrend_type& ev : t.MassTrend_type) {
        ev.MaskFiltr = FiltrMask(ev.Typ);
        r.MassTrend.push_back({ev.ID, ev.nGr, ev.InGr, ev.Typ, ev.TypIndEvent, ev.MaskFiltr});
        count += 12;
    }

    // 16: the attributes of every parameter
    count += 4;
    r.MassAppend.clear();
    r.MassAppend.reserve(model().TblParam.size());
    for (const TParam& p : model().TblParam) {
        TPrmAppend a;
        a.ID = p.ID;
        a.SHORTNAME = p.SHORTNAME;
        a.Name = p.Name;
        a.FLGPRM = p.FLGPRM;
        a.UNITRAZM = p.UNITRAZM;
        a.LOWLIM = std::int16_t(p.LOWLIM);
        a.HIGHLIM = std::int16_t(p.HIGHLIM);
        a.DEFAULTSET = std::int16_t(p.DEFAULTSET);
        r.MassAppend.push_back(std::move(a));
        count += 22 + 2 * std::int64_t(nastr.LengthName);
    }

    // 17: the troubleshooting routes as the console-data editor prepared them
    r.MassTroubl.clear();
    for (const TEventULng& e : t.EventULng) {
        TTroublShutNarshr route;
        route.AdrPrm = e.AdrPrm;
        route.index = wordField(e.index, "index");
        route.YesMarsh = e.YesMarsh ? 1 : 0;
        route.contWind = wordField(e.contWind, "contWind");
        if (e.Wind.size() < route.contWind) rangeError("contWind", e.contWind);
        count += 7;
        for (int k = 0; k < route.contWind; ++k) {
            const TWindLng& w = e.Wind[k];
            TTroublShutWind o2;
            o2.NameWind = std::uint32_t(w.IdxNameWind);
            o2.NameHelp = std::uint32_t(w.IdxNameHelp);
            o2.NameKnYes = std::uint32_t(w.IdxNameKnYes);
            o2.NameKnNot = std::uint32_t(w.IdxNameKnNot);
            o2.NameKnESC = std::uint32_t(w.IdxNameKnESC);
            o2.NomWindYes = w.NomWindYes;
            o2.NomWindNot = w.NomWindNot;
            o2.countCharNameWind = w.countCharNameWind;
            o2.countCharHelp = w.countCharHelp;
            o2.countCharNameKnYes = w.countCharNameKnYes;
            o2.countCharNameKnNot = w.countCharNameKnNot;
            o2.countCharNameKnESC = w.countCharNameKnESC;
            o2.IndWind = w.IndWind;
            o2.ColorBrush = std::uint32_t(w.ColorBrush);
            o2.ColorFont = std::uint32_t(w.ColorFont);
            o2.WindEnd = w.WindEnd ? 1 : 0;
            o2.YesKnESC = w.YesKnESC ? 1 : 0;
            o2.YesNorm = w.YesNorm ? 1 : 0;
            route.Wind.push_back(o2);
            count += kRouteWindowSize;
        }
        r.MassTroubl.push_back(std::move(route));
    }

    // 18: the SCADA access lists, counts as they are
    const TDefaultASU& asu = t.DefaultASU;
    r.DefaultASUSPO.AdrPrmTek = asu.AdrPrmTek;
    r.DefaultASUSPO.AdrPrmUst = asu.AdrPrmUst;
    r.DefaultASUSPO.CountTek = asu.CountTek;
    r.DefaultASUSPO.CountUst = asu.CountUst;
    count += 4 + 2 * (asu.AdrPrmTek.size() + asu.AdrPrmUst.size());

    // 19: a running count, not the area's size (it counts 12 bytes per
    // special parameter and 20 per column); the console software reads it so.
    r.SizeDataSPO = std::uint32_t(count);
}

void ClearSPOExtras() {
    TPrmSPOZURO07& r = PrmSPOZur07();
    r.DopSpPrm.clear();
    r.CheckBoxFiltr.clear();
    r.masParPlotter.clear();
    r.MasParLEv.clear();
    r.MasParPEv.clear();
    r.MassPrmUF.clear();
    for (TPrmStatus& s : r.MassPrmStatus) {
        s.CombByte.clear();
        s.IndexBit.clear();
    }
    r.PolzProtTMC.Ist.clear();
    r.PolzProtTMC.Value.clear();
    r.PolzProtASU.clear();
    r.HeadTableSPO.clear();
    r.MassTrend.clear();
    r.MassAppend.clear();
    for (TTroublShutNarshr& route : r.MassTroubl) route.Wind.clear();
    r.MassTroubl.clear();
    TDefaultASU& asu = consoleTables().DefaultASU;
    asu.AdrPrmTek.clear();
    asu.AdrPrmUst.clear();
    asu.CountTek = 0;
    asu.CountUst = 0;
}

}  // namespace movra
