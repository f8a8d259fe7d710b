// The classification of a file's lines against the schematic before a
// build applies it: taken in, not taken in, changed or set back by the
// schematic since, or undecidable, and what the build says and offers.
#include "eco/eco_file.h"
#include "eco/eco_internal.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "compiler/attr_spelling.h"
#include "core/build_state.h"
#include "compiler/component_model.h"
#include "core/close_checks.h"
#include "compiler/derived_tables.h"
#include "eco/eco_line.h"
#include "compiler/func_order.h"
#include "compiler/netlist_reader.h"
#include "compiler/param_builder.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "compiler/journal_params.h"
#include "lang/code_page_check.h"
#include "core/special_param_table.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

using namespace eco_detail;

namespace {

// The field of a parameter attribute the build reads as a number; none for a
// text and for an attribute the build does not read (FORMAT, BASE, FUNC: the
// schematic's display of FLGPRM).
std::optional<FieldRange> paramAttrField(const QString& attr, bool pair32) {
    if (attr == u"IDGR" || attr == u"IDPRM") return kFieldU8;
    if (attr == u"UNITRAZM") return kFieldU16;
    if (attr == u"FLGPRM" || attr == u"SHORTNAME") return kFieldU32;
    if (attr == u"ID") return kField32;
    if (attr == u"VER") return kFieldU16;
    // A limit written signed or unsigned reads back, as the netlist's own.
    if (attr == u"LOWLIM" || attr == u"HIGHLIM" || attr == u"DEFAULTSET") return pair32 ? kField32 : kField16;
    return std::nullopt;
}

// The field of a number the build reads from another component's attribute
// (the names as the netlist spells them, in any case); none for a text.
std::optional<FieldRange> otherAttrField(std::uint8_t kind, const QString& attr) {
    const QString a = attr.toUpper();
    constexpr FieldRange kCallNumber{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    if (a == u"NUM") return kCallNumber;
    switch (kind) {
    case kind::Group:
    case kind::MenuGroup:
    case kind::Journal:
        if (a == u"FLAGS") return kFieldU8;
        if (a == u"VERPO" || a == u"NUMFILE") return kFieldU16;
        return std::nullopt;
    case kind::JrnParam:
        if (a == u"IDJRN" || a == u"IDPRM") return kFieldU8;
        if (a == u"UNITRAZM") return kFieldU16;
        if (a == u"FLGPRM") return kFieldU32;
        return std::nullopt;
    case kind::Attr:
        if (a == u"SUBVERSION") return kField32;
        if ((a.startsWith(u"BASE") && a.endsWith(u"_VAL")) || a.startsWith(u"ADR_") || a == u"NABPARAM" ||
            a.startsWith(u"SAVENAB") || a.startsWith(u"RECOVNAB"))
            return kFieldU16;
        for (const SpezU07Row& r : kSpezU07Rows)
            if (a == QLatin1String(r.ecoName)) return kFieldU16;
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Whether component ci of the netlist as read holds `value` in attribute `name`.
bool netlistHolds(int ci, const QString& name, const QString& value) {
    if (ci < 0) return false;
    if (isEcoValueAttr(name)) return netlistCompValue(ci) == value;
    QString own;
    return netlistAttrLine(netlistCompAttrs(ci), name, own) && sameValue(own, value);
}

bool alreadyTaken(const std::vector<EcoResolved>& lines) {
    const auto& comps = netlist().TblOpisComponentAll;
    QHash<QString, int> byName;
    for (std::size_t i = comps.size(); i-- > 0;) byName.insert(comps[i].compInst, int(i));
    bool renames = false, any = false, moves = false;
    for (const EcoResolved& r : lines) {
        if (!r.whole) continue;
        if (r.line.kind == EcoLine::Kind::Rename) renames = true;
        if (r.line.kind != EcoLine::Kind::Attribute) continue;
        const QStringList& f = r.line.fields;
        any = true;
        // A function block's line holds by the block its record names: a
        // schematic that swaps two blocks' names gives each the other's
        // call number by name, nothing taken in.
        const bool block = isBlockRecord(r.recordedIdentity);
        if (!netlistHolds(block ? r.comp : byName.value(f[0], -1), f[1], f[2])) return false;
        if (!netlistHolds(r.comp, f[1], f[2])) moves = true;
    }
    return renames && any && moves;
}

// Component ci of the netlist as read is the one `identity` describes; its
// ID may be `fileId`, the one the file itself gives that component later.
bool hasIdentity(int ci, const QList<std::pair<QString, QString>>& identity, const QString& fileId = QString()) {
    for (const auto& [attr, value] : identity) {
        // The description as held whole or as the build keeps it (cut).
        if (isEcoValueAttr(attr)) {
            if (netlistCompValue(ci) != value && ecoIdentityHeld(ci, attr) != value) return false;
            continue;
        }
        if (isEcoJournalNetKey(attr)) {
            if (ecoIdentityHeld(ci, attr) != value) return false;
            continue;
        }
        QString own;
        const bool held = netlistAttrLine(netlistCompAttrs(ci), attr, own);
        if (held && !fileId.isEmpty() && attr.compare(u"ID", Qt::CaseInsensitive) == 0 && sameValue(own, fileId))
            continue;
        if (held ? !sameValue(own, value) : !value.isEmpty()) return false;
    }
    return true;
}

// Component ci of the netlist as read is the one a renaming was written for,
// known by what the schematic does not change under it. With an ID recorded,
// by the rule the build's resolution follows too (isRecordedComponentById:
// the ID, or the one the file itself gives it later, `fileId`, with its
// description or numbers as recorded). Without an ID, its description or its
// numbers may change, not both, and no other component may be the one the
// file describes whole (that one would be the component the renaming was
// written for, moved by a take-in).
bool isComponentOf(int ci, const QList<std::pair<QString, QString>>& identity, const QString& fileId = QString(),
                   const QHash<QString, QStringList>* sets = nullptr) {
    if (ci < 0) return false;
    if (const std::optional<bool> byId = isRecordedComponentById(ci, identity, fileId, sets)) return *byId;
    if (hasIdentity(ci, identity)) return true;
    const std::size_t n = netlist().TblOpisComponentAll.size();
    for (std::size_t i = 0; i < n; ++i)
        if (int(i) != ci && hasIdentity(int(i), identity)) return false;
    return keepsRecordedDescriptionOrNumbers(ci, identity);
}

QString identityId(const QList<std::pair<QString, QString>>& identity);

// Component ci is the one renaming r of the file `lines` was written for,
// with the IDs the file's own ID lines move (away from it or to it) counted.
bool isRenamedComponent(const std::vector<EcoResolved>&, int ci, const EcoResolved& r) {
    return isComponentOf(ci, r.identity, r.fileId, &r.idSets);
}

// The one component of the netlist as read that renaming r was written for
// (-1: none, or several).
int onlyComponentOf(const std::vector<EcoResolved>&, const EcoResolved& r) {
    int holder = -1;
    const std::size_t n = netlist().TblOpisComponentAll.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!isComponentOf(int(i), r.identity, r.fileId, &r.idSets)) continue;
        if (holder >= 0) return -1;
        holder = int(i);
    }
    return holder;
}

// A renaming the program wrote that the schematic has taken in: it would
// not apply as it stands, and the one component its record describes carries
// the name the file gives it in the end. Proof that the schematic took the
// file in, as much as a value line it holds. A renaming the build follows by
// ID to a component already under that final name (its start name gone)
// would change nothing: it is taken in all the same.
bool renamingTakenIn(const std::vector<EcoResolved>& lines, const EcoResolved& r) {
    if (r.identity.isEmpty() || !r.whole || r.line.kind != EcoLine::Kind::Rename) return false;
    if (r.comp >= 0 && !r.taken && isRenamedComponent(lines, r.comp, r) && netlistCompName(r.comp) != r.finalName)
        return false;
    if (r.finalName == r.line.fields.at(0)) return false;
    const int holder = onlyComponentOf(lines, r);
    return holder >= 0 && netlistCompName(holder) == r.finalName;
}

// The lines that show the schematic took the file in: a value line whose
// value it holds where the file recorded another one, or a renaming taken in
// (a file whose other value lines the schematic changed since, or whose
// components it removed, may hold no value line as the file sets it).
QStringList linesShowingTakeIn(const std::vector<EcoResolved>& lines) {
    QStringList shown;
    for (const EcoResolved& r : lines) {
        if (renamingTakenIn(lines, r)) {
            shown << QString::number(r.number);
            continue;
        }
        if (!r.whole || r.line.kind != EcoLine::Kind::Attribute || r.comp < 0 || r.wasLine == 0) continue;
        const QStringList& f = r.line.fields;
        const std::optional<QString> held = netlistHeldValue(r.comp, f[1]);
        if (held && sameValue(*held, f[2]) && !(r.was && sameValue(*r.was, f[2]))) shown << QString::number(r.number);
    }
    return shown;
}

// The names the file's renamings give the component of renaming r, from the
// one r starts from, in order.
QStringList renamingChain(const std::vector<EcoResolved>& lines, const EcoResolved& r) {
    QStringList chain{r.line.fields.at(0)};
    for (const EcoResolved& s : lines)
        if (s.number >= r.number && s.whole && s.line.kind == EcoLine::Kind::Rename &&
            s.line.fields.at(0) == chain.last())
            chain << s.line.fields.at(1);
    return chain;
}

// A renaming the program wrote whose chain the schematic took in only in
// part: the one component its record describes carries a name the chain
// gives on the way (the temporary one), not the one it gives in the end.
// Proof that the schematic took the file's renamings in, not its values: a
// value line beside it may still be to do.
bool renamingTakenInPart(const std::vector<EcoResolved>& lines, const EcoResolved& r) {
    if (r.identity.isEmpty() || !r.whole || r.line.kind != EcoLine::Kind::Rename) return false;
    const int holder = onlyComponentOf(lines, r);
    if (holder < 0) return false;
    const QStringList chain = renamingChain(lines, r);
    const qsizetype at = chain.indexOf(netlistCompName(holder));
    return at > 0 && at < chain.size() - 1;
}

// A renaming the build would follow by its record to a component under a
// name of the schematic's own (neither the one the renaming starts from nor
// one the file gives), in a file other lines show taken in (or whose first
// renamings, to the temporary names, the schematic took in): the schematic
// renamed the component after taking the renaming in, or instead of it, and
// nothing tells which. Applied, it would rename the component a second time.
// Where nothing shows a take-in, following it is following a rename the
// schematic made.
bool renamedBySchematicSinceTakeIn(const std::vector<EcoResolved>& lines, const EcoResolved& r) {
    if (!r.whole || r.line.kind != EcoLine::Kind::Rename || r.identity.isEmpty() || r.comp < 0 || r.taken ||
        r.followed.isEmpty())
        return false;
    const QString now = netlistCompName(r.comp);
    if (now == r.line.fields.at(0) || now == r.finalName) return false;
    for (const EcoResolved& s : lines)
        if (s.whole && s.line.kind == EcoLine::Kind::Rename && s.line.fields.at(1) == now) return false;
    if (!isRenamedComponent(lines, r.comp, r)) return false;
    if (!linesShowingTakeIn(lines).isEmpty()) return true;
    // The file's first renamings taken in (other components under its
    // temporary names): this renaming's own was taken in with them.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const EcoResolved& s) { return &s != &r && renamingTakenInPart(lines, s); });
}

// A renaming the schematic has not taken in: the component the first
// renaming of its chain was written for (known by that line's record) still
// has the name that renaming starts from, so the build would rename it. A
// file excluded from the project no longer applies it. A chain taken in
// only in part leaves the component under a name the chain gives on the way
// (the temporary one): the renamings from that name on are not taken in.
// Without a record, a renaming is so only where it plainly still applies:
// its component has the start name and no component has the name the file
// gives it in the end. A component the schematic renamed itself keeps its name.
bool renamingNotTakenIn(const std::vector<EcoResolved>& lines, const EcoResolved& r) {
    if (!r.whole || r.line.kind != EcoLine::Kind::Rename || r.comp < 0 || r.taken) return false;
    const QString now = netlistCompName(r.comp);
    for (const EcoResolved& first : lines) {
        if (!first.whole || first.line.kind != EcoLine::Kind::Rename || first.comp != r.comp || first.taken) continue;
        if (first.identity.isEmpty()) {
            if (now != first.line.fields.at(0)) return false;
            for (std::size_t i = 0; i < netlist().TblOpisComponentAll.size(); ++i)
                if (netlistCompName(int(i)) == r.finalName) return false;
            return true;
        }
        // Known as ownFileChecks knows it: an ID the file gives another
        // component does not tell the two apart alone.
        if (now == r.finalName || !isRenamedComponent(lines, r.comp, first)) return false;
        // The chain's line that starts from the name the component has now:
        // it and the lines after it are still to be done.
        for (const EcoResolved& s : lines)
            if (s.number <= r.number && s.whole && s.line.kind == EcoLine::Kind::Rename && s.comp == r.comp &&
                s.line.fields.at(0) == now)
                return true;
        return false;
    }
    return false;
}

// How a component's text stands in a sentence: as its subject («а U2 в
// схеме — блок ADD») or after «для», «у», «переименование» («для блока
// ADD»). Only a function block's text changes: a description is quoted.
enum class Said { Who, Whose };

QString identityText(const QList<std::pair<QString, QString>>& identity, Said said = Said::Whose) {
    QString value, block;
    QStringList rest;
    for (const auto& [attr, v] : identity) {
        if (isEcoValueAttr(attr)) value = v;
        else if (isEcoBlockNameKey(attr)) block = v;
        else if (const int pin = ecoPinNetKey(attr))
            rest << (v.isEmpty() ? QStringLiteral(u"вывод %1 не подключен").arg(pin)
                                 : QStringLiteral(u"вывод %1 на цепи %2").arg(pin).arg(v));
        else rest << attr + QLatin1Char(' ') + (v.isEmpty() ? QStringLiteral(u"нет") : v);
    }
    // A function block has no description: its function names it.
    if (!block.isNull())
        return (said == Said::Who ? QStringLiteral(u"блок %1 (%2)") : QStringLiteral(u"блока %1 (%2)"))
            .arg(block, rest.join(QStringLiteral(", ")));
    // A record written by hand may give no description: the numbers say it.
    if (value.isNull() && !rest.isEmpty())
        return (said == Said::Who ? QStringLiteral(u"компонент (%1)") : QStringLiteral(u"компонента (%1)"))
            .arg(rest.join(QStringLiteral(", ")));
    // A journal record of an earlier file is recorded by its description alone.
    if (rest.isEmpty()) return QStringLiteral(u"«%1»").arg(value);
    return QStringLiteral(u"«%1» (%2)").arg(value, rest.join(QStringLiteral(", ")));
}

QList<std::pair<QString, QString>> identityOf(int ci, const QList<std::pair<QString, QString>>& like) {
    QList<std::pair<QString, QString>> out;
    for (const auto& [attr, v] : like) out.append({attr, ecoIdentityHeld(ci, attr)});
    return out;
}

// Component ci as the schematic holds it: «description» (UST7, ID 101).
QString componentText(int ci, Said said = Said::Who) {
    const QString id = netlistCompId(ci);
    // A function block has no description: its function names it.
    if (const auto& comps = netlist().TblOpisComponentAll;
        ci >= 0 && std::size_t(ci) < comps.size() && comps[std::size_t(ci)].KindComp == kind::Function && id.isEmpty())
        return (said == Said::Who ? QStringLiteral(u"блок %1 (%2)") : QStringLiteral(u"блока %1 (%2)"))
            .arg(comps[std::size_t(ci)].originalName.text(), netlistCompName(ci));
    return QStringLiteral(u"«%1» (%2%3)")
        .arg(netlistCompValue(ci), netlistCompName(ci),
             id.isEmpty() ? QString() : QStringLiteral(u", ID %1").arg(id));
}

// A temporary name (the number + 60000) the file gave `from`.
bool isTemporaryRename(const QString& from, const QString& to) {
    const auto a = splitName(from), b = splitName(to);
    return a && b && a->prefix == b->prefix && a->number < 60000 && b->number >= 60000;
}

// The ID a renaming's identity records, trimmed ("" when none).
QString identityId(const QList<std::pair<QString, QString>>& identity) {
    for (const auto& [attr, value] : identity)
        if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) return value.trimmed();
    return QString();
}

// The components of the netlist as read that hold ID `id`.
std::vector<int> componentsWithId(const QString& id) {
    std::vector<int> out;
    const std::size_t n = netlist().TblOpisComponentAll.size();
    for (std::size_t i = 0; i < n; ++i)
        if (const QString own = netlistCompId(int(i)); !own.isEmpty() && sameValue(own, id)) out.push_back(int(i));
    return out;
}


QString componentsText(const std::vector<int>& comps, Said said = Said::Who) {
    QStringList all;
    for (int c : comps) all << componentText(c, said);
    return all.join(QStringLiteral(", "));
}

// Of an attribute line recorded for an ID whose holders the file's records
// do not prove to be its component (r.holdersUnproven): "ID 104 (или данный
// ему самим файлом ID 150) в схеме у …: тот ли это компонент, не доказать".
// A line recorded for an ID no component holds, whose name is on a
// component without an ID: the schematic may have taken the ID off the very
// component (the one the line is for) or given the name to another. Not
// proved either way: the user's to mend, never dropped as gone.
// The same holds when the name went to another component (a swap) and a
// component of the line's kind lost its ID: that one may be it.
std::vector<int> idLessOfKind(const EcoResolved& r) {
    std::vector<int> out;
    if (r.comp >= 0 || r.recordedId.isEmpty() || !r.idHolders.empty() || r.line.fields.isEmpty()) return out;
    if (r.moved >= 0 && netlistCompId(r.moved).isEmpty()) return {r.moved};
    const auto& comps = netlist().TblOpisComponentAll;
    const std::uint8_t k = KindOfInstance(r.line.fields.at(0));
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].KindComp == k && netlistCompId(int(i)).isEmpty()) out.push_back(int(i));
    return out;
}

