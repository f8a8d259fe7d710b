#pragma once
// The constants header `Const.h`: one enumeration per value-text list of the
// project (the texts of list parameters in the first language), with entry
// names made from the texts by transliteration. Its comment and entry lines
// are UTF-8, the other lines CP1251: the firmware sources that include it
// expect exactly that mix.
#include <QByteArray>
#include <QString>

namespace movra {

// Cyrillic letters to Latin ("Ж" -> "ZH", "щ" -> "shh", "ь" -> a double
// quote, "ъ" -> an apostrophe); every other character unchanged.
QString TranslitRus(const QString& text);

// The enumeration entry name of text k: "_k" + the transliterated text with
// blanks and punctuation made "_" (every character that cannot stand in a C
// identifier becomes "_"), then "_" + k.
QString constEntryName(const QString& text, int k);

// The bytes of Const.h from the first language of the project.
QByteArray constHeaderBytes();

// Writes <project folder>/Const.h. False when it could not be written
// (*error says why). Called by the console image step of multilingual
// projects when the project has languages.
bool CreateConstH(QString* error = nullptr);

}  // namespace movra
