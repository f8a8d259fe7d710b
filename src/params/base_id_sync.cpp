/*
 * Compares the netlist's Base ID list (BaseIDNet) with the working list (BaseIDWork), pairs their
 * entries and moves IDs or data between them for the synchronisation window. compare() rebuilds
 * the pairing marks that tick(), walk() and partner() read, and every editing method ends with
 * compare() so those marks describe the lists as they now stand. Edits to the working list call
 * NoteBaseIDWorkChanged so that SaveBaseIDFile treats the list as filled by this project. A
 * netlist ID change is mirrored into model().TblParam at the same index.
 */
#include "params/base_id_sync.h"

#include <algorithm>
#include <set>

#include "compiler/param_builder.h"
#include "core/project_model.h"
#include "lang/lang_lookups.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// True only for an index in [0, size); a negative index is rejected before it is cast to size_t.
bool inside(std::size_t size, int i) { return i >= 0 && std::size_t(i) < size; }

// The pairs of two selections: entry first + j of each for j below the
// shorter length.
template <typename F>
void forEachPair(BaseIDRange a, BaseIDRange b, F f) {
    // With a of length 3 and b of length 5, f sees (a.first, b.first) through (a.first + 2,
    // b.first + 2); the rest of the longer selection is ignored.
    const int n = std::min(a.length(), b.length());
    for (int j = 0; j < n; ++j) f(a.first + j, b.first + j);
}

// The differences text comes from BaseIDDifferences and so ends with ", ", directly before the
// "!".
QString moveQuestion(const QString& differences, const QString& operation) {
    return QStringLiteral(u"В выделенных областях есть несовпадение критериев параметра: ") + differences +
           QStringLiteral(u"! Подтверждаете операцию ") + operation + QStringLiteral("? ");
}

// Only "Да" confirms; any other answer counts as a refusal.
bool confirm(const QString& question) {
    return dialogs().messageBox(question, mainCaption(), mb::YesNo | mb::IconError) == id::Yes;
}

// FreeBaseIDNet kept up to date while the generation changes the netlist's
// IDs one by one, so that generating a long list is not quadratic.
class FreeNetIDs {
public:
    // Counts how many netlist entries carry each ID in 0..n-1; IDs outside that range are ignored,
    // as FreeBaseIDNet ignores them. For IDs {0, 0, 7} with n = 3 the counts are [2, 0, 0], free
    // is {1, 2} and lowest() is 1.
    explicit FreeNetIDs(const std::vector<TBaseIDParam>& net) : n_(int(net.size())), count_(net.size(), 0) {
        for (const TBaseIDParam& e : net)
            if (e.ID >= 0 && e.ID < n_) ++count_[std::size_t(e.ID)];
        for (int v = 0; v < n_; ++v)
            if (count_[std::size_t(v)] == 0) free_.insert(v);
    }
    // n when every ID in 0..n-1 is taken, the same answer FreeBaseIDNet gives.
    int lowest() const { return free_.empty() ? n_ : *free_.begin(); }
    // Moves one entry from ID `from` to ID `to`; `from` must be the ID that entry was counted
    // under, or the counts drift.
    void change(std::int32_t from, std::int32_t to) {
        if (from == to) return;
        add(from, -1);
        add(to, +1);
    }

private:
    // Only the crossing of zero changes the free set: a count leaving zero takes the ID out, a
    // count reaching zero puts it back.
    void add(std::int32_t id, int delta) {
        if (id < 0 || id >= n_) return;
        int& c = count_[std::size_t(id)];
        const bool wasFree = c == 0;
        c += delta;
        if (wasFree && c > 0) free_.erase(id);
        if (!wasFree && c == 0) free_.insert(id);
    }
    int n_;
    std::vector<int> count_;
    std::set<int> free_;
};

}  // namespace

// True when at least one criterion is ticked; tick() uses this to decide whether the counters and
// walkers mean anything.
bool BaseIDFilters::anyCriterion() const {
    const BaseIDCriteria& c = criteria;
    return c.id || c.name || c.min || c.max || c.flags || c.mask || c.version;
}