bool nameHolderLacksId(const EcoResolved& r) { return !idLessOfKind(r).empty(); }

// A line recorded for an ID no component holds, whose name a component of
// the schematic still bears under another ID: the schematic may have removed
// the component, or only changed its ID. Not proven gone, never dropped.
bool nameHolderHasAnotherId(const EcoResolved& r) {
    return !r.recordedId.isEmpty() && r.comp < 0 && r.idHolders.empty() && r.moved >= 0 &&
           netlistCompName(r.moved) == r.line.fields.at(0);
}

QString unprovenHolders(const EcoResolved& r) {
    return QStringLiteral(u"ID %1%2 в схеме у %3: тот ли это компонент, по записям файла не доказать")
        .arg(r.recordedId,
             r.fileId.isEmpty() ? QString() : QStringLiteral(u" (или данный ему самим файлом ID %1)").arg(r.fileId),
             componentsText(r.idHolders, Said::Whose));
}

// Of an attribute line recorded by what its component is (no ID): "«…»
// написана для «Текущие» (NUM 2), а GRP2 в схеме — «Уставки» (NUM 1)".
QString recordedForWhom(const EcoResolved& r) {
    const QString& name = r.line.fields.at(0);
    const int there = r.moved >= 0 ? r.moved : r.comp;
    return QStringLiteral(u"«%1» написана для %2, ").arg(r.line.text, identityText(r.recordedIdentity)) +
           (there >= 0 && netlistCompName(there) == name
                ? QStringLiteral(u"а %1 в схеме — %2").arg(name, identityText(identityOf(there, r.recordedIdentity), Said::Who))
                : QStringLiteral(u"а компонента %1 в схеме нет").arg(name));
}

// Of a line recorded by what its component is that several components of
// the schematic may be: "; таких компонентов в схеме несколько: …", or,
// where each holds only part of the record, what they hold of it.
QString severalByIdentity(const EcoResolved& r) {
    if (!r.partly)
        return QStringLiteral(u"; таких компонентов в схеме несколько: %1, какой из них имелся в виду, не узнать")
            .arg(componentsText(r.idHolders));
    QStringList held;
    for (int c : r.idHolders)
        held << QStringLiteral(u"%1 — %2").arg(netlistCompName(c), identityText(identityOf(c, r.recordedIdentity), Said::Who));
    return QStringLiteral(u"; целиком таким компонента в схеме нет, но его описание или номера (как записаны или как их "
                          u"задает сам файл) есть у нескольких: %1; какой из них имелся в виду, не узнать")
        .arg(held.join(QStringLiteral(", ")));
}

// Of a journal line that reaches no journal by its record
// (r.journalNetUnproven): what the schematic holds of its description, and
// why the net of pin 1 does not tell.
QString journalByNetText(const EcoResolved& r) {
    static const QString net = QStringLiteral(u"имя цепи вывода 1 схема меняет свободно (например, при перенумерации)");
    if (r.idHolders.empty())
        return QStringLiteral(u"; журнала с этим описанием в схеме нет, а %1, и по нему журнал не узнать").arg(net);
    if (r.idHolders.size() == 1)
        return QStringLiteral(u"; журнал с этим описанием в схеме один — %1, но %2, и по нему одному не доказать, что "
                              u"строка для него")
            .arg(componentsText(r.idHolders), net);
    return QStringLiteral(u"; журналов с этим описанием в схеме несколько: %1, а %2, и по нему какой из них имелся в "
                          u"виду, не узнать")
        .arg(componentsText(r.idHolders), net);
}

// The file's lines as they would be resolved once the lines `drop` are gone
// (each left as an empty line, so every line keeps its number): where each
// remaining attribute line would land in a file written again without them.
// A renaming's identity record stays: what it says of a component still
// tells which holder of an ID the file moves is that component.
std::vector<EcoResolved> resolvedWithout(const QStringList& text, const std::vector<int>& drop) {
    QStringList rest = text;
    for (int n : drop)
        if (n >= 1 && n <= rest.size() && parseEcoMark(rest[n - 1]).kind != EcoMark::Kind::Identity) rest[n - 1] = QString();
    return resolveEcoLines(rest);
}

// Of a line for a group, a menu group or a journal that records nothing of
// its component (a file of an earlier version): why the build cannot say
// the component under its name is the one it was written for.
QString unprovableByName(const EcoResolved& r) {
    const QString& name = r.line.fields.at(0);
    return QStringLiteral(u": для какого компонента она написана, в файле не записано (перед ней нет записи «;# was» с "
                          u"его описанием и номерами: файл записан прежней версией программы или строка добавлена "
                          u"вручную), а имя %1 схема, приняв файл, могла дать другому компоненту (сейчас %1 в схеме — "
                          u"«%2»): для него ли строка, не узнать")
        .arg(name, r.comp >= 0 ? netlistCompValue(r.comp) : QString());
}

// What a file the schematic has taken in, written again for this
// schematic, leaves out.
struct TakenIn {
    std::vector<int> drop;          // sorted, numbers from 1
    std::map<int, QString> marks;   // what else is true of a dropped line than "taken in"
    std::map<int, QString> rewrite; // a kept line written under its component's name in the schematic now
    QStringList gone;               // a kept line whose component the schematic removed
    std::vector<int> kept;          // a kept renaming the schematic took in (its chain taken in part)
    QString cannot;                 // when nothing is offered: why
};

// Line `text` with its component field `from` (the first quoted field, after
// the command or the record's mark) given as `to`.
QString withComponentName(const QString& text, const QString& from, const QString& to) {
    const QString quoted = QLatin1Char('"') + from + QLatin1Char('"');
    const qsizetype at = text.indexOf(quoted);
    if (at < 0 || text.lastIndexOf(QLatin1Char('"'), at - 1) >= 0) return QString();
    QString out = text;
    return out.replace(at, quoted.size(), QLatin1Char('"') + to + QLatin1Char('"'));
}

// The identity without its ID: what a component the schematic gave another
// ID, or whose ID it gave another component, is known by.
QList<std::pair<QString, QString>> withoutId(const QList<std::pair<QString, QString>>& identity) {
    QList<std::pair<QString, QString>> out;
    for (const auto& pair : identity)
        if (pair.first.compare(u"ID", Qt::CaseInsensitive) != 0) out.append(pair);
    return out;
}

// What the check keeps of the lines the schematic took in.
void keepTakenIn(EcoCheck& out, const TakenIn& taken) {
    out.takenIn = taken.drop;
    out.takenInMarks = taken.marks;
    out.takenInRewrites = taken.rewrite;
    out.takenInGone = taken.gone;
    out.takenInKept = taken.kept;
}

