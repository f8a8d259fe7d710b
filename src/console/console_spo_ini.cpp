// <project>_SPO.ini: the console software's settings that the console-data
// editor edits and that have no file of their own (filters, special and
// journal-graph parameters, U/f and recorder, SCADA limits, user protocols,
// electricity meter, XML journal, status words, option flags).
#include <QFileInfo>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

const QString kMissing = QStringLiteral("?");

// A bad file (a negative status-word size, a negative ID where the console
// software cannot take one, an absurd row count) ends the reading; what was
// read so far stays.
struct StopReading {};

// Counts of the dynamic lists beyond this are not a console table but a
// broken file: reading them would only exhaust memory.
constexpr std::int32_t kMaxRows = 65535;

enum class NegativeId { Zero, TwosComplement, Stop };

class SpoReader {
public:
    explicit SpoReader(const IniFile& ini) : ini_(ini) {}

    QString str(const QString& sec, const QString& key) const { return ini_.readString(sec, key, kMissing); }

    // A text field: taken when the key is present.
    void text(const QString& sec, const QString& key, QString& field) const {
        const QString v = str(sec, key);
        if (v != kMissing) field = v;
    }
    // A signed number: taken when the value parses.
    void num(const QString& sec, const QString& key, std::int32_t& field) const {
        std::int32_t v = 0;
        if (TryStrToInt(str(sec, key), v)) field = v;
    }
    std::int32_t count(const QString& sec, const QString& key) const {
        std::int32_t v = 0;
        return TryStrToInt(str(sec, key), v) ? v : 0;
    }
    std::int32_t rows(const QString& sec, const QString& key) const {
        const std::int32_t n = count(sec, key);
        if (n > kMaxRows) throw StopReading{};
        return std::max(n, 0);
    }
    bool flag(const QString& sec, const QString& key) const {
        std::int32_t v = 0;
        return TryStrToInt(str(sec, key), v) && v == 1;
    }
    // An unsigned 32-bit ID. IDs are written unsigned, so a value above
    // 2147483647 is an ID like any other; a negative one from an old file is
    // handled as the table has always handled it.
    void id(const QString& sec, const QString& key, std::uint32_t& field, NegativeId negative) const {
        const QString v = str(sec, key);
        std::int32_t s = 0;
        if (TryStrToInt(v, s)) {
            if (s >= 0) {
                field = static_cast<std::uint32_t>(s);
            } else if (negative == NegativeId::TwosComplement) {
                field = static_cast<std::uint32_t>(s);
            } else if (negative == NegativeId::Stop) {
                throw StopReading{};
            }
            return;
        }
        parseUnsignedId(v, field);
    }

private:
    const IniFile& ini_;
};

QString key(const char* name) { return QString::fromLatin1(name); }
QString key(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }
QString key2(const char* name, int i, int j) {
    return QString::fromLatin1(name) + QString::number(i) + QLatin1Char('_') + QString::number(j);
}
// "<i>_<name>_<j>" and "<i>_<name>"
QString rowKey(int i, const char* name) { return QString::number(i) + QLatin1Char('_') + QString::fromLatin1(name); }
QString rowKey(int i, const char* name, int j) { return rowKey(i, name) + QLatin1Char('_') + QString::number(j); }

const QString sFiltrTrend = QStringLiteral("FiltrTrend");
const QString sDopPrm = QStringLiteral("DopPrmSPOZur07");
const QString sErrG = QStringLiteral("ErrGPrmSPOZur07");
const QString sPuskG = QStringLiteral("PuskGPrmSPOZur07");
const QString sPrmUF = QStringLiteral("PrmUF_SPOZur07");
const QString sPlotter = QStringLiteral("MassPlotter");
const QString sLimitASU = QStringLiteral("MassLimitPrmASU_z");
const QString sNastrASU = QStringLiteral("NastrPolzProtASU");
const QString sIsxASU = QStringLiteral("MassPrmIsxPolzProtASU");
const QString sNastrTMC = QStringLiteral("NastrPolzProtTMC");
const QString sMassTMC = QStringLiteral("MassPolzProtTMC");
const QString sElectr = QStringLiteral("MassPrmElectr_z");
const QString sGurnal = QStringLiteral("GurnalElectr");
const QString sXML = QStringLiteral("MassPrmXML_Mass");
const QString sSlowSost = QStringLiteral("SlowSostSU");
const QString sNameSlowSost = QStringLiteral("NameSlowSostSU");
const QString sOptions = QStringLiteral("YesReadFileUsr");

