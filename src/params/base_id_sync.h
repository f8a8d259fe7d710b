#pragma once
// The synchronisation of the netlist's Base ID list (BaseIDNet) with the
// working list (BaseIDWork): the comparison on the criteria the user ticks,
// with its marks, pairs and counters; the moves of IDs and data between the
// lists; generating, resetting, adding and deleting Base ID entries; the
// walkers over paired and unpaired entries; and what the window's timer
// shows. Works on the lists in place; the window is a view over them.
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "params/base_id.h"

namespace movra {

// The comparison's switches: "Сравнение NET с Base ID" and the seven criteria.
struct BaseIDFilters {
    bool compare = false;
    BaseIDCriteria criteria;
    bool anyCriterion() const;
    bool allCriteria() const;
    void setAll(bool on);
};

// A range of entries selected in a grid, first..last inclusive (0-based
// entry indexes; a grid row r shows entry r - 1).
struct BaseIDRange {
    int first = 0;
    int last = -1;
    int length() const { return last >= first ? last - first + 1 : 0; }
    static BaseIDRange single(int i) { return {i, i}; }
};

enum class BaseIDSide { Net, Base };

// What the 1 s timer writes: the enabled buttons, the counter panels and
// whether the counters and walkers are shown.
struct BaseIDTimerView {
    bool generate = false;    // "Сформировать Base ID"
    bool moveIDs = false;     // "  << ID "
    bool moveData = false;    // "  Dann... >> "
    bool netSelectAll = false, netReset = false;
    bool baseSelectAll = false, baseReset = false, baseDelete = false;
    bool add = true;          // "+ ID"
    bool netPairedWalk = false, netUnpairedWalk = false;
    bool basePairedWalk = false, baseUnpairedWalk = false;
    bool countersShown = false;  // panels and the eight walking buttons
    QString netNorm, netDiff, baseNorm, baseDiff;
};

class BaseIDSync {
public:
    BaseIDFilters filters;

    // The last comparison: a mark per entry of each list, the pair of every
    // netlist entry (working index, netlist index) or (-1, -1), and the
    // netlist partner of every working entry (-1 when unpaired).
    const std::vector<char>& netMarks() const { return netMarks_; }
    const std::vector<char>& baseMarks() const { return baseMarks_; }
    const std::vector<std::pair<int, int>>& pairs() const { return pairs_; }
    int netPartnerOf(int workIndex) const;
    int matchedNet() const { return matchedNet_; }
    int matchedBase() const { return matchedBase_; }

    // Pairs every netlist entry with the first working entry that agrees on
    // the ticked criteria, when that entry is not paired already.
    void compare();

    // The timer's tick: enables, counters, panel texts. Zeroes the counts
    // when the comparison is off or no criterion is ticked.
    BaseIDTimerView tick();

    // "Сформировать Base ID": a working list made from the netlist's, with a
    // free ID for every parameter without one, written back into TblParam.
    // Only when the netlist list holds entries and no Base ID file was read;
    // true when it generated.
    bool generate();

    // The question a move asks about the first pair that does not agree,
    // empty when every pair inside both lists agrees.
    QString moveIDsQuestion(BaseIDRange base, BaseIDRange net) const;
    QString moveDataQuestion(BaseIDRange net, BaseIDRange base) const;
    // "  << ID ": IDs of the selected working entries into the selected
    // netlist entries and their parameters. "  Dann... >> ": the data of the
    // selected netlist entries into the selected working entries. Each asks
    // through Dialogs when a pair does not agree; false when the user said No.
    bool moveIDs(BaseIDRange base, BaseIDRange net);
    bool moveData(BaseIDRange net, BaseIDRange base);

    // "Сброс ID" of each side: the IDs of the selected entries become 0 (on
    // the netlist side in TblParam too).
    void resetNetIDs(BaseIDRange net);
    void resetBaseIDs(BaseIDRange base);

    // "+ ID": appends a working entry with a free ID; its index.
    int addEntry();
    // "- ID": deletes working entry `index`, asking first when it holds an
    // ID; false when nothing was deleted.
    bool deleteEntry(int index);

    // The window's activation: every field of each netlist entry anew from
    // its parameter, its ID included (an ID edited in the table shows here).
    static void refreshNetFromParams();

    // The nearest entry above (up) or below `from` whose mark is set
    // (paired) or clear; -1 when there is none.
    int walk(BaseIDSide side, bool paired, int from, bool up) const;
    // The other list's partner of a paired entry, -1 when unpaired.
    int partner(BaseIDSide side, int index) const;

private:
    std::vector<char> netMarks_, baseMarks_;
    std::vector<std::pair<int, int>> pairs_;
    std::vector<int> netOfBase_;
    int matchedNet_ = 0, matchedBase_ = 0;
};

// The names of the criteria on which two entries differ, in the question's
// order (" ID, ", " наименования, ", " флага, ", " мин, ", " мах, ",
// " маски, ", " версии, "), concatenated.
QString BaseIDDifferences(const TBaseIDParam& a, const TBaseIDParam& b);

// The text of a cell of the grids' columns 1..8 for an entry.
QString BaseIDCellText(const TBaseIDParam& e, int column, bool decimalIDs, bool typeDigits);

}  // namespace movra
