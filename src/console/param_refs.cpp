/*
 * Checks and resolves references to drive parameters that the console tables hold by name, ID and
 * group/number pair. ParamRefTable indexes TblParam by trimmed name and keeps the component
 * renames recorded by an applied ECO netlist state. resolve finds each given part, follows an ECO
 * rename where the numbers support it, and writes a reason into why when a part finds nothing or
 * the parts disagree. SpoParamRefs lists every reference site of the console tables with its
 * section and key names. SectionReferenceFaults runs fault over the sites of the requested
 * sections against the current parameter table.
 */
#include "console/param_refs.h"

#include <QFileInfo>

#include <algorithm>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/eco_netlist_state.h"
#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "platform/text_trim.h"

namespace movra {

namespace {

// Group and number are read as bytes, so a value outside 0..255 finds nothing; an unset -1 always
// misses.
bool pairInField(std::int64_t v) { return v >= 0 && v <= 255; }

}  // namespace

ParamRefTable::ParamRefTable(const std::vector<TParam>& tbl) : tbl_(tbl) {
    names_.reserve(tbl.size());
    // Each entry pairs a trimmed name with its table index, so a lookup lands back on the row.
    for (std::size_t i = 0; i < tbl.size(); ++i) names_.emplace_back(trimBlanks(tbl[i].Name), int(i));
    // Stable: of two parameters of one name the first in table order answers.
    std::stable_sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const EcoNetlistState& eco = ecoNetlistState();
    const auto& comps = netlist().TblOpisComponentAll;
    // Renames are read only when the ECO state was applied and holds one name per current
    // component. Only names whose trimmed text changed are recorded, keyed by the old name.
    if (eco.applied && eco.names.size() == comps.size()) {
        ecoFile_ = eco.file;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const QString was = trimBlanks(eco.names[i]), now = trimBlanks(comps[i].compInst);
            if (was != now) ecoRenames_.insert(was, now);
        }
    }
}

// An empty string means no ECO rename touched the name, and resolve reads it that way.
QString ParamRefTable::ecoRenamed(const QString& name) const { return ecoRenames_.value(trimBlanks(name)); }

QString ParamRefTable::ecoRenameText(const QString& name) const {
    return QStringLiteral(u"ECO файл %1 переименовал %2 в %3")
        .arg(QFileInfo(ecoFile_).fileName(), trimBlanks(name), ecoRenamed(name));
}

// A binary search over the sorted names: lower_bound lands on the first of several equal names,
// and the stable sort kept those in table order.
int ParamRefTable::byName(const QString& name) const {
    const QString t = trimBlanks(name);
    const auto it = std::lower_bound(names_.begin(), names_.end(), t,
                                     [](const std::pair<QString, int>& e, const QString& v) { return e.first < v; });
    return it != names_.end() && it->first == t ? it->second : -1;
}

int ParamRefTable::byId(std::uint32_t id) const {
    // A linear scan comparing as unsigned, so the first parameter with that ID answers.
    for (std::size_t i = 0; i < tbl_.size(); ++i)
        if (std::uint32_t(tbl_[i].ID) == id) return int(i);
    return -1;
}

int ParamRefTable::byPair(std::int64_t group, std::int64_t number) const {
    if (!pairInField(group) || !pairInField(number)) return -1;
    for (std::size_t i = 0; i < tbl_.size(); ++i)
        if (tbl_[i].IDGR == group && tbl_[i].IDPRM == number) return int(i);
    return -1;
}

const TParam& ParamRefTable::param(int i) const { return tbl_[std::size_t(i)]; }

QString ParamRefTable::label(int i) const {
    // A register UpperWordOwner assigns to a 32-bit parameter is described through its owner's
    // name and pair rather than its own name.
    if (const int owner = UpperWordOwner(tbl_, i); owner >= 0) {
        const TParam& p = tbl_[std::size_t(owner)];
        return QStringLiteral(u"второй регистр 32-битного параметра %1 (его группа и номер %2/%3)")
            .arg(trimBlanks(p.Name))
            .arg(int(p.IDGR))
            .arg(int(p.IDPRM));
    }
    return trimBlanks(tbl_[std::size_t(i)].Name);
}

