// <project>_SPO.ini: the console software's settings that the console-data
// editor edits and that have no file of their own (filters, special and
// journal-graph parameters, U/f and recorder, SCADA limits, user protocols,
// electricity meter, XML journal, status words, option flags).
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

#include "console/console_ini.h"
#include "console/console_ini_reader.h"
#include "console/console_key_decls.h"
#include "core/console_tables.h"
#include "core/recovery_file.h"
#include "core/project_file.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/ini_keep.h"
#include "platform/main_sink.h"
#include "platform/file_guard.h"

namespace movra {

namespace {

// Counts of the dynamic lists beyond this are not a console table but a
// broken file: reading them would only exhaust memory.
constexpr std::int32_t kMaxRows = 65535;

enum class NegativeId { Zero, TwosComplement, Stop };

using SpoReader = ConsoleIniReader;

// An unsigned 32-bit ID. IDs are written unsigned, so a value above
// 2147483647 is an ID like any other; a negative one from an old file is
// handled as the table has always handled it (ignored, its 32-bit pattern, or
// refused where the console software cannot take one).
void readId(SpoReader& r, const QString& sec, const QString& key, FieldRange range, std::uint32_t& field,
            NegativeId negative, bool required) {
    std::int64_t v = field;
    if (!r.number(sec, key, range, v, required)) {
        // An ID names a parameter: one not read is never made up (a 0 would
        // point the console at another parameter), so a replacement keeps its line.
        if (r.has(sec, key)) r.hold(sec, key);
        return;
    }
    if (!r.has(sec, key)) return;
    if (v >= 0 || negative == NegativeId::TwosComplement) field = static_cast<std::uint32_t>(v);
    else if (negative == NegativeId::Stop) r.invalid(sec, key, QStringLiteral(u"отрицательный ID здесь недопустим"));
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

// --- fields listed once for reading and writing ----------------------------
//
// A record's key is <head><field name><tail>: "ID_" + row for most lists,
// "PrmAdr" + "_ID" for a protocol set-up, "1_Mass_3" + "_Name" for the
// electricity meter. The writer writes the fields in table order; the reader
// first sets every field that has a blank value, then takes them in the same
// order (so a bad value ends the reading where it always did).

// How a value is taken back from the file. Usual: a text when its key is
// present, a number when it parses (a 16-bit word: its low bits, 0 when it
// does not parse), a flag on only for 1, an ID with a negative value ignored.
enum class Take {
    Usual,
    AsRead,        // a text as read, "?" when the key is missing
    Never,         // written only: the program's own value is not taken back
    RowCount,      // a number of rows: beyond what the section holds the file is bad
    IdAsPattern,   // an ID; a negative one as its 32-bit pattern
    IdStops,       // an ID; a negative one makes the file bad
};

// A key of the file's declaration: its text and its range are read from there.
const KeyDecl* spoKey(const char* section, const char* key) { return &declaredKey(spoKeyDecls(), section, key); }

template <class R>
struct SpoField {
    using Member = std::variant<QString R::*, std::int32_t R::*, std::uint32_t R::*, std::uint16_t R::*, bool R::*>;
    const KeyDecl* decl;
    Member member;
    Take take = Take::Usual;
    // The value the field takes before the record is read (a text: empty);
    // without one the field keeps what it held.
    std::optional<std::int32_t> blank = std::nullopt;
};

// Reads one field. In a row a count promises every key the writer writes is
// required; the option flags, which older files lack, are not.
template <class R>
void readField(SpoReader& r, const QString& sec, const QString& k, const SpoField<R>& f, R& rec, bool required) {
    std::visit(
        [&](auto m) {
            auto& v = rec.*m;
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (f.take == Take::Never) return;
                if (f.take == Take::AsRead && !required && !r.has(sec, k)) {
                    v = QStringLiteral("?");
                    r.defaulted(sec, k, SpoReader::quotedDefault(v));
                } else {
                    r.text(sec, k, v, required);
                }
            } else if constexpr (std::is_same_v<T, bool>) {
                r.flag(sec, k, v, required);
            } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                const NegativeId negative = f.take == Take::IdAsPattern ? NegativeId::TwosComplement
                                            : f.take == Take::IdStops   ? NegativeId::Stop
                                                                        : NegativeId::Zero;
                readId(r, sec, k, f.decl->range, v, negative, required);
            } else if constexpr (std::is_same_v<T, std::uint16_t>) {
                r.number(sec, k, f.decl->range, v, required);
            } else if (f.take == Take::RowCount) {
                // Checked before it is stored: the record never claims rows it has not got.
                if (r.has(sec, k) || required) v = r.count(sec, k, std::min<std::int64_t>(f.decl->range.max, kMaxRows), {}, required);
                else r.defaulted(sec, k, QString::number(v));
            } else if (!r.number(sec, k, f.decl->range, v, required) && r.has(sec, k)) {
                // A group or a number in a group names a parameter too.
                r.hold(sec, k);
            }
        },
        f.member);
}

// A record: `row` names it in a report when all of its keys are absent.
template <class R, class Table>
void readRecord(SpoReader& r, const QString& sec, const Table& fields, R& rec, const QString& head,
                const QString& tail, bool required = true) {
    for (const SpoField<R>& f : fields) {
        if (!f.blank) continue;
        std::visit(
            [&](auto m) {
                auto& v = rec.*m;
                using T = std::remove_reference_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>) v.clear();
                else v = static_cast<T>(*f.blank);
            },
            f.member);
    }
    if (required) {
        QStringList keys;
        for (const SpoField<R>& f : fields)
            if (f.take != Take::Never) keys << head + QString::fromLatin1(f.decl->key) + tail;
        if (!r.rowPresent(sec, keys, head.isEmpty() ? tail : head)) return;
    }
    for (const SpoField<R>& f : fields) readField(r, sec, head + QString::fromLatin1(f.decl->key) + tail, f, rec, required);
}

