#pragma once
// Sizing, copying, resetting and snapshots of the language records.
#include "lang/lang_tables.h"

namespace movra {

// The fixed labels in the source language (index 118 is empty).
const std::array<QString, DopInfCount>& DopInfDefault();

// Sizes every text array of the record from its counts (the status-word,
// register-map and troubleshooting pairs follow the project's tables). With
// fromListText the value counts of the lists come from ListText. Growing keeps
// existing entries. A message or head count above 255 throws std::range_error.
void ReserveListLang(TListLang& r, bool fromListText);
// The seven text-length limits LenPrmName..LenMess, nothing else.
void CopyLangTextLengths(TListLang& dst, const TListLang& src);
// The seven limits from the project settings.
void SetLangTextLengths(TListLang& r);
void FreeListLang(std::vector<TListLang>& table);
void ClearListText(TListText& t);
// Forgets all language data: LangCount 0, both tables freed, the exclusion
// list and the project's text lists emptied.
void ResetLangData();
// ListLangSaved := a deep copy of the first count rows of ListLang.
void SnapshotLangData(bool enabled, int count);
// ListLangSaved gets count rows (existing rows kept); its row becomes a copy of ListLang's.
void SnapshotLangRow(bool enabled, int count, int row);
// The texts of a record that the snapshot keeps (no section layout, no menu texts).
TListLang copyLangTexts(const TListLang& src);
// The same texts put back into a row (the editor's "Нет" to saving).
void copyLangTextsInto(TListLang& dst, const TListLang& src);

}  // namespace movra