// The option flags in file order.
struct OptionKey {
    const char* key;
    bool TConsoleOptions::*flag;
};
constexpr OptionKey kOptionKeys[] = {
    {"YesReadFileUsr_FSF", &TConsoleOptions::YesReadFileUsr_FSF},
    {"YesReadFileUsr_DCU", &TConsoleOptions::YesReadFileUsr_DCU},
    {"YesModbusRTU_TCP", &TConsoleOptions::YesModbusRTU_TCP},
    {"YesGPRS", &TConsoleOptions::YesGPRS},
    {"YesDinamogr", &TConsoleOptions::YesDinamogr},
    {"YesDopHead", &TConsoleOptions::YesDopHead},
    {"YesZumGrn", &TConsoleOptions::YesZumGrn},
};

// The four references of a user protocol's set-up, in file order.
struct ProtKey {
    const char* name;
    TPrmRef TProtSetup::*ref;
};
constexpr ProtKey kProtKeys[] = {
    {"PrmAdr", &TProtSetup::PrmAdr},
    {"PrmSpeed", &TProtSetup::PrmSpeed},
    {"PrmStopByte", &TProtSetup::PrmStopByte},
    {"PrmEdIzm", &TProtSetup::PrmEdIzm},
};

void readGrn(const SpoReader& r, const QString& sec, TPrmGrnSPOZur07* rec, int capacity) {
    const int n = std::min(capacity, r.count(sec, key("count")));
    for (int i = 0; i < n; ++i) {
        TPrmGrnSPOZur07& g = rec[i];
        g.NameVal_SPO.clear();
        g.NameSym.clear();
        g.NamePrm.clear();
        g.NameColumn.clear();
        g.ID = 0;
        g.InGrp = -1;
        g.InOfGrp = -1;
        // The search names are the program's own and are not taken back.
        r.text(sec, key("NameVal_SPO_", i), g.NameVal_SPO);
        r.text(sec, key("NameSym_", i), g.NameSym);
        r.id(sec, key("ID_", i), g.ID, NegativeId::Zero);
        r.num(sec, key("InGrp_", i), g.InGrp);
        r.num(sec, key("InOfGrp_", i), g.InOfGrp);
        r.text(sec, key("NamePrm_", i), g.NamePrm);
        r.text(sec, key("NameColumn_", i), g.NameColumn);
    }
}

