#pragma once
// One language section of the multilingual console image: the section header
// (size, names, block pointers, help and message tables) and the text blocks,
// written from the section record that LayoutLangSections left in the
// language. The console finds the first section by Pnt1LngTxt, every next one
// by SectSize, and each text by its block pointer plus its own pointer, all
// taken from the layout: so every byte the layout counts is written here
// (the thirteenth block pointer, the route-window texts, the rounded group
// help slots, the zero bytes that bring every pointed text, block and the
// section end to a unit boundary), and the layout stays the one place of the
// numbers.
#include <QString>

#include <cstdint>
#include <functional>

#include "consoleimage/pult_stream.h"

namespace movra {

struct TListLang;
struct TProjectNastr;

// Fixed fields of the header: SectSize, thirteen block pointers,
// LengthPntHelpMass and Reserv. The thirteenth pointer (route-window texts)
// follows the message entries, so the twelve the console software reads keep
// their places.
inline constexpr int LangSectionFixedBytes = 60;

// Writes the section of language `index` (its record laid out for `target`)
// at the end of the stream. `step` receives the label of each step with the
// index appended. True when a text of blocks 1 to 7 was empty (it is written
// as "-"). Throws ConsoleImageError when a block or a pointed text does not
// start exactly where its pointer says or the section length disagrees with
// SectSize (a record not laid out for this target).
bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, int target,
                      QString& step);

// Translations on the pages without a limit (messages, column heads and
// symbols, filters, status words, route windows) longer than their console
// field are cut to it, and each cut is logged once per build: a build starts
// the log afresh here.
void resetLangTextCutLog();

// How the section header places the block pointers after the eight text
// pointers. Every form takes the same number of bytes, so the layout's
// pointers hold in each.
enum class LangHeaderForm {
    Full,      // the four table pointers right after the text pointers, the route pointer after the entries
    Trailing,  // the four table pointers and the route pointer after the entries
    Short,     // no table or route pointers; 20 zero bytes after the entries
};

// Called with the block number (0..12), its pointer and the stream position
// where the block starts.
using LangBlockHook = std::function<void(int block, std::uint32_t pointer, qsizetype pos)>;

bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, int target,
                      QString& step, LangHeaderForm form, const LangBlockHook& beforeBlock = {});

}  // namespace movra