template <class R, class Table>
void writeRecord(SpoWriter& w, const QString& sec, const Table& fields, const R& rec, const QString& head,
                 const QString& tail) {
    for (const SpoField<R>& f : fields) {
        const QString k = head + QString::fromLatin1(f.decl->key) + tail;
        std::visit(
            [&](auto m) {
                const auto& v = rec.*m;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>) w.str(sec, k, v);
                else if constexpr (std::is_same_v<T, bool>) w.flag(sec, k, v);
                else w.num(sec, k, static_cast<std::int64_t>(v));
            },
            f.member);
    }
}

// The rows of a list: the row number ends the key.
template <class R, class Table>
void readRow(SpoReader& r, const QString& sec, const Table& fields, R& rec, int row) {
    readRecord(r, sec, fields, rec, QString(), QString::number(row));
}
template <class R, class Table>
void writeRow(SpoWriter& w, const QString& sec, const Table& fields, const R& rec, int row) {
    writeRecord(w, sec, fields, rec, QString(), QString::number(row));
}

QString key(const char* name) { return QString::fromLatin1(name); }
QString key(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }
QString key2(const char* name, int i, int j) {
    return QString::fromLatin1(name) + QString::number(i) + QLatin1Char('_') + QString::number(j);
}
// Whether row i of a list stands in the file: any of its fields' keys.
template <class Table>
std::function<bool(int)> rowHeld(const SpoReader& r, const QString& sec, const Table& fields) {
    return [&r, sec, &fields](int i) {
        return std::any_of(std::begin(fields), std::end(fields),
                           [&](const auto& f) { return r.ini().valueExists(sec, key(f.decl->key, i)); });
    };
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

// The U/f protocol's row count is written from the size of its list.
const KeptIniKind kSpoSuffix{QStringLiteral("_SPO.ini"),
                             {{QStringLiteral("NastrPolzProtASU"), {QStringLiteral("MassPrmIsxPolzProtASU")}}}};
// The sections in the order they are read: a bad value leaves its section
// unloaded, and the rows of the user protocol when their count is bad.
const QString kReadOrder[] = {sFiltrTrend, sDopPrm,   sErrG,     sPuskG,  sPrmUF, sPlotter,     sLimitASU,
                              sNastrASU,   sIsxASU,   sNastrTMC, sMassTMC, sElectr, sGurnal,     sXML,
                              sSlowSost,   sNameSlowSost, sOptions};

// The row counts of the sections.
constexpr const char* kCount = "count";
constexpr const char* kWordCount = "Count";            // status words and their names
constexpr const char* kProtRows = "countPrmIsxProt";   // rows of a user protocol
constexpr const char* kFiltrCheckCount = "CountCheckFiltr";
constexpr const char* kFiltrCheck = "CheckFiltr";
constexpr const char* kElectrRows = "Mass_count";
constexpr const char* kElectrRow = "Mass";
constexpr const char* kGurnalCheck = "Check_";
constexpr const char* kStateName = "Sost";

// One event filter: its name (its switches follow their own count).
const SpoField<TFiltr> kFiltrFields[] = {
    {spoKey("FiltrTrend", "Name"), &TFiltr::Name, Take::Usual, 0},
};

// A special parameter of the console software.
const SpoField<TDopPrmSPOZur07> kDopPrmFields[] = {
    {spoKey("DopPrmSPOZur07", "NameVal_SPO_"), &TDopPrmSPOZur07::NameVal_SPO, Take::Usual, 0},
    {spoKey("DopPrmSPOZur07", "NameSearchPrm_"), &TDopPrmSPOZur07::NameSearchPrm, Take::Usual, 0},
    {spoKey("DopPrmSPOZur07", "NameSym_"), &TDopPrmSPOZur07::NameSym, Take::Usual, 0},
    {spoKey("DopPrmSPOZur07", "ID_"), &TDopPrmSPOZur07::ID, Take::Usual, 0},
    {spoKey("DopPrmSPOZur07", "InGrp_"), &TDopPrmSPOZur07::InGrp, Take::Usual, -1},
    {spoKey("DopPrmSPOZur07", "InOfGrp_"), &TDopPrmSPOZur07::InOfGrp, Take::Usual, -1},
    {spoKey("DopPrmSPOZur07", "NamePrm_"), &TDopPrmSPOZur07::NamePrm, Take::Usual, 0},
};

// A parameter of the alarm and start graphs (each graph's section declares
// the same keys). The search names are the program's own and are not taken
// back.
std::array<SpoField<TPrmGrnSPOZur07>, 8> grnFields(const char* sec) {
    return {{
        {spoKey(sec, "NameVal_SPO_"), &TPrmGrnSPOZur07::NameVal_SPO, Take::Usual, 0},
        {spoKey(sec, "NameSearchPrm_"), &TPrmGrnSPOZur07::NameSearchPrm, Take::Never},
        {spoKey(sec, "NameSym_"), &TPrmGrnSPOZur07::NameSym, Take::Usual, 0},
        {spoKey(sec, "ID_"), &TPrmGrnSPOZur07::ID, Take::Usual, 0},
        {spoKey(sec, "InGrp_"), &TPrmGrnSPOZur07::InGrp, Take::Usual, -1},
        {spoKey(sec, "InOfGrp_"), &TPrmGrnSPOZur07::InOfGrp, Take::Usual, -1},
        {spoKey(sec, "NamePrm_"), &TPrmGrnSPOZur07::NamePrm, Take::Usual, 0},
        {spoKey(sec, "NameColumn_"), &TPrmGrnSPOZur07::NameColumn, Take::Usual, 0},
    }};
}
const auto kErrGFields = grnFields("ErrGPrmSPOZur07");
const auto kPuskGFields = grnFields("PuskGPrmSPOZur07");

// A U/f parameter: no journal column.
const SpoField<TPrmGrnSPOZur07> kPrmUFFields[] = {
    {spoKey("PrmUF_SPOZur07", "NameVal_SPO_"), &TPrmGrnSPOZur07::NameVal_SPO, Take::Usual, 0},
    {spoKey("PrmUF_SPOZur07", "NameSearchPrm_"), &TPrmGrnSPOZur07::NameSearchPrm, Take::Usual, 0},
    {spoKey("PrmUF_SPOZur07", "NamePrm_"), &TPrmGrnSPOZur07::NamePrm, Take::Usual, 0},
    {spoKey("PrmUF_SPOZur07", "ID_"), &TPrmGrnSPOZur07::ID, Take::Usual, 0},
    {spoKey("PrmUF_SPOZur07", "InGrp_"), &TPrmGrnSPOZur07::InGrp, Take::Usual, -1},
    {spoKey("PrmUF_SPOZur07", "InOfGrp_"), &TPrmGrnSPOZur07::InOfGrp, Take::Usual, -1},
    {spoKey("PrmUF_SPOZur07", "NameSym_"), &TPrmGrnSPOZur07::NameSym, Take::Usual, 0},
};

const SpoField<TPlotter07> kPlotterFields[] = {
    {spoKey("MassPlotter", "NamePar_"), &TPlotter07::NamePar, Take::Usual, 0},
    {spoKey("MassPlotter", "NameUst_"), &TPlotter07::NameUst, Take::Usual, 0},
    {spoKey("MassPlotter", "IDprm_"), &TPlotter07::IDprm, Take::Usual, 0},
    {spoKey("MassPlotter", "IDust_"), &TPlotter07::IDust, Take::Usual, 0},
    {spoKey("MassPlotter", "InGrpPrm_"), &TPlotter07::InGrpPrm, Take::Usual, -1},
    {spoKey("MassPlotter", "InOfGrpPrm_"), &TPlotter07::InOfGrpPrm, Take::Usual, -1},
    {spoKey("MassPlotter", "InGrpUst_"), &TPlotter07::InGrpUst, Take::Usual, -1},
    {spoKey("MassPlotter", "InOfGrpUst_"), &TPlotter07::InOfGrpUst, Take::Usual, -1},
    {spoKey("MassPlotter", "SymNamePar_"), &TPlotter07::SymNamePar, Take::Usual, 0},
    {spoKey("MassPlotter", "SymNameUst_"), &TPlotter07::SymNameUst, Take::Usual, 0},
};

// The SCADA limits, the electricity meter and the XML journal: a missing
// group reads as 0; the symbol is taken as read.
const SpoField<TPrmDop_type> kLimitASUFields[] = {
    {spoKey("MassLimitPrmASU_z", "Name_"), &TPrmDop_type::Name},
    {spoKey("MassLimitPrmASU_z", "ID_"), &TPrmDop_type::ID},
    {spoKey("MassLimitPrmASU_z", "Gr_"), &TPrmDop_type::Gr, Take::Usual, 0},
    {spoKey("MassLimitPrmASU_z", "InGr_"), &TPrmDop_type::InGr, Take::Usual, 0},
    {spoKey("MassLimitPrmASU_z", "Sym_"), &TPrmDop_type::Sym, Take::AsRead},
};
const SpoField<TPrmDop_type> kElectrFields[] = {
    {spoKey("MassPrmElectr_z:Mass", "_Name"), &TPrmDop_type::Name},
    {spoKey("MassPrmElectr_z:Mass", "_Gr"), &TPrmDop_type::Gr, Take::Usual, 0},
    {spoKey("MassPrmElectr_z:Mass", "_InGr"), &TPrmDop_type::InGr, Take::Usual, 0},
    {spoKey("MassPrmElectr_z:Mass", "_Sym"), &TPrmDop_type::Sym, Take::AsRead},
};
const SpoField<TPrmDop_type> kXMLFields[] = {
    {spoKey("MassPrmXML_Mass", "Name_"), &TPrmDop_type::Name},
    {spoKey("MassPrmXML_Mass", "Gr_"), &TPrmDop_type::Gr, Take::Usual, 0},
    {spoKey("MassPrmXML_Mass", "InGr_"), &TPrmDop_type::InGr, Take::Usual, 0},
    {spoKey("MassPrmXML_Mass", "Sym_"), &TPrmDop_type::Sym, Take::AsRead},
    {spoKey("MassPrmXML_Mass", "NameSearchPrm_"), &TPrmDop_type::NameSearchPrm, Take::AsRead},
};

// The four references of a user protocol's set-up, in file order; each is
// written as <reference>_ID, _Gr and _InGr.
struct ProtKey {
    const char* name;
    TPrmRef TProtSetup::*ref;
};
// The head of a reference's keys, as the protocol's section declares it.
QString protHead(const char* sec, const ProtKey& pk) { return declaredKeyText(spoKeyDecls(), sec, pk.name); }
constexpr ProtKey kProtKeys[] = {
    {"PrmAdr", &TProtSetup::PrmAdr},
    {"PrmSpeed", &TProtSetup::PrmSpeed},
    {"PrmStopByte", &TProtSetup::PrmStopByte},
    {"PrmEdIzm", &TProtSetup::PrmEdIzm},
};
// The SCADA protocol ignores a negative ID; the telemechanics protocol cannot
// take one, and its references are blank with group 0.
const SpoField<TPrmRef> kProtASUFields[] = {
    {spoKey("NastrPolzProtASU:Prm", "_ID"), &TPrmRef::ID, Take::Usual, 0},
    {spoKey("NastrPolzProtASU:Prm", "_Gr"), &TPrmRef::Gr, Take::Usual, -1},
    {spoKey("NastrPolzProtASU:Prm", "_InGr"), &TPrmRef::InGr, Take::Usual, -1},
};
const SpoField<TPrmRef> kProtTMCFields[] = {
    {spoKey("NastrPolzProtTMC:Prm", "_ID"), &TPrmRef::ID, Take::IdStops, 0},
    {spoKey("NastrPolzProtTMC:Prm", "_Gr"), &TPrmRef::Gr, Take::Usual, 0},
    {spoKey("NastrPolzProtTMC:Prm", "_InGr"), &TPrmRef::InGr, Take::Usual, 0},
};

const SpoField<TPrmIsxPolzProt> kIsxASUFields[] = {
    {spoKey("MassPrmIsxPolzProtASU", "ID_"), &TPrmIsxPolzProt::ID, Take::IdAsPattern, 0},
    {spoKey("MassPrmIsxPolzProtASU", "Gr_"), &TPrmIsxPolzProt::Gr, Take::Usual, 0},
    {spoKey("MassPrmIsxPolzProtASU", "InGr_"), &TPrmIsxPolzProt::InGr, Take::Usual, 0},
};

// A telemechanics row: its source parameter and its value parameter, each
// written as a list of its own.
const SpoField<TPolzProtTMCRow> kTmcSourceFields[] = {
    {spoKey("MassPolzProtTMC", "PrmIst_ID_"), &TPolzProtTMCRow::PrmIst_ID, Take::IdAsPattern},
    {spoKey("MassPolzProtTMC", "PrmIst_Gr_"), &TPolzProtTMCRow::PrmIst_Gr},
    {spoKey("MassPolzProtTMC", "PrmIst_InGr_"), &TPolzProtTMCRow::PrmIst_InGr},
};
const SpoField<TPolzProtTMCRow> kTmcValueFields[] = {
    {spoKey("MassPolzProtTMC", "PrmValue_ID_"), &TPolzProtTMCRow::PrmValue_ID, Take::IdAsPattern},
    {spoKey("MassPolzProtTMC", "PrmValue_Gr_"), &TPolzProtTMCRow::PrmValue_Gr},
    {spoKey("MassPolzProtTMC", "PrmValue_InGr_"), &TPolzProtTMCRow::PrmValue_InGr},
};

// A status word (the low 16 bits of its ID); its states follow, CountRash of them.
const SpoField<TStructSlowSost> kSlowSostFields[] = {
    {spoKey("SlowSostSU", "ID_"), &TStructSlowSost::ID},
    {spoKey("SlowSostSU", "IDGr_"), &TStructSlowSost::IDGr},
    {spoKey("SlowSostSU", "IDPrm_"), &TStructSlowSost::IDPrm},
    {spoKey("SlowSostSU", "CountRash_"), &TStructSlowSost::CountRash, Take::RowCount},
    {spoKey("SlowSostSU", "compInst_"), &TStructSlowSost::compInst},
};
// A state of a status word: entry j of each list, key "<word>_<name>_<j>".
struct StateField {
    const char* name;
    std::variant<std::vector<std::uint16_t> TStructSlowSost::*, std::vector<QString> TStructSlowSost::*> list;
};
const StateField kStateFields[] = {
    {spoKey("SlowSostSU:Sost", "CombByte")->key, &TStructSlowSost::CombByte},
    {spoKey("SlowSostSU:Sost", "CombNamSost0")->key, &TStructSlowSost::CombNamSost0},
    {spoKey("SlowSostSU:Sost", "CombNamSost1")->key, &TStructSlowSost::CombNamSost1},
};

// The option flags in file order.
const SpoField<TConsoleOptions> kOptionFields[] = {
    {spoKey("YesReadFileUsr", "YesReadFileUsr_FSF"), &TConsoleOptions::YesReadFileUsr_FSF},
    {spoKey("YesReadFileUsr", "YesReadFileUsr_DCU"), &TConsoleOptions::YesReadFileUsr_DCU},
    {spoKey("YesReadFileUsr", "YesModbusRTU_TCP"), &TConsoleOptions::YesModbusRTU_TCP},
    {spoKey("YesReadFileUsr", "YesGPRS"), &TConsoleOptions::YesGPRS},
    {spoKey("YesReadFileUsr", "YesDinamogr"), &TConsoleOptions::YesDinamogr},
    {spoKey("YesReadFileUsr", "YesDopHead"), &TConsoleOptions::YesDopHead},
    {spoKey("YesReadFileUsr", "YesZumGrn"), &TConsoleOptions::YesZumGrn},
};

// --- reading ---------------------------------------------------------------

template <class Table>
void readGrn(SpoReader& r, const QString& sec, const Table& fields, TPrmGrnSPOZur07* rec, int capacity) {
    const int n = r.rowsCount(sec, key(kCount), capacity, rowHeld(r, sec, fields));
    for (int i = 0; i < n; ++i) readRow(r, sec, fields, rec[i], i);
}

void readStates(SpoReader& r, TStructSlowSost& w, int word) {
    const auto states = static_cast<std::size_t>(w.CountRash);
    for (const StateField& f : kStateFields)
        std::visit([&](auto m) { (w.*m).assign(states, {}); }, f.list);
    for (int j = 0; j < w.CountRash; ++j) {
        const auto js = static_cast<std::size_t>(j);
        for (const StateField& f : kStateFields) {
            const QString k = rowKey(word, f.name, j);
            std::visit(
                [&](auto m) {
                    auto& v = (w.*m)[js];
                    using T = std::remove_reference_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, QString>) r.text(sSlowSost, k, v, true);
                    else r.number(sSlowSost, k, kFieldU16, v, true);
                },
                f.list);
        }
    }
}