bool BaseIDFilters::allCriteria() const {
    const BaseIDCriteria& c = criteria;
    return c.id && c.name && c.min && c.max && c.flags && c.mask && c.version;
}

void BaseIDFilters::setAll(bool on) {
    BaseIDCriteria& c = criteria;
    c.id = c.name = c.min = c.max = c.flags = c.mask = c.version = on;
}

// Each differing field adds its word followed by ", "; the result is empty when all seven agree.
// Names are compared through SameTrimmedWideText, and VariantMask is not compared.
QString BaseIDDifferences(const TBaseIDParam& a, const TBaseIDParam& b) {
    QString t;
    if (a.ID != b.ID) t += QStringLiteral(" ID, ");
    if (!SameTrimmedWideText(a.Name, b.Name)) t += QStringLiteral(u" наименования, ");
    if (a.Flags != b.Flags) t += QStringLiteral(u" флага, ");
    if (a.Min != b.Min) t += QStringLiteral(u" мин, ");
    if (a.Max != b.Max) t += QStringLiteral(u" мах, ");
    if (a.Mask != b.Mask) t += QStringLiteral(u" маски, ");
    if (a.Version != b.Version) t += QStringLiteral(u" версии, ");
    return t;
}

// Columns 1 to 8; any other column, including 0, is empty. Hex values are eight upper-case digits,
// so ID 26 shows as "0000001A" and ID -1, cast to 32 bits, as "FFFFFFFF".
QString BaseIDCellText(const TBaseIDParam& e, int column, bool decimalIDs, bool typeDigits) {
    const auto hex8 = [](std::uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); };
    switch (column) {
        case 1: return decimalIDs ? QString::number(e.ID) : hex8(std::uint32_t(e.ID));
        case 2: return e.Name;
        case 3: return QString::number(e.Min);
        case 4: return QString::number(e.Max);
        case 5: return hex8(e.Flags);
        case 6: return hex8(e.Mask);
        case 7: return QString::number(e.Version);
        case 8: return VariantMaskText(e.VariantMask, typeDigits);
        default: return QString();
    }
}

// -1 for a working index outside the list or one with no netlist partner.
int BaseIDSync::netPartnerOf(int workIndex) const {
    return inside(netOfBase_.size(), workIndex) ? netOfBase_[std::size_t(workIndex)] : -1;
}

// Starts from all marks cleared and then pairs each netlist entry with its first agreeing working
// entry. With filters.compare off, FindBaseIDMatches returns -1 for every entry, so nothing is
// paired.
void BaseIDSync::compare() {
    const BaseIDState& s = baseID();
    matchedNet_ = matchedBase_ = 0;
    baseMarks_.assign(s.BaseIDWork.size(), 0);
    netOfBase_.assign(s.BaseIDWork.size(), -1);
    netMarks_.assign(s.BaseIDNet.size(), 0);
    pairs_.assign(s.BaseIDNet.size(), {-1, -1});
    // The first agreeing working entry of every netlist entry, keyed once.
    const std::vector<int> first = FindBaseIDMatches(filters.compare, filters.criteria);
    for (std::size_t k = 0; k < first.size(); ++k) {
        const int p = first[k];
        // A later agreeing working entry is not looked for.
        if (p < 0 || baseMarks_[std::size_t(p)]) continue;
        // An earlier netlist entry takes the working entry, so a later netlist entry with the same
        // key stays unpaired.
        baseMarks_[std::size_t(p)] = 1;
        netMarks_[k] = 1;
        netOfBase_[std::size_t(p)] = int(k);
        // Stored as (working index, netlist index); partner() on the netlist side reads .first.
        pairs_[k] = {p, int(k)};
    }
    // Each pairing sets exactly one netlist mark and one working mark, so both counts come out
    // equal.
    matchedNet_ = int(std::count(netMarks_.begin(), netMarks_.end(), 1));
    matchedBase_ = int(std::count(baseMarks_.begin(), baseMarks_.end(), 1));
}

