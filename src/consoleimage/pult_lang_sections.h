#pragma once
// One language section of the multilingual console image: the section header
// (size, names, block pointers, help and message tables) and the twelve text
// blocks, written from the section record that LayoutLangSections left in the
// language. The console software reads these bytes as they are; every section
// of every multilingual image is written here and nowhere else.
#include <QString>

#include "consoleimage/pult_stream.h"

namespace movra {

struct TListLang;
struct TProjectNastr;

// Fixed fields of the header as written here: SectSize, twelve block
// pointers, LengthPntHelpMass and Reserv (the layout counts a thirteenth
// pointer the console software of these images does not read).
inline constexpr int LangSectionFixedBytes = 56;

// Writes the section of language `index` (its laid-out record) at the end of
// the stream. `step` receives the label of each step with the index appended.
// True when a text of blocks 1 to 7 was empty (it is written as "-").
bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, QString& step);

}  // namespace movra