// Puts back the tables a section reads, from `from`: a section with damage
// and those after it keep what they held before the read.
void restoreSection(const QString& sec, ConsoleTables& to, const ConsoleTables& from) {
    if (sec == sFiltrTrend) to.FiltrTrend = from.FiltrTrend;
    else if (sec == sDopPrm) to.DopPrmSPOZur07 = from.DopPrmSPOZur07;
    else if (sec == sErrG) to.ErrGPrmSPOZur07 = from.ErrGPrmSPOZur07;
    else if (sec == sPuskG) to.PuskGPrmSPOZur07 = from.PuskGPrmSPOZur07;
    else if (sec == sPrmUF) to.PrmUF_SPOZur07 = from.PrmUF_SPOZur07;
    else if (sec == sPlotter) to.MassPlotter = from.MassPlotter;
    else if (sec == sLimitASU) to.MassLimitPrmASU_z = from.MassLimitPrmASU_z;
    else if (sec == sNastrASU) to.NastrPolzProtASU = from.NastrPolzProtASU;
    else if (sec == sIsxASU) to.MassPrmIsxPolzProtASU = from.MassPrmIsxPolzProtASU;
    else if (sec == sNastrTMC) to.NastrPolzProtTMC = from.NastrPolzProtTMC;
    else if (sec == sMassTMC) to.MassPolzProtTMC = from.MassPolzProtTMC;
    else if (sec == sElectr) to.MassPrmElectr_z = from.MassPrmElectr_z;
    else if (sec == sGurnal) to.GurnalElectr = from.GurnalElectr;
    else if (sec == sXML) to.MassPrmXML_Mass = from.MassPrmXML_Mass;
    else if (sec == sSlowSost) to.SlowSostSU = from.SlowSostSU;
    else if (sec == sNameSlowSost) to.NameSlowSostSU = from.NameSlowSostSU;
    else if (sec == sOptions) to.Options = from.Options;
}