// The lines of a file the schematic has taken in that a file written again
// for this schematic leaves out, losing nothing:
// - every renaming, with its identity line, once each renaming the program
//   wrote is settled: proven done (the one component of its recorded
//   identity carries the name the file gives it in the end), or made moot by
//   the schematic since: the one component holding the recorded ID (and
//   the only one the identity describes) carries a name of the schematic's
//   own, none of the names the file gives it (the schematic renamed it: its
//   name stays), or no component holds that ID nor fits the identity (the
//   schematic removed it). The renamings to and from the temporary names go
//   with them;
// - every attribute line whose value the schematic holds on the component
//   the line reaches once the renamings are gone, with its value record.
// Every other line stays, and each must still reach a component that is
// known: by its recorded ID, or, without one, by a name no renamed or
// removed component had in the file. Otherwise nothing is offered (`cannot`
// says why): which component such a line is for is not the build's guess.
// A chain whose first line is among `setBack` (its component under the name
// it had when the file was written, see checkEcoLines) stays whole: whether
// it is applied is asked.
TakenIn linesTakenIn(const std::vector<EcoResolved>& lines, const QStringList& text, const std::vector<int>& setBack) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto cannot = [](const QString& why) {
        TakenIn t;
        t.cannot = why;
        return t;
    };
    TakenIn out;
    QSet<QString> done;             // the final names of the renamings proven done
    // The name each renaming proven done takes from its component: its line
    // and the component (0, -1: several renamings take the name).
    std::map<QString, std::pair<int, int>> doneFrom;
    QHash<QString, QString> moot;   // final name -> what the schematic did instead
    QSet<QString> mootNames;        // every name the moot renamings give on the way
    QSet<QString> schematicNames;   // the names the schematic gave the components it renamed
    QHash<QString, const EcoResolved*> identityById;  // the renamings with records, by ID
    bool renamedSince = false;      // a renaming the schematic took in, or not, and renamed its own way since
    QSet<QString> partial;          // the final names of the chains taken in up to a name on the way: kept
    for (const EcoResolved& r : lines)
        if (const QString id = identityId(r.identity); !id.isEmpty()) identityById.insert(id, &r);
    for (const EcoResolved& r : lines) {
        if (!r.whole || r.line.kind != EcoLine::Kind::Rename || r.identity.isEmpty()) continue;
        std::vector<int> holders;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (isComponentOf(int(i), r.identity, r.fileId, &r.idSets)) holders.push_back(int(i));
        if (holders.size() == 1 && netlistCompName(holders.front()) == r.finalName) {
            done.insert(r.finalName);
            const auto [at, fresh] = doneFrom.try_emplace(r.line.fields.at(0), r.number, holders.front());
            if (!fresh) at->second = {std::max(at->second.first, r.number), -1};
            continue;
        }
        // The names the file gives this component, from the one it had.
        const QStringList chain = renamingChain(lines, r);
        // Its chain taken in only up to a name on the way: the whole chain
        // stays, and applied it reaches the component under that name (its
        // record followed) and gives it the rest.
        if (renamingTakenInPart(lines, r) || std::find(setBack.begin(), setBack.end(), r.number) != setBack.end()) {
            partial.insert(r.finalName);
            continue;
        }
        const QString what = QStringLiteral(u"строка %1 «%2» написана для %3")
                                 .arg(r.number)
                                 .arg(r.line.text, identityText(r.identity));
        const QString id = identityId(r.identity);
        // A journal parameter (recorded by description and numbers, no ID):
        // the one component that is its record whole, under a name of the
        // schematic's own, is it renamed by the schematic (its name stays).
        if (id.isEmpty() && holders.size() == 1 && hasIdentity(holders.front(), r.identity) &&
            !chain.contains(netlistCompName(holders.front()))) {
            const QString now = netlistCompName(holders.front());
            moot.insert(r.finalName,
                        QStringLiteral(u"после записи файла схема сама переименовала этот компонент (%1) в %2 — приняв "
                                       u"перед тем переименование файла или вместо него (по файлу не узнать): его имя в "
                                       u"схеме останется")
                            .arg(identityText(r.identity), now));
            if (renamedBySchematicSinceTakeIn(lines, r)) renamedSince = true;
            schematicNames.insert(now);
            for (const QString& name : chain) mootNames.insert(name);
            continue;
        }
        if (id.isEmpty())
            return cannot(what + QStringLiteral(u", а в схеме компонента с таким именем и описанием нет; ID компонента "
                                                u"в файле не записан, и переименовал ли его схема или удалила, не "
                                                u"доказать"));
        std::vector<int> withId = componentsWithId(id);
        if (!r.fileId.isEmpty())
            for (int c : componentsWithId(r.fileId))
                if (std::find(withId.begin(), withId.end(), c) == withId.end()) withId.push_back(c);
        std::sort(withId.begin(), withId.end());
        // Where the file moves IDs between components, a holder of either
        // ID that is not the component (its record differs) is not a rival.
        if (holders.size() == 1 && (!r.fileId.isEmpty() || r.idGiven) && withId.size() > 1) {
            std::vector<int> rivals;
            for (int c : withId)
                if (c == holders.front() || keepsRecordedDescriptionOrNumbers(c, r.identity, &r.idSets)) rivals.push_back(c);
            withId = rivals;
        }
        if (holders.size() == 1 && withId == holders) {
            // The ID alone proves nothing: the schematic may have given it to
            // another component.
            if (!hasIdentity(holders.front(), r.identity, r.fileId))
                return cannot(what + QStringLiteral(u", а ID %1 в схеме у другого компонента: %2; тот ли это "
                                                    u"компонент, не доказать")
                                         .arg(id, componentText(holders.front())));
            const QString now = netlistCompName(holders.front());
            if (chain.contains(now))
                return cannot(what + (now == chain.first()
                                          ? QStringLiteral(u", а в схеме он называется %1, как до переименований "
                                                           u"файла: схема их не приняла или вернула ему прежнее имя")
                                          : QStringLiteral(u", а в схеме он называется %1, промежуточным именем "
                                                           u"файла: схема приняла только часть его переименований"))
                                             .arg(now));
            const QString id = netlistCompId(holders.front());
            moot.insert(r.finalName,
                        QStringLiteral(u"после записи файла схема сама переименовала этот компонент («%1», ID %2) в %3 "
                                       u"— приняв перед тем переименование файла или вместо него (по файлу не "
                                       u"узнать): его имя в схеме останется")
                            .arg(netlistCompValue(holders.front()), id, now));
            if (renamedBySchematicSinceTakeIn(lines, r)) renamedSince = true;
            schematicNames.insert(now);
        } else if (holders.empty() && withId.empty()) {
            // Gone only when nothing else it is known by is left either.
            for (std::size_t i = 0; i < comps.size(); ++i)
                if (hasIdentity(int(i), withoutId(r.identity)))
                    return cannot(what + QStringLiteral(u", а в схеме есть компонент с тем же описанием и номерами, но "
                                                        u"другим ID: %1; тот ли это компонент, не доказать")
                                             .arg(componentText(int(i))));
            moot.insert(r.finalName, QStringLiteral(u"компонента %1 в схеме больше нет: схема его удалила (или "
                                                    u"сменила ему ID)")
                                         .arg(identityText(r.identity)));
        } else if (holders.empty()) {
            // The recorded ID, or the one the file gives it, is on
            // components whose description and numbers both differ.
            return cannot(what + QStringLiteral(u", а ID %1 в схеме у %2, описание и номера которого другие; тот ли это "
                                                u"компонент, не доказать")
                                     .arg(r.fileId.isEmpty() ? id : id + QStringLiteral(u" (или данный ему файлом ") +
                                                                        r.fileId + QLatin1Char(')'),
                                          componentsText(withId, Said::Whose)));
        } else {
            std::vector<int> all = holders;
            for (int c : withId)
                if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
            std::sort(all.begin(), all.end());
            return cannot(what + QStringLiteral(u", а таких компонентов в схеме несколько: %1; какой из них имелся в "
                                                u"виду, не узнать")
                                     .arg(componentsText(all)));
        }
        for (const QString& name : chain) mootNames.insert(name);
    }
    // Without a renaming taken in under the file's name, the file's other
    // lines may show the take-in of one the schematic renamed since.
    if (done.isEmpty() && !renamedSince)
        return cannot(QStringLiteral(u"ни одного переименования файла схема не приняла под именем, которое дает файл"));
    for (const EcoResolved& r : lines) {
        if (r.line.kind != EcoLine::Kind::Rename) continue;
        if (r.whole && partial.contains(r.finalName)) {
            if (!renamingNotTakenIn(lines, r) && std::find(setBack.begin(), setBack.end(), r.number) == setBack.end())
                out.kept.push_back(r.number);
            continue;
        }
        const bool settled = r.whole && (done.contains(r.finalName) || moot.contains(r.finalName));
        if (!settled)
            return cannot(QStringLiteral(u"строка %1 «%2»: для какого компонента написано это переименование, в "
                                         u"файле не сказано (перед ним нет строки «;# id»)")
                              .arg(r.number)
                              .arg(r.line.text));
        out.drop.push_back(r.number);
        if (r.identityLine > 0) out.drop.push_back(r.identityLine);
        if (const auto m = moot.constFind(r.finalName); m != moot.cend()) out.marks[r.number] = *m;
    }
    // Where the remaining lines go in the file written again.
    for (const EcoResolved& r : resolvedWithout(text, out.drop)) {
        if (r.line.kind != EcoLine::Kind::Attribute || !r.whole) continue;
        const QStringList& f = r.line.fields;
        const QString what = QStringLiteral(u"строка %1 «%2»").arg(r.number).arg(r.line.text);
        const bool recorded = !r.recordedId.isEmpty() || !r.recordedIdentity.isEmpty();
        // A line without a record under a name a renaming that goes takes
        // from its component later in the file: it is that component's line,
        // kept under the name the component has now (the schematic may have
        // given the old one to another component since).
        if (const auto from = doneFrom.find(f[0]);
            !recorded && r.retargeted.isEmpty() && from != doneFrom.end() && r.number < from->second.first) {
            const int comp = from->second.second;
            if (comp < 0)
                return cannot(what + QStringLiteral(u": имя %1 файл дальше отнимает переименованием не у одного "
                                                    u"компонента, а ID компонента в строке не записан: к какому "
                                                    u"компоненту она относится, не узнать")
                                         .arg(f[0]));
            if (netlistHolds(comp, f[1], f[2])) {
                out.drop.push_back(r.number);
                continue;
            }
            const QString line = withComponentName(text.value(r.number - 1), f[0], netlistCompName(comp));
            if (line.isEmpty())
                return cannot(what + QStringLiteral(u": ее компонент %1 в схеме теперь называется %2, а записать "
                                                    u"строку под этим именем не удается")
                                         .arg(componentText(comp), netlistCompName(comp)));
            out.rewrite[r.number] = line;
            continue;
        }
        if (!recorded && r.retargeted.isEmpty() && mootNames.contains(f[0]))
            return cannot(what + QStringLiteral(u": имя %1 файл давал компоненту, который схема с тех пор переименовала "
                                                u"или удалила, а ID компонента в строке не записан: к какому "
                                                u"компоненту она относится, не узнать")
                                     .arg(f[0]));
        if (!recorded && r.retargeted.isEmpty() && schematicNames.contains(f[0]))
            return cannot(what + QStringLiteral(u": имя %1 схема после записи файла дала другому компоненту (%2), а ID "
                                                u"компонента в строке не записан: для него ли строка, не узнать")
                                     .arg(f[0], r.comp >= 0 ? componentText(r.comp) : f[0]));
        // A group's or a journal's line of an earlier version's file, which
        // recorded nothing of the component: the schematic that took the
        // file in may have given the name to another one since.
        if (!recorded && r.retargeted.isEmpty() && r.comp >= 0 && ecoKindRecordedByIdentity(comps[std::size_t(r.comp)].KindComp) &&
            !netlistHolds(r.comp, f[1], f[2]))
            return cannot(what + unprovableByName(r));
        if (r.comp >= 0 && recorded) {
            // The ID alone proves nothing: what the file recorded of the
            // component with it must be what the schematic holds.
            if (const auto known = identityById.constFind(r.recordedId);
                !r.recordedId.isEmpty() &&
                known != identityById.cend() && !isComponentOf(r.comp, (*known)->identity, r.fileId, &(*known)->idSets))
                return cannot(what + QStringLiteral(u": строка написана для %1, а ID %2 в схеме у %3; тот ли это "
                                                    u"компонент, не доказать")
                                         .arg(identityText((*known)->identity), r.recordedId, componentText(r.comp, Said::Whose)));
            // Kept under the name the schematic gives its component now: the
            // schematic applies a line by its name.
            const QString now = netlistCompName(r.comp);
            if (now != f[0] && !netlistHolds(r.comp, f[1], f[2])) {
                const QString line = withComponentName(text.value(r.number - 1), f[0], now);
                const QString was = r.wasLine > 0 ? withComponentName(text.value(r.wasLine - 1), f[0], now) : QString();
                if (line.isEmpty() || (r.wasLine > 0 && was.isEmpty()))
                    return cannot(what + QStringLiteral(u": ее компонент %1 в схеме теперь называется %2, а записать "
                                                        u"строку под этим именем не удается")
                                             .arg(componentText(r.comp), now));
                out.rewrite[r.number] = line;
                if (r.wasLine > 0) out.rewrite[r.wasLine] = was;
                // The section comment the writer puts above a component's
                // lines names it too.
                const int head = (r.wasLine > 0 ? r.wasLine : r.number) - 1;
                const QString section = QStringLiteral(";  ") + f[0] + QStringLiteral(" -");
                if (head >= 1 && text.value(head - 1).startsWith(section))
                    out.rewrite[head] = QStringLiteral(";  ") + now + text.value(head - 1).mid(3 + f[0].size());
            }
        }
        // A kept line recorded for the ID its component held, which the
        // schematic has since replaced by the ID the file itself gives it (the
        // file's ID line, taken in, goes): the record gives the ID the
        // component has now, or the file written again would name a
        // component the schematic no longer has.
        if (r.comp >= 0 && r.wasLine > 0 && !netlistHolds(r.comp, f[1], f[2])) {
            const QString own = netlistCompId(r.comp);
            const auto at = out.rewrite.find(r.wasLine);
            const QString record = at != out.rewrite.end() ? at->second : text.value(r.wasLine - 1);
            const EcoMark m = parseEcoMark(record);
            if (!own.isEmpty() && m.kind == EcoMark::Kind::Was && !m.id.isEmpty() && sameValue(m.id, r.recordedId) &&
                !sameValue(own, m.id))
                out.rewrite[r.wasLine] =
                    ecoWasMark(m.fields.at(0), m.fields.at(1),
                               m.fields.size() == 3 ? std::optional<QString>(m.fields.at(2)) : std::nullopt, own);
        }
        if (r.comp >= 0) {
            if (netlistHolds(r.comp, f[1], f[2])) {
                out.drop.push_back(r.number);
                if (r.wasLine > 0) out.drop.push_back(r.wasLine);
            }
            continue;
        }
        // The component of the recorded ID is gone: the line stays, and the
        // build names it (the file written again without it is offered then).
        if (recorded && r.idHolders.empty()) {
            out.gone << what;
            continue;
        }
        if (r.holdersUnproven)
            return cannot(what + QStringLiteral(u": строка написана для компонента с ID %1, а ").arg(r.recordedId) +
                          unprovenHolders(r));
        if (!r.recordedIdentity.isEmpty())
            return cannot(what + QStringLiteral(u": строка написана для %1, а%2")
                                     .arg(identityText(r.recordedIdentity), severalByIdentity(r).mid(1)));
        return cannot(what + (r.idHolders.size() > 1
                                  ? QStringLiteral(u": ID %1 в схеме у нескольких компонентов: %2; какой из них "
                                                   u"имелся в виду, не узнать")
                                        .arg(r.recordedId, componentsText(r.idHolders))
                                  : QStringLiteral(u": компонента %1 в схеме нет, а ID компонента в строке не записан")
                                        .arg(f[0])));
    }
    std::sort(out.drop.begin(), out.drop.end());
    out.drop.erase(std::unique(out.drop.begin(), out.drop.end()), out.drop.end());
    return out;
}