void readAll(const IniFile& ini, ConsoleTables& t, const QString& progressText) {
    const SpoReader r(ini);
    int k = 1;
    const auto step = [&] { mainSink().showProgress(progressText, ++k, 20); };

    step();  // FiltrTrend
    if (r.count(sFiltrTrend, key("count")) > 0) {
        for (int i = 0; i < kFiltrCount; ++i) {
            TFiltr& f = t.FiltrTrend[i];
            f.Name.clear();
            r.text(sFiltrTrend, key("Name", i), f.Name);
            if (r.count(sFiltrTrend, key("CountCheckFiltr", i)) > 0)
                for (int j = 0; j < kFiltrChecks; ++j) f.CheckFiltr[j] = r.flag(sFiltrTrend, key2("CheckFiltr", i, j));
        }
    }

    step();  // DopPrmSPOZur07
    {
        const int n = std::min(kDopPrmCount, r.count(sDopPrm, key("count")));
        for (int i = 0; i < n; ++i) {
            TDopPrmSPOZur07& d = t.DopPrmSPOZur07[i];
            d = TDopPrmSPOZur07{};
            r.text(sDopPrm, key("NameVal_SPO_", i), d.NameVal_SPO);
            r.text(sDopPrm, key("NameSearchPrm_", i), d.NameSearchPrm);
            r.text(sDopPrm, key("NameSym_", i), d.NameSym);
            r.id(sDopPrm, key("ID_", i), d.ID, NegativeId::Zero);
            r.num(sDopPrm, key("InGrp_", i), d.InGrp);
            r.num(sDopPrm, key("InOfGrp_", i), d.InOfGrp);
            r.text(sDopPrm, key("NamePrm_", i), d.NamePrm);
        }
    }

    step();
    readGrn(r, sErrG, t.ErrGPrmSPOZur07.data(), kErrGPrmCount);
    step();
    readGrn(r, sPuskG, t.PuskGPrmSPOZur07.data(), kPuskGPrmCount);

    step();  // PrmUF_SPOZur07: count is the number of points, two records each
    {
        const std::int64_t points = r.count(sPrmUF, key("count"));
        const int n = static_cast<int>(std::min<std::int64_t>(kPrmUFCount, 2 * points));
        for (int i = 0; i < n; ++i) {
            TPrmGrnSPOZur07& g = t.PrmUF_SPOZur07[i];
            g.NameVal_SPO.clear();
            g.NameSearchPrm.clear();
            g.NameSym.clear();
            g.NamePrm.clear();
            g.ID = 0;
            g.InGrp = -1;
            g.InOfGrp = -1;
            r.text(sPrmUF, key("NameVal_SPO_", i), g.NameVal_SPO);
            r.text(sPrmUF, key("NameSearchPrm_", i), g.NameSearchPrm);
            r.text(sPrmUF, key("NamePrm_", i), g.NamePrm);
            r.id(sPrmUF, key("ID_", i), g.ID, NegativeId::Zero);
            r.num(sPrmUF, key("InGrp_", i), g.InGrp);
            r.num(sPrmUF, key("InOfGrp_", i), g.InOfGrp);
            r.text(sPrmUF, key("NameSym_", i), g.NameSym);
        }
    }

    step();  // MassPlotter
    {
        const int n = std::min(kPlotterCount, r.count(sPlotter, key("count")));
        for (int i = 0; i < n; ++i) {
            TPlotter07& p = t.MassPlotter[i];
            p = TPlotter07{};
            r.text(sPlotter, key("NamePar_", i), p.NamePar);
            r.text(sPlotter, key("NameUst_", i), p.NameUst);
            r.id(sPlotter, key("IDprm_", i), p.IDprm, NegativeId::Zero);
            r.id(sPlotter, key("IDust_", i), p.IDust, NegativeId::Zero);
            r.num(sPlotter, key("InGrpPrm_", i), p.InGrpPrm);
            r.num(sPlotter, key("InOfGrpPrm_", i), p.InOfGrpPrm);
            r.num(sPlotter, key("InGrpUst_", i), p.InGrpUst);
            r.num(sPlotter, key("InOfGrpUst_", i), p.InOfGrpUst);
            r.text(sPlotter, key("SymNamePar_", i), p.SymNamePar);
            r.text(sPlotter, key("SymNameUst_", i), p.SymNameUst);
        }
    }

    step();  // MassLimitPrmASU_z
    {
        const int n = r.rows(sLimitASU, key("count"));
        t.MassLimitPrmASU_z.assign(static_cast<std::size_t>(n), TPrmDop_type{});
        for (int i = 0; i < n; ++i) {
            TPrmDop_type& p = t.MassLimitPrmASU_z[static_cast<std::size_t>(i)];
            p.Gr = 0;
            p.InGr = 0;
            r.text(sLimitASU, key("Name_", i), p.Name);
            r.id(sLimitASU, key("ID_", i), p.ID, NegativeId::Zero);
            r.num(sLimitASU, key("Gr_", i), p.Gr);
            r.num(sLimitASU, key("InGr_", i), p.InGr);
            p.Sym = r.str(sLimitASU, key("Sym_", i));  // as read, "?" when missing
        }
    }

    step();  // NastrPolzProtASU
    {
        TNastrPolzProtASU& a = t.NastrPolzProtASU;
        a.countPrmIsxProt = r.rows(sNastrASU, key("countPrmIsxProt"));
        t.MassPrmIsxPolzProtASU.resize(static_cast<std::size_t>(a.countPrmIsxProt));
        for (const ProtKey& pk : kProtKeys) {
            TPrmRef& ref = a.*(pk.ref);
            const QString base = QString::fromLatin1(pk.name);
            ref = TPrmRef{};
            r.id(sNastrASU, base + QStringLiteral("_ID"), ref.ID, NegativeId::Zero);
            r.num(sNastrASU, base + QStringLiteral("_Gr"), ref.Gr);
            r.num(sNastrASU, base + QStringLiteral("_InGr"), ref.InGr);
        }
    }

    step();  // MassPrmIsxPolzProtASU
    for (int i = 0; i < t.NastrPolzProtASU.countPrmIsxProt; ++i) {
        TPrmIsxPolzProt& p = t.MassPrmIsxPolzProtASU[static_cast<std::size_t>(i)];
        p = TPrmIsxPolzProt{};
        r.id(sIsxASU, key("ID_", i), p.ID, NegativeId::TwosComplement);
        r.num(sIsxASU, key("Gr_", i), p.Gr);
        r.num(sIsxASU, key("InGr_", i), p.InGr);
    }

    step();  // NastrPolzProtTMC with MassPolzProtTMC
    for (const ProtKey& pk : kProtKeys) {
        TPrmRef& ref = t.NastrPolzProtTMC.*(pk.ref);
        const QString base = QString::fromLatin1(pk.name);
        ref = TPrmRef{0, 0, 0};
        r.id(sNastrTMC, base + QStringLiteral("_ID"), ref.ID, NegativeId::Stop);
        r.num(sNastrTMC, base + QStringLiteral("_Gr"), ref.Gr);
        r.num(sNastrTMC, base + QStringLiteral("_InGr"), ref.InGr);
    }
    {
        TMassPolzProtTMC& m = t.MassPolzProtTMC;
        m.countPrmIsxProt = r.rows(sMassTMC, key("countPrmIsxProt"));
        m.Rows.assign(static_cast<std::size_t>(m.countPrmIsxProt), TPolzProtTMCRow{});
        for (int i = 0; i < m.countPrmIsxProt; ++i) {
            TPolzProtTMCRow& row = m.Rows[static_cast<std::size_t>(i)];
            r.id(sMassTMC, key("PrmIst_ID_", i), row.PrmIst_ID, NegativeId::TwosComplement);
            r.num(sMassTMC, key("PrmIst_Gr_", i), row.PrmIst_Gr);
            r.num(sMassTMC, key("PrmIst_InGr_", i), row.PrmIst_InGr);
            r.id(sMassTMC, key("PrmValue_ID_", i), row.PrmValue_ID, NegativeId::TwosComplement);
            r.num(sMassTMC, key("PrmValue_Gr_", i), row.PrmValue_Gr);
            r.num(sMassTMC, key("PrmValue_InGr_", i), row.PrmValue_InGr);
        }
    }

    step();  // MassPrmElectr_z
    if (r.count(sElectr, key("count")) > 0) {
        for (std::size_t a = 0; a < t.MassPrmElectr_z.size(); ++a) {
            TMasPrmDop_type& arr = t.MassPrmElectr_z[a];
            const int ai = static_cast<int>(a);
            const int n = std::min<std::int64_t>(r.count(sElectr, rowKey(ai, "Mass_count")),
                                                 static_cast<std::int64_t>(arr.size()));
            for (int j = 0; j < n; ++j) {
                TPrmDop_type& p = arr[static_cast<std::size_t>(j)];
                p.Gr = 0;
                p.InGr = 0;
                const QString base = rowKey(ai, "Mass", j);
                r.text(sElectr, base + QStringLiteral("_Name"), p.Name);
                r.num(sElectr, base + QStringLiteral("_Gr"), p.Gr);
                r.num(sElectr, base + QStringLiteral("_InGr"), p.InGr);
                p.Sym = r.str(sElectr, base + QStringLiteral("_Sym"));
            }
        }
    }

    step();  // GurnalElectr
    if (r.count(sGurnal, key("count")) > 0)
        for (std::size_t i = 0; i < t.GurnalElectr.size(); ++i)
            t.GurnalElectr[i] = r.flag(sGurnal, key("Check_", static_cast<int>(i)));

    step();  // MassPrmXML_Mass
    {
        const int n = r.rows(sXML, key("count"));
        t.MassPrmXML_Mass.assign(static_cast<std::size_t>(n), TPrmDop_type{});
        for (int i = 0; i < n; ++i) {
            TPrmDop_type& p = t.MassPrmXML_Mass[static_cast<std::size_t>(i)];
            p.Gr = 0;
            p.InGr = 0;
            r.text(sXML, key("Name_", i), p.Name);
            r.num(sXML, key("Gr_", i), p.Gr);
            r.num(sXML, key("InGr_", i), p.InGr);
            p.Sym = r.str(sXML, key("Sym_", i));
            p.NameSearchPrm = r.str(sXML, key("NameSearchPrm_", i));
        }
    }

    step();  // SlowSostSU
    {
        const int n = r.rows(sSlowSost, key("Count"));
        if (n > 0) {
            t.SlowSostSU.assign(static_cast<std::size_t>(n), TStructSlowSost{});
            for (int i = 0; i < n; ++i) {
                TStructSlowSost& w = t.SlowSostSU[static_cast<std::size_t>(i)];
                std::int32_t id = 0;
                r.num(sSlowSost, key("ID_", i), id);
                w.ID = static_cast<std::uint16_t>(id);
                r.num(sSlowSost, key("IDGr_", i), w.IDGr);
                r.num(sSlowSost, key("IDPrm_", i), w.IDPrm);
                r.num(sSlowSost, key("CountRash_", i), w.CountRash);
                if (w.CountRash < 0 || w.CountRash > kMaxRows) throw StopReading{};
                r.text(sSlowSost, key("compInst_", i), w.compInst);
                const auto states = static_cast<std::size_t>(w.CountRash);
                w.CombByte.assign(states, 0);
                w.CombNamSost0.assign(states, QString());
                w.CombNamSost1.assign(states, QString());
                for (int j = 0; j < w.CountRash; ++j) {
                    std::int32_t comb = 0;
                    r.num(sSlowSost, rowKey(i, "CombByte", j), comb);
                    w.CombByte[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(comb);
                    r.text(sSlowSost, rowKey(i, "CombNamSost0", j), w.CombNamSost0[static_cast<std::size_t>(j)]);
                    r.text(sSlowSost, rowKey(i, "CombNamSost1", j), w.CombNamSost1[static_cast<std::size_t>(j)]);
                }
            }
        }
    }

    step();  // NameSlowSostSU
    {
        t.NameSlowSostSU.clear();
        const int n = r.rows(sNameSlowSost, key("Count"));
        if (n > 0) {
            t.NameSlowSostSU.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.text(sNameSlowSost, rowKey(i, "Sost"), t.NameSlowSostSU[static_cast<std::size_t>(i)]);
        } else {
            for (const TStructSlowSost& w : t.SlowSostSU)
                for (std::size_t j = 0; j < w.CombNamSost0.size() && j < w.CombNamSost1.size(); ++j)
                    t.NameSlowSostSU.push_back(w.CombNamSost0[j] + QStringLiteral("  /  ") + w.CombNamSost1[j]);
        }
    }

    step();  // YesReadFileUsr
    for (const OptionKey& o : kOptionKeys) t.Options.*(o.flag) = r.flag(sOptions, key(o.key));
}

// The writer: keys in the console software's order, the progress window after
// each row of the larger sections.
class SpoWriter {
public:
    SpoWriter(IniFile& ini, const IniSaveProgress& progress) : ini_(ini), progress_(progress) {}

    void str(const QString& sec, const QString& k, const QString& v) { ini_.writeString(sec, k, v); }
    void num(const QString& sec, const QString& k, std::int64_t v) { ini_.writeString(sec, k, QString::number(v)); }
    void flag(const QString& sec, const QString& k, bool v) { ini_.writeString(sec, k, v ? QStringLiteral("1") : QStringLiteral("0")); }
    void rowDone(const QString& label, int row, int rows) {
        if (!progress_ || rows <= 0) return;
        const int p = static_cast<int>(static_cast<std::int64_t>(row) * 100 / rows);
        progress_(QString(), label, QString::number(p) + QLatin1Char('%'), p);
    }

private:
    IniFile& ini_;
    const IniSaveProgress& progress_;
};

void writeGrn(SpoWriter& w, const QString& sec, const TPrmGrnSPOZur07* rec, int n, const QString& label) {
    w.num(sec, key("count"), n);
    for (int i = 0; i < n; ++i) {
        const TPrmGrnSPOZur07& g = rec[i];
        w.str(sec, key("NameVal_SPO_", i), g.NameVal_SPO);
        w.str(sec, key("NameSearchPrm_", i), g.NameSearchPrm);
        w.str(sec, key("NameSym_", i), g.NameSym);
        w.num(sec, key("ID_", i), g.ID);
        w.num(sec, key("InGrp_", i), g.InGrp);
        w.num(sec, key("InOfGrp_", i), g.InOfGrp);
        w.str(sec, key("NamePrm_", i), g.NamePrm);
        w.str(sec, key("NameColumn_", i), g.NameColumn);
        w.rowDone(label, i, n);
    }
}

void writeProt(SpoWriter& w, const QString& sec, const TProtSetup& s) {
    for (const ProtKey& pk : kProtKeys) {
        const TPrmRef& ref = s.*(pk.ref);
        const QString base = QString::fromLatin1(pk.name);
        w.num(sec, base + QStringLiteral("_ID"), ref.ID);
        w.num(sec, base + QStringLiteral("_Gr"), ref.Gr);
        w.num(sec, base + QStringLiteral("_InGr"), ref.InGr);
    }
}

void writeAll(IniFile& ini, const ConsoleTables& t, const IniSaveProgress& progress) {
    SpoWriter w(ini, progress);

    w.num(sFiltrTrend, key("count"), kFiltrCount);
    for (int i = 0; i < kFiltrCount; ++i) {
        w.str(sFiltrTrend, key("Name", i), t.FiltrTrend[i].Name);
        w.num(sFiltrTrend, key("CountCheckFiltr", i), kFiltrChecks);
        for (int j = 0; j < kFiltrChecks; ++j) w.flag(sFiltrTrend, key2("CheckFiltr", i, j), t.FiltrTrend[i].CheckFiltr[j]);
        w.rowDone(QStringLiteral(u"Сохранение массива фильтров "), i, kFiltrCount);
    }

    writeGrn(w, sErrG, t.ErrGPrmSPOZur07.data(), kErrGPrmCount, QStringLiteral(u"Сохранение данных аварийных графиков "));
    writeGrn(w, sPuskG, t.PuskGPrmSPOZur07.data(), kPuskGPrmCount,
             QStringLiteral(u"Сохранение данных пусковых графиков "));

    w.num(sPrmUF, key("count"), kPrmUFCount / 2);
    for (int i = 0; i < kPrmUFCount; ++i) {
        const TPrmGrnSPOZur07& g = t.PrmUF_SPOZur07[i];
        w.str(sPrmUF, key("NameVal_SPO_", i), g.NameVal_SPO);
        w.str(sPrmUF, key("NameSearchPrm_", i), g.NameSearchPrm);
        w.str(sPrmUF, key("NamePrm_", i), g.NamePrm);
        w.num(sPrmUF, key("ID_", i), g.ID);
        w.num(sPrmUF, key("InGrp_", i), g.InGrp);
        w.num(sPrmUF, key("InOfGrp_", i), g.InOfGrp);
        w.str(sPrmUF, key("NameSym_", i), g.NameSym);
        w.rowDone(QStringLiteral(u"Сохранение данных графиков UF"), i, kPrmUFCount);
    }

    w.num(sPlotter, key("count"), kPlotterCount);
    for (int i = 0; i < kPlotterCount; ++i) {
        const TPlotter07& p = t.MassPlotter[i];
        w.str(sPlotter, key("NamePar_", i), p.NamePar);
        w.str(sPlotter, key("NameUst_", i), p.NameUst);
        w.num(sPlotter, key("IDprm_", i), p.IDprm);
        w.num(sPlotter, key("IDust_", i), p.IDust);
        w.num(sPlotter, key("InGrpPrm_", i), p.InGrpPrm);
        w.num(sPlotter, key("InOfGrpPrm_", i), p.InOfGrpPrm);
        w.num(sPlotter, key("InGrpUst_", i), p.InGrpUst);
        w.num(sPlotter, key("InOfGrpUst_", i), p.InOfGrpUst);
        w.str(sPlotter, key("SymNamePar_", i), p.SymNamePar);
        w.str(sPlotter, key("SymNameUst_", i), p.SymNameUst);
        w.rowDone(QStringLiteral(u"Сохранение данных графиков самописца"), i, kPlotterCount);
    }

    const int words = static_cast<int>(t.SlowSostSU.size());
    int totalStates = 0;
    for (const TStructSlowSost& s : t.SlowSostSU) totalStates += std::max(s.CountRash, 0);
    w.num(sSlowSost, key("Count"), words);
    for (int i = 0; i < words; ++i) {
        const TStructSlowSost& s = t.SlowSostSU[static_cast<std::size_t>(i)];
        w.num(sSlowSost, key("ID_", i), s.ID);
        w.num(sSlowSost, key("IDGr_", i), s.IDGr);
        w.num(sSlowSost, key("IDPrm_", i), s.IDPrm);
        w.num(sSlowSost, key("CountRash_", i), s.CountRash);
        w.str(sSlowSost, key("compInst_", i), s.compInst);
        for (int j = 0; j < s.CountRash; ++j) {
            const auto js = static_cast<std::size_t>(j);
            w.num(sSlowSost, rowKey(i, "CombByte", j), js < s.CombByte.size() ? s.CombByte[js] : 0);
            w.str(sSlowSost, rowKey(i, "CombNamSost0", j), js < s.CombNamSost0.size() ? s.CombNamSost0[js] : QString());
            w.str(sSlowSost, rowKey(i, "CombNamSost1", j), js < s.CombNamSost1.size() ? s.CombNamSost1[js] : QString());
        }
        w.rowDone(QStringLiteral(u"Сохранение данных словосостояний "), i, totalStates);
    }

    w.num(sNameSlowSost, key("Count"), static_cast<std::int64_t>(t.NameSlowSostSU.size()));
    for (std::size_t i = 0; i < t.NameSlowSostSU.size(); ++i)
        w.str(sNameSlowSost, rowKey(static_cast<int>(i), "Sost"), t.NameSlowSostSU[i]);

    for (const OptionKey& o : kOptionKeys) w.flag(sOptions, key(o.key), t.Options.*(o.flag));

    w.num(sDopPrm, key("count"), kDopPrmCount);
    for (int i = 0; i < kDopPrmCount; ++i) {
        const TDopPrmSPOZur07& d = t.DopPrmSPOZur07[i];
        w.str(sDopPrm, key("NameVal_SPO_", i), d.NameVal_SPO);
        w.str(sDopPrm, key("NameSearchPrm_", i), d.NameSearchPrm);
        w.str(sDopPrm, key("NameSym_", i), d.NameSym);
        w.num(sDopPrm, key("ID_", i), d.ID);
        w.num(sDopPrm, key("InGrp_", i), d.InGrp);
        w.num(sDopPrm, key("InOfGrp_", i), d.InOfGrp);
        w.str(sDopPrm, key("NamePrm_", i), d.NamePrm);
        w.rowDone(QStringLiteral(u"сохранение дополнительных параметров  "), i, kDopPrmCount);
    }

    const int limits = static_cast<int>(t.MassLimitPrmASU_z.size());
    w.num(sLimitASU, key("count"), limits);
    for (int i = 0; i < limits; ++i) {
        const TPrmDop_type& p = t.MassLimitPrmASU_z[static_cast<std::size_t>(i)];
        w.str(sLimitASU, key("Name_", i), p.Name);
        w.num(sLimitASU, key("ID_", i), p.ID);
        w.num(sLimitASU, key("Gr_", i), p.Gr);
        w.num(sLimitASU, key("InGr_", i), p.InGr);
        w.str(sLimitASU, key("Sym_", i), p.Sym);
        w.rowDone(QStringLiteral(u"Сохранение данных протоколв АСУ"), i, limits);
    }

    // The count always matches the rows actually written.
    const int isx = static_cast<int>(t.MassPrmIsxPolzProtASU.size());
    w.num(sNastrASU, key("countPrmIsxProt"), isx);
    writeProt(w, sNastrASU, t.NastrPolzProtASU);
    for (int i = 0; i < isx; ++i) {
        const TPrmIsxPolzProt& p = t.MassPrmIsxPolzProtASU[static_cast<std::size_t>(i)];
        w.num(sIsxASU, key("ID_", i), p.ID);
        w.num(sIsxASU, key("Gr_", i), p.Gr);
        w.num(sIsxASU, key("InGr_", i), p.InGr);
    }

    writeProt(w, sNastrTMC, t.NastrPolzProtTMC);
    const int tmc = static_cast<int>(t.MassPolzProtTMC.Rows.size());
    w.num(sMassTMC, key("countPrmIsxProt"), tmc);
    for (int i = 0; i < tmc; ++i) {
        const TPolzProtTMCRow& row = t.MassPolzProtTMC.Rows[static_cast<std::size_t>(i)];
        w.num(sMassTMC, key("PrmIst_ID_", i), row.PrmIst_ID);
        w.num(sMassTMC, key("PrmIst_Gr_", i), row.PrmIst_Gr);
        w.num(sMassTMC, key("PrmIst_InGr_", i), row.PrmIst_InGr);
    }
    for (int i = 0; i < tmc; ++i) {
        const TPolzProtTMCRow& row = t.MassPolzProtTMC.Rows[static_cast<std::size_t>(i)];
        w.num(sMassTMC, key("PrmValue_ID_", i), row.PrmValue_ID);
        w.num(sMassTMC, key("PrmValue_Gr_", i), row.PrmValue_Gr);
        w.num(sMassTMC, key("PrmValue_InGr_", i), row.PrmValue_InGr);
        w.rowDone(QStringLiteral(u"Сохранение данных протоколов ТМС"), i, tmc);
    }

    w.num(sElectr, key("count"), static_cast<std::int64_t>(t.MassPrmElectr_z.size()));
    for (std::size_t a = 0; a < t.MassPrmElectr_z.size(); ++a) {
        const TMasPrmDop_type& arr = t.MassPrmElectr_z[a];
        const int ai = static_cast<int>(a);
        w.num(sElectr, rowKey(ai, "Mass_count"), static_cast<std::int64_t>(arr.size()));
        for (std::size_t j = 0; j < arr.size(); ++j) {
            const QString base = rowKey(ai, "Mass", static_cast<int>(j));
            w.str(sElectr, base + QStringLiteral("_Name"), arr[j].Name);
            w.num(sElectr, base + QStringLiteral("_Gr"), arr[j].Gr);
            w.num(sElectr, base + QStringLiteral("_InGr"), arr[j].InGr);
            w.str(sElectr, base + QStringLiteral("_Sym"), arr[j].Sym);
        }
    }

    w.num(sGurnal, key("count"), static_cast<std::int64_t>(t.GurnalElectr.size()));
    for (std::size_t i = 0; i < t.GurnalElectr.size(); ++i) w.flag(sGurnal, key("Check_", static_cast<int>(i)), t.GurnalElectr[i]);

    const int xml = static_cast<int>(t.MassPrmXML_Mass.size());
    w.num(sXML, key("count"), xml);
    for (int i = 0; i < xml; ++i) {
        const TPrmDop_type& p = t.MassPrmXML_Mass[static_cast<std::size_t>(i)];
        w.str(sXML, key("Name_", i), p.Name);
        w.num(sXML, key("Gr_", i), p.Gr);
        w.num(sXML, key("InGr_", i), p.InGr);
        w.str(sXML, key("Sym_", i), p.Sym);
        w.str(sXML, key("NameSearchPrm_", i), p.NameSearchPrm);
    }
}

}  // namespace