void readAll(SpoReader& r, ConsoleTables& t, const QString& progressText, ConsoleSectionLoop& loop) {
    int k = 1;
    // Each section is loaded whole or not at all; damage in one leaves the
    // others to be read.
    const auto section = [&](const QString& sec, const auto& body) {
        mainSink().showProgress(progressText, ++k, 20);
        return loop.read(sec, body);
    };
    // The rows of the user protocol are counted in its set-up section: with
    // that count unread they cannot be told from keys past it.
    bool isxCounted = false;
    // The protocol set-ups: every key when the section stands (an older file
    // without it keeps the blank set-up).
    const auto hasSection = [&](const QString& sec) { return r.ini().sectionExists(sec); };

    section(sFiltrTrend, [&] {
        const int n = r.rowsCount(sFiltrTrend, key(kCount), kFiltrCount, rowHeld(r, sFiltrTrend, kFiltrFields));
        for (int i = 0; i < n; ++i) {
            TFiltr& f = t.FiltrTrend[i];
            readRow(r, sFiltrTrend, kFiltrFields, f, i);
            const int checks = r.rowsCount(sFiltrTrend, key(kFiltrCheckCount, i), kFiltrChecks, [&](int j) {
                return r.ini().valueExists(sFiltrTrend, key2(kFiltrCheck, i, j));
            }, {}, true);
            for (int j = 0; j < checks; ++j) r.flag(sFiltrTrend, key2(kFiltrCheck, i, j), f.CheckFiltr[j], true);
        }
    });
    section(sDopPrm, [&] {
        const int n = r.rowsCount(sDopPrm, key(kCount), kDopPrmCount, rowHeld(r, sDopPrm, kDopPrmFields));
        for (int i = 0; i < n; ++i) readRow(r, sDopPrm, kDopPrmFields, t.DopPrmSPOZur07[i], i);
    });
    section(sErrG, [&] { readGrn(r, sErrG, kErrGFields, t.ErrGPrmSPOZur07.data(), kErrGPrmCount); });
    section(sPuskG, [&] { readGrn(r, sPuskG, kPuskGFields, t.PuskGPrmSPOZur07.data(), kPuskGPrmCount); });
    section(sPrmUF, [&] {
        // count is the number of points, two records each: a point stands
        // with either of them, and one without the other is named by the
        // record it lacks (its keys are not each named missing).
        const auto held = rowHeld(r, sPrmUF, kPrmUFFields);
        const int n =
            2 * r.rowsCount(sPrmUF, key(kCount), kPrmUFCount / 2, [&](int p) { return held(2 * p) || held(2 * p + 1); });
        for (int i = 0; i < n; ++i) {
            if (!held(i)) {
                QStringList keys;
                for (const auto& f : kPrmUFFields) keys << key(f.decl->key, i);
                r.report().missing(QStringLiteral(u"[%1] запись %2").arg(sPrmUF).arg(i),
                                   QStringLiteral(u"у точки U/f %1 есть только %2 запись из двух: нет ключей %3")
                                       .arg(i / 2 + 1)
                                       .arg(i % 2 ? QStringLiteral(u"первая") : QStringLiteral(u"вторая"))
                                       .arg(keys.join(QStringLiteral(", "))));
                continue;
            }
            readRow(r, sPrmUF, kPrmUFFields, t.PrmUF_SPOZur07[i], i);
        }
    });
    section(sPlotter, [&] {
        const int n = r.rowsCount(sPlotter, key(kCount), kPlotterCount, rowHeld(r, sPlotter, kPlotterFields));
        for (int i = 0; i < n; ++i) readRow(r, sPlotter, kPlotterFields, t.MassPlotter[i], i);
    });
    section(sLimitASU, [&] {
        const int n = r.rowsCount(sLimitASU, key(kCount), kMaxRows, rowHeld(r, sLimitASU, kLimitASUFields));
        t.MassLimitPrmASU_z.assign(static_cast<std::size_t>(n), TPrmDop_type{});
        for (int i = 0; i < n; ++i) readRow(r, sLimitASU, kLimitASUFields, t.MassLimitPrmASU_z[static_cast<std::size_t>(i)], i);
    });
    section(sNastrASU, [&] {
        TNastrPolzProtASU& a = t.NastrPolzProtASU;
        const std::size_t before = r.mark();
        // A damaged count, or one other than the rows the file holds in a
        // row: those rows stand for the count a replacement of this section
        // writes; they are not read.
        a.countPrmIsxProt = r.rowsCount(
            sNastrASU, key(kProtRows), kMaxRows,
            [&](int i) {
                return std::any_of(std::begin(kIsxASUFields), std::end(kIsxASUFields),
                                   [&](const auto& f) { return r.ini().valueExists(sIsxASU, key(f.decl->key, i)); });
            },
            sIsxASU);
        isxCounted = r.mark() == before;
        t.MassPrmIsxPolzProtASU.resize(static_cast<std::size_t>(a.countPrmIsxProt));
        const bool stands = hasSection(sNastrASU);
        for (const ProtKey& pk : kProtKeys)
            readRecord(r, sNastrASU, kProtASUFields, a.*(pk.ref), protHead("NastrPolzProtASU", pk), QString(), stands);
    });
    if (isxCounted)
        section(sIsxASU, [&] {
            for (int i = 0; i < t.NastrPolzProtASU.countPrmIsxProt; ++i)
                readRow(r, sIsxASU, kIsxASUFields, t.MassPrmIsxPolzProtASU[static_cast<std::size_t>(i)], i);
        });
    else
        loop.skip(sIsxASU);
    section(sNastrTMC, [&] {
        const bool stands = hasSection(sNastrTMC);
        for (const ProtKey& pk : kProtKeys)
            readRecord(r, sNastrTMC, kProtTMCFields, t.NastrPolzProtTMC.*(pk.ref), protHead("NastrPolzProtTMC", pk), QString(),
                       stands);
    });
    section(sMassTMC, [&] {
        TMassPolzProtTMC& m = t.MassPolzProtTMC;
        const auto held = rowHeld(r, sMassTMC, kTmcSourceFields), heldValue = rowHeld(r, sMassTMC, kTmcValueFields);
        m.countPrmIsxProt =
            r.rowsCount(sMassTMC, key(kProtRows), kMaxRows, [&](int i) { return held(i) || heldValue(i); });
        m.Rows.assign(static_cast<std::size_t>(m.countPrmIsxProt), TPolzProtTMCRow{});
        for (int i = 0; i < m.countPrmIsxProt; ++i) {
            TPolzProtTMCRow& row = m.Rows[static_cast<std::size_t>(i)];
            readRow(r, sMassTMC, kTmcSourceFields, row, i);
            readRow(r, sMassTMC, kTmcValueFields, row, i);
        }
    });
    section(sElectr, [&] {
        const int arrays = r.rowsCount(sElectr, key(kCount), static_cast<std::int64_t>(t.MassPrmElectr_z.size()),
                                       [&](int ai) { return r.ini().valueExists(sElectr, rowKey(ai, kElectrRows)); });
        for (int ai = 0; ai < arrays; ++ai) {
            TMasPrmDop_type& arr = t.MassPrmElectr_z[static_cast<std::size_t>(ai)];
            const int n = r.rowsCount(sElectr, rowKey(ai, kElectrRows), static_cast<std::int64_t>(arr.size()), [&](int j) {
                return std::any_of(std::begin(kElectrFields), std::end(kElectrFields), [&](const auto& f) {
                    return r.ini().valueExists(sElectr, rowKey(ai, kElectrRow, j) + QString::fromLatin1(f.decl->key));
                });
            }, {}, true);
            for (int j = 0; j < n; ++j)
                readRecord(r, sElectr, kElectrFields, arr[static_cast<std::size_t>(j)], rowKey(ai, kElectrRow, j), QString());
        }
    });
    section(sGurnal, [&] {
        const int n = r.rowsCount(sGurnal, key(kCount), static_cast<std::int64_t>(t.GurnalElectr.size()),
                                  [&](int i) { return r.ini().valueExists(sGurnal, key(kGurnalCheck, i)); });
        for (int i = 0; i < n; ++i) {
            bool on = t.GurnalElectr[static_cast<std::size_t>(i)];
            r.flag(sGurnal, key(kGurnalCheck, i), on, true);
            t.GurnalElectr[static_cast<std::size_t>(i)] = on;
        }
    });
    section(sXML, [&] {
        const int n = r.rowsCount(sXML, key(kCount), kMaxRows, rowHeld(r, sXML, kXMLFields));
        t.MassPrmXML_Mass.assign(static_cast<std::size_t>(n), TPrmDop_type{});
        for (int i = 0; i < n; ++i) readRow(r, sXML, kXMLFields, t.MassPrmXML_Mass[static_cast<std::size_t>(i)], i);
    });
    section(sSlowSost, [&] {
        // Taken only when every word and its states were read.
        const int n = r.rowsCount(sSlowSost, key(kWordCount), kMaxRows, rowHeld(r, sSlowSost, kSlowSostFields));
        if (n == 0) return;
        std::vector<TStructSlowSost> words(static_cast<std::size_t>(n));
        std::int64_t states = 0;
        for (int i = 0; i < n; ++i) {
            TStructSlowSost& w = words[static_cast<std::size_t>(i)];
            const std::size_t mark = r.mark();
            readRow(r, sSlowSost, kSlowSostFields, w, i);
            states += w.CountRash;
            r.fitsKeys(sSlowSost, key("CountRash_", i), states,
                       QStringLiteral(u"в секции [%1] столько состояний нет").arg(sSlowSost));
            r.endSection(sSlowSost, mark);  // the states of a damaged word are not read
            readStates(r, w, i);
        }
        t.SlowSostSU = std::move(words);
    });
    section(sNameSlowSost, [&] {
        const int n = r.rowsCount(sNameSlowSost, key(kWordCount), kMaxRows,
                                  [&](int i) { return r.ini().valueExists(sNameSlowSost, rowKey(i, kStateName)); });
        t.NameSlowSostSU.clear();
        if (n > 0) {
            t.NameSlowSostSU.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                r.text(sNameSlowSost, rowKey(i, kStateName), t.NameSlowSostSU[static_cast<std::size_t>(i)], true);
        } else {
            for (const TStructSlowSost& w : t.SlowSostSU)
                for (std::size_t j = 0; j < w.CombNamSost0.size() && j < w.CombNamSost1.size(); ++j)
                    t.NameSlowSostSU.push_back(w.CombNamSost0[j] + QStringLiteral("  /  ") + w.CombNamSost1[j]);
        }
    });
    // Options a file may lack (older files): each keeps its default.
    section(sOptions, [&] { readRecord(r, sOptions, kOptionFields, t.Options, QString(), QString(), false); });
}

