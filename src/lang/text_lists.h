#pragma once
// The parameter value-text lists, grouped by the list name their parameters
// carry.
#include <vector>

#include "lang/lang_tables.h"

namespace movra {

// The distinct list names of the parameters with the list-of-texts format and
// at least one value text, in order of first appearance (exact comparison).
// Only the names of the entries are set.
void BuildListText(const std::vector<TParam>& params, TListText& table);
// A language's lists: the project's texts are already wide, so the same walk.
inline void BuildListTextUni(const std::vector<TParam>& params, TListTextUni& table) { BuildListText(params, table); }
// BuildListText, then each list takes count, group, number and texts from the
// first parameter carrying it. The texts in the language are copies of the
// source texts when copyAll is set or langName names the source language,
// else empty.
void BuildListTextFromStr(bool copyAll, const QString& langName, TListText& table, const std::vector<TParam>& params);

}  // namespace movra
