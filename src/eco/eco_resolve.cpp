// Resolution: each line of a file to the component it was written for, by
// its name, its record, or the records of the lines beside it.
#include "eco/eco_line.h"
#include "eco/eco_internal.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "compiler/attr_spelling.h"
#include "compiler/component_model.h"

#include "core/project_model.h"
#include "core/project_session.h"
#include "platform/strict_field.h"

namespace movra {

using namespace eco_detail;

namespace {

// An attribute line recorded for the component with ID r.recordedId: applied
// to the component holding its name when that one has the ID (or the ID the
// file itself gives it); else to the one component of the same kind
// under any name that has the ID, or, when none has it, the one that has the
// ID the file gives that component (`idChanges`: a schematic that took the
// file's ID line in holds the new one) and keeps the rest of what the file
// recorded of it (`records`, by ID); or to none. A name the schematic moved
// to another component is never edited.
void followById(EcoResolved& r, const QHash<QString, int>& byName, const QHash<QString, QString>& fileIds,
                const QHash<QString, QString>& idChanges,
                const QHash<QString, QList<std::pair<QString, QString>>>& records) {
    const QString& name = r.line.fields.at(0);
    const QString newId = idChanges.value(r.recordedId.trimmed());
    r.fileId = newId;
    const auto record = records.constFind(r.recordedId.trimmed());
    if (r.comp >= 0) {
        const QString own = netlistCompId(r.comp);
        // The recorded ID under the line's name is the component, unless the
        // file's own ID line moved that ID away and the holder is not what
        // the file recorded (the schematic gave the freed ID, and the name,
        // to another).
        // A holder of the name without an ID is not the component (as a
        // renaming's record judges it): the line goes to the one holding
        // the recorded ID, or to none.
        const bool freedToAnother = !own.isEmpty() && !newId.isEmpty() && record != records.cend() &&
                                    !keepsRecordedDescriptionOrNumbers(r.comp, *record);
        if (!own.isEmpty() && sameEcoNumber(own, r.recordedId) && !freedToAnother) return;
        if (!own.isEmpty() && !newId.isEmpty() && sameEcoNumber(own, newId)) return;
        if (const auto it = fileIds.constFind(name); it != fileIds.cend() && sameEcoNumber(own, *it)) return;
    }
    const auto& comps = netlist().TblOpisComponentAll;
    const auto want = r.comp >= 0 ? comps[std::size_t(r.comp)].KindComp : KindOfInstance(name);
    r.moved = r.comp;
    r.comp = -1;
    QString now;
    // A holder must keep the rest of the record where its ID alone may be
    // another component's: the new ID, the old one when the file's own ID
    // line moved it away from the component (the schematic may have given
    // the freed ID to another), or an ID the file gives another component
    // (two IDs swapped by the file). A holder the record contradicts is
    // neither the component nor a rival; without a record, nothing proves
    // which component such a holder is: it is named, never edited.
    std::vector<int> unproven, contradicted;
    QHash<int, QString> names;
    const bool hasRecord = record != records.cend();
    const auto holdersOf = [&](const QString& id, bool needRecord) {
        std::vector<int> proven;
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            if (comps[std::size_t(it.value())].KindComp != want || !sameEcoNumber(netlistCompId(it.value()), id)) continue;
            names.insert(it.value(), it.key());
            if (!needRecord) proven.push_back(it.value());
            else if (!hasRecord) unproven.push_back(it.value());
            else if (keepsRecordedDescriptionOrNumbers(it.value(), *record)) proven.push_back(it.value());
            else contradicted.push_back(it.value());
        }
        return proven;
    };
    bool givenByFile = false;
    for (const QString& to : idChanges) givenByFile = givenByFile || sameEcoNumber(to, r.recordedId);
    std::vector<int> proven = holdersOf(r.recordedId, givenByFile || !newId.isEmpty());
    // Without a record, a holder of the old ID and one of the new ID are
    // both named: either may be it (the ID line taken in and the freed ID
    // given to another, or not taken in and the new ID given to another).
    if (proven.empty() && !newId.isEmpty()) proven = holdersOf(newId, hasRecord || idChanges.contains(newId));
    if (proven.size() == 1 && unproven.empty()) {
        r.idHolders = proven;
        now = names.value(proven.front());
    } else {
        r.idHolders = proven;
        r.idHolders.insert(r.idHolders.end(), unproven.begin(), unproven.end());
        r.holdersUnproven = !unproven.empty() || (proven.empty() && !contradicted.empty());
        if (r.idHolders.empty()) r.idHolders = contradicted;
    }
    std::sort(r.idHolders.begin(), r.idHolders.end());
    r.idHolders.erase(std::unique(r.idHolders.begin(), r.idHolders.end()), r.idHolders.end());
    if (r.idHolders.size() != 1 || r.holdersUnproven) return;
    r.comp = r.idHolders.front();
    r.followed = now;
    r.idHolders.clear();
}

// The values of attributes the file sets, by the name it sets them under and
// the attribute (upper case): a component the schematic took such a line in
// for holds the file's value where the file recorded another.
using FileSets = QHash<QString, QHash<QString, QStringList>>;

// Component ci of the netlist as read holds `value` in `attr` (VALUE: its
// description, whole or as kept), or one of the values `alsoSet` lists.
bool holdsRecorded(int ci, const QString& attr, const QString& value, const QStringList* alsoSet) {
    const auto holds = [&](const QString& v) {
        if (isEcoValueAttr(attr)) return netlistCompValue(ci) == v || netlistHeldValue(ci, attr).value_or(QString()) == v;
        if (ecoPinNetKey(attr) || isEcoBlockNameKey(attr)) return ecoIdentityHeld(ci, attr) == v;
        QString own;
        if (!netlistAttrLine(netlistCompAttrs(ci), attr, own)) return v.trimmed().isEmpty();
        return sameEcoNumber(own, v);
    };
    if (holds(value)) return true;
    if (alsoSet)
        for (const QString& v : *alsoSet)
            if (holds(v)) return true;
    return false;
}

// Component ci is the one `identity` records: all of it (`whole`, each as
// recorded or as the file sets it), or its description or its numbers as
// recorded, not both changed (with `sets`, each may be as the file sets it
// too).
bool fitsIdentity(int ci, const QList<std::pair<QString, QString>>& identity, const QHash<QString, QStringList>* sets,
                  bool whole) {
    bool text = true, numbers = true, anyNumber = false;
    for (const auto& [attr, value] : identity) {
        const QStringList* also = nullptr;
        if (sets)
            if (const auto it = sets->constFind(attr.toUpper()); it != sets->cend()) also = &*it;
        const bool ok = holdsRecorded(ci, attr, value, also);
        if (isEcoValueAttr(attr)) text = ok;
        else {
            anyNumber = true;
            numbers = numbers && ok;
        }
    }
    return whole ? text && numbers : text || (anyNumber && numbers);
}

// The component a renaming was written for, found by the record the file
// keeps of it when its start name no longer reaches it (the schematic took
// the first renamings in, or renamed it since): by its recorded ID where the
// record has one (a parameter); else (a journal parameter, recorded by its
// description and numbers) the one component of the renamed kind, under a
// name the file has not moved, that holds the whole record. -1 when none or
// several, or when it already has `finalName`; *name gets its name now.
int componentByRecord(const QList<std::pair<QString, QString>>& identity, std::uint8_t kindOf,
                      const QHash<QString, int>& byName, const QSet<int>& moved, QString* name, const QString& fileId,
                      const QString& finalName, const QHash<QString, QStringList>* sets) {
    bool hasId = false, hasNumbers = false;
    for (const auto& [attr, value] : identity) {
        if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) hasId = true;
        else if (!isEcoValueAttr(attr)) hasNumbers = true;
    }
    if (hasId) return componentByRecordedId(identity, byName, moved, name, fileId, sets);
    // A description alone tells no component from another of its kind.
    if (!hasNumbers) return -1;
    const auto& comps = netlist().TblOpisComponentAll;
    int found = -1;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (moved.contains(it.value()) || comps[std::size_t(it.value())].KindComp != kindOf ||
            !fitsIdentity(it.value(), identity, nullptr, true))
            continue;
        if (found >= 0) return -1;
        found = it.value();
        *name = it.key();
    }
    // Already under the name the file gives it in the end: the schematic
    // took the renamings in, which the check tells; followed, it would be
    // renamed through the file's names once more.
    return found >= 0 && *name == finalName ? -1 : found;
}