// --- writing ---------------------------------------------------------------

template <class Table>
void writeGrn(SpoWriter& w, const QString& sec, const Table& fields, const TPrmGrnSPOZur07* rec, int n,
              const QString& label) {
    w.num(sec, key(kCount), n);
    for (int i = 0; i < n; ++i) {
        writeRow(w, sec, fields, rec[i], i);
        w.rowDone(label, i, n);
    }
}

void writeProt(SpoWriter& w, const QString& sec, const TProtSetup& s, const SpoField<TPrmRef> (&fields)[3]) {
    for (const ProtKey& pk : kProtKeys) writeRecord(w, sec, fields, s.*(pk.ref), key(pk.name), QString());
}

// The states a status word has: its count, never more than its lists hold.
int stateCount(const TStructSlowSost& s) {
    const std::size_t held = std::max({s.CombByte.size(), s.CombNamSost0.size(), s.CombNamSost1.size()});
    return static_cast<int>(std::clamp<std::int64_t>(s.CountRash, 0, static_cast<std::int64_t>(held)));
}

void writeStates(SpoWriter& w, const TStructSlowSost& s, int word) {
    for (int j = 0; j < stateCount(s); ++j) {
        const auto js = static_cast<std::size_t>(j);
        for (const StateField& f : kStateFields) {
            const QString k = rowKey(word, f.name, j);
            std::visit(
                [&](auto m) {
                    const auto& list = s.*m;
                    using T = typename std::remove_cvref_t<decltype(list)>::value_type;
                    const T v = js < list.size() ? list[js] : T{};
                    if constexpr (std::is_same_v<T, QString>) w.str(sSlowSost, k, v);
                    else w.num(sSlowSost, k, v);
                },
                f.list);
        }
    }
}

