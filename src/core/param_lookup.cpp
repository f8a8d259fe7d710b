/*
 * Answers parameter look-ups with a fresh linear scan of model().TblParam on every call.
 * ParamIndexSnapshot instead indexes a table once and does not follow later edits. The base-slot
 * functions match a parameter's code against each MassBaseSpo slot, then read the slot's value
 * list or write BaseSpoValue. The bit helpers address words lying below a base word.
 */
#include "core/param_lookup.h"

#include <stdexcept>

namespace movra {

namespace {

bool inByteRange(int v) { return v >= 0 && v <= 255; }

// The table is edited in place by the windows (group, number, ID), so the
// look-ups scan it rather than keep an index that could go stale.
const TParam* findGrNum(int group, int number, int* index = nullptr) {
    // Rejected before narrowing to uint8_t, where 256 would wrap to 0 and match group 0.
    if (!inByteRange(group) || !inByteRange(number)) return nullptr;
    const auto g = std::uint8_t(group);
    const auto n = std::uint8_t(number);
    const auto& tbl = model().TblParam;
    const std::size_t size = tbl.size();
    for (std::size_t i = 0; i < size; ++i) {
        const TParam& p = tbl[i];
        if (p.IDGR == g && p.IDPRM == n) {
            // Written only on a match, so IndexPrmGrNum's -1 survives a miss.
            if (index) *index = int(i);
            return &p;
        }
    }
    return nullptr;
}

const TParam* findID(std::int32_t id) {
    for (const TParam& p : model().TblParam)
        if (p.ID == id) return &p;
    return nullptr;
}

}  // namespace

int IndexPrmGrNum(int group, int number) {
    int index = -1;
    findGrNum(group, number, &index);
    return index;
}

void GetNamePrmGrNum(int group, int number, QString& text) {
    const TParam* p = findGrNum(group, number);
    text = p ? p->Name : QString();
}

void GetTextPrmGrNum(int group, int number, QString& text) {
    const TParam* p = findGrNum(group, number);
    text = p ? p->FullName : QString();
}

QString GetNamePrmGrNum(int group, int number) {
    QString s;
    GetNamePrmGrNum(group, number, s);
    return s;
}

QString GetTextPrmGrNum(int group, int number) {
    QString s;
    GetTextPrmGrNum(group, number, s);
    return s;
}

std::int32_t GetIDPrmGrNum(int group, int number) {
    const TParam* p = findGrNum(group, number);
    return p ? p->ID : 0;
}

std::int32_t GetIDPrmGrNum2(int group, int number) { return GetIDPrmGrNum(group, number); }

void GetNamePrmID(std::int32_t id, QString& text) {
    const TParam* p = findID(id);
    text = p ? p->Name : QString();
}

void GetTextPrmID(std::int32_t id, QString& text) {
    const TParam* p = findID(id);
    text = p ? p->FullName : QString();
}

QString GetNamePrmID(std::int32_t id) {
    QString s;
    GetNamePrmID(id, s);
    return s;
}

QString GetTextPrmID(std::int32_t id) {
    QString s;
    GetTextPrmID(id, s);
    return s;
}

std::uint8_t GetGrPrmID(std::int32_t id) {
    const TParam* p = findID(id);
    return p ? p->IDGR : 255;
}

std::uint8_t GetNumPrmID(std::int32_t id) {
    const TParam* p = findID(id);
    return p ? p->IDPRM : 255;
}

// One slot per group/number pair, 65536 in all, starting at -1; group 3, number 7 sits at 3*256+7
// = 775.
ParamIndexSnapshot::ParamIndexSnapshot(const std::vector<TParam>& tbl) : byGrNum_(256 * 256, -1) {
    byID_.reserve(tbl.size());
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        std::int32_t& slot = byGrNum_[std::size_t(tbl[i].IDGR) * 256 + tbl[i].IDPRM];
        // Only a pair's first record fills its slot, and try_emplace keeps an ID's first index, so
        // duplicates answer as the scanning look-ups do.
        if (slot < 0) slot = std::int32_t(i);
        byID_.try_emplace(tbl[i].ID, std::int32_t(i));
    }
}

int ParamIndexSnapshot::indexGrNum(int group, int number) const {
    if (!inByteRange(group) || !inByteRange(number)) return -1;
    return byGrNum_[std::size_t(group) * 256 + std::size_t(number)];
}

int ParamIndexSnapshot::indexID(std::int32_t id) const {
    const auto it = byID_.find(id);
    return it == byID_.end() ? -1 : it->second;
}