int ParamRefTable::resolve(const ParamRefSite& r, bool baseId, QString& why) const {
    why.clear();
    const bool hasName = !trimBlanks(r.name).isEmpty();
    const bool hasId = r.id != 0;
    const int pairAt = byPair(r.group, r.number);
    // A part counts as given when the name is not blank, the ID is non-zero, or the pair is not
    // the unset marker.
    const bool hasPair = !pairUnset(r);

    const QString pairKeys = r.groupKey + QStringLiteral(", ") + r.numberKey;
    const QString pairValue = QStringLiteral("%1, %2").arg(r.group).arg(r.number);
    const QString pairText = QStringLiteral("%1/%2").arg(r.group).arg(r.number);
    const auto at = [&](const QString& keys, const QString& value) {
        return QStringLiteral("[%1] %2 = \"%3\"").arg(r.section, keys, value);
    };

    // With nothing given the result is -1 and why stays empty; fault reads that as no parameter
    // named.
    if (!hasName && !hasId && !hasPair) return -1;

    // Each part that is given must find a parameter.
    QStringList missing;
    int nameAt = hasName ? byName(r.name) : -1;
    const int idAt = hasId ? byId(r.id) : -1;
    // A name the build's ECO file renamed: a file written before it names
    // the parameter by the schematic's name. It is followed where the
    // reference's numbers say so (or nothing else bears the name), never
    // taken on the name alone when another parameter bears it now.
    const QString ecoName = hasName ? ecoRenamed(r.name) : QString();
    // For example, the file names "A", the ECO file renamed A to B, and another parameter is
    // called A now. If an ID or pair finds B and not the current A, the name is moved to B. With
    // no ID or pair at all, the reference is refused. If nothing bears A now and no numbers are
    // given, B is simply taken.
    if (!ecoName.isEmpty()) {
        const int ecoAt = byName(ecoName);
        const auto agree = [&](int at) {
            return at >= 0 && (!hasId || idAt == at) && (!hasPair || pairAt == at);
        };
        const bool numbers = hasId || hasPair;
        if (ecoAt >= 0 && (numbers ? agree(ecoAt) && !agree(nameAt) : nameAt < 0)) {
            nameAt = ecoAt;
            const QString note = trimBlanks(r.name) + QStringLiteral(u" → ") + ecoName;
            // Each distinct old → new pair followed is kept once, in the order first met.
            if (!followed_.contains(note)) followed_ << note;
        } else if (ecoAt >= 0 && !numbers) {
            why = at(r.nameKey, trimBlanks(r.name)) + QStringLiteral(": ") + ecoRenameText(r.name) +
                  QStringLiteral(u", а имя %1 теперь у %2: по одному имени не понять, который из них назван. "
                                 u"Выберите параметр в редакторе пульта заново")
                      .arg(trimBlanks(r.name), label(nameAt));
            return -1;
        }
    }
    if (hasName && nameAt < 0) missing << at(r.nameKey, trimBlanks(r.name)) + QStringLiteral(u": нет параметра с таким именем");
    if (hasId && idAt < 0) missing << at(r.idKey, QString::number(r.id)) + QStringLiteral(u": нет параметра с таким ID");
    // With Base IDs an ID of 0 is reported on its own, even when the name or the pair finds a
    // parameter.
    if (!hasId && baseId) missing << at(r.idKey, QStringLiteral("0")) + QStringLiteral(u": нет параметра с таким ID");
    if (hasPair && pairAt < 0)
        missing << at(pairKeys, pairValue) + QStringLiteral(u": нет параметра с такой группой и номером");
    // For example, if the name finds A but ID 7 finds nothing, why reads the missing-ID line
    // followed by " (в файле A)".
    if (!missing.isEmpty()) {
        why = missing.join(QStringLiteral("; "));
        // The name the file gives says what was meant; the parts that do
        // find a parameter say what stands there instead.
        QStringList found;
        if (hasName && nameAt >= 0) found << QStringLiteral(u"в файле %1").arg(label(nameAt));
        if (hasId && idAt >= 0 && idAt != nameAt) {
            const TParam& p = tbl_[std::size_t(idAt)];
            found << QStringLiteral(u"ID %1 — это %2 (%3/%4)").arg(r.id).arg(label(idAt)).arg(int(p.IDGR)).arg(int(p.IDPRM));
        }
        // A part already described through the name or the ID is not described twice.
        if (hasPair && pairAt >= 0 && pairAt != nameAt && pairAt != idAt)
            found << pairText + QStringLiteral(u" — это ") + label(pairAt);
        if (!found.isEmpty()) why += QStringLiteral(" (") + found.join(QStringLiteral(", ")) + QStringLiteral(")");
        if (!ecoName.isEmpty()) why += QStringLiteral("; ") + ecoRenameText(r.name);
        return -1;
    }

    // Every part found one: they must be one and the same parameter. The
    // name, when given, says what the file means; otherwise the ID does.
    QStringList keys, values, others;
    int first = -1;
    QString firstText;
    // The first given part, in the order name, ID, pair, sets the reference parameter. Each later
    // part that found a different one adds "text — это label".
    const auto part = [&](bool given, int found, const QString& key, const QString& value, const QString& text) {
        if (!given) return;
        keys << key;
        values << value;
        if (first < 0) {
            first = found;
            firstText = text;
        } else if (found != first) {
            others << text + QStringLiteral(u" — это ") + label(found);
        }
    };
    part(hasName, nameAt, r.nameKey, trimBlanks(r.name), QString());
    part(hasId, idAt, r.idKey, QString::number(r.id), QStringLiteral("ID ") + QString::number(r.id));
    part(hasPair, pairAt, pairKeys, pairValue, pairText);
    // Numbers alone that find the second register of a 32-bit parameter
    // name half of one: the console would read its high word as a parameter.
    if (others.isEmpty() && UpperWordOwner(tbl_, first) >= 0) {
        why = at(keys.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) + QStringLiteral(": ") +
              firstText + QStringLiteral(u" — это ") + label(first);
        return -1;
    }
    if (others.isEmpty()) return first;
    // With a name the message leads with what the file means; without one it leads with what the
    // ID or pair finds.
    const QString head = hasName ? label(first) + QStringLiteral(u" в файле")
                                 : firstText + QStringLiteral(u" — это ") + label(first);
    why = at(keys.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) + QStringLiteral(": ") + head +
          QStringLiteral(", ") + others.join(QStringLiteral(", "));
    if (!ecoName.isEmpty()) why += QStringLiteral("; ") + ecoRenameText(r.name);
    return -1;
}

