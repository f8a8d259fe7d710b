#pragma once
// The language choice: which languages the project has and in which order.
// Confirming a choice rebuilds ListLang and ListLangSaved in the chosen order:
// a kept language keeps its texts and its snapshot, a new one gets a record
// built from the project's source tables.
#include <QString>

#include <functional>
#include <vector>

#include "lang/lang_catalogue.h"
#include "lang/lang_tables.h"

namespace movra {

// Kept across projects on purpose (workstation behaviour, not project data).
struct LangChoiceSettings {
    // The pauses between the steps of a confirmation; 0 skips them.
    int WaitMs = 500;
    // How a pause is spent; the window keeps painting during it. Unset: the
    // calling thread sleeps.
    std::function<void(int ms)> wait;
};
LangChoiceSettings& langChoiceSettings();

// Some record of ListLang has exactly that name.
bool IsProjectLanguage(const QString& name);
// Some entry of chosen has exactly that name.
bool IsChosenLanguage(const std::vector<TLangPageHead>& chosen, const QString& name);
// Removes entry index (nothing for an index out of range).
void RemoveChosenLang(std::vector<TLangPageHead>& chosen, int index);
// Appends the catalogue language of line (a native "русский" becomes
// "Русский" in the catalogue too). False, nothing added, for no line or a
// language already chosen.
bool AddChosenLang(std::vector<TLangPageHead>& chosen, LangCatalogue& c, int line);
// Forgets the keyboard layout of the catalogue line with that name.
void UnloadLanguageLayout(const LangCatalogue& c, const QString& name);

// A deep copy of a language record, its arrays sized from its counts.
void CopyLangRecord(const TListLang& src, TListLang& dst);
// A new record for language head at row k, built from the project's source
// tables; savedTable builds the ListLangSaved form of the column heads.
// marker follows the steps; a failure throws.
void InitNewLangRecord(TListLang& r, const TLangPageHead& head, int k, bool savedTable, QString& marker);
// Rebuilds both tables in the chosen order, loads the keyboard layouts of the
// new languages and forgets those of the removed ones. False when a step
// failed: its marker is shown and the tables may be partly rebuilt.
bool ApplyLangChoice(const std::vector<TLangPageHead>& chosen, const LangCatalogue& c);

// For each language not in LangNamesExcluded whose file already exists in the
// project folder: asks whether to take its data, and loads it on Yes.
void NewLangFile();

}  // namespace movra