// The line reaches no component: the one under its name is kept as the one
// it was written for not being, and `holders` are the ones it may be.
void reachesNone(EcoResolved& r, std::vector<int> holders) {
    r.moved = r.comp;
    r.comp = -1;
    r.idHolders = std::move(holders);
}

// A journal line: the net on pin 1 is a label the schematic renames at will
// (re-annotation shifts net names), so it never moves a line to another
// journal by itself nor chooses between journals of one description. The
// line goes to the named journal when it is the only one of the recorded
// description (as recorded or as the file sets it); a net that is not the
// recorded one is then told. It follows to another journal only when that
// one is the only one of the description and holds the recorded net too
// (the named one gone or described otherwise: renamed by the schematic).
// Else it goes to none, naming the journals of the description.
void followJournal(EcoResolved& r, const std::vector<std::pair<int, QString>>& journals,
                   const QHash<QString, QStringList>* sets) {
    QList<std::pair<QString, QString>> text;
    QString net;
    bool hasNet = false;
    for (const auto& [attr, value] : r.recordedIdentity) {
        if (isEcoValueAttr(attr)) text.append({attr, value});
        if (isEcoJournalNetKey(attr)) {
            net = value;
            hasNet = true;
        }
    }
    std::vector<int> described;
    for (const auto& [ci, at] : journals)
        if (text.isEmpty() || fitsIdentity(ci, text, sets, true)) described.push_back(ci);
    // The named journal as the file recorded it whole, description and net:
    // nothing the schematic did shows, and the program's own lines for one
    // of two journals of one description stay applicable.
    if (r.comp >= 0 && hasNet && std::find(described.begin(), described.end(), r.comp) != described.end() &&
        ecoIdentityHeld(r.comp, QString::fromUtf16(kEcoJournalNetKey)) == net)
        return;
    if (described.size() == 1 && described.front() == r.comp) {
        r.journalNetUnproven = hasNet && ecoIdentityHeld(r.comp, QString::fromUtf16(kEcoJournalNetKey)) != net;
        return;
    }
    if (described.size() == 1 && hasNet && ecoIdentityHeld(described.front(), QString::fromUtf16(kEcoJournalNetKey)) == net)
        for (const auto& [ci, at] : journals)
            if (ci == described.front()) {
                r.moved = r.comp;
                r.comp = ci;
                r.followed = at;
                return;
            }
    reachesNone(r, described);
    r.journalNetUnproven = true;
}