// Said of a line whose component the schematic may have given the file's
// new ID and then another one: it may be taken in, not just pending.
const QString kRenumberedSince =
    QStringLiteral(u"схема могла принять изменение ID из файла и сменить ID снова");

// Which parameter an attribute line not taken in is for, where its name in
// the schematic is not simply that parameter's: the line is put into the
// schematic by the name the schematic gives it now, or not at all when
// nothing proves which parameter it is.
// *gone: the component the line was written for is not in the schematic at
// all (no component holds its recorded ID, nor what the file recorded of it):
// its edit has nothing to go on, in the schematic or in the program.
QString forWhom(const EcoCheck& check, const EcoResolved& r, bool* cannotPlace = nullptr, bool* gone = nullptr) {
    const QString& name = r.line.fields.at(0);
    const auto cannot = [&](const QString& why) {
        if (cannotPlace) *cannotPlace = true;
        return why;
    };
    if (!r.recordedId.isEmpty()) {
        // The ID alone proves nothing: what the file recorded of the
        // component with it must be the holder's.
        for (const EcoResolved& n : check.lines)
            if (r.comp >= 0 && !n.identity.isEmpty() && sameValue(identityId(n.identity), r.recordedId) &&
                !isComponentOf(r.comp, n.identity, r.fileId, &n.idSets))
                return cannot(QStringLiteral(u" (написана для %1, а ID %2 в схеме у %3: тот ли это компонент, не "
                                             u"доказать, и вносить ее в схему нельзя)")
                                  .arg(identityText(n.identity), r.recordedId, componentText(r.comp, Said::Whose)));
        if (r.comp >= 0 && netlistCompName(r.comp) != name)
            return QStringLiteral(u" (для %1: в схеме вносите ее под именем %2)").arg(componentText(r.comp, Said::Whose),
                                                                                    netlistCompName(r.comp));
        if (r.comp < 0 && r.holdersUnproven)
            return cannot(QStringLiteral(u" (для компонента с ID %1: %2, и вносить ее в схему нельзя)")
                              .arg(r.recordedId, unprovenHolders(r)));
        // No holder, but a component the file's record describes whole
        // under another ID: the schematic may have taken the line in and
        // renumbered it since, so "not there" would be untrue.
        if (r.comp < 0 && r.idHolders.empty())
            for (const EcoResolved& n : check.lines)
                if (!n.identity.isEmpty() && sameValue(identityId(n.identity), r.recordedId))
                    for (std::size_t i = 0; i < netlist().TblOpisComponentAll.size(); ++i)
                        if (hasIdentity(int(i), withoutId(n.identity)))
                            return cannot((QStringLiteral(u" (для %1: ID %2%3 в схеме нет ни у кого, а %4 — с тем же "
                                                          u"описанием и номерами, но другим ID (") +
                                           kRenumberedSince +
                                           QStringLiteral(u"); тот ли это компонент, не доказать, и вносить ее в схему "
                                                          u"нельзя)"))
                                              .arg(identityText(n.identity), r.recordedId,
                                                   r.fileId.isEmpty() ? QString()
                                                                      : QStringLiteral(u" (и данного ему файлом %1)")
                                                                            .arg(r.fileId),
                                                   componentText(int(i))));
        if (const std::vector<int> idLess = idLessOfKind(r); !idLess.empty())
            return cannot(QStringLiteral(u" (для компонента с ID %1, а у %2 в схеме ID нет: тот ли это компонент, не "
                                         u"доказать, и вносить ее в схему нельзя)")
                              .arg(r.recordedId, idLess == std::vector<int>{r.moved} ? componentText(r.moved, Said::Whose)
                                                                                     : componentsText(idLess, Said::Whose)));
        if (nameHolderHasAnotherId(r))
            return cannot(QStringLiteral(u" (для компонента с ID %1, которого в схеме нет: схема удалила его или изменила "
                                         u"ему ID, а имя %2 в схеме у %3; к какому компоненту строка, не доказать, и "
                                         u"вносить ее в схему нельзя)")
                              .arg(r.recordedId, name, componentText(r.moved)));
        if (r.comp < 0 && r.idHolders.empty()) {
            if (gone) *gone = true;
            return cannot(QStringLiteral(u" (для компонента с ID %1, которого в схеме нет: схема его удалила, и ни в "
                                         u"схему, ни в программу изменение этой строки не внести)")
                              .arg(r.recordedId));
        }
        if (r.comp < 0)
            return cannot(QStringLiteral(u" (для компонента с ID %1, которого в схеме несколько: внести ее в схему "
                                         u"нельзя)")
                              .arg(r.recordedId));
        return QString();
    }
    if (!r.recordedIdentity.isEmpty()) {
        if (r.comp >= 0 && netlistCompName(r.comp) != name)
            return QStringLiteral(u" (для %1: в схеме вносите ее под именем %2)").arg(componentText(r.comp, Said::Whose),
                                                                                    netlistCompName(r.comp));
        if (r.comp < 0 && r.journalNetUnproven)
            return cannot(QStringLiteral(u" (для %1, а журналов с этим описанием в схеме %2, и по имени цепи вывода 1 "
                                         u"журнал не узнать: внести ее в схему нельзя)")
                              .arg(identityText(r.recordedIdentity),
                                   r.idHolders.empty() ? QStringLiteral(u"нет") : componentsText(r.idHolders)));
        if (r.comp < 0 && r.partly)
            return cannot(QStringLiteral(u" (для %1, а его описание или номера в схеме есть у нескольких компонентов: %2; "
                                         u"для какого из них строка, не узнать: внести ее в схему нельзя)")
                              .arg(identityText(r.recordedIdentity), componentsText(r.idHolders)));
        if (r.comp < 0)
            return cannot(QStringLiteral(u" (для %1, которого в схеме %2: внести ее в схему нельзя)")
                .arg(identityText(r.recordedIdentity),
                     r.idHolders.empty() ? QStringLiteral(u"нет") : QStringLiteral(u"несколько")));
        return QString();
    }
    if (r.comp < 0) return QString();
    if (r.retargeted.isEmpty() && ecoKindRecordedByIdentity(netlist().TblOpisComponentAll[std::size_t(r.comp)].KindComp))
        return QStringLiteral(u" (%1; вносите ее в схему, только если %2 в схеме — тот компонент, для которого она "
                              u"написана)")
            .arg(unprovableByName(r).mid(2), name);
    // Without an ID: the name is the parameter's only where no renaming of
    // the file describes the component now under it by another name.
    for (const EcoResolved& n : check.lines) {
        if (n.line.kind != EcoLine::Kind::Rename || n.identity.isEmpty() || n.finalName == name) continue;
        if (!hasIdentity(r.comp, n.identity)) continue;
        return cannot(QStringLiteral(u" (имя %1 в схеме теперь у %2, который файл называет %3, а ID компонента в "
                                     u"строке не записан: для какого параметра строка, не узнать, и вносить ее в схему "
                                     u"под этим именем нельзя)")
                          .arg(name, componentText(r.comp, Said::Whose), n.finalName));
    }
    return QString();
}