// Derives the window's enabled states and labels from the list sizes and the counts of the last
// compare(); it does not compare itself, and it clears those counts when comparison is off or no
// criterion is ticked.
BaseIDTimerView BaseIDSync::tick() {
    const BaseIDState& s = baseID();
    const int net = int(s.BaseIDNet.size());
    const int work = int(s.BaseIDWork.size());
    BaseIDTimerView v;
    // Generation only fills an empty working list from a non-empty netlist.
    v.generate = work == 0 && net > 0;
    v.moveIDs = v.moveData = work > 0 && net > 0;
    v.netSelectAll = v.netReset = net > 0;
    v.baseSelectAll = v.baseReset = v.baseDelete = work > 0;
    v.add = true;
    v.netNorm = v.baseNorm = QStringLiteral(u"Норма");
    v.netDiff = v.baseDiff = QStringLiteral(u"Отличие");
    if (!filters.compare) {
        matchedNet_ = matchedBase_ = 0;
        v.countersShown = false;
        return v;
    }
    const bool any = filters.anyCriterion();
    // The walkers only make sense for a comparison on some criterion.
    if (any) {
        v.netUnpairedWalk = matchedNet_ < net;
        v.netPairedWalk = matchedNet_ > 0;
        v.baseUnpairedWalk = matchedBase_ < work;
        v.basePairedWalk = matchedBase_ > 0;
    } else {
        matchedNet_ = matchedBase_ = 0;
    }
    // A count is shown unless both the count and the list size are zero: with an empty netlist the
    // labels stay "Норма" and "Отличие".
    if (any && !(matchedNet_ == 0 && net == 0)) {
        v.netNorm = QStringLiteral(u"Норма(%1)").arg(matchedNet_);
        v.netDiff = QStringLiteral(u"Отличие(%1)").arg(net - matchedNet_);
    }
    if (any && !(matchedBase_ == 0 && work == 0)) {
        v.baseNorm = QStringLiteral(u"Норма(%1)").arg(matchedBase_);
        v.baseDiff = QStringLiteral(u"Отличие(%1)").arg(work - matchedBase_);
    }
    v.countersShown = true;
    return v;
}

// Works only with a non-empty netlist and an empty file list; otherwise it just recompares and
// returns false. Each netlist entry yields the working entry at the same index, with every field
// copied and the ID settled as below.
bool BaseIDSync::generate() {
    BaseIDState& s = baseID();
    if (s.BaseIDNet.empty() || !s.BaseIDFile.empty()) {
        compare();
        return false;
    }
    auto& tbl = model().TblParam;
    auto& net = s.BaseIDNet;
    auto& work = s.BaseIDWork;
    work.resize(net.size());
    FreeNetIDs freeIDs(net);
    for (std::size_t i = 0; i < net.size(); ++i) {
        TBaseIDParam& n = net[i];
        TBaseIDParam& w = work[i];
        // Null when the parameter table is shorter than the netlist; the format then comes from
        // the netlist entry's own flags.
        TParam* p = i < tbl.size() ? &tbl[i] : nullptr;
        w.Name = n.Name;
        const std::uint32_t format = (p ? p->FLGPRM : n.Flags) & flg::FormatMask;
        // The second word of a 32-bit value shares the ID of its first word;
        // the first parameter has none before it and gets a free ID.
        if (format == 0 && i > 0 && p) {
            // The previous parameter's ID was already settled in the previous iteration.
            const std::int32_t id = tbl[i - 1].ID;
            p->ID = id;
            freeIDs.change(n.ID, id);
            n.ID = id;
            w.ID = id;
        } else {
            // Only a zero ID is replaced, and non-zero IDs are kept as they are. For IDs {0, 0, 7}
            // the first entry gets 1, and change(0, 1) frees nothing, since the second entry still
            // holds 0; that entry then gets 2.
            if (n.ID == 0) {
                const std::int32_t id = freeIDs.lowest();
                freeIDs.change(n.ID, id);
                n.ID = id;
            }
            w.ID = n.ID;
            if (p) p->ID = w.ID;
        }
        w.Flags = n.Flags;
        w.Min = n.Min;
        w.Max = n.Max;
        w.Mask = n.Mask;
        w.Version = n.Version;
        w.VariantMask = n.VariantMask;
    }
    // Marks the working list as filled and unsaved, so a later SaveBaseIDFile writes it.
    NoteBaseIDWorkChanged();
    compare();
    return true;
}