// A function block's line (its call number, from the function order) by
// what the block is: its function, its NUM when the file was written (or as
// the file sets it: the schematic may have taken the line in) and the nets on
// its pins. The named block keeps the line when its function and nets are
// as recorded; else the line follows to the one block that is the record
// whole (a schematic that swapped two blocks' names); else, its nets renamed
// by the schematic, the named block of the recorded function keeps it when
// no other block of the function is nearer the record; else it goes to none,
// naming the several that fit.
// `blocks` is filled on first use: the blocks by function and nets, since a
// file may number thousands of blocks of a large netlist.
using BlockIndex = QHash<QString, std::vector<int>>;
QString blockKey(const QList<std::pair<QString, QString>>& identity) {
    QStringList parts;
    for (const auto& [key, value] : identity)
        if (isEcoBlockNameKey(key) || ecoPinNetKey(key)) parts << key.toUpper() + QLatin1Char('=') + value;
    parts.sort();
    return parts.join(QLatin1Char('\x1f'));
}
void followBlock(EcoResolved& r, const QHash<QString, int>& byName, const FileSets& fileSets,
                 std::optional<BlockIndex>& blocks) {
    const auto found = fileSets.constFind(r.line.fields.at(0));
    const QHash<QString, QStringList>* sets = found == fileSets.cend() ? nullptr : &*found;
    // The named block is it when its function and nets are as recorded: its
    // NUM is the value the line sets, which the schematic may have changed
    // since (told as such, as any value the schematic changed).
    QList<std::pair<QString, QString>> what;
    for (const auto& pair : r.recordedIdentity)
        if (isEcoBlockNameKey(pair.first) || ecoPinNetKey(pair.first)) what.append(pair);
    if (r.comp >= 0 && fitsIdentity(r.comp, what, nullptr, true)) return;
    const auto& comps = netlist().TblOpisComponentAll;
    if (!blocks) {
        blocks.emplace();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].KindComp == kind::Function)
                (*blocks)[blockKey(ecoBlockIdentity(int(i)))].push_back(int(i));
    }
    std::vector<int> fit;
    for (int ci : blocks->value(blockKey(r.recordedIdentity)))
        if (byName.value(comps[std::size_t(ci)].compInst, -1) == ci && fitsIdentity(ci, r.recordedIdentity, sets, true))
            fit.push_back(ci);
    if (fit.empty() && r.comp >= 0) {
        // Net names are labels the schematic renames at will: the named
        // block with the recorded function is the one while no block is the
        // record whole and no other block of the function keeps as many of
        // the recorded nets on their pins (then which one, nothing tells).
        QList<std::pair<QString, QString>> function, nets;
        for (const auto& pair : what) (isEcoBlockNameKey(pair.first) ? function : nets).append(pair);
        const auto kept = [&](int ci) {
            int n = 0;
            for (const auto& [key, value] : nets)
                if (ecoIdentityHeld(ci, key) == value) ++n;
            return n;
        };
        if (!function.isEmpty() && fitsIdentity(r.comp, function, nullptr, true)) {
            const int own = kept(r.comp);
            std::vector<int> rivals{r.comp};
            for (std::size_t i = 0; i < comps.size(); ++i)
                if (int(i) != r.comp && comps[i].KindComp == kind::Function &&
                    byName.value(comps[i].compInst, -1) == int(i) && fitsIdentity(int(i), function, nullptr, true)) {
                    const int other = kept(int(i));
                    if (other > 0 && other >= own) rivals.push_back(int(i));
                }
            if (rivals.size() == 1) {
                r.blockNetsRenamed = true;
                return;
            }
            reachesNone(r, rivals);
            r.partly = true;
            return;
        }
    }
    if (fit.size() != 1) return reachesNone(r, fit);
    r.moved = r.comp;
    r.comp = fit.front();
    r.followed = comps[std::size_t(fit.front())].compInst;
}