// The attribute lines of the file whose values the schematic does not hold
// on the component each reaches without the file's renamings: what the
// schematic has not taken in, each "строка N «…»". A line whose value the
// schematic took in and has changed since is not one of them: it is said
// apart, with both values (ecoLinesChangedBySchematic).
// The renamings the schematic has not taken in (renamingNotTakenIn) are
// among them, each with the component it renames and the name it gives.
// Without `withAsRecorded`, a value the schematic holds as the file recorded
// it is left out (said apart: set back, or not taken in). *renames gets how
// many renamings, *cannotPlace how many lines cannot be put into the
// schematic as they stand.
QStringList linesNotTakenIn(const EcoCheck& check, const QStringList& text, bool withAsRecorded = true,
                            qsizetype* renames = nullptr, qsizetype* cannotPlace = nullptr,
                            qsizetype* gonePlace = nullptr) {
    std::vector<int> renamings;
    for (const EcoResolved& r : check.lines)
        if (r.line.kind == EcoLine::Kind::Rename) renamings.push_back(r.number);
    const auto has = [](const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    std::map<int, QString> out;
    for (const EcoResolved& r : check.lines) {
        if (!renamingNotTakenIn(check.lines, r)) continue;
        const bool setBack = has(check.asRecorded, r.number);
        if (setBack && !withAsRecorded) continue;
        out[r.number] = QStringLiteral(u"строка %1 «%2» (переименование %3 в %4)")
                            .arg(r.number)
                            .arg(r.line.text, componentText(r.comp, Said::Whose), r.finalName);
        if (setBack)
            out[r.number] += QStringLiteral(u" (в схеме прежнее имя, как при записи файла: схема это переименование не "
                                            u"приняла или вернула имя)");
        if (renames) ++*renames;
    }
    for (const EcoResolved& r : resolvedWithout(text, renamings)) {
        if (r.line.kind != EcoLine::Kind::Attribute || !r.whole) continue;
        if (has(check.superseded, r.number) && (!withAsRecorded || !has(check.asRecorded, r.number))) continue;
        if (r.comp >= 0 && netlistHolds(r.comp, r.line.fields[1], r.line.fields[2])) continue;
        // One of the components it may be for holds its value: whether the
        // schematic took it in, nothing tells (the refusal names them). Not
        // an ID line: its possible components are found by the ID it sets.
        if (r.comp < 0 && r.line.fields[1].compare(u"ID", Qt::CaseInsensitive) != 0 && std::any_of(r.idHolders.begin(), r.idHolders.end(), [&](int h) {
                return netlistHolds(h, r.line.fields[1], r.line.fields[2]);
            }))
            continue;
        bool cannot = false, gone = false;
        out[r.number] =
            QStringLiteral(u"строка %1 «%2»").arg(r.number).arg(r.line.text) + forWhom(check, r, &cannot, &gone);
        if (has(check.asRecorded, r.number))
            out[r.number] += QStringLiteral(u" (в схеме прежнее значение, как при записи файла: схема ее не приняла или "
                                            u"вернула значение)");
        if (cannot && cannotPlace) ++*cannotPlace;
        if (gone && gonePlace) ++*gonePlace;
    }
    QStringList lines;
    for (const auto& [n, line] : out) lines << line;
    return lines;
}

// The attribute lines the schematic does not hold (linesNotTakenIn), named
// by their text: the first ten, the rest counted and all of them logged
// (`out.refused`) when there are more. *count gets how many.
QString notTakenInList(EcoCheck& out, const QStringList& lines, const QString& name, qsizetype* count,
                       bool withAsRecorded = true, qsizetype* renames = nullptr, qsizetype* cannotPlace = nullptr,
                       qsizetype* gonePlace = nullptr) {
    const QStringList pending = linesNotTakenIn(out, lines, withAsRecorded, renames, cannotPlace, gonePlace);
    *count = pending.size();
    const QString list = ecoListCapped(pending);
    if (pending.size() > kEcoListShown) {
        for (const QString& p : pending) out.refused << QStringLiteral(u"Файл %1: в схеме нет: %2").arg(name, p);
    }
    return list;
}

// What a refusal that advises excluding the file says of those lines: the
// file excluded no longer applies them. Lines all for components the
// schematic removed (`gone` of them) have nowhere to go, excluded or not.
QString notTakenInNote(qsizetype count, const QString& list, qsizetype renames = 0, qsizetype gone = 0) {
    if (count == 0) return QString();
    if (gone == count)
        return QStringLiteral(u" Компонентов этих его строк (%1) в схеме больше нет: %2; их изменения вносить некуда — "
                              u"ни в схему, ни в программу.")
            .arg(count)
            .arg(list);
    return QStringLiteral(u" %1 этих его строк в схеме нет (%2): %3; исключенный из проекта, файл их не "
                          u"применит, и их изменения останутся только в файле на диске.")
        .arg(renames == 0       ? QStringLiteral(u"Значений")
             : renames == count ? QStringLiteral(u"Переименований")
                                : QStringLiteral(u"Значений и переименований"))
        .arg(count)
        .arg(list);
}

// The checks of what only the program's own files carry (the end mark, the
// identity of each renamed component), and of the temporary names left.
void ownFileChecks(EcoCheck& out, const QStringList& lines, const QString& name) {
    const auto refuse = [&](int n, const QString& why) {
        out.refused << QStringLiteral(u"Файл %1: строка %2: %3").arg(name).arg(n).arg(why);
    };
    // The program's own file: its header stands among the comment lines
    // before the first command (a note the user put above it keeps it the
    // program's), or it holds a line only the program writes.
    bool own = false;
    for (const EcoResolved& r : out.lines) {
        const EcoMark::Kind k = parseEcoMark(lines.at(r.number - 1)).kind;
        if (k == EcoMark::Kind::Identity || k == EcoMark::Kind::End) own = true;
    }
    for (qsizetype k = 0; !own && k < lines.size() && out.lines[std::size_t(k)].line.kind == EcoLine::Kind::Blank; ++k)
        own = parseEcoMark(lines.at(k)).kind == EcoMark::Kind::Header;
    if (own) {
        qsizetype end = -1;
        for (qsizetype k = 0; k < lines.size(); ++k)
            if (parseEcoMark(lines.at(k)).kind == EcoMark::Kind::End) {
                end = k;
                break;
            }
        if (end < 0)
            out.damage.invalid(QStringLiteral(u"строка %1").arg(lines.size()), lines.isEmpty() ? QString() : lines.last(),
                               QStringLiteral(u"нет последней строки «%1», которую программа всегда пишет: файл "
                                              u"обрезан, его изменения после этого места потеряны")
                                   .arg(ecoEndMark()));
        else
            for (qsizetype k = end + 1; k < lines.size(); ++k)
                if (!lines.at(k).trimmed().isEmpty())
                    refuse(int(k) + 1, QStringLiteral(u"строка после конца файла («%1»): %2").arg(ecoEndMark(), lines.at(k).trimmed()));
    }

    // Renamings the schematic has done already: the name is on another
    // component, or on none.
    const auto& comps = netlist().TblOpisComponentAll;
    QStringList done;
    bool takenInProof = false;
    for (const EcoResolved& r : out.lines) {
        if (r.identity.isEmpty() || !r.whole || r.line.kind != EcoLine::Kind::Rename) continue;
        // Followed by its record to a name the schematic gave, in a file
        // shown taken in: counted with the renamings taken in (the proof is
        // the file's other lines), not redone.
        const bool renamedSince = renamedBySchematicSinceTakeIn(out.lines, r);
        // A renaming whose component already carries the name the file gives
        // it in the end is taken in, however the build reaches it: counted,
        // not applied as if still to be done.
        if (!renamedSince && r.comp >= 0 && !r.taken && isComponentOf(r.comp, r.identity, r.fileId, &r.idSets) &&
            !renamingTakenIn(out.lines, r))
            continue;
        if (renamedSince) takenInProof = true;
        std::vector<int> holders;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (isComponentOf(int(i), r.identity, r.fileId, &r.idSets)) holders.push_back(int(i));
        const int now = holders.size() == 1 ? holders.front() : -1;
        // The schematic took the renaming in: the component has the name
        // the file gives it in the end.
        if (now >= 0 && netlistCompName(now) == r.finalName) takenInProof = true;
        const QString& from = r.line.fields.at(0);
        QString why = QStringLiteral(u"строка %1 «%2» написана для %3 (строка %4), ")
                          .arg(r.number)
                          .arg(r.line.text, identityText(r.identity))
                          .arg(r.identityLine);
        // The component holding the start name in the schematic, if any: a
        // renaming followed by its record, or one the file's earlier lines
        // reach, has its component under another name.
        int atFrom = -1;
        for (std::size_t i = 0; i < comps.size() && atFrom < 0; ++i)
            if (netlistCompName(int(i)) == from) atFrom = int(i);
        why += atFrom >= 0 ? QStringLiteral(u"а %1 в схеме — %2").arg(from, identityText(identityOf(atFrom, r.identity), Said::Who))
                           : QStringLiteral(u"а компонента %1 в схеме нет").arg(from);
        // Known by its ID alone, the holder is said as what it is: the ID
        // does not prove it is the component the file recorded.
        if (now >= 0 && hasIdentity(now, r.identity, r.fileId))
            why += QStringLiteral(u"; %1 в схеме называется %2%3")
                       .arg(identityText(r.identity, Said::Who), netlistCompName(now),
                            sameValue(netlistCompId(now), identityId(r.identity))
                                ? QString()
                                : QStringLiteral(u" (ID %1 ему дает сам файл)").arg(netlistCompId(now)));
        else if (now >= 0 && !isComponentOf(now, r.identity, r.fileId))
            why += QStringLiteral(u"; %1 в схеме называется %2 (описание и номера, что у него теперь, ему дают "
                                  u"строки самого файла)")
                       .arg(identityText(r.identity, Said::Who), netlistCompName(now));
        else if (now >= 0 && !identityId(r.identity).isEmpty())
            why += QStringLiteral(u"; ID %1 в схеме у %2, а описание или номера у него другие: тот ли это компонент, не "
                                  u"доказать")
                       .arg(identityId(r.identity), componentText(now, Said::Whose));
        else if (now >= 0)
            why += QStringLiteral(u"; в схеме %1 — %2, а описание или номера у него другие: тот ли это компонент, не доказать")
                       .arg(netlistCompName(now), identityText(identityOf(now, r.identity), Said::Who));
        if (holders.size() > 1) {
            QStringList all;
            for (int h : holders) all << componentText(h);
            why += QStringLiteral(u"; таких компонентов в схеме несколько: %1, какой из них имелся в виду, не узнать")
                       .arg(all.join(QStringLiteral(", ")));
        }
        done << why;
    }
    if (!done.isEmpty()) {
        for (const QString& d : done) out.refused << QStringLiteral(u"Файл %1: %2").arg(name, d);
        // The attribute lines whose values the schematic does not hold: the
        // part it has not taken in, named by their text, since a file
        // excluded on the advice below no longer applies them.
        qsizetype pendingCount = 0, pendingRenames = 0, cannotPlace = 0, gonePlace = 0;
        const QString pendingList = notTakenInList(out, lines, name, &pendingCount, !takenInProof, &pendingRenames,
                                                   &cannotPlace);
        const QStringList changed = ecoLinesChangedBySchematic(out, name);
        // A value as the file recorded it, beside lines the schematic took
        // in: set back since, or never taken in; said as that, not as a
        // line the schematic has yet to take in.
        QStringList undecided;
        if (takenInProof) {
            const QStringList pendingOnly = linesNotTakenIn(out, lines, false);
            qsizetype allCannot = 0, allGone = 0;
            for (const QString& line : linesNotTakenIn(out, lines, true, nullptr, &allCannot, &allGone))
                if (!pendingOnly.contains(line)) undecided << line;
            cannotPlace = allCannot;
            gonePlace = allGone;
        }
        if (!takenInProof) {
            // No component has the name the file gives it: nothing says the
            // schematic took the file in, only that its names moved.
            out.verdict = QStringLiteral(u"ECO файл %1: его переименования написаны для других компонентов, чем носят "
                                         u"эти имена в схеме, и куда эти компоненты делись, по файлу однозначно не "
                                         u"узнать: %2%3. Примененный, он переставил бы параметры. Внесите изменения "
                                         u"этого файла в программе заново («Создать ECO файл» запишет файл для "
                                         u"нынешней схемы) или исключите ECO файл из проекта.")
                              .arg(name, done.front(),
                                   done.size() > 1
                                       ? QStringLiteral(u" (и еще переименований: %1, перечислены в журнале сборки)")
                                             .arg(done.size() - 1)
                                       : QString());
            out.verdict += notTakenInNote(pendingCount, pendingList, pendingRenames);
            return;
        }
        const TakenIn taken = linesTakenIn(out.lines, lines, out.asRecorded);
        keepTakenIn(out, taken);
        out.verdict = QStringLiteral(u"ECO файл %1: схема уже приняла этот ECO файл%2: %3%4. Примененный снова, "
                                     u"он переименовал бы компоненты второй раз и переставил бы параметры. ")
                          .arg(name, pendingCount == 0 ? QString() : QStringLiteral(u" (частично)"), done.front(),
                               done.size() > 1 ? QStringLiteral(u" (и еще переименований: %1, перечислены в журнале сборки)")
                                                     .arg(done.size() - 1)
                                               : QString());
        if (pendingCount == 0 && changed.isEmpty() && undecided.isEmpty()) {
            out.verdict += taken.marks.empty()
                               ? QStringLiteral(u"Все его изменения уже в схеме. Исключите ECO файл из проекта.")
                               : QStringLiteral(u"Все его изменения уже в схеме; где схема после записи файла сама "
                                                u"переименовала или удалила компонент (сказано в журнале сборки при "
                                                u"строке), останется то, что сделала схема. Исключите ECO файл из "
                                                u"проекта.");
            return;
        }
        if (pendingCount > 0)
            out.verdict += (pendingList.contains(kRenumberedSince)
                                ? QStringLiteral(u"Схема еще не приняла его строки или, приняв, сменила ID их "
                                                 u"компонента снова (%1): %2. ")
                                : QStringLiteral(u"Схема еще не приняла его строки (%1): %2. "))
                               .arg(pendingCount)
                               .arg(pendingList);
        if (!undecided.isEmpty())
            out.verdict += QStringLiteral(u"О его строках (%1) по файлу не узнать, приняла ли их схема: %2. Без них "
                                          u"останутся %3 схемы. ")
                               .arg(undecided.size())
                               .arg(ecoListCapped(undecided),
                                    std::any_of(out.lines.begin(), out.lines.end(),
                                                [&](const EcoResolved& r) {
                                                    return r.line.kind == EcoLine::Kind::Rename &&
                                                           std::find(out.asRecorded.begin(), out.asRecorded.end(),
                                                                     r.number) != out.asRecorded.end();
                                                })
                                        ? QStringLiteral(u"значения и имена")
                                        : QStringLiteral(u"значения"));
        if (!changed.isEmpty())
            out.verdict += QStringLiteral(u"Схема изменила значения его строк после записи файла (строк: %1): %2. "
                                          u"Без этих строк останутся значения схемы; чтобы оставить значения файла, "
                                          u"внесите их в схему. ")
                               .arg(changed.size())
                               .arg(ecoListCapped(changed));
        if (!taken.cannot.isEmpty())
            out.verdict += QStringLiteral(u"Записать файл заново без того, что схема приняла, сборка не может: %1. ")
                               .arg(taken.cannot);
        if (pendingCount == 0 && undecided.isEmpty()) {
            out.verdict += QStringLiteral(u"Исключите ECO файл из проекта.");
            return;
        }
        // A line whose component the schematic removed has no place to be
        // entered again, in the schematic or in the program: said as that,
        // and left out of the advice to enter the rest again.
        const qsizetype lost = pendingCount + undecided.size() - gonePlace;
        cannotPlace -= gonePlace;
        const QString goneNote =
            gonePlace == 0 ? QString()
                           : QStringLiteral(u" Компонентов части этих строк (%1) в схеме больше нет (сказано при строке): "
                                            u"их изменения вносить некуда — ни в схему, ни в программу.")
                                 .arg(gonePlace);
        if (lost == 0) {
            out.verdict += QStringLiteral(u"Компонентов этих строк (%1) в схеме больше нет (сказано при строке): их "
                                          u"изменения вносить некуда — ни в схему, ни в программу. Исключите ECO файл "
                                          u"из проекта.")
                               .arg(gonePlace);
            return;
        }
        out.verdict += goneNote.mid(1) + (goneNote.isEmpty() ? QString() : QStringLiteral(" "));
        // Each way said only for the lines it can take: a line the text says
        // cannot be put into the schematic is entered again in the program.
        const QString anew = QStringLiteral(u"исключите ECO файл из проекта, соберите проект и внесите %1 заново в "
                                            u"программе («Создать ECO файл» запишет их для нынешней схемы)");
        out.verdict += QStringLiteral(u"Исключенный из проекта, файл %1 не применит, и их изменения останутся только в "
                                      u"файле на диске. %2, ")
                           .arg(pendingCount == 0  ? QStringLiteral(u"этих строк")
                                : undecided.empty() ? QStringLiteral(u"строк, которых схема еще не приняла,")
                                                    : QStringLiteral(u"ни строк, которых схема еще не приняла, ни "
                                                                     u"строк, о которых это не узнать,"),
                                pendingCount == 0  ? QStringLiteral(u"Чтобы взять значения файла")
                                : undecided.empty() ? QStringLiteral(u"Чтобы их не потерять")
                                                    : QStringLiteral(u"Чтобы их не потерять (а где в схеме прежнее "
                                                                     u"значение — чтобы взять значение файла)"));
        if (cannotPlace == 0)
            out.verdict += QStringLiteral(u"внесите их в схему и после этого исключите ECO файл из проекта, или %1.")
                               .arg(anew.arg(QStringLiteral(u"их изменения")));
        else if (cannotPlace == lost)
            out.verdict += QStringLiteral(u"раз внести их в схему нельзя (сказано при строке), %1.")
                               .arg(anew.arg(QStringLiteral(u"их изменения")));
        else
            out.verdict += QStringLiteral(u"внесите в схему те из них, при которых не сказано, что это нельзя; после "
                                          u"этого %1.")
                               .arg(anew.arg(QStringLiteral(u"изменения остальных (%1)").arg(cannotPlace)));
        return;
    }

    // Renamings that carry no identity (a file written before the program
    // recorded one, or one whose identity lines were removed) and give a
    // component a name another component of the schematic holds: the
    // schematic may have done them already, and applied again they would
    // swap parameters. Nothing in the file tells the two apart, so the file
    // is refused rather than applied on a guess. A renaming to a free name,
    // or back to the component's own, is safe: once the schematic has done
    // it, its old name is gone and the line is refused as naming no component.
    {
        QHash<QString, int> startName;
        for (std::size_t i = comps.size(); i-- > 0;) startName.insert(comps[i].compInst, int(i));
        QHash<int, const EcoResolved*> firstOf, lastOf;
        for (const EcoResolved& r : out.lines) {
            if (!r.whole || r.line.kind != EcoLine::Kind::Rename || r.comp < 0 || r.taken) continue;
            if (!firstOf.contains(r.comp)) firstOf.insert(r.comp, &r);
            lastOf.insert(r.comp, &r);
        }
        std::vector<const EcoResolved*> unchecked;
        QStringList what;
        for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it) {
            if (!it.value()->identity.isEmpty()) continue;
            const QString& to = lastOf.value(it.key())->line.fields.at(1);
            const int holder = startName.value(to, -1);
            if (holder < 0 || holder == it.key()) continue;
            unchecked.push_back(it.value());
        }
        std::sort(unchecked.begin(), unchecked.end(),
                  [](const EcoResolved* a, const EcoResolved* b) { return a->number < b->number; });
        for (const EcoResolved* r : unchecked) {
            const QString to = lastOf.value(r->comp)->line.fields.at(1);
            const QString d = QStringLiteral(u"строка %1 «%2»: компонент %3 получил бы имя %4, которое в схеме носит "
                                             u"другой компонент (%5)")
                                  .arg(r->number)
                                  .arg(r->line.text, r->line.fields.at(0), to, netlistCompValue(startName.value(to)));
            what << d;
            out.refused << QStringLiteral(u"Файл %1: %2").arg(name, d);
        }
        if (!unchecked.empty()) {
            out.verdict =
                QStringLiteral(u"ECO файл %1: его переименования нельзя проверить по схеме: %2%3. %4 Если схема их уже "
                               u"приняла, примененные снова они переставили бы параметры, а узнать это по файлу "
                               u"нельзя. Если схема приняла этот ECO файл (целиком или частично): исключите его из "
                               u"проекта и внесите в программе изменения, которых в схеме еще нет (новый файл "
                               u"«Создать ECO файл» знает компонент каждого переименования). Если схема его не "
                               u"принимала: примите его в схему целиком и исключите из проекта.")
                    .arg(name, what.front(),
                         what.size() > 1 ? QStringLiteral(u" (и еще переименований: %1, перечислены в журнале сборки)")
                                               .arg(what.size() - 1)
                                         : QString(),
                         own ? QStringLiteral(u"Перед этими строками нет строки «;# id», которую программа пишет "
                                              u"перед каждым переименованием: строки удалены или файл правлен вручную.")
                             : QStringLiteral(u"Файл записан прежней версией программы, и в нем не сказано, для "
                                              u"какого компонента написано каждое переименование."));
            qsizetype pendingCount = 0, pendingRenames = 0;
            const QString pendingList = notTakenInList(out, lines, name, &pendingCount, true, &pendingRenames);
            out.verdict += notTakenInNote(pendingCount, pendingList, pendingRenames);
            return;
        }
    }

    // A component the file renames to a temporary name and no further: the
    // second renaming was cut off, and the name would stay in the headers.
    // A file found cut already says so, once.
    if (!out.damage.clean()) return;
    QHash<int, const EcoResolved*> last;
    for (const EcoResolved& r : out.lines)
        if (r.whole && r.line.kind == EcoLine::Kind::Rename && r.comp >= 0 && !r.taken) last.insert(r.comp, &r);
    std::vector<const EcoResolved*> left;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const QStringList& f = it.value()->line.fields;
        if (isTemporaryRename(netlistCompName(it.key()), f[1])) left.push_back(it.value());
    }
    std::sort(left.begin(), left.end(), [](const EcoResolved* a, const EcoResolved* b) { return a->number < b->number; });
    for (const EcoResolved* r : left)
        refuse(r->number, QStringLiteral(u"компонент %1 остался бы с временным именем %2: его второго переименования "
                                         u"в файле нет, файл обрезан или поврежден")
                              .arg(r->line.fields[0], r->line.fields[1]));
}

}  // namespace