void writeAll(IniFile& ini, const ConsoleTables& t, const IniSaveProgress& progress) {
    SpoWriter w(ini, progress);

    w.num(sFiltrTrend, key(kCount), kFiltrCount);
    for (int i = 0; i < kFiltrCount; ++i) {
        writeRow(w, sFiltrTrend, kFiltrFields, t.FiltrTrend[i], i);
        w.num(sFiltrTrend, key(kFiltrCheckCount, i), kFiltrChecks);
        for (int j = 0; j < kFiltrChecks; ++j) w.flag(sFiltrTrend, key2(kFiltrCheck, i, j), t.FiltrTrend[i].CheckFiltr[j]);
        w.rowDone(QStringLiteral(u"Сохранение массива фильтров "), i, kFiltrCount);
    }

    writeGrn(w, sErrG, kErrGFields, t.ErrGPrmSPOZur07.data(), kErrGPrmCount, QStringLiteral(u"Сохранение данных аварийных графиков "));
    writeGrn(w, sPuskG, kPuskGFields, t.PuskGPrmSPOZur07.data(), kPuskGPrmCount,
             QStringLiteral(u"Сохранение данных пусковых графиков "));

    w.num(sPrmUF, key(kCount), kPrmUFCount / 2);
    for (int i = 0; i < kPrmUFCount; ++i) {
        writeRow(w, sPrmUF, kPrmUFFields, t.PrmUF_SPOZur07[i], i);
        w.rowDone(QStringLiteral(u"Сохранение данных графиков UF"), i, kPrmUFCount);
    }

    w.num(sPlotter, key(kCount), kPlotterCount);
    for (int i = 0; i < kPlotterCount; ++i) {
        writeRow(w, sPlotter, kPlotterFields, t.MassPlotter[i], i);
        w.rowDone(QStringLiteral(u"Сохранение данных графиков самописца"), i, kPlotterCount);
    }

    const int words = static_cast<int>(t.SlowSostSU.size());
    int totalStates = 0;
    for (const TStructSlowSost& s : t.SlowSostSU) totalStates += stateCount(s);
    w.num(sSlowSost, key(kWordCount), words);
    for (int i = 0; i < words; ++i) {
        // The count written is the number of states written.
        TStructSlowSost s = t.SlowSostSU[static_cast<std::size_t>(i)];
        s.CountRash = stateCount(s);
        writeRow(w, sSlowSost, kSlowSostFields, s, i);
        writeStates(w, s, i);
        w.rowDone(QStringLiteral(u"Сохранение данных словосостояний "), i, totalStates);
    }

    w.num(sNameSlowSost, key(kWordCount), static_cast<std::int64_t>(t.NameSlowSostSU.size()));
    for (std::size_t i = 0; i < t.NameSlowSostSU.size(); ++i)
        w.str(sNameSlowSost, rowKey(static_cast<int>(i), kStateName), t.NameSlowSostSU[i]);

    writeRecord(w, sOptions, kOptionFields, t.Options, QString(), QString());

    w.num(sDopPrm, key(kCount), kDopPrmCount);
    for (int i = 0; i < kDopPrmCount; ++i) {
        writeRow(w, sDopPrm, kDopPrmFields, t.DopPrmSPOZur07[i], i);
        w.rowDone(QStringLiteral(u"сохранение дополнительных параметров  "), i, kDopPrmCount);
    }

    const int limits = static_cast<int>(t.MassLimitPrmASU_z.size());
    w.num(sLimitASU, key(kCount), limits);
    for (int i = 0; i < limits; ++i) {
        writeRow(w, sLimitASU, kLimitASUFields, t.MassLimitPrmASU_z[static_cast<std::size_t>(i)], i);
        w.rowDone(QStringLiteral(u"Сохранение данных протоколв АСУ"), i, limits);
    }

    // The count always matches the rows actually written.
    const int isx = static_cast<int>(t.MassPrmIsxPolzProtASU.size());
    w.num(sNastrASU, key(kProtRows), isx);
    writeProt(w, sNastrASU, t.NastrPolzProtASU, kProtASUFields);
    for (int i = 0; i < isx; ++i) writeRow(w, sIsxASU, kIsxASUFields, t.MassPrmIsxPolzProtASU[static_cast<std::size_t>(i)], i);

    writeProt(w, sNastrTMC, t.NastrPolzProtTMC, kProtTMCFields);
    const int tmc = static_cast<int>(t.MassPolzProtTMC.Rows.size());
    w.num(sMassTMC, key(kProtRows), tmc);
    for (int i = 0; i < tmc; ++i) writeRow(w, sMassTMC, kTmcSourceFields, t.MassPolzProtTMC.Rows[static_cast<std::size_t>(i)], i);
    for (int i = 0; i < tmc; ++i) {
        writeRow(w, sMassTMC, kTmcValueFields, t.MassPolzProtTMC.Rows[static_cast<std::size_t>(i)], i);
        w.rowDone(QStringLiteral(u"Сохранение данных протоколов ТМС"), i, tmc);
    }

    w.num(sElectr, key(kCount), static_cast<std::int64_t>(t.MassPrmElectr_z.size()));
    for (std::size_t a = 0; a < t.MassPrmElectr_z.size(); ++a) {
        const TMasPrmDop_type& arr = t.MassPrmElectr_z[a];
        const int ai = static_cast<int>(a);
        w.num(sElectr, rowKey(ai, kElectrRows), static_cast<std::int64_t>(arr.size()));
        for (std::size_t j = 0; j < arr.size(); ++j)
            writeRecord(w, sElectr, kElectrFields, arr[j], rowKey(ai, kElectrRow, static_cast<int>(j)), QString());
    }

    w.num(sGurnal, key(kCount), static_cast<std::int64_t>(t.GurnalElectr.size()));
    for (std::size_t i = 0; i < t.GurnalElectr.size(); ++i)
        w.flag(sGurnal, key(kGurnalCheck, static_cast<int>(i)), t.GurnalElectr[i]);

    const int xml = static_cast<int>(t.MassPrmXML_Mass.size());
    w.num(sXML, key(kCount), xml);
    for (int i = 0; i < xml; ++i) writeRow(w, sXML, kXMLFields, t.MassPrmXML_Mass[static_cast<std::size_t>(i)], i);
}

}  // namespace