int ParamRefTable::resolveRenamed(const ParamRefSite& r, const QString& shownText, QString& why) const {
    const int found = resolve(r, false, why);
    // A retry happens only when plain resolve failed with a reason, the reference has a name, and
    // no parameter bears that name now.
    if (why.isEmpty() || trimBlanks(r.name).isEmpty() || byName(r.name) >= 0) return found;
    ParamRefSite unnamed = r;
    unnamed.name.clear();
    QString unnamedWhy;
    const int byNumbers = resolve(unnamed, false, unnamedWhy);
    if (byNumbers < 0) return found;
    // The numbers alone are trusted when both an ID and a pair were given and resolved to one
    // parameter, or when the shown text equals that parameter's FullName.
    const bool idAndPairAgree = r.id != 0 && !pairUnset(r);
    const bool textAgrees = !shownText.isEmpty() && shownText == tbl_[std::size_t(byNumbers)].FullName;
    if (!idAndPairAgree && !textAgrees) return found;
    why.clear();
    return byNumbers;
}

bool ParamRefTable::pairUnset(const ParamRefSite& r) const {
    // -1/-1 is always unset. 0/0 counts as unset only for sites that allow it, and only while no
    // parameter sits at 0/0.
    return (r.group == -1 && r.number == -1) ||
           (r.zeroPairUnset && r.group == 0 && r.number == 0 && byPair(r.group, r.number) < 0);
}