// An attribute line recorded for a component without an ID by what that
// component is: applied to the one component of the same kind, under any
// name, that is it whole (each key as recorded, or as a line of the file
// sets it: the schematic may have taken that line in), so a name the
// schematic gave another one is never edited; else to the named one when
// only its description or only its numbers changed (as recorded: a file
// that reorders groups gives one group the NUM another one had) and no other
// one of the kind could be it by what the file recorded or sets; else to
// none. Several that could be it are named, never guessed between.
void followByIdentity(EcoResolved& r, const QHash<QString, int>& byName, const FileSets& fileSets) {
    const QString& name = r.line.fields.at(0);
    const auto found = fileSets.constFind(name);
    const QHash<QString, QStringList>* sets = found == fileSets.cend() ? nullptr : &*found;
    const auto& comps = netlist().TblOpisComponentAll;
    const auto want = r.comp >= 0 ? comps[std::size_t(r.comp)].KindComp : KindOfInstance(name);
    // The components of the kind, each once (the first of a name is the one
    // the lines reach).
    std::vector<std::pair<int, QString>> kindComps;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (comps[std::size_t(it.value())].KindComp == want) kindComps.push_back({it.value(), it.key()});
    std::sort(kindComps.begin(), kindComps.end());
    if (want == kind::Journal) {
        followJournal(r, kindComps, sets);
        return;
    }
    std::vector<int> whole;
    QString now;
    for (const auto& [ci, at] : kindComps) {
        if (!fitsIdentity(ci, r.recordedIdentity, sets, true)) continue;
        whole.push_back(ci);
        now = at;
    }
    if (whole.size() == 1 && whole.front() == r.comp) return;
    // Several: the named one still holding all of it as recorded, the only
    // one that does, is it (a file that swaps two groups' descriptions and
    // NUMs gives the other one what this one records).
    if (whole.size() > 1 && r.comp >= 0 && fitsIdentity(r.comp, r.recordedIdentity, nullptr, true) &&
        std::count_if(whole.begin(), whole.end(),
                      [&](int ci) { return fitsIdentity(ci, r.recordedIdentity, nullptr, true); }) == 1)
        return;
    if (whole.size() == 1) {
        r.moved = r.comp;
        r.comp = whole.front();
        r.followed = now;
        return;
    }
    // A group's NUM and a journal parameter's IDPRM are places in an order,
    // which any reordering gives to another one (a journal's pin-1 net goes
    // with the wiring): kept by its numbers alone, the named one is not
    // proved the one while there is another of its kind.
    bool textKept = false;
    for (const auto& [attr, value] : r.recordedIdentity)
        if (isEcoValueAttr(attr)) textKept = r.comp >= 0 && holdsRecorded(r.comp, attr, value, nullptr);
    const bool byPlaceAlone = !textKept && kindComps.size() > 1;
    if (whole.empty() && r.comp >= 0 && fitsIdentity(r.comp, r.recordedIdentity, nullptr, false)) {
        // Kept by its description alone (or its numbers alone, with no other
        // one of its kind), the named one is not proved it when another one
        // has the description or the numbers the file recorded or sets:
        // which of them, nothing tells, and both are named.
        std::vector<int> could{r.comp};
        for (const auto& [ci, at] : kindComps)
            if (ci != r.comp && fitsIdentity(ci, r.recordedIdentity, sets, false)) could.push_back(ci);
        if (could.size() == 1 && !byPlaceAlone) return;
        if (could.size() > 1) {
            std::sort(could.begin(), could.end());
            whole = could;
            r.partly = true;
        }
    }
    r.moved = r.comp;
    r.comp = -1;
    r.idHolders = whole;
}
}  // namespace