void ReadIniSPO() {
    const QString path = consoleIniPath(QStringLiteral("_SPO.ini"));
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const QString text = QStringLiteral(u"Чтение данных настройки СПО Зуро 07 ") + path;
    mainSink().showProgress(text, 1, 20);
    const IniFile ini(path);
    try {
        readAll(ini, consoleTables(), text);
    } catch (const StopReading&) {
        // A bad value ends the reading; the sections not yet read keep their contents.
    }
}

bool SaveIniSPO(const IniSaveProgress& progress) {
    const QString path = consoleIniPath(QStringLiteral("_SPO.ini"));
    const QString caption = QStringLiteral(u"Сохранение Ини файла");
    if (progress) progress(caption, QString(), QString(), 0);
    // Only a project that keeps console settings has the file; nothing creates it.
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    if (progress) progress(caption + QLatin1Char(' ') + path, QString(), QString(), 0);

    IniFile ini(path);
    static const char* const kErased[] = {
        "MassTrend_type",   "FiltrTrend",         "FiltrMexSPO",      "DopPrmSPOZur07",   "ErrGPrmSPOZur07",
        "PuskGPrmSPOZur07", "PrmUF_SPOZur07",     "MassPlotter",      "MassLimitPrmASU_z", "NastrPolzProtASU",
        "MassPrmIsxPolzProtASU", "NastrPolzProtTMC", "MassPolzProtTMC", "MassPrmElectr_z", "GurnalElectr",
        "MassPrmXML_Mass",  "BaseSpo_type",       "SlowSostSU",       "NameSlowSostSU",   "YesReadFileUsr",
        "EventU"};
    for (const char* s : kErased) ini.eraseSection(QString::fromLatin1(s));
    writeAll(ini, consoleTables(), progress);
    if (ini.save()) return true;
    const QString why = ini.errorString();
    dialogs().messageBox(why.isEmpty() ? QStringLiteral(u"Не удалось записать файл ") + path : why, mainCaption(),
                         mb::IconError);
    return false;
}

}  // namespace movra