QString ParamRefTable::fault(const ParamRefSite& r, bool baseId) const {
    QString why;
    const int found = resolve(r, baseId, why);
    if (!why.isEmpty()) return why;
    if (found < 0) {
        // A site that need not name a parameter has no fault when none is named.
        if (!r.required) return {};
        QStringList keys;
        if (!r.nameKey.isEmpty()) keys << r.nameKey;
        keys << r.idKey << r.groupKey << r.numberKey;
        return QStringLiteral("[%1] %2: %3").arg(r.section, keys.join(QStringLiteral(", ")),
                                                 QStringLiteral(u"не назван параметр"));
    }
    // The console reads a parameter at its group and number (the image
    // holds what the file holds): a reference that names one without its
    // pair would reach the image as no parameter at all.
    if (!pairUnset(r)) return {};
    // For example, a name that finds A with the pair left at -1/-1 gives "[section] gkey, nkey =
    // "-1, -1": …", followed by A's real group and number.
    const TParam& p = param(found);
    return QStringLiteral("[%1] %2, %3 = \"%4, %5\": ")
               .arg(r.section, r.groupKey, r.numberKey)
               .arg(r.group)
               .arg(r.number) +
           QStringLiteral(u"группа и номер не заданы, а ссылка называет %1 (у него %2/%3)")
               .arg(label(found))
               .arg(int(p.IDGR))
               .arg(int(p.IDPRM));
}

