#pragma once
// The layout of the language sections of a multilingual console image: the
// section header, the texts in slot order, the pointer tables. Positions are
// bytes from the section start; a pointer counts whole units of 2 × target
// bytes (16-bit words for target 1, the generic image; 32-bit units for
// target 2, the TMS320 image), so every position a pointer names is first
// padded up to a unit boundary and the pointer names it exactly. The console
// software reads these numbers as they are, so every one of them is computed
// here only; the section writer writes the pad bytes the same rule implies.
#include <cstdint>

#include "lang/lang_tables.h"

namespace movra {

inline constexpr int LangTargetGeneric = 1;
inline constexpr int LangTargetTms = 2;

// Round(pos / divisor), halves to the even neighbour.
std::uint32_t roundHalfEven(std::int64_t pos, std::int64_t divisor);
// Up to the next multiple of 4.
void AlignUp4(std::int32_t& v);
// Bytes of one pointer unit: 2 for target 1, 4 for target 2.
int langPointerUnit(int target);
// A non-negative position up to the next multiple of the unit.
std::int64_t alignToUnit(std::int64_t pos, std::int64_t unit);
// Sizes the thirteen text arrays and the seven pointer tables of one language.
void ReserveSectionTexts(TListLang& r, std::int64_t listItems, std::int64_t helpEntries);
// Lays out every language of ListLang for the target (1 or 2). Throws
// std::range_error when a count, length or the section size does not fit its field.
void LayoutLangSections(int target);
// The help index of a group (or megagroup) in the first language; 0xFFFF when none.
std::uint16_t FindGroupTextPnt(std::uint8_t group, std::uint8_t number, bool megagroup);
// The name pointer of a group of that kind in the first language; -1 when none.
std::int32_t FindGroupTextPnt32(std::uint8_t group, std::uint8_t number, std::uint8_t kind, bool megagroup);

}  // namespace movra