namespace {
// The attribute components of the netlist, "нет" when there is none.
// Why a line without a record reaches no component though the file's own
// records name its component: "строка 5 записана для «Уставки» (NUM 1), а
// GRP1 в схеме — «Текущие» (NUM 2)".
QString siblingRefusal(const EcoResolved& r, const std::vector<EcoResolved>& lines) {
    const EcoResolved* sibling = nullptr;
    for (const EcoResolved& l : lines)
        if (l.number == r.bySibling) sibling = &l;
    const QString& comp = r.line.fields.at(0);
    QString why = QStringLiteral(u"«%1»: у строки нет записи программы «;#», по которой видно, для какого компонента "
                                 u"она написана; ")
                      .arg(r.line.text);
    if (sibling && r.line.kind == EcoLine::Kind::Rename && sibling->comp != r.moved) {
        // A renaming: the recorded line of the name it takes or gives shows
        // which component the file meant, and it is not the one the name
        // holds.
        why += QStringLiteral(u"строка %1 того же файла записана для компонента, который файл называет %2, а это в схеме ")
                   .arg(r.bySibling)
                   .arg(sibling->line.fields.at(0));
        why += sibling->comp >= 0 ? componentText(sibling->comp) : QStringLiteral(u"ни один компонент");
        why += r.moved >= 0 ? QStringLiteral(u", а не %1 — %2: по имени переименование досталось бы другому компоненту")
                                  .arg(comp, componentText(r.moved))
                            : QStringLiteral(u"; компонента %1 в схеме нет: схема переименовала тот компонент иначе").arg(comp);
        return why + QStringLiteral(u". Впишите изменение заново в программе или исправьте строку в файле");
    }
    if (sibling && sibling->line.fields.at(0) == comp) {
        why += QStringLiteral(u"записи других строк файла о компоненте %1 (строка %2) ").arg(comp).arg(r.bySibling);
        why += sibling->comp >= 0 ? QStringLiteral(u"ведут к разным компонентам схемы")
                                  : QStringLiteral(u"не ведут ни к одному компоненту схемы");
    } else if (sibling) {
        why += QStringLiteral(u"строка %1 того же файла записана для компонента, который файл называет %2, а в схеме он "
                              u"теперь называется %3 (%4)")
                   .arg(r.bySibling)
                   .arg(sibling->line.fields.at(0), comp, r.moved >= 0 ? componentText(r.moved) : comp);
    }
    return why + QStringLiteral(u": по имени строка попала бы на другой компонент. Впишите изменение заново в программе "
                                u"или исправьте строку в файле");
}

// Whether the build reads attribute `attr` of an ECO line (any case) on a
// component of kind `k`: the description (VALUE), what the netlist reader
// reads, and the display texts the writer itself writes beside FLGPRM
// (FORMAT, BASE, FUNC), which the schematic shows and the build derives.
bool ecoAttributeRead(std::uint8_t k, const QString& attr) {
    const QString upper = netlistAttrSpelling(attr).toUpper();
    if (isEcoValueAttr(upper)) return true;
    if ((k == kind::Param && (upper == u"FORMAT" || upper == u"BASE" || upper == u"FUNC")) ||
        (k == kind::JrnParam && upper == u"FORMAT"))
        return true;
    return buildReadsAttribute(k, upper);
}

QString attrComponentNames() {
    QStringList names;
    for (const OpisComponent_type& c : netlist().TblOpisComponentAll)
        if (c.KindComp == kind::Attr) names << c.compInst;
    return names.isEmpty() ? QStringLiteral(u"их нет") : names.join(QStringLiteral(", "));
}
}  // namespace

