#pragma once
// The languages a project can take: a fixed table of 77 keyboard layouts, each
// turned into a catalogue entry (name in Russian, English and native names,
// ANSI code page, keyboard layout id, the three-letter abbreviation that names
// the language file, character set, ISO name). The locale data is held here in
// code, because the abbreviations name files that already exist.
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lang/lang_tables.h"

namespace movra {

inline constexpr int LangTableSize = 77;
// Keyboard layout handles; the low 16 bits are the locale id.
extern const std::array<std::uint32_t, LangTableSize> LangLayoutTable;
// Font character sets, index-aligned with LangLayoutTable.
extern const std::array<std::int32_t, LangTableSize> LangCharsetTable;

// What the locale data says of one locale id; all texts empty for a locale
// that is not known.
struct LocaleInfo {
    QString Name;         // in Russian, with the country
    QString NameEng;      // the language in English
    QString CodePageAnsi;  // decimal
    QString DefaultLangId;  // four hexadecimal digits
    QString Abbrev;       // three letters
    QString NameNative;   // as the locale writes it (often lower case)
    QString Iso639;
    QString Iso3166;
};
LocaleInfo localeInfo(std::uint16_t localeId);

// The catalogue as the choice window keeps it: eight lists, line i of each
// belonging to the same language, and the layout handle of each line (the
// handle attached to the name and the layout id).
struct LangCatalogue {
    QStringList Names;
    QStringList EngNames;
    QStringList CodePages;
    QStringList LayoutIds;  // "0000" + the default language id
    QStringList Abbrevs;
    QStringList NativeNames;
    QStringList Charsets;
    QStringList IsoNames;
    std::vector<std::uint32_t> Handles;

    int size() const { return int(Names.size()); }
    // The line whose name is exactly name, else -1.
    int lineOf(const QString& name) const { return int(Names.indexOf(name)); }
};

// The catalogue of the last FillLangPageHeads as page heads. Kept across
// projects on purpose: it depends on nothing of a project.
std::vector<TLangPageHead>& LangPageHeads();

// Clears the lists and refills them from the table; rebuilds LangPageHeads.
// A name already listed is skipped, except a Turkish one, offered again with
// "F" appended; an empty name is always offered. Native names get their first
// letter upper-cased.
void FillLangPageHeads(LangCatalogue& c);
// The same over given locale data (one entry per table line; handles and
// character sets of the lines given alongside).
void FillLangPageHeadsFrom(LangCatalogue& c, const std::vector<LocaleInfo>& infos,
                           const std::vector<std::uint32_t>& handles, const std::vector<std::int32_t>& charsets);

// All non-zero units of the array, in order.
QString WStrFromUnitArray(const char16_t* units, std::size_t count);
// False for an empty text; else whether some entry, taken through the 8-bit
// code page and back, equals the text by SameTrimmedWideText.
bool ListHasText(const QString& text, const QStringList& list);

// What of a language file's header a console image cannot take, field by
// field ("" when it can): a code page that is none of the catalogue's, an
// abbreviation of no language of the catalogue. Both go into every console
// image as they stand (the section's CodPageAnsi and Acronym), where the
// console finds the language by them. The editor and the loading take such a
// file, so the texts in it stay the user's to mend.
QString langHeadFault(const TLangPageHead& head);

// The handle of a layout id text ("00000409"): the first table entry of that
// locale, else the locale id in both halves; 0 for a text that is no id.
std::uint32_t layoutHandleFromId(const QString& layoutId);

}  // namespace movra