void ReadIniSPO(const QString& from) {
    clearUnloadedSections(kSpoSuffix);
    const QString path = from.isEmpty() ? consoleIniPath(kSpoSuffix) : from;
    if (path.isEmpty() || noteIfAbsent(path)) return;
    const QString text = QStringLiteral(u"Чтение данных настройки СПО Зуро 07 ") + path;
    mainSink().showProgress(text, 1, 20);
    const IniFile ini(path);
    ini.noteLoaded();  // what it holds came from here: a later save asks if another program changed it
    if (refuseForeignConsoleIni(ini, kSpoSuffix, QStringList(std::begin(kReadOrder), std::end(kReadOrder)),
                                [](IniFile& out) { writeAll(out, consoleTables(), {}); }))
        return;
    FieldReport report(path);
    SpoReader r(ini, report);
    ConsoleTables& t = consoleTables();
    ConsoleTables read = t;
    ConsoleSectionLoop loop(r);
    readAll(r, read, text, loop);
    // A section not reached keeps what it held; a damaged one holds what
    // could be read of it (its page is locked, its bytes kept unless the
    // user replaces it by exactly that).
    // (The user protocol's rows, skipped for their count, keep the size the
    // file holds: the count a replacement of the set-up writes.)
    if (loop.stopped())
        for (const QString& sec : loop.notReached()) restoreSection(sec, read, t);
    t = std::move(read);
    loop.finish(kSpoSuffix, path, [](IniFile& out) { writeAll(out, consoleTables(), {}); });
}