EcoCheck checkEcoLines(const QStringList& lines, const QString& file, bool lastLineEnded) {
    EcoCheck out;
    out.damage.setFile(file);
    const QString name = QFileInfo(file).fileName();
    auto refuse = [&](int n, const QString& why) {
        out.refused << QStringLiteral(u"Файл %1: строка %2: %3").arg(name).arg(n).arg(why);
    };
    // A line cut short lost what followed it: the changes it and the lines
    // after it carried would silently be missing from the build.
    auto cut = [&](int n, const EcoLine& line) {
        out.damage.invalid(QStringLiteral(u"строка %1").arg(n), line.text,
                           QStringLiteral(u"строка оборвана, файл обрезан или поврежден"));
    };
    const auto& comps = netlist().TblOpisComponentAll;
    out.lines = resolveEcoLines(lines);
    // A record of the program's that is damaged: the line after it would be
    // judged by its name alone, and every reason given for it, and for the
    // lines its component's renaming moves, would be false. The records are
    // named, and nothing else is judged until they are mended.
    for (const auto& [number, why] : ecoRecordFaults(lines))
        out.damage.invalid(QStringLiteral(u"строка %1").arg(number), lines.at(number - 1).trimmed(),
                           QStringLiteral(u"запись программы «;#» повреждена: %1; без нее строка после нее читалась бы "
                                          u"только по имени компонента: исправьте запись")
                               .arg(why));
    if (!out.damage.clean()) return out;
    // The last line that holds anything: a file that ends in it without a
    // line end was cut, unless the line is whole.
    qsizetype last = lines.size() - 1;
    while (last >= 0 && lines.at(last).trimmed().isEmpty()) --last;
    QHash<QString, int> setAt;  // component|ATTRIBUTE -> the line that set it first
    // The lines the schematic has shown it took in: it holds the file's value
    // where the file recorded another one.
    const QStringList takenInLines = linesShowingTakeIn(out.lines);
    for (const EcoResolved& r : out.lines) {
        const int n = r.number;
        const EcoLine& line = r.line;
        // The program ends every line it writes: a last line without its end,
        // a command or a comment, is where the file was cut, and what
        // followed it is lost.
        if (n - 1 == last && !lastLineEnded) {
            out.damage.invalid(QStringLiteral(u"строка %1").arg(n), lines.at(last).trimmed(),
                               QStringLiteral(u"строка оборвана, файл обрезан или поврежден"));
            continue;
        }
        if (line.kind == EcoLine::Kind::Blank) continue;
        if (line.kind == EcoLine::Kind::Unknown) {
            refuse(n, QStringLiteral(u"неизвестная команда: ") + line.text);
            continue;
        }
        if (!line.stray.isEmpty()) {
            refuse(n, QStringLiteral(u"лишний текст «%1» в строке команды: %2").arg(line.stray, line.text));
            continue;
        }
        if (!r.whole) {
            cut(n, line);
            continue;
        }
        const QStringList& f = line.fields;
        if (r.comp < 0 && !r.recordedId.isEmpty()) {
            QString why = QStringLiteral(u"«%1» написана для компонента с ID %2, ").arg(line.text, r.recordedId);
            why += r.moved >= 0 ? QStringLiteral(u"а %1 в схеме — %2").arg(f[0], componentText(r.moved))
                                : QStringLiteral(u"а компонента %1 в схеме нет").arg(f[0]);
            if (r.holdersUnproven) {
                why += QStringLiteral(u"; ") + unprovenHolders(r);
            } else if (nameHolderLacksId(r)) {
                const std::vector<int> idLess = idLessOfKind(r);
                why += QStringLiteral(u"; ID %1 в схеме нет ни у кого, а у %2 ID нет вовсе: тот ли это компонент, не "
                                      u"доказать. Верните компоненту ID в схеме или впишите изменение заново в программе")
                           .arg(r.recordedId, idLess == std::vector<int>{r.moved} ? f[0] : componentsText(idLess));
            } else if (nameHolderHasAnotherId(r)) {
                why += QStringLiteral(u"; компонента с ID %1 в схеме нет: схема удалила его или изменила ему ID, и к "
                                      u"какому компоненту строка, не доказать. Верните компоненту ID в схеме или впишите "
                                      u"изменение заново в программе")
                           .arg(r.recordedId);
            } else if (r.idHolders.empty()) {
                why += QStringLiteral(u"; компонента с ID %1 в схеме нет").arg(r.recordedId);
            } else {
                QStringList holders;
                for (int h : r.idHolders) holders << componentText(h);
                why += QStringLiteral(u"; ID %1 в схеме у нескольких компонентов: %2, какой из них имелся в виду, "
                                      u"не узнать")
                           .arg(r.recordedId, holders.join(QStringLiteral(", ")));
            }
            refuse(n, why);
            continue;
        }
        if (r.comp < 0 && r.bySibling > 0) {
            refuse(n, siblingRefusal(r, out.lines));
            continue;
        }
        if (r.comp < 0 && r.journalNetUnproven) {
            refuse(n, recordedForWhom(r) + journalByNetText(r));
            continue;
        }
        if (r.comp < 0 && !r.recordedIdentity.isEmpty()) {
            refuse(n, recordedForWhom(r) + (r.idHolders.empty()
                                                 ? QStringLiteral(u"; компонента с этим описанием и номерами в схеме нет "
                                                                  u"(схема его удалила или изменила ему описание или "
                                                                  u"номера): для какого компонента схемы строка, не "
                                                                  u"доказать")
                                                 : severalByIdentity(r)));
            continue;
        }
        if (r.comp < 0) {
            refuse(n, KindOfInstance(f[0]) == kind::Attr && line.kind == EcoLine::Kind::Attribute
                          ? QStringLiteral(u"компонент атрибутов %1 не найден, и атрибут %2 не отнести ни к одному "
                                           u"компоненту атрибутов схемы (%3)")
                                .arg(f[0], f[1], attrComponentNames())
                          : QStringLiteral(u"компонент %1 не найден").arg(f[0]));
            continue;
        }
        // Followed to a component the schematic already gave the name this
        // line gives (it took the line in): nothing is renamed, and the log
        // says so rather than a renaming.
        if (!r.followed.isEmpty() && line.kind == EcoLine::Kind::Rename && r.followed == f[1])
            out.notes << QStringLiteral(u"Файл %1: строка %2: компонента %3 в схеме нет; %4 в схеме уже называется %5, как "
                                        u"его называет эта строка (схема приняла это переименование): строка ничего не "
                                        u"меняет")
                             .arg(name)
                             .arg(n)
                             .arg(f[0], identityText(r.identity, Said::Who), f[1]);
        else if (!r.followed.isEmpty() && line.kind == EcoLine::Kind::Rename)
            out.notes << QStringLiteral(u"Файл %1: строка %2: %3; %4 %5 теперь называется %6: переименование "
                                        u"применено к нему")
                             .arg(name)
                             .arg(n)
                             .arg(r.moved >= 0 ? QStringLiteral(u"%1 в схеме — %2").arg(f[0], componentText(r.moved))
                                               : QStringLiteral(u"компонента %1 в схеме нет").arg(f[0]),
                                  identityText(r.identity, Said::Who),
                                  // A journal parameter is known by its record whole: it has no ID.
                                  identityId(r.identity).isEmpty() ? QStringLiteral(u"с теми же описанием и номерами")
                                                                   : QStringLiteral(u"с тем же ID"),
                                  r.followed);
        if (r.journalNetUnproven && line.kind == EcoLine::Kind::Attribute)
            out.notes << QStringLiteral(u"Файл %1: строка %2: %3; другого журнала с этим описанием в схеме нет, а цепь "
                                        u"вывода 1 схема могла переименовать: строка применена к %4, проверьте, тот ли "
                                        u"это журнал")
                             .arg(name)
                             .arg(n)
                             .arg(recordedForWhom(r), netlistCompName(r.comp));
        if (r.blockNetsRenamed && line.kind == EcoLine::Kind::Attribute)
            out.notes << QStringLiteral(u"Файл %1: строка %2: %3; цепи схема могла переименовать, а другого блока %4, "
                                        u"который больше похож на записанный, в схеме нет: строка применена к %5")
                             .arg(name)
                             .arg(n)
                             .arg(recordedForWhom(r), netlist().TblOpisComponentAll[std::size_t(r.comp)].originalName.text(),
                                  netlistCompName(r.comp));
        if (r.bySibling > 0 && line.kind == EcoLine::Kind::Attribute)
            out.notes << QStringLiteral(u"Файл %1: строка %2: у строки нет записи программы «;#», но строка %3 того "
                                        u"же файла записана для компонента %4, и этот компонент теперь называется %5 "
                                        u"(%6): строка применена к нему%7")
                             .arg(name)
                             .arg(n)
                             .arg(r.bySibling)
                             .arg(f[0], r.followed, componentText(r.comp),
                                  r.moved >= 0 ? QStringLiteral(u", а не к %1 по имени").arg(componentText(r.moved))
                                               : QString());
        else if (!r.followed.isEmpty() && line.kind == EcoLine::Kind::Attribute && !r.recordedIdentity.isEmpty())
            out.notes << QStringLiteral(u"Файл %1: строка %2: %3; этот компонент теперь называется %4: строка "
                                        u"применена к нему")
                             .arg(name)
                             .arg(n)
                             .arg(recordedForWhom(r), r.followed);
        else if (!r.followed.isEmpty() && line.kind == EcoLine::Kind::Attribute)
            out.notes << QStringLiteral(u"Файл %1: строка %2: строка написана для компонента с ID %3, %4; "
                                        u"компонент с этим ID теперь называется %5: строка применена к нему")
                             .arg(name)
                             .arg(n)
                             .arg(r.recordedId,
                                  r.moved >= 0 ? QStringLiteral(u"а %1 в схеме — %2").arg(f[0], componentText(r.moved))
                                               : QStringLiteral(u"а компонента %1 в схеме нет").arg(f[0]),
                                  r.followed);
        if (!r.retargeted.isEmpty())
            out.notes << QStringLiteral(u"Файл %1: строка %2: компонента атрибутов %3 в схеме нет; атрибут %4 "
                                        u"отнесен к компоненту атрибутов %5")
                             .arg(name)
                             .arg(n)
                             .arg(r.retargeted, f[1], comps[std::size_t(r.comp)].compInst);
        if (r.taken) {
            refuse(n, QStringLiteral(u"компонент %1 не переименован: имя %2 уже есть у другого компонента").arg(f[0], f[1]));
            continue;
        }
        const OpisComponent_type& c = comps[std::size_t(r.comp)];
        if (line.kind == EcoLine::Kind::Rename) continue;
        // An attribute the build does not read of this component (a misspelt
        // name, HIGHLIMIT for HIGHLIM): applied, it would change nothing the
        // build makes, and the edit it was meant to carry would be lost unseen.
        if (!ecoAttributeRead(c.KindComp, f[1])) {
            refuse(n, QStringLiteral(u"«%1»: атрибут %2 у компонента %3 сборка не читает (читает: %4), строка ничего "
                                     u"бы не изменила; исправьте имя атрибута в файле")
                          .arg(line.text, f[1], netlistCompName(r.comp),
                               (attributesBuildReads(c.KindComp) << QStringLiteral("VALUE")).join(QStringLiteral(", "))));
            continue;
        }
        // One attribute set twice with two values: which one the user meant
        // is not the build's guess (the later would silently win).
        {
            const QString key = QString::number(r.comp) + QLatin1Char('|') + netlistAttrSpelling(f[1]).toUpper();
            const auto seen = setAt.constFind(key);
            if (seen != setAt.cend() && !sameValue(out.lines[std::size_t(*seen - 1)].line.fields[2], f[2])) {
                refuse(n, QStringLiteral(u"атрибут %1 компонента %2 задан дважды: «%3» в строке %4 и «%5»")
                              .arg(f[1], f[0], out.lines[std::size_t(*seen - 1)].line.fields[2])
                              .arg(*seen)
                              .arg(f[2]));
                continue;
            }
            if (seen == setAt.cend()) setAt.insert(key, n);
        }
        // The value the netlist held when the program wrote the line: the
        // schematic holding the file's value took the line in, holding the
        // recorded one has not taken it in; a third value is a change made in
        // the schematic since, which the line would silently undo.
        if (r.wasLine > 0) {
            const std::optional<QString> held = netlistHeldValue(r.comp, f[1]);
            const bool takenIn = held && sameValue(*held, f[2]);
            const bool asWritten = held ? r.was && sameValue(*held, *r.was) : !r.was;
            if (!takenIn && !asWritten) {
                const auto shown = [](const std::optional<QString>& v) {
                    return v ? QStringLiteral(u"«%1»").arg(*v) : QStringLiteral(u"нет атрибута");
                };
                refuse(n, QStringLiteral(u"«%1»: схема изменила %2 компонента %3 после того, как файл был записан: "
                                         u"в файле «%4», в схеме %5 (при записи файла в схеме было %6)")
                              .arg(line.text, f[1],
                                   // The schematic's own name where the file's renamings give another.
                                   netlistCompName(r.comp) == f[0]
                                       ? f[0]
                                       : QStringLiteral(u"%1 (в схеме — %2)").arg(f[0], netlistCompName(r.comp)),
                                   f[2], shown(held), shown(r.was)));
                out.superseded.push_back(n);
                continue;
            }
            // The value as it was, while other lines show the schematic took
            // the file in: the schematic may have set it back since, and the
            // line would silently undo that. Which is meant is the user's to say.
            if (!takenIn && asWritten && !takenInLines.isEmpty()) {
                refuse(n, QStringLiteral(u"«%1»: схема приняла другие строки этого файла (%2), а здесь в схеме %3, "
                                         u"как при записи файла: схема вернула прежнее значение или не приняла эту "
                                         u"строку; примененная, строка заменила бы значение схемы значением файла «%4»")
                              .arg(line.text,
                                   (takenInLines.size() > 5 ? takenInLines.mid(0, 5) << QStringLiteral(u"…")
                                                            : takenInLines)
                                       .join(QStringLiteral(", "))
                                       .prepend(takenInLines.size() == 1 ? QStringLiteral(u"строка ")
                                                                         : QStringLiteral(u"строки ")),
                                   held ? QStringLiteral(u"«%1»").arg(*held) : QStringLiteral(u"нет атрибута"), f[2]));
                out.superseded.push_back(n);
                out.asRecorded.push_back(n);
                continue;
            }
        }
        const std::optional<FieldRange> field = c.KindComp == kind::Param
                                                    ? paramAttrField(f[1], is32BitProto(c.originalName))
                                                    : otherAttrField(c.KindComp, f[1]);
        if (!field) continue;
        std::int64_t value = 0;
        out.damage.read(QStringLiteral(u"строка %1: %2 %3").arg(n).arg(f[0], f[1]), f[2], *field, value);
    }
    // A renaming still to be done beside lines the schematic took in: not
    // taken in, or taken in and set back (the schematic gave the old name
    // back), which nothing in the file tells apart. Applied, it would undo
    // what the schematic did: it goes with the values as the file recorded
    // them, each line of its chain named, and is never applied unasked. Known
    // before the file's own checks, which say the take-in: the offer they
    // lead to asks about it with the values. Refused after them, in order.
    const qsizetype refusedBefore = out.refused.size();
    if (!takenInLines.isEmpty())
        for (const EcoResolved& r : out.lines) {
            if (r.identityLine == 0 || !renamingNotTakenIn(out.lines, r)) continue;
            refuse(r.number,
                   QStringLiteral(u"«%1»: схема приняла другие строки этого файла (%2), а компонент этой строки в "
                                  u"схеме — %3, под именем, которое он носил при записи файла: схема это переименование "
                                  u"не приняла или вернула прежнее имя (по файлу не узнать); примененное, оно заменило "
                                  u"бы имя схемы именем файла %4")
                       .arg(r.line.text, takenInLines.join(QStringLiteral(", ")), componentText(r.comp), r.finalName));
            out.superseded.push_back(r.number);
            out.asRecorded.push_back(r.number);
            for (const EcoResolved& s : out.lines) {
                if (s.number <= r.number || !s.whole || s.line.kind != EcoLine::Kind::Rename || s.comp != r.comp || s.taken)
                    continue;
                refuse(s.number, QStringLiteral(u"«%1»: продолжение переименования строки %2, о котором по файлу не "
                                                u"узнать, приняла ли его схема")
                                     .arg(s.line.text)
                                     .arg(r.number));
                out.superseded.push_back(s.number);
                out.asRecorded.push_back(s.number);
            }
        }
    QStringList setBackRefusals = out.refused.mid(refusedBefore);
    out.refused.resize(refusedBefore);
    ownFileChecks(out, lines, name);
    out.refused << setBackRefusals;
    if (!out.verdict.isEmpty()) return out;
    // A file of another project: not one of its lines names a component of
    // this netlist. Said once, naming the file, rather than line by line.
    int whole = 0, found = 0, recordedFor = 0;
    for (const EcoResolved& r : out.lines) {
        if (!r.whole || (r.line.kind != EcoLine::Kind::Rename && r.line.kind != EcoLine::Kind::Attribute)) continue;
        // The attribute component is this schematic's whatever its name:
        // a line for it that finds none is named as such, line by line.
        if (r.line.kind == EcoLine::Kind::Attribute && KindOfInstance(r.line.fields[0]) == kind::Attr) continue;
        ++whole;
        // A line whose name or recorded ID is on a component here is this
        // schematic's, even when it cannot be applied.
        if (r.comp >= 0 || r.moved >= 0 || !r.idHolders.empty()) ++found;
        if (!r.recordedIdentity.isEmpty() || !r.recordedId.isEmpty() || !r.identity.isEmpty()) ++recordedFor;
    }
    // Every line carries the program's record of the component it was
    // written for (a group, a journal, a parameter): the schematic removed
    // those components. Each line is named with what its record says the
    // component was, as a line for a removed component is beside others;
    // called another project's, the file would be excluded unread.
    if (whole > 0 && found == 0 && recordedFor < whole) {
        // A line recorded for an ID no component holds may be this
        // project's, for a component the schematic has since removed:
        // said as the other possibility, with the lines, so the edit is
        // not taken for another project's.
        // Said without ": строка" after the file's name, which marks a
        // refusal by lines: this one is of the whole file.
        QStringList recorded;
        for (const EcoResolved& r : out.lines)
            if (r.whole && r.line.kind == EcoLine::Kind::Attribute && !r.recordedId.isEmpty())
                recorded << QStringLiteral(u"строка %1 «%2» (ID %3)").arg(r.number).arg(r.line.text, r.recordedId);
        out.refused = {QStringLiteral(u"Файл %1: ни одна из его строк (%2) не называет компонент этой схемы: это ECO "
                                      u"файл другого проекта или другой схемы%3. Исключите его из проекта.")
                           .arg(name)
                           .arg(whole)
                           .arg(recorded.isEmpty()
                                    ? QString()
                                    : QStringLiteral(u", или схема удалила компоненты, для которых написаны его строки "
                                                     u"(компонентов с их ID в схеме нет) — %1; их изменения останутся "
                                                     u"только в файле на диске")
                                          .arg(recorded.mid(0, 10).join(QStringLiteral("; "))))};
        return out;
    }
    // A file the schematic has taken in: its netlist holds every value the
    // file sets, under the names the file gives, and applying the renamings
    // again would move the values to other components.
    if (out.refused.isEmpty() && alreadyTaken(out.lines)) {
        const TakenIn taken = linesTakenIn(out.lines, lines, out.asRecorded);
        keepTakenIn(out, taken);
        // Excluded, the file no longer applies what the schematic lacks:
        // exclusion is advised only where that is nothing.
        qsizetype pendingCount = 0, pendingRenames = 0;
        const QString pendingList = notTakenInList(out, lines, name, &pendingCount, true, &pendingRenames);
        out.refused.prepend(QStringLiteral(u"Файл %1: схема уже приняла этот ECO файл (netlist содержит все его изменения под "
                                      u"новыми именами); примененный снова, он переставил бы параметры.%2")
                           .arg(name, pendingCount == 0 ? QStringLiteral(u" Исключите ECO файл из проекта.")
                                                        : notTakenInNote(pendingCount, pendingList, pendingRenames)));
    }
    // Call numbers of an earlier version's file (no record of the block's
    // function), every one already as the file sets it: the schematic took
    // them in, or swapped the names of the blocks they reorder, and then
    // each name holds the other's number and the user's order is lost in
    // silence. Without the record the two look alike: said, not built.
    if (out.refused.isEmpty()) {
        QStringList held, changedSince;
        bool anyRecordless = false, allHeld = true, othersChange = false;
        for (const EcoResolved& r : out.lines) {
            if (r.whole && r.line.kind == EcoLine::Kind::Rename) othersChange = true;
            if (r.whole && r.line.kind == EcoLine::Kind::Attribute &&
                (r.comp < 0 || !netlistHolds(r.comp, r.line.fields.at(1), r.line.fields.at(2))))
                othersChange = true;
            if (!r.whole || r.line.kind != EcoLine::Kind::Attribute || r.comp < 0 ||
                netlist().TblOpisComponentAll[std::size_t(r.comp)].KindComp != kind::Function ||
                r.line.fields.at(1).compare(u"NUM", Qt::CaseInsensitive) != 0)
                continue;
            if (!isBlockRecord(r.recordedIdentity)) anyRecordless = true;
            if (netlistHolds(r.comp, r.line.fields.at(1), r.line.fields.at(2))) {
                held << QStringLiteral(u"%1 «%2»").arg(r.number).arg(r.line.text);
                continue;
            }
            allHeld = false;
            // No value recorded for the line: whether the schematic changed
            // the number after taking the file in, the line cannot tell.
            if (r.wasLine == 0 && !isBlockRecord(r.recordedIdentity))
                changedSince << QStringLiteral(u"%1 «%2»: в файле «%3», в схеме «%4»")
                                    .arg(r.number)
                                    .arg(r.line.text, r.line.fields.at(2),
                                         netlistHeldValue(r.comp, r.line.fields.at(1)).value_or(QStringLiteral(u"нет")));
        }
        // Some numbers already as the file sets them and others not, with no
        // record of the blocks' functions: the schematic may have taken the
        // file in and then moved a block, swapped the names of the blocks it
        // numbers, or not taken it at all. Applied by name, the file's
        // numbers could put the order on the other blocks unsaid: refused,
        // the file and the way out named.
        if (anyRecordless && !held.isEmpty() && !changedSince.isEmpty())
            out.refused.prepend(
                QStringLiteral(u"Файл %1: номера функций в строках (%2) в схеме уже такие, как он задает, а в "
                               u"строках (%3) — нет. Без записи о функции блока («;# was» с ORIGINALNAME; файл "
                               u"записан прежней версией программы) не узнать, приняла ли схема этот файл и затем "
                               u"изменила номера, переставила ли имена блоков или не принимала файл вовсе, и собранный "
                               u"так проект мог бы молча потерять заданный порядок вызова функций. Проверьте порядок "
                               u"функций в схеме, удалите из файла эти строки и задайте порядок в программе заново "
                               u"(«Создать ECO файл» запишет его строки с записью о функции); остальные строки файла "
                               u"останутся.")
                    .arg(name, held.join(QStringLiteral("; ")), changedSince.join(QStringLiteral("; "))));
        // Whether the file's other lines change the schematic or not, the
        // build cannot tell a take-in from a swap of the blocks' names, and
        // a build would lose the order unsaid: refused, the way out named.
        // The numbers are already as the schematic holds them by name, so
        // deleting their lines changes nothing the build makes.
        if (anyRecordless && allHeld)
            out.refused.prepend(
                QStringLiteral(u"Файл %1: схема уже приняла этот ECO файл или переставила имена блоков, которые он "
                               u"нумерует: номера функций в его строках (%2) в схеме уже такие, как он задает. Без записи "
                               u"о функции блока («;# was» с ORIGINALNAME; файл записан прежней версией программы) "
                               u"перестановку имен блоков от принятия файла не отличить, и собранный так проект мог бы "
                               u"молча потерять заданный порядок вызова функций. ")
                    .arg(name, held.join(QStringLiteral("; "))) +
                (othersChange
                     ? QStringLiteral(u"Удалите из файла эти строки (в схеме номера уже такие, сборка без них "
                                      u"не изменится), соберите проект и, если схема переставила имена блоков, задайте "
                                      u"порядок функций в программе заново («Создать ECO файл» запишет его строки с "
                                      u"записью о функции); остальные строки файла останутся.")
                     : QStringLiteral(u"Если схема приняла файл, исключите ECO файл из проекта; если схема переставила "
                                      u"имена блоков, задайте порядок функций в программе заново («Создать ECO файл» "
                                      u"запишет его строки с записью о функции).")));
    }
    // A file of values alone, every one of which the schematic holds (it took
    // the file in): the build it makes is the netlist's own, and the file
    // can go; said, as a file of renamings taken in is.
    if (out.refused.isEmpty() && out.verdict.isEmpty() && out.damage.clean()) {
        qsizetype values = 0;
        bool allHeld = true;
        for (const EcoResolved& r : out.lines) {
            if (r.line.kind == EcoLine::Kind::Blank) continue;
            if (r.line.kind != EcoLine::Kind::Attribute || !r.whole || r.comp < 0 ||
                !netlistHolds(r.comp, r.line.fields.at(1), r.line.fields.at(2))) {
                allHeld = false;
                break;
            }
            ++values;
        }
        if (values > 0 && allHeld)
            out.notes << QStringLiteral(u"Файл %1: схема уже содержит все значения, которые он задает (%2): файл ничего "
                                        u"не меняет, и его можно исключить из проекта: Проект → «Просмотреть проект», "
                                        u"строка *.eco, клавиша Delete (файл останется на диске как есть)")
                             .arg(name)
                             .arg(values);
    }
    return out;
}