namespace {
// The IDs the file's own ID lines give a component that had another, as
// numbers where they are numbers ("0101" is 101), marked on every renaming
// whose record gives one of them.
void markIdsGivenByFile(std::vector<EcoResolved>& out) {
    const auto key = idKey;
    QSet<QString> given;
    for (const EcoResolved& r : out)
        if (r.whole && r.line.kind == EcoLine::Kind::Attribute && !r.recordedId.isEmpty() &&
            r.line.fields.at(1).compare(u"ID", Qt::CaseInsensitive) == 0 && !sameEcoNumber(r.recordedId, r.line.fields.at(2)))
            given.insert(key(r.line.fields.at(2)));
    if (given.isEmpty()) return;
    for (EcoResolved& r : out)
        for (const auto& [attr, value] : r.identity)
            if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) {
                r.idGiven = !value.trimmed().isEmpty() && given.contains(key(value));
                break;
            }
}

// A line without a record follows what the file's own records say of its
// component's name: the records of the lines of that name reach the
// component the file meant (the schematic renamed or swapped it since), and
// a name the records show on a component the file knew by another name is
// not this line's component.
void followRecordedSiblings(std::vector<EcoResolved>& out) {
    const auto& comps = netlist().TblOpisComponentAll;
    struct Reached {
        int comp = -1;
        int line = 0;
        bool split = false;  // the recorded lines of the name reach different components
        QString followed;
    };
    QHash<QString, Reached> byName;           // the file's name -> what its recorded lines reach
    struct Claim {
        QStringList names;  // the file's names for the component
        int line = 0;       // the first recorded line that reaches it
    };
    QHash<int, Claim> claimed;  // a component -> what the file's records call it
    const auto recordable = [](const EcoResolved& r) {
        return r.line.kind == EcoLine::Kind::Attribute && r.whole && r.retargeted.isEmpty() &&
               KindOfInstance(r.line.fields.at(0)) != kind::Attr;
    };
    // A renaming the program recorded (";# id"): the name it takes and the
    // one it gives are the file's names for the component its record reaches.
    const auto recordedRenaming = [](const EcoResolved& r) {
        return r.line.kind == EcoLine::Kind::Rename && r.whole && r.identityLine > 0;
    };
    // A name as the file means it at a line: a renaming of the file that
    // takes the name or gives it makes it another component's from there
    // on, so a line is known by the name and how many such renamings come
    // before it.
    // A renaming without a record of its own is known by the name it takes
    // (as the file means it there) and by the one it gives (as the lines
    // after it mean it): the recorded lines of either reach the component
    // it renames, or it would rename another one than the file's.
    std::vector<QString> named(out.size()), given(out.size());
    const auto bareRenaming = [](const EcoResolved& r) {
        return r.line.kind == EcoLine::Kind::Rename && r.whole && r.identityLine == 0 && !r.taken;
    };
    {
        QHash<QString, int> renamings;
        const auto key = [&](const QString& name) { return name + QChar(0) + QString::number(renamings.value(name)); };
        for (std::size_t k = 0; k < out.size(); ++k) {
            const EcoResolved& r = out[k];
            if (r.line.kind == EcoLine::Kind::Rename && r.whole) {
                const bool keyed = bareRenaming(r) || recordedRenaming(r);
                if (keyed) named[k] = key(r.line.fields.at(0));
                ++renamings[r.line.fields.at(0)];
                ++renamings[r.line.fields.at(1)];
                if (keyed) given[k] = key(r.line.fields.at(1));
            } else if (recordable(r)) {
                named[k] = r.line.fields.at(0) + QChar(0) + QString::number(renamings.value(r.line.fields.at(0)));
            }
        }
    }
    const auto reach = [&](const QString& key, const QString& name, const EcoResolved& r) {
        const auto it = byName.find(key);
        if (it == byName.end()) byName.insert(key, Reached{r.comp, r.number, false, r.followed});
        else if (it->comp != r.comp) it->split = true;
        if (r.comp < 0) return;
        Claim& c = claimed[r.comp];
        if (c.line == 0) c.line = r.number;
        if (!c.names.contains(name)) c.names << name;
    };
    for (std::size_t k = 0; k < out.size(); ++k) {
        const EcoResolved& r = out[k];
        if (recordedRenaming(r)) {
            reach(named[k], r.line.fields.at(0), r);
            reach(given[k], r.line.fields.at(1), r);
            continue;
        }
        // A renaming that goes on from a name the records gave the component
        // (the second step of a swap through a temporary name) gives it one
        // more of the file's names.
        if (r.line.kind == EcoLine::Kind::Rename && r.whole && r.comp >= 0) {
            const auto c = claimed.find(r.comp);
            if (c != claimed.end() && c->names.contains(r.line.fields.at(0)) && !c->names.contains(r.line.fields.at(1)))
                c->names << r.line.fields.at(1);
            continue;
        }
        if (!recordable(r) || (r.recordedId.isEmpty() && r.recordedIdentity.isEmpty())) continue;
        reach(named[k], r.line.fields.at(0), r);
    }
    if (byName.isEmpty()) return;
    // The component the schematic gives a name (-1: none).
    QHash<QString, int> holder;
    for (std::size_t i = comps.size(); i-- > 0;) holder.insert(comps[i].compInst, int(i));
    // A line whose name reaches no component now (the file's own renamings
    // moved it away): where the schematic gives the name to a component the
    // file's records know by other names only, the line was written for
    // another one, and it is not gone.
    const auto claimedOtherwise = [&](EcoResolved& r) {
        const QString& name = r.line.fields.at(0);
        const int h = holder.value(name, -1);
        const auto c = claimed.constFind(h);
        if (h < 0 || c == claimed.cend() || c->names.contains(name)) return false;
        r.bySibling = c->line;
        r.moved = h;
        return true;
    };
    QSet<int> renamedBefore;  // the components the file's renamings so far rename
    for (std::size_t k = 0; k < out.size(); ++k) {
        EcoResolved& r = out[k];
        if (bareRenaming(r) && r.comp < 0) {
            // Its name is in the schematic no more: where the records of the
            // name reach a component that does not have the name the file
            // gives (the schematic renamed it otherwise since), the renaming
            // was for that one, and it is not gone.
            for (const QString& name : {named[k], given[k]}) {
                const auto it = byName.constFind(name);
                if (it == byName.cend() || it->split || it->comp < 0 ||
                    comps[std::size_t(it->comp)].compInst == r.finalName)
                    continue;
                r.bySibling = it->line;
                break;
            }
            if (r.bySibling == 0) claimedOtherwise(r);
            continue;
        }
        if (bareRenaming(r)) {
            for (const QString& name : {named[k], given[k]}) {
                const auto it = byName.constFind(name);
                if (it == byName.cend() || (it->comp == r.comp && !it->split)) continue;
                r.bySibling = it->line;
                r.moved = r.comp;
                r.comp = -1;
                break;
            }
            // The component it renames is the one the records know by another
            // name (not moved by the file's own renamings before it): the
            // schematic gave this name to it since, and the file meant another.
            const QStringList& f = r.line.fields;
            if (r.comp >= 0 && !renamedBefore.contains(r.comp) && !byName.contains(named[k]) &&
                !byName.contains(given[k])) {
                const auto c = claimed.constFind(r.comp);
                if (c != claimed.cend() && !c->names.contains(f.at(0)) && !c->names.contains(f.at(1))) {
                    r.bySibling = c->line;
                    r.moved = r.comp;
                    r.comp = -1;
                }
            }
            if (r.moved >= 0) renamedBefore.insert(r.moved);
            if (r.comp >= 0) renamedBefore.insert(r.comp);
            continue;
        }
        if (r.line.kind == EcoLine::Kind::Rename && r.whole && r.comp >= 0) renamedBefore.insert(r.comp);
        if (!recordable(r) || r.wasLine > 0 || !r.recordedId.isEmpty() || !r.recordedIdentity.isEmpty()) continue;
        const QString& name = r.line.fields.at(0);
        if (const auto it = byName.constFind(named[k]); it != byName.cend()) {
            if (it->comp == r.comp && !it->split) continue;
            r.bySibling = it->line;
            r.moved = r.comp;
            if (it->split || it->comp < 0) {
                r.comp = -1;
                continue;
            }
            r.comp = it->comp;
            r.followed = it->followed.isEmpty() ? comps[std::size_t(it->comp)].compInst : it->followed;
        } else if (r.comp >= 0) {
            const auto c = claimed.constFind(r.comp);
            if (c == claimed.cend() || c->names.contains(name)) continue;
            r.bySibling = c->line;
            r.moved = r.comp;
            r.comp = -1;
        } else {
            claimedOtherwise(r);
        }
    }
}
}  // namespace