// The scan relies on each group's records lying together. Once a number above 0 is seen, the first
// record of another group ends it; a group that is absent or has only number 0 gives 0.
int GetMaxNumInGr(int group, bool checked) {
    if (!checked) return 99;
    int maxNum = 0;
    for (const TParam& p : model().TblParam) {
        if (p.IDGR == group) {
            if (p.IDPRM > maxNum) maxNum = p.IDPRM;
        } else if (maxNum > 0) {
            break;
        }
    }
    return maxNum;
}

int ClampSpinEdit(int value, int minValue, int maxValue) {
    // The maximum is applied first, so with minValue above maxValue the result is minValue: value
    // 5 in 10..3 gives 3, then 10.
    if (value > maxValue) value = maxValue;
    if (value < minValue) value = minValue;
    return value;
}

// Value and slot are untouched unless found. A matching slot with a value list ends the scan. A
// matching slot without one counts only at slot 2, which gives the raw ValDrive, and the scan then
// goes on.
bool GetSpecPrmValue(int group, int number, std::uint32_t& value, int& slot) {
    const TParam* p = findGrNum(group, number);
    if (!p) return false;
    const ProjectModel& m = model();
    const int code = prmCode(group, number);
    bool found = false;
    for (int s = 0; s < BaseSlotCount; ++s) {
        const TBaseSpo_type& b = m.MassBaseSpo[s];
        if (b.AdrPrm != code) continue;
        if (b.Count > 0) {
            // The parameter's value picks an entry of the slot's value list.
            const std::size_t i = p->ValDrive;
            // ValDrive must index within Texts, Count and Values; otherwise the scan still stops
            // and gives false, as ValDrive 2 with Count 2 does.
            if (i < p->Texts.size() && i < b.Count && i < b.Values.size()) {
                value = b.Values[i];
                slot = s;
                found = true;
            }
            break;
        }
        if (s == 2) {
            value = p->ValDrive;
            slot = 2;
            found = true;
        }
    }
    return found;
}

// Only the first matching slot is written. Slots 0 and 1 take value as an index into their list,
// and an index past the list changes nothing; higher slots store value itself.
void SetSpecPrmValue(int group, int number, std::uint16_t value) {
    if (!findGrNum(group, number)) return;
    ProjectModel& m = model();
    const int code = prmCode(group, number);
    for (int s = 0; s < BaseSlotCount; ++s) {
        const TBaseSpo_type& b = m.MassBaseSpo[s];
        if (b.AdrPrm != code) continue;
        if (s <= 1) {
            if (value < b.Values.size()) m.BaseSpoValue[s] = b.Values[value];
        } else {
            m.BaseSpoValue[s] = value;
        }
        return;
    }
}

bool IsSpecPrmKind4(int group, int number) {
    const TParam* p = findGrNum(group, number);
    if (!p) return false;
    const int code = prmCode(group, number);
    for (const TBaseSpo_type& b : model().MassBaseSpo)
        if (b.AdrPrm == code) return false;
    return flgBase(p->FLGPRM) == 4;
}

void SetWordBit(std::uint16_t& w, int n) {
    if (n < 0 || n > 15) throw std::out_of_range("SetWordBit: bit number out of range");
    w = std::uint16_t(w | (1u << n));
}

void ClearWordBit(std::uint16_t& w, int n) {
    if (n < 0 || n > 15) return;
    w = std::uint16_t(w & ~(1u << n));
}

bool TestWordBit(const std::uint16_t& w, int n) {
    if (n < 0 || n > 15) return false;
    return (w >> n) & 1u;
}

void SetBitInWordArray(int n, bool set, std::uint16_t* p) {
    if (n < 0 || !p) return;
    // Bit 20 is bit 4 of p[-1]: the caller's pointer needs n/16 valid words before it.
    std::uint16_t* word = p - n / 16;
    const auto mask = std::uint16_t(1u << (n % 16));
    *word = set ? std::uint16_t(*word | mask) : std::uint16_t(*word & ~mask);
}

int GetBitInWordArray(int n, const std::uint16_t* p) {
    if (n < 0 || !p) return 0;
    return (*(p - n / 16) >> (n % 16)) & 1;
}

// Requiring n/16 ≤ base keeps the word inside the array: with base 2, bit 47 goes to words[0],
// while bit 48 is refused.
bool SetBitInWordArray(int n, bool set, std::span<std::uint16_t> words, std::size_t base) {
    if (n < 0 || base >= words.size()) return false;
    const std::size_t below = std::size_t(n / 16);
    if (below > base) return false;
    SetBitInWordArray(n, set, &words[base]);
    return true;
}

int GetBitInWordArray(int n, std::span<const std::uint16_t> words, std::size_t base) {
    if (n < 0 || base >= words.size()) return 0;
    const std::size_t below = std::size_t(n / 16);
    if (below > base) return 0;
    return GetBitInWordArray(n, &words[base]);
}

}  // namespace movra