void CopySpoSection(const QString& section, ConsoleTables& to, const ConsoleTables& from) {
    restoreSection(section, to, from);
}

ConsoleIniWrite spoIniWriter() {
    return [](IniFile& out) { writeAll(out, consoleTables(), {}); };
}

bool SaveIniSPO(const IniSaveProgress& progress, const QString& saveTo) {
    const QString path = saveTo.isEmpty() ? consoleIniPath(kSpoSuffix) : saveTo;
    const QString caption = QStringLiteral(u"Сохранение Ини файла");
    if (progress) progress(caption, QString(), QString(), 0);
    // Apply only saves when a table changed, so a missing file is created:
    // otherwise the edits would vanish at the next build.
    if (path.isEmpty()) return false;
    if (progress) progress(caption + QLatin1Char(' ') + path, QString(), QString(), 0);

    static const char* const kErased[] = {
        "MassTrend_type",   "FiltrTrend",         "FiltrMexSPO",      "DopPrmSPOZur07",   "ErrGPrmSPOZur07",
        "PuskGPrmSPOZur07", "PrmUF_SPOZur07",     "MassPlotter",      "MassLimitPrmASU_z", "NastrPolzProtASU",
        "MassPrmIsxPolzProtASU", "NastrPolzProtTMC", "MassPolzProtTMC", "MassPrmElectr_z", "GurnalElectr",
        "MassPrmXML_Mass",  "BaseSpo_type",       "SlowSostSU",       "NameSlowSostSU",   "YesReadFileUsr",
        "EventU"};
    QStringList owned;
    for (const char* s : kErased) owned << QString::fromLatin1(s);
    QString why;
    if (saveConsoleIni(kSpoSuffix, path, owned, [&](IniFile& out) { writeAll(out, consoleTables(), progress); }, why)) {
        // Data a window took from a recovery file of the settings are saved.
        if (saveTo.isEmpty()) recoveryDataSaved(QStringLiteral("console_settings"));
        return true;
    }
    dialogs().messageBox(why.isEmpty() ? QStringLiteral(u"Не удалось записать файл ") + path : why, mainCaption(),
                         mb::IconError);
    return false;
}

}  // namespace movra