QString ecoBlockNumbersCollideWithout(const EcoCheck& check, const std::vector<int>& drop) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto isBlockNum = [&](const EcoResolved& r) {
        return r.whole && r.line.kind == EcoLine::Kind::Attribute && r.comp >= 0 &&
               comps[std::size_t(r.comp)].KindComp == kind::Function &&
               r.line.fields.at(1).compare(u"NUM", Qt::CaseInsensitive) == 0;
    };
    const auto dropped = [&](int n) { return std::binary_search(drop.begin(), drop.end(), n); };
    bool anyDropped = false;
    // A dropped line reaches no block (that is why it goes): its record
    // or the block under its name says it was one.
    for (const EcoResolved& r : check.lines)
        if (dropped(r.number) && r.line.kind == EcoLine::Kind::Attribute && r.whole &&
            r.line.fields.at(1).compare(u"NUM", Qt::CaseInsensitive) == 0 &&
            (isBlockRecord(r.recordedIdentity) || isBlockNum(r) ||
             (r.moved >= 0 && comps[std::size_t(r.moved)].KindComp == kind::Function)))
            anyDropped = true;
    if (!anyDropped) return QString();
    // Each block's number: the netlist's, or the one a kept line gives it.
    std::map<int, std::pair<QString, int>> numbers;  // block -> (number, kept line or 0)
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].KindComp != kind::Function) continue;
        QString own;
        if (netlistAttrLine(netlistCompAttrs(int(i)), QStringLiteral("NUM"), own)) numbers[int(i)] = {own.trimmed(), 0};
    }
    for (const EcoResolved& r : check.lines)
        if (isBlockNum(r) && !dropped(r.number)) numbers[r.comp] = {r.line.fields.at(2).trimmed(), r.number};
    QMap<QString, std::vector<int>> byNumber;
    for (const auto& [ci, number] : numbers) byNumber[number.first].push_back(ci);
    QStringList out;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        if (it->size() < 2) continue;
        QStringList names, kept;
        for (int ci : *it) {
            names << netlistCompName(ci);
            if (const int n = numbers[ci].second) kept << QString::number(n);
        }
        // Only where a kept line makes the clash: the netlist's own is the
        // build's to refuse, whatever the file.
        if (kept.isEmpty()) continue;
        out << QStringLiteral(u"функции %1 получили бы одинаковый номер %2 (строка %3)")
                   .arg(names.join(QStringLiteral(", ")), it.key(), kept.join(QStringLiteral(", ")));
    }
    return out.join(QStringLiteral("; "));
}

std::vector<int> ecoLinesNotApplying(const EcoCheck& check) {
    if (!check.verdict.isEmpty() || !check.damage.clean()) return {};
    std::vector<int> drop;
    QSet<QString> lost;  // names a dropped renaming would have given
    qsizetype refusedLines = 0;
    for (const EcoResolved& r : check.lines) {
        if (!r.whole) continue;
        const bool rename = r.line.kind == EcoLine::Kind::Rename;
        if (!rename && r.line.kind != EcoLine::Kind::Attribute) continue;
        const QStringList& f = r.line.fields;
        // A line without a record under a name the file's own records show
        // on another component: the schematic has what it names, under
        // another name; the user's to mend, not to drop.
        if (r.comp < 0 && r.bySibling > 0) continue;
        // Nor one whose name is on a component without an ID.
        if (nameHolderLacksId(r)) continue;
        // Nor one whose name is on a component with another ID.
        if (nameHolderHasAnotherId(r)) continue;
        if (r.comp < 0 || r.taken) {
            ++refusedLines;
            drop.push_back(r.number);
            if (r.identityLine > 0) drop.push_back(r.identityLine);
            if (r.wasLine > 0) drop.push_back(r.wasLine);
            if (rename) lost.insert(f[1]);
        } else if (!rename && lost.contains(f[0])) {
            drop.push_back(r.number);
        } else if (std::find(check.superseded.begin(), check.superseded.end(), r.number) != check.superseded.end()) {
            // Without it the schematic's later value (or name) stands.
            ++refusedLines;
            drop.push_back(r.number);
            if (r.wasLine > 0) drop.push_back(r.wasLine);
            if (r.identityLine > 0) drop.push_back(r.identityLine);
        }
    }
    // Another refusal (a value given twice, an unknown command) is the
    // user's to mend, not to drop.
    if (refusedLines == 0 || refusedLines != check.refused.size()) return {};
    std::sort(drop.begin(), drop.end());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
    return drop;
}

QStringList ecoLinesChangedBySchematic(const EcoCheck& check, const QString& file) {
    const QString prefix = QStringLiteral(u"Файл %1: ").arg(QFileInfo(file).fileName());
    QStringList out;
    for (int n : check.superseded) {
        if (std::find(check.asRecorded.begin(), check.asRecorded.end(), n) != check.asRecorded.end()) continue;
        const QString line = QStringLiteral(u"строка %1: ").arg(n);
        for (const QString& r : check.refused)
            if (r.startsWith(prefix + line)) out << r.mid(prefix.size());
    }
    return out;
}

QString ecoListCapped(const QStringList& items, qsizetype shown) {
    QString list = items.mid(0, shown).join(QStringLiteral("; "));
    if (items.size() > shown)
        list += QStringLiteral(u" (и еще %1, все перечислены в журнале сборки)").arg(items.size() - shown);
    return list;
}

QString ecoNotTakenInNote(const EcoCheck& check, const QStringList& lines, const QString& file, QStringList* log) {
    EcoCheck scratch = check;
    const qsizetype logged = scratch.refused.size();
    qsizetype count = 0, renames = 0, cannot = 0, gone = 0;
    const QString list =
        notTakenInList(scratch, lines, QFileInfo(file).fileName(), &count, true, &renames, &cannot, &gone);
    if (log) *log = scratch.refused.mid(logged);
    return notTakenInNote(count, list, renames, gone);
}

QString ecoFollowedBy(const EcoResolved& r) {
    if (!identityId(r.identity).isEmpty()) return QStringLiteral(u"тот же ID");
    return QStringLiteral(u"те же описание и номера: %1").arg(identityText(r.identity, Said::Who));
}

}  // namespace movra
