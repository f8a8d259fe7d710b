/*
 * Runs the console's validity checks and builds the report the user reads. Each check compares a
 * table's parameter references with the project's parameter table. The reference is looked up by
 * ID when the project uses Base IDs and by group and number otherwise. Rows are sorted into three
 * lists: no parameter, blank names, or names that differ. The lists become titled sections of
 * text. CheckValidity walks the pages through the caller's activate callback and checks only the
 * pages it reports as shown. It adds the build's own reference faults for each sub-page and
 * returns the joined report.
 */
#include "console/console_validity.h"

#include "console/console_troubl.h"

#include <algorithm>

#include "console/console_polz_prot.h"
#include "console/console_slow_sost.h"
#include "console/param_refs.h"
#include "core/param_lookup.h"
#include "core/project_model.h"

namespace movra {

namespace {

const QString kNL = QStringLiteral("\n\r");

// The project setting read on each call picks the lookup key for every check: the ID, or the group
// and number pair.
bool baseIds() { return model().ProjectNastr.YesBaseID != 0; }

// The parameter a reference names, over one index of TblParam (first match
// in table order); null when none.
class Params {
public:
    // The index is built once per Params object, so each check function builds its lookup once and
    // reuses it for all its rows.
    Params() : index_(model().TblParam) {}
    const TParam* byId(std::uint32_t id) const { return at(index_.indexID(std::int32_t(id))); }
    const TParam* byPair(int group, int number) const { return at(index_.indexGrNum(group, number)); }
    const TParam* find(std::uint32_t id, int group, int number) const {
        return baseIds() ? byId(id) : byPair(group, number);
    }
    // A reference of the tables that keep "unset" values: ID 0 with Base IDs,
    // group or number -1 without them, never resolves.
    const TParam* resolve(std::uint32_t id, int group, int number) const {
        if (baseIds()) return id == 0 ? nullptr : byId(id);
        return group == -1 || number == -1 ? nullptr : byPair(group, number);
    }

private:
    // A negative index from the snapshot means no match and becomes null.
    static const TParam* at(int i) { return i < 0 ? nullptr : &model().TblParam[std::size_t(i)]; }
    ParamIndexSnapshot index_;
};

// The three lists of a parameter table: C names that differ, B empty names,
// A references without a parameter.
struct RowLists {
    QString mismatch;  // C
    QString empty;     // B
    QString missing;   // A
    bool any() const { return !mismatch.isEmpty() || !empty.isEmpty() || !missing.isEmpty(); }
};

// Checks run in order of precedence: a missing parameter first, then a blank symbol or name, then
// a symbol or full name that differs from the parameter. Each row lands in at most one list, as
// its label followed by a comma.
void judgeRow(const TParam* p, const QString& label, const QString& sym, const QString& name, RowLists& l) {
    const QString entry = label + QLatin1Char(',');
    if (!p) l.missing += entry;
    else if (sym.isEmpty() || name.isEmpty()) l.empty += entry;
    else if (sym != p->Name || name != p->FullName) l.mismatch += entry;
}

// The sections of the special, journal-graph and U/f tables and of the
// recorder's parameter half.
QString paramSections(const RowLists& l, const QString& kw) {
    // A list that is empty adds no heading, so a table with no faults gives an empty string.
    QString s;
    if (!l.mismatch.isEmpty())
        s += QStringLiteral(u"Несоответствие ") + kw + QStringLiteral(u" в параметрах:") + kNL + l.mismatch + kNL;
    // Rows whose parameter exists but whose names are blank: a heading of
    // their own, apart from the rows without a parameter.
    if (!l.empty.isEmpty())
        s += QStringLiteral(u"Не заполнены наименования") + kw + QStringLiteral(u"параметров:") + kNL + l.empty + kNL;
    if (!l.missing.isEmpty())
        s += QStringLiteral(u"Отсутствие ") + kw + QStringLiteral(u" параметров: ") + kNL + l.missing;
    return s;
}

// unsetIsMissing picks resolve, where ID 0 or a group or number of −1 counts as no parameter.
// Otherwise find looks up even those values. The output is replaced, not appended.
template <typename Row>
bool checkSpecialRows(std::span<const Row> rows, bool unsetIsMissing, QString& out) {
    const Params params;
    RowLists l;
    for (const Row& r : rows) {
        const TParam* p = unsetIsMissing ? params.resolve(r.ID, r.InGrp, r.InOfGrp)
                                         : params.find(r.ID, r.InGrp, r.InOfGrp);
        judgeRow(p, r.NameSearchPrm, r.NameSym, r.NamePrm, l);
    }
    out = paramSections(l, validityKeyword());
    return l.any();
}

const ValidityPage kEventPage{ValidityControl::Main, "TabSheet6", u"Перечень  событий"};
const ValidityPage kDopPrmPage{ValidityControl::Main, "TabSheet_DopPrm", u"Дополнительное определение параметров"};
const ValidityPage kRoutePage{ValidityControl::Main, "TabSh_TroublSut", u"Troubleshooting"};

enum class SubCheck { Special, Alarm, Start, UF, Plotter, LimitASU, SlowSost, ProtASU, ProtTMC };
struct SubStop {
    ValidityPage page;
    SubCheck check;
};
// The order here is the order in which CheckValidity visits the sub-pages and writes them into the
// report.
const SubStop kSubStops[] = {
    {{ValidityControl::Sub, "TabSheet3", u"Специальные"}, SubCheck::Special},
    {{ValidityControl::Sub, "TabSheet4", u"Авар.журналы"}, SubCheck::Alarm},
    {{ValidityControl::Sub, "TabSheet5", u"Пуск.журналы"}, SubCheck::Start},
    {{ValidityControl::Sub, "TabSheet8", u"Параметры UF"}, SubCheck::UF},
    {{ValidityControl::Sub, "TabSheet9", u"График самописца"}, SubCheck::Plotter},
    {{ValidityControl::Sub, "TabSheet10", u"Доступ по АСУ"}, SubCheck::LimitASU},
    {{ValidityControl::Sub, "TabSheet13", u"Слово состояния"}, SubCheck::SlowSost},
    {{ValidityControl::Protocol, "TabSh_ProtASU", u"АСУ"}, SubCheck::ProtASU},
    {{ValidityControl::Protocol, "TabSh_ProtTMC", u"ТМС"}, SubCheck::ProtTMC},
};

// The sections of the console file a page edits.
QStringList refSections(SubCheck c) {
    switch (c) {
    case SubCheck::Special: return {QStringLiteral("DopPrmSPOZur07")};
    case SubCheck::Alarm: return {QStringLiteral("ErrGPrmSPOZur07")};
    case SubCheck::Start: return {QStringLiteral("PuskGPrmSPOZur07")};
    case SubCheck::UF: return {QStringLiteral("PrmUF_SPOZur07")};
    case SubCheck::Plotter: return {QStringLiteral("MassPlotter")};
    case SubCheck::LimitASU: return {QStringLiteral("MassLimitPrmASU_z")};
    case SubCheck::SlowSost: return {QStringLiteral("SlowSostSU")};
    case SubCheck::ProtASU: return {QStringLiteral("NastrPolzProtASU"), QStringLiteral("MassPrmIsxPolzProtASU")};
    case SubCheck::ProtTMC: return {QStringLiteral("NastrPolzProtTMC"), QStringLiteral("MassPolzProtTMC")};
    }
    // Reached only for a value outside the enum; it gives no sections, so no build check is made.
    return {};
}

QString runCheck(SubCheck c) {
    QString text;
    const ConsoleTables& t = consoleTables();
    switch (c) {
    case SubCheck::Special: CheckDopPrmSPO(text); break;
    case SubCheck::Alarm: CheckPrmGrn(t.ErrGPrmSPOZur07, text); break;
    case SubCheck::Start: CheckPrmGrn(t.PuskGPrmSPOZur07, text); break;
    case SubCheck::UF: CheckPrmGrn(t.PrmUF_SPOZur07, text); break;
    case SubCheck::Plotter: CheckPlotter(text); break;
    case SubCheck::LimitASU: CheckLimitASU(text); break;
    case SubCheck::SlowSost: CheckSlowSostSU(text); break;
    case SubCheck::ProtASU: CheckPolzProtASU(text); break;
    case SubCheck::ProtTMC: CheckPolzProtTMC(text); break;
    }
    // The build's own reference check over the page's sections: what it
    // refuses is never "достоверные" here.
    const QStringList faults = SectionReferenceFaults(refSections(c));
    // The build faults come after the page's own text. A separator line is added only when there
    // is such text, so a page with only build faults does not start with a blank line.
    if (!faults.isEmpty()) {
        if (!text.isEmpty()) text += kNL;
        text += QStringLiteral(u"Ссылки, которые сборка не примет:") + kNL + faults.join(kNL) + kNL;
    }
    return text;
}

// Five spaces then the caption; CheckValidity writes one for every page, shown or not.
QString header(const ValidityPage& p) { return QStringLiteral(u"     Вкладка: ") + QString::fromUtf16(p.caption); }

}  // namespace

// The keyword carries its own spaces because headings paste it between words.
QString validityKeyword() { return baseIds() ? QStringLiteral(" ID ") : QStringLiteral(" Gr/InGr "); }

bool CheckMassTrend(QString& out) {
    const Params params;
    const bool ids = baseIds();
    QString mismatch, missing, wrongKind, noColumn;
    for (const TTrend_type& e : consoleTables().MassTrend_type) {
        const QString id = QString::number(e.ID);
        // CountPrm is capped by the array size, so a count larger than the stored parameters never
        // reads past the end.
        const std::size_t count = std::min<std::size_t>(e.CountPrm, e.MassAdrPrm.size());
        // Only events of type 8 to 13 have their parameters checked. The first parameter that is
        // missing or has a different full name puts the event's ID in that list and stops its
        // loop, so each event appears at most once per list.
        if (e.Typ >= 8 && e.Typ <= 13) {
            for (std::size_t j = 0; j < count; ++j) {
                const TPrm_type& prm = e.MassAdrPrm[j];
                const TParam* p = ids ? params.byId(prm.ID) : params.byPair(prm.Gr, prm.InGr);
                if (!p) {
                    missing += id + QLatin1Char(',');
                    break;
                }
                if (prm.Name != p->FullName) {
                    mismatch += id + QLatin1Char(',');
                    break;
                }
            }
        } else if (e.CountPrm > 0) {
            // An event of any other type that still carries parameters is listed so its type can
            // be changed.
            wrongKind += id + QLatin1Char(',');
        }
        // The column-name check covers every type and reports an event once, at its first blank
        // column name.
        for (std::size_t j = 0; j < count; ++j)
            if (e.MassAdrPrm[j].NamCool.trimmed().isEmpty()) {
                noColumn += id + QStringLiteral(", ");
                break;
            }
    }
    const QString kw = validityKeyword();
    out.clear();
    // Only this section starts with two blank lines; the others follow without a leading break.
    if (!mismatch.isEmpty())
        out += kNL + kNL + QStringLiteral(u"Несоответствие ") + kw + QStringLiteral(u" в параметрах трендов: ") + kNL +
               mismatch + kNL;
    if (!missing.isEmpty()) out += QStringLiteral(u"Отсутствие ") + kw + QStringLiteral(u" параметров: ") + kNL + missing;
    if (!wrongKind.isEmpty())
        out += QStringLiteral(u"Поменять тип события!!! Есть наполнение параметрами в трендах: ") + kNL + wrongKind + kNL;
    if (!noColumn.isEmpty())
        out += QStringLiteral(u"Нет наименований столбцов  в трендах : ") + kNL + noColumn + kNL;
    return !out.isEmpty();
}

bool CheckDopPrmSPO(QString& out) {
    return checkSpecialRows<TDopPrmSPOZur07>(consoleTables().DopPrmSPOZur07, false, out);
}

bool CheckPrmGrn(std::span<const TPrmGrnSPOZur07> rows, QString& out) {
    return checkSpecialRows<TPrmGrnSPOZur07>(rows, true, out);
}

bool CheckPlotter(QString& out) {
    const Params params;
    const QString kw = validityKeyword();
    RowLists prm;
    for (const TPlotter07& r : consoleTables().MassPlotter)
        judgeRow(params.resolve(r.IDprm, r.InGrpPrm, r.InOfGrpPrm), r.NamePar, r.SymNamePar, r.NamePar, prm);
    RowLists ust;
    for (const TPlotter07& r : consoleTables().MassPlotter)
        judgeRow(params.resolve(r.IDust, r.InGrpUst, r.InOfGrpUst), r.NameUst, r.SymNameUst, r.NameUst, ust);
    out = paramSections(prm, kw);
    // The setpoint half builds its own headings, which name setpoints rather than parameters, in
    // the same order as paramSections.
    if (!ust.mismatch.isEmpty())
        out += QStringLiteral(u"Несоответствие ") + kw + QStringLiteral(u" в уставках:") + kNL + ust.mismatch + kNL;
    if (!ust.empty.isEmpty())
        out += QStringLiteral(u"Не заполнены наименования") + kw + QStringLiteral(u"уставок:") + kNL + ust.empty + kNL;
    if (!ust.missing.isEmpty())
        out += kNL + QStringLiteral(u"Отсутствие ") + kw + QStringLiteral(u" уставок: ") + kNL + ust.missing;
    return prm.any() || ust.any();
}

bool CheckLimitASU(QString& out) {
    const Params params;
    RowLists l;
    for (const TPrmDop_type& r : consoleTables().MassLimitPrmASU_z) {
        // A row without a name is labelled by its group and number, for example Gr 3 and InGr 7
        // give "3/7". find is used, so unset values are looked up instead of counting as missing.
        const QString label = r.Name.isEmpty() ? QString::number(r.Gr) + QLatin1Char('/') + QString::number(r.InGr) : r.Name;
        judgeRow(params.find(r.ID, r.Gr, r.InGr), label, r.Sym, r.Name, l);
    }
    out = paramSections(l, validityKeyword());
    return l.any();
}

bool CheckRoutes(QString& out) {
    out.clear();
    for (const TEventU& e : consoleTables().EventU) {
        if (!e.YesMarsh) continue;
        const QString route = QStringLiteral(u"Маршрут «%1»: ").arg(e.Name);
        // A route whose stored window count disagrees with its window array, or that has no
        // windows, gets one line. Its windows are skipped, since their numbers cannot be trusted
        // to match.
        if (e.MassWind.empty() || e.contWind != std::int32_t(e.MassWind.size())) {
            out += route + QStringLiteral(u"число окон %1, а окон в маршруте %2").arg(e.contWind).arg(e.MassWind.size()) + kNL;
            continue;
        }
        for (const TWindTr& w : e.MassWind) {
            if (w.WindEnd) continue;
            const std::pair<const char16_t*, std::int32_t> targets[] = {{u"Да", w.NomWindYes}, {u"Нет", w.NomWindNot}};
            // Target 0 is reported even when window 0 exists, because SaveRouteWindow refuses a 0
            // target while transitions are on. Each bad target, Yes or No, gives its own line.
            for (const auto& [button, target] : targets)
                if (target == 0 || !routeHasWindow(e, target))
                    out += route + QStringLiteral(u"окно № %1: переход «%2» на окно № %3, которого нет")
                                       .arg(w.IndWind)
                                       .arg(QString::fromUtf16(button))
                                       .arg(target) +
                           kNL;
        }
    }
    return !out.isEmpty();
}

QString CheckValidity(const ValidityPageSwitch& activate) {
    // Ten spaces separate each page header from its result.
    const QString tail(10, QLatin1Char(' '));
    const QString ok1 = QStringLiteral(u"Данные достоверные!");
    const QString ok2 = QStringLiteral(u" Данные достоверные!");

    QString msg = header(kEventPage) + tail;
    // The header is written first either way. When activate returns false, the page gets only its
    // header and no check runs.
    if (activate(kEventPage)) {
        QString text;
        CheckMassTrend(text);
        msg += (text.isEmpty() ? ok1 : text) + kNL;
    }
    // The sub-pages are visited only when the parameters page could be shown. Their headers follow
    // its own header after "->", and there is no line break between them.
    const bool dopPrm = activate(kDopPrmPage);
    msg += header(kDopPrmPage) + QStringLiteral("->");
    if (dopPrm) {
        for (const SubStop& s : kSubStops) {
            const bool shown = activate(s.page);
            msg += header(s.page) + tail;
            // A sub-page that was not shown keeps its header but gets no result or line break.
            if (!shown) continue;
            const QString text = runCheck(s.check);
            msg += (text.isEmpty() ? ok2 : text) + kNL;
        }
    }
    msg += header(kRoutePage) + tail;
    if (activate(kRoutePage)) {
        QString text;
        CheckRoutes(text);
        msg += (text.isEmpty() ? ok2 : text) + kNL;
    }
    // The event page is shown again at the end; whether it could be shown does not change the
    // report.
    activate(kEventPage);
    return msg;
}

}  // namespace movra
