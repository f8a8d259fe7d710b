#pragma once
// Parameter values as texts over the parameter table and text lists of one
// language of the project (the rules of core/value_format.h, with the
// language's own records).
#include <QString>

#include <cstdint>

namespace movra {

// Over the parameter table and text lists of language Lang, power from FLGPRM.
bool PrmValueToStrLang(QString& text, int Lang, std::uint16_t Lo, std::uint16_t Hi, int Index,
                       bool UseBase);
// Over language Lang, power from TblPrmUnitPow, bases by ByDrive (no product rule).
bool PrmValueToStrLang2(QString& text, int Lang, std::uint16_t Lo, std::uint16_t Hi, int Index,
                        bool UseBase, bool ByDrive);
// Entry ValueIndex of the first text list of language Lang that is named after
// the parameter's TextNet (in that language) and has more entries than
// ValueIndex; empty when none qualifies.
void GetLangListText(QString& text, int Lang, int Index, int ValueIndex);

}  // namespace movra