// Only the first valid pair that differs is described; empty when every pair agrees or no pair
// lies inside both lists, and then moveIDs asks nothing.
QString BaseIDSync::moveIDsQuestion(BaseIDRange base, BaseIDRange net) const {
    const BaseIDState& s = baseID();
    QString differences;
    forEachPair(base, net, [&](int b, int k) {
        if (!differences.isEmpty() || !inside(s.BaseIDWork.size(), b) || !inside(s.BaseIDNet.size(), k)) return;
        differences = BaseIDDifferences(s.BaseIDWork[std::size_t(b)], s.BaseIDNet[std::size_t(k)]);
    });
    return differences.isEmpty() ? QString() : moveQuestion(differences, QStringLiteral(u"перенос ID"));
}

QString BaseIDSync::moveDataQuestion(BaseIDRange net, BaseIDRange base) const {
    const BaseIDState& s = baseID();
    QString differences;
    forEachPair(net, base, [&](int k, int b) {
        if (!differences.isEmpty() || !inside(s.BaseIDWork.size(), b) || !inside(s.BaseIDNet.size(), k)) return;
        const TBaseIDParam& n = s.BaseIDNet[std::size_t(k)];
        const TBaseIDParam& w = s.BaseIDWork[std::size_t(b)];
        // Either the ID or the name identifies the parameter; the data must agree.
        const bool agree = (n.ID == w.ID || SameTrimmedWideText(n.Name, w.Name)) && n.Flags == w.Flags &&
                           n.Min == w.Min && n.Max == w.Max && n.Mask == w.Mask && n.Version == w.Version;
        if (!agree) differences = BaseIDDifferences(w, n);
    });
    return differences.isEmpty() ? QString() : moveQuestion(differences, QStringLiteral(u"переноса данных"));
}

// Copies each working ID onto its paired netlist entry and onto the parameter at the netlist
// index, and merges the netlist's variant bits into the working entry. Returns false only when the
// user refused the question.
bool BaseIDSync::moveIDs(BaseIDRange base, BaseIDRange net) {
    if (const QString q = moveIDsQuestion(base, net); !q.isEmpty() && !confirm(q)) return false;
    BaseIDState& s = baseID();
    auto& tbl = model().TblParam;
    bool changed = false;
    forEachPair(base, net, [&](int b, int k) {
        if (!inside(s.BaseIDWork.size(), b) || !inside(s.BaseIDNet.size(), k)) return;
        TBaseIDParam& w = s.BaseIDWork[std::size_t(b)];
        TBaseIDParam& n = s.BaseIDNet[std::size_t(k)];
        n.ID = w.ID;
        w.VariantMask |= n.VariantMask;
        if (inside(tbl.size(), k)) tbl[std::size_t(k)].ID = w.ID;
        changed = true;
    });
    if (changed) NoteBaseIDWorkChanged();
    compare();
    return true;
}

// Copies the name and data of each netlist entry onto its paired working entry, keeping the
// working ID, and merges the variant bits.
bool BaseIDSync::moveData(BaseIDRange net, BaseIDRange base) {
    if (const QString q = moveDataQuestion(net, base); !q.isEmpty() && !confirm(q)) return false;
    BaseIDState& s = baseID();
    bool changed = false;
    forEachPair(net, base, [&](int k, int b) {
        if (!inside(s.BaseIDWork.size(), b) || !inside(s.BaseIDNet.size(), k)) return;
        TBaseIDParam& w = s.BaseIDWork[std::size_t(b)];
        const TBaseIDParam& n = s.BaseIDNet[std::size_t(k)];
        w.Flags = n.Flags;
        w.Min = n.Min;
        w.Max = n.Max;
        w.Mask = n.Mask;
        w.Version = n.Version;
        w.Name = n.Name;
        w.VariantMask |= n.VariantMask;
        changed = true;
    });
    if (changed) NoteBaseIDWorkChanged();
    compare();
    return true;
}