std::vector<ParamRefSite> SpoParamRefs() {
    ConsoleTables& t = consoleTables();
    std::vector<ParamRefSite> out;
    // Key names carry the row index; for example, "ID_" at row 2 gives "ID_2".
    const auto row = [](const char* key, std::size_t i) { return QString::fromLatin1(key) + QString::number(i); };
    const auto grn = [&](const char* section, const auto& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TDopPrmSPOZur07& g = rows[i];
            out.push_back({QString::fromLatin1(section), row("NameSym_", i), row("ID_", i), row("InGrp_", i),
                           row("InOfGrp_", i), g.NameSym, g.ID, g.InGrp, g.InOfGrp});
        }
    };
    grn("DopPrmSPOZur07", t.DopPrmSPOZur07);
    grn("ErrGPrmSPOZur07", t.ErrGPrmSPOZur07);
    grn("PuskGPrmSPOZur07", t.PuskGPrmSPOZur07);
    grn("PrmUF_SPOZur07", t.PrmUF_SPOZur07);
    const QString plotter = QStringLiteral("MassPlotter");
    for (std::size_t i = 0; i < t.MassPlotter.size(); ++i) {
        const TPlotter07& p = t.MassPlotter[i];
        out.push_back({plotter, row("SymNamePar_", i), row("IDprm_", i), row("InGrpPrm_", i), row("InOfGrpPrm_", i),
                       p.SymNamePar, p.IDprm, p.InGrpPrm, p.InOfGrpPrm});
        out.push_back({plotter, row("SymNameUst_", i), row("IDust_", i), row("InGrpUst_", i), row("InOfGrpUst_", i),
                       p.SymNameUst, p.IDust, p.InGrpUst, p.InOfGrpUst});
    }
    // The lists below write an unset row with group and number 0.
    for (std::size_t i = 0; i < t.MassLimitPrmASU_z.size(); ++i) {
        const TPrmDop_type& p = t.MassLimitPrmASU_z[i];
        // The trailing true lets 0/0 count as unset for these rows, as the comment above says they
        // are written.
        out.push_back({QStringLiteral("MassLimitPrmASU_z"), row("Sym_", i), row("ID_", i), row("Gr_", i), row("InGr_", i),
                       p.Sym, p.ID, p.Gr, p.InGr, true});
    }
    // Points the site just added at the table's own ID, group and number members, so a caller can
    // reach them through the site.
    const auto fields = [&](std::uint32_t& id, std::int32_t& g, std::int32_t& n) {
        out.back().idField = &id;
        out.back().groupField = &g;
        out.back().numberField = &n;
    };
    const auto setup = [&](const char* section, TProtSetup& s, bool zeroUnset) {
        const std::pair<const char*, TPrmRef*> refs[] = {
            {"PrmAdr", &s.PrmAdr}, {"PrmSpeed", &s.PrmSpeed}, {"PrmStopByte", &s.PrmStopByte}, {"PrmEdIzm", &s.PrmEdIzm}};
        for (const auto& [name, p] : refs) {
            const QString k = QString::fromLatin1(name);
            out.push_back({QString::fromLatin1(section), QString(), k + QStringLiteral("_ID"), k + QStringLiteral("_Gr"),
                           k + QStringLiteral("_InGr"), QString(), p->ID, p->Gr, p->InGr, zeroUnset});
            fields(p->ID, p->Gr, p->InGr);
        }
    };
    // The ASU setup treats 0/0 as a real pair, while the TMC setup below treats it as unset.
    setup("NastrPolzProtASU", t.NastrPolzProtASU, false);
    for (std::size_t i = 0; i < t.MassPrmIsxPolzProtASU.size(); ++i) {
        TPrmIsxPolzProt& p = t.MassPrmIsxPolzProtASU[i];
        out.push_back({QStringLiteral("MassPrmIsxPolzProtASU"), QString(), row("ID_", i), row("Gr_", i), row("InGr_", i),
                       QString(), p.ID, p.Gr, p.InGr, true});
        fields(p.ID, p.Gr, p.InGr);
    }
    setup("NastrPolzProtTMC", t.NastrPolzProtTMC, true);
    const QString tmc = QStringLiteral("MassPolzProtTMC");
    for (std::size_t i = 0; i < t.MassPolzProtTMC.Rows.size(); ++i) {
        TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[i];
        out.push_back({tmc, QString(), row("PrmIst_ID_", i), row("PrmIst_Gr_", i), row("PrmIst_InGr_", i), QString(),
                       p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr, true});
        fields(p.PrmIst_ID, p.PrmIst_Gr, p.PrmIst_InGr);
        out.push_back({tmc, QString(), row("PrmValue_ID_", i), row("PrmValue_Gr_", i), row("PrmValue_InGr_", i),
                       QString(), p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr, true});
        fields(p.PrmValue_ID, p.PrmValue_Gr, p.PrmValue_InGr);
    }
    // A status word decodes its parameter: it must name one, and a pair of
    // 0/0 is a pair like any other (the console reads the word there).
    for (std::size_t i = 0; i < t.SlowSostSU.size(); ++i) {
        const TStructSlowSost& w = t.SlowSostSU[i];
        // The final true makes the site required, so an unnamed status word is a fault.
        out.push_back({QStringLiteral("SlowSostSU"), row("compInst_", i), row("ID_", i), row("IDGr_", i),
                       row("IDPrm_", i), w.compInst, w.ID, w.IDGr, w.IDPrm, false, true});
    }
    return out;
}

QString staleReferencesText(const QStringList& stale) {
    return QStringLiteral(u"Не обновлены ссылки, части которых называют разные параметры или не находят параметра. "
                          u"Они оставлены как есть: выберите параметр заново.\n") +
           stale.join(QLatin1Char('\n'));
}

QStringList SectionReferenceFaults(const QStringList& sections) {
    const ParamRefTable table(model().TblParam);
    // A non-zero YesBaseID makes an ID of 0 a fault at every site checked.
    const bool baseId = model().ProjectNastr.YesBaseID != 0;
    QStringList out;
    // The table is built once per call, and sites of sections not asked for are skipped.
    for (const ParamRefSite& r : SpoParamRefs())
        if (sections.contains(r.section))
            if (const QString f = table.fault(r, baseId); !f.isEmpty()) out << f;
    return out;
}

}  // namespace movra
