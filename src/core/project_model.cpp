/*
 * Holds the helpers of the project model and its one instance. They cover short texts, kind tests,
 * 32-bit values split over two consecutive records, and resets that keep chosen fields. model()
 * gives the process-wide ProjectModel. Console units add release callbacks to a mutex-guarded
 * list, and FreeConsoleData runs them at program end. A session registrar resets the model when
 * the project closes and checks afterwards that it matches a freshly built one.
 */
#include "core/project_model.h"
#include "core/project_session.h"

#include <mutex>
#include <utility>

namespace movra {

// A zero or negative n gives an empty text; "ABCDEF" with n 4 gives "ABCD", and a text no longer
// than n comes back whole.
QString shortText(const QString& s, int n) {
    if (n <= 0) return QString();
    return s.size() > n ? s.left(n) : s;
}

QString editTypeText(int editType) {
    switch (editType) {
    case 0: return QStringLiteral(u"Не редактир");
    case 1: return QStringLiteral(u"Ред в остан");
    case 2: return QStringLiteral(u"Ред всегда");
    case 3: return QStringLiteral(u"Ред в остан без авар");
    default: return QString();
    }
}

bool isUstKind(const QString& kind) { return kind.startsWith(QStringLiteral(u"UST")); }
bool isTekKind(const QString& kind) { return kind.startsWith(QStringLiteral(u"TEK")); }
bool is4ByteKind(const QString& kind) { return kind.contains(QStringLiteral(u"_4BYTE")); }
bool isTextKind(const QString& kind) { return kind.contains(QStringLiteral(u"_TEXT")); }

// The low word comes from record i through the member pointer, and at() throws when i is outside
// the table; a missing record i + 1 gives a high word of 0, so lo 0x1234 with hi 0x0001 gives
// 0x00011234.
std::uint32_t getParam32(const std::vector<TParam>& tbl, std::size_t i, ParamWord field) {
    const std::uint16_t lo = tbl.at(i).*field;
    const std::uint16_t hi = i + 1 < tbl.size() ? tbl[i + 1].*field : 0;
    return pair32(lo, hi);
}

bool setParam32(std::vector<TParam>& tbl, std::size_t i, ParamWord field, std::uint32_t value) {
    // Checked before either write, so a pair running past the table is never half written.
    if (i + 1 >= tbl.size()) return false;
    // For 0x00011234, record i gets 0x1234 and record i + 1 gets 0x0001.
    tbl[i].*field = std::uint16_t(value & 0xFFFFu);
    tbl[i + 1].*field = std::uint16_t(value >> 16);
    return true;
}

void ParamToParamUni(const TParam& p, TParamUni& u) {
    // The whole record is assigned first, so dst's own ID has to be saved and put back afterwards.
    const std::int32_t id = u.ID;
    u = p;
    u.ID = id;
}

void resetNastr(TProjectNastr& n) {
    // Both bytes are saved before the record is rebuilt from its initialisers, or they would
    // return to 0.
    const std::uint8_t spo = n.YesSPO_Zuro07;
    const std::uint8_t velmar = n.YesVelmar;
    n = TProjectNastr{};
    n.YesSPO_Zuro07 = spo;
    n.YesVelmar = velmar;
}

void resetSpezPrm(TSpezPrmU07& s) {
    for (std::uint16_t* code : {&s.RECORDTYPELIST, &s.EVENTGROUPLIST, &s.EVENTCOLORLIST, &s.EDITSOURCELIST,
                                &s.EVENTCAUSELIST, &s.STATUSZURO, &s.VSDFULLCURRENT, &s.VSDACTIVECURRENT,
                                &s.OUTPUTFREQUENCY, &s.MOTORCURRENTU, &s.MOTORCURRENTV, &s.MOTORCURRENTW,
                                &s.OUTPUTVOLTAGE, &s.DCLINKVOLTAGE, &s.TRANSFORMERRATIO})
        *code = NoPrmCode;
    // ADR_WORK is left as it is; only the codes and the count are set.
    s.CountWork = 0;
}

void resetSpezPrm(TSpezPrmRV57& s) {
    for (std::uint16_t* code : {&s.ADR_STAT1, &s.ADR_STAT2, &s.ADR_STATLOG, &s.ADR_PassUser, &s.ADR_EPassUser,
                                &s.ADR_PassTexn, &s.ADR_EPassTexn, &s.ADR_PassMaster, &s.ADR_EPassMaster,
                                &s.ADR_Multilang, &s.ADR_ErrorTek, &s.ADR_ErrorFict, &s.NabParam, &s.SaveNab1,
                                &s.SaveNab2, &s.RecovNab1, &s.RecovNab2})
        *code = NoPrmCode;
    s.CountWork = 0;
    s.YesPass = 0;
    s.YesWork = 0;
}

// Assigning a default-built model brings every table, setting and base slot back to its member
// initialisers.
void ProjectModel::reset() { *this = ProjectModel{}; }

void ProjectModel::forgetEcoWritten() {
    EcoWritten = false;
    TblParamWritten.clear();
    TblJrnPrmWritten.clear();
    TblJrnPrmNWritten.clear();
}

void ProjectModel::clearBuildTables() {
    TblParam.clear();
    TblParamRes.clear();
    forgetEcoWritten();
    TblPrmUnitPow.clear();
    TblPrmUnitPowRes.clear();
    TblGroup.clear();
    TblMenuU.clear();
    TblJrnPrmN.clear();
    TblJrnPrmNRes.clear();
    TblJrnPrm.clear();
    TblJrnPrmRes.clear();
    TblEdIzm.clear();
    BaseNames.clear();
}

ProjectModel& model() {
    static ProjectModel m;
    return m;
}

namespace {
struct ConsoleReleases {
    std::mutex lock;
    std::vector<std::function<void()>> list;
};
ConsoleReleases& consoleReleases() {
    static ConsoleReleases r;
    return r;
}
}  // namespace

void registerConsoleRelease(std::function<void()> release) {
    if (!release) return;
    auto& r = consoleReleases();
    std::lock_guard g(r.lock);
    r.list.push_back(std::move(release));
}

void FreeConsoleData() {
    std::vector<std::function<void()>> list;
    {
        auto& r = consoleReleases();
        std::lock_guard g(r.lock);
        list = r.list;
    }
    for (auto& release : list) {
        // Catching each release separately lets the ones after a failing release still run.
        try {
            release();
        } catch (...) {
            // The program is closing: a table that cannot be released is left to the system.
        }
    }
}

namespace {
// The first lambda resets the model when the project closes; the second reports whether the
// emptied tables and the settings, special parameters and base values match a fresh model.
const ProjectStateRegistrar kProjectModelUnit{
    "core.projectModel", session_order::ProjectModel, [] { model().reset(); }, [] {
        const ProjectModel& m = model();
        const ProjectModel fresh;
        return m.TblParam.empty() && m.TblParamRes.empty() && m.TblPrmUnitPow.empty() && m.TblGroup.empty() &&
               m.TblMenuU.empty() && m.TblJrnRec.empty() && m.TblJrnPrm.empty() && m.TblEdIzm.empty() &&
               m.BaseNames.empty() && m.BaseViewMode == fresh.BaseViewMode &&
               m.ProjectNastr == fresh.ProjectNastr && m.SpezPrmU07 == fresh.SpezPrmU07 &&
               m.SpezPrmRV57 == fresh.SpezPrmRV57 && m.BaseSpoValue == fresh.BaseSpoValue;
    }};
}  // namespace

}  // namespace movra