// Clears the selected netlist IDs (first..last inclusive) and the parameter IDs at the same
// indexes. The working list is untouched, so it is not marked changed.
void BaseIDSync::resetNetIDs(BaseIDRange net) {
    BaseIDState& s = baseID();
    auto& tbl = model().TblParam;
    for (int k = net.first; k <= net.last; ++k) {
        if (!inside(s.BaseIDNet.size(), k)) continue;
        s.BaseIDNet[std::size_t(k)].ID = 0;
        if (inside(tbl.size(), k)) tbl[std::size_t(k)].ID = 0;
    }
    compare();
}

void BaseIDSync::resetBaseIDs(BaseIDRange base) {
    BaseIDState& s = baseID();
    bool changed = false;
    // Only the working entries: the parameter at the same index is in
    // general another parameter, whose ID is not the user's to clear here.
    for (int b = base.first; b <= base.last; ++b) {
        if (!inside(s.BaseIDWork.size(), b)) continue;
        s.BaseIDWork[std::size_t(b)].ID = 0;
        changed = true;
    }
    if (changed) NoteBaseIDWorkChanged();
    compare();
}

// The new entry takes the lowest ID from 1 not in the working list; the index returned is that of
// the appended entry.
int BaseIDSync::addEntry() {
    TBaseIDParam e;
    e.ID = FreeBaseIDFile();
    auto& work = baseID().BaseIDWork;
    work.push_back(std::move(e));
    NoteBaseIDWorkChanged();
    compare();
    return int(work.size()) - 1;
}

bool BaseIDSync::deleteEntry(int index) {
    auto& work = baseID().BaseIDWork;
    if (!inside(work.size(), index)) return false;
    // Only an entry with a non-zero ID needs confirming before it is erased.
    if (work[std::size_t(index)].ID != 0 &&
        dialogs().messageBox(QStringLiteral(u"ID параметра занят! Подтверждаете удаление параметра из базы ID? "),
                             mainCaption(), mb::YesNo | mb::IconError) != id::Yes)
        return false;
    work.erase(work.begin() + index);
    NoteBaseIDWorkChanged();
    compare();
    return true;
}

// Copies only the common prefix of the parameter table and the netlist. It does not call
// compare(), so the marks stay as they were until the next compare.
void BaseIDSync::refreshNetFromParams() {
    const auto& tbl = model().TblParam;
    auto& net = baseID().BaseIDNet;
    const int type = model().ProjectNastr.IndexProj;
    const std::size_t n = std::min(tbl.size(), net.size());
    for (std::size_t i = 0; i < n; ++i) CopyParamToBaseID(tbl[i], type, net[i]);
}

// Searches strictly past `from` toward the chosen end for an entry with the wanted mark. An
// out-of-range `from` is clamped: upward from n or beyond starts at the last entry, downward from
// -1 or below starts at 0. Returns -1 when no entry qualifies.
int BaseIDSync::walk(BaseIDSide side, bool paired, int from, bool up) const {
    const std::vector<char>& marks = side == BaseIDSide::Net ? netMarks_ : baseMarks_;
    const int n = int(marks.size());
    const char want = paired ? 1 : 0;
    if (up) {
        for (int i = std::min(from, n) - 1; i >= 0; --i)
            if (marks[std::size_t(i)] == want) return i;
    } else {
        for (int i = std::max(from, -1) + 1; i < n; ++i)
            if (marks[std::size_t(i)] == want) return i;
    }
    return -1;
}

// The working side gives the paired netlist index and the netlist side the paired working index;
// each is -1 when unpaired or out of range.
int BaseIDSync::partner(BaseIDSide side, int index) const {
    if (side == BaseIDSide::Base) return netPartnerOf(index);
    return inside(pairs_.size(), index) ? pairs_[std::size_t(index)].first : -1;
}

}  // namespace movra