std::vector<EcoResolved> resolveEcoLines(const QStringList& lines) {
    std::vector<EcoResolved> out;
    const auto& comps = netlist().TblOpisComponentAll;
    // The names as the lines so far have left them: a renaming moves its component.
    QHash<QString, int> byName;
    byName.reserve(qsizetype(comps.size()));
    for (std::size_t i = comps.size(); i-- > 0;) byName.insert(comps[i].compInst, int(i));  // the first of a name wins
    EcoMark identity;  // the identity line just before, if any
    int identityLine = 0;
    EcoMark was;  // the was line just before, if any
    int wasLine = 0;
    // The IDs the file itself sets, by the name it gives: a schematic that
    // took such a line in holds the new ID under that name.
    QSet<int> moved;  // the components the file's renamings have moved so far
    // The name the file's renamings give in the end to what line k renames.
    std::vector<EcoLine> parsed;
    parsed.reserve(std::size_t(lines.size()));
    for (const QString& text : lines) parsed.push_back(parseEcoLine(text));
    // Found from the last line back, once: each renaming's final name is
    // the one the later renamings give the name it gives.
    const std::vector<QString> finals = ecoFinalNames(parsed);
    const auto finalName = [&](qsizetype k) { return finals[std::size_t(k)]; };
    QHash<QString, QString> fileIds;
    // The IDs the file changes, old -> new, by the ID line's own record (the
    // ID its component held when the file was written), and what the file
    // recorded of each renamed component, by its ID: a line recorded for the
    // old ID is for the component the schematic, taking the file in, gave
    // the new one.
    QHash<QString, QString> idChanges;
    QHash<QString, QList<std::pair<QString, QString>>> records;
    FileSets fileSets;
    // The values the file's recorded lines set, by the ID their records give.
    QHash<QString, QHash<QString, QStringList>> setsById;
    std::optional<BlockIndex> blocks;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const EcoLine& l = parsed[std::size_t(k)];
        if (l.kind == EcoLine::Kind::Blank) {
            if (const EcoMark m = parseEcoMark(lines.at(k)); m.kind == EcoMark::Kind::Identity) {
                QList<std::pair<QString, QString>> id;
                QString number;
                for (qsizetype f = 1; f + 1 < m.fields.size(); f += 2) {
                    id.append({m.fields.at(f), m.fields.at(f + 1)});
                    if (m.fields.at(f).compare(u"ID", Qt::CaseInsensitive) == 0) number = m.fields.at(f + 1).trimmed();
                }
                if (!number.isEmpty()) records.insert(number, id);
            }
        }
        if (l.kind != EcoLine::Kind::Attribute || l.fields.size() < 3) continue;
        if (k > 0)
            if (const EcoMark m = parseEcoMark(lines.at(k - 1));
                m.kind == EcoMark::Kind::Was && !m.id.isEmpty() && m.fields.at(0) == l.fields.at(0) &&
                m.fields.at(1).compare(l.fields.at(1), Qt::CaseInsensitive) == 0)
                setsById[idKey(m.id)][l.fields.at(1).toUpper()] << l.fields.at(2);
        // Only what a record of a component without an ID holds: a file of
        // a large netlist numbers every block.
        if (ecoKindRecordedByIdentity(KindOfInstance(l.fields.at(0))) ||
            (KindOfInstance(l.fields.at(0)) == kind::Function && k > 0 &&
             parseEcoMark(lines.at(k - 1)).kind == EcoMark::Kind::Was))
            fileSets[l.fields.at(0)][l.fields.at(1).toUpper()] << l.fields.at(2);
        if (l.fields.at(1).compare(u"ID", Qt::CaseInsensitive) != 0) continue;
        fileIds.insert(l.fields.at(0), l.fields.at(2).trimmed());
        if (k == 0) continue;
        const EcoMark m = parseEcoMark(lines.at(k - 1));
        if (m.kind == EcoMark::Kind::Was && m.fields.size() == 3 && m.fields.at(0) == l.fields.at(0) &&
            m.fields.at(1).compare(u"ID", Qt::CaseInsensitive) == 0 && !m.fields.at(2).trimmed().isEmpty() &&
            !sameEcoNumber(m.fields.at(2), l.fields.at(2))) {
            idChanges.insert(m.fields.at(2).trimmed(), l.fields.at(2).trimmed());
            // What the ID line's record says the component is, where no
            // renaming's record says it already.
            if (!m.identity.isEmpty() && !records.contains(m.fields.at(2).trimmed()))
                records.insert(m.fields.at(2).trimmed(), m.identity);
        }
    }
    for (qsizetype k = 0; k < lines.size(); ++k) {
        EcoResolved r;
        r.number = int(k) + 1;
        r.line = parseEcoLine(lines.at(k));
        const EcoLine::Kind kind = r.line.kind;
        if (kind == EcoLine::Kind::Blank) {
            if (const EcoMark m = parseEcoMark(lines.at(k)); m.kind == EcoMark::Kind::Identity) {
                identity = m;
                identityLine = r.number;
            } else if (m.kind == EcoMark::Kind::Was) {
                was = m;
                wasLine = r.number;
            }
        } else {
            // The value it replaced, recorded for this very attribute line.
            if (kind == EcoLine::Kind::Attribute && wasLine > 0 && r.line.fields.size() >= 2 &&
                was.fields.at(0) == r.line.fields.at(0) &&
                was.fields.at(1).compare(r.line.fields.at(1), Qt::CaseInsensitive) == 0) {
                r.wasLine = wasLine;
                if (was.fields.size() == 3) r.was = was.fields.at(2);
                // An ID line is recorded for the ID its value replaces: the
                // ID the component held when the file was written.
                if (r.line.fields.at(1).compare(u"ID", Qt::CaseInsensitive) != 0) r.recordedId = was.id;
                else if (r.was && !r.was->trimmed().isEmpty()) r.recordedId = r.was->trimmed();
                if (r.recordedId.isEmpty()) r.recordedIdentity = was.identity;
            }
            wasLine = 0;
            if (kind == EcoLine::Kind::Rename && identityLine > 0 && !r.line.fields.isEmpty() &&
                identity.fields.front() == r.line.fields.front()) {
                for (qsizetype f = 1; f + 1 < identity.fields.size(); f += 2)
                    r.identity.append({identity.fields.at(f), identity.fields.at(f + 1)});
                r.identityLine = identityLine;
                for (const auto& [attr, value] : r.identity)
                    if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) {
                        r.fileId = idChanges.value(value.trimmed());
                        r.idSets = setsById.value(idKey(value));
                    }
            }
            identityLine = 0;
        }
        if (kind == EcoLine::Kind::Rename || kind == EcoLine::Kind::Attribute) {
            const QStringList& f = r.line.fields;
            const bool rename = kind == EcoLine::Kind::Rename;
            r.whole = f.size() >= (rename ? 2 : 3) && !f[0].isEmpty() && !f[1].isEmpty() && r.line.stray.isEmpty();
            if (r.whole) {
                r.comp = byName.value(f[0], -1);
                if (r.comp < 0 && !rename && KindOfInstance(f[0]) == kind::Attr) {
                    r.comp = attributeComponentFor(f[1]);
                    if (r.comp >= 0) r.retargeted = f[0];
                }
                if (!rename && !r.recordedId.isEmpty()) followById(r, byName, fileIds, idChanges, records);
                else if (!rename && !r.recordedIdentity.isEmpty() && isBlockRecord(r.recordedIdentity))
                    followBlock(r, byName, fileSets, blocks);
                else if (!rename && !r.recordedIdentity.isEmpty()) followByIdentity(r, byName, fileSets);
                QString from = f[0];
                if (rename) r.finalName = finalName(k);
                if (r.comp < 0 && rename && !r.identity.isEmpty()) {
                    r.comp = componentByRecord(r.identity, KindOfInstance(f[0]), byName, moved, &from, r.fileId,
                                               r.finalName, &r.idSets);
                    if (r.comp >= 0) r.followed = from;
                } else if (rename && !r.identity.isEmpty() && !moved.contains(r.comp)) {
                    // The name is on another component now (the schematic
                    // renamed the one it was written for and gave its old
                    // name to another): followed by ID, unless the component
                    // already has the name the file gives it (the schematic
                    // took the renaming in, which the check refuses).
                    const QString own = netlistCompId(r.comp);
                    QString id;
                    for (const auto& [attr, value] : r.identity)
                        if (attr.compare(u"ID", Qt::CaseInsensitive) == 0) id = value.trimmed();
                    QString now;
                    const int holder = !own.isEmpty() && !id.isEmpty() && !sameEcoNumber(own, id)
                                           ? componentByRecordedId(r.identity, byName, moved, &now, r.fileId, &r.idSets)
                                           : -1;
                    if (holder >= 0 && now != r.finalName) {
                        r.moved = r.comp;
                        r.comp = holder;
                        from = now;
                        r.followed = now;
                    }
                }
                r.taken = rename && r.comp >= 0 && f[1] != from && byName.contains(f[1]);
                if (rename && r.comp >= 0 && !r.taken) {
                    byName.remove(from);
                    byName.insert(f[1], r.comp);
                    moved.insert(r.comp);
                }
            }
        }
        out.push_back(std::move(r));
    }
    followRecordedSiblings(out);
    markIdsGivenByFile(out);
    return out;
}


}  // namespace movra
