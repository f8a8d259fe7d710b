#pragma once
// Texts an 8-bit console image cannot hold. Without "ФОП с Unicode" every
// text of the image (and always the ECO file) goes through CP1251, where a
// character it lacks becomes "?": the user is told before that happens.
#include <QString>

namespace movra {

// The characters of text that CP1251 cannot hold, each once, in order.
QString charsOutsideCp1251(const QString& text);

// The code-page message for a text that does not fit: "«text» (field): знаки
// «…» не помещаются в кодовую страницу 1251" and `tail` after it (what
// becomes of them), a text longer than `shown` named by its start. Empty when
// every character fits.
QString codePageMessage(const QString& text, const QString& field, const QString& tail, int shown = 40);
// The same for a field saved in CP1251 itself (a project INI file), where
// such a character is refused where it is typed.
QString cp1251FieldRefusal(const QString& text, const QString& field);

// One text that does not fit and where it goes.
struct CodePageLoss {
    int count = 0;   // texts that do not fit
    QString text;    // the first of them
    QString where;   // its table, and its language for a translation
};
// The project's texts (parameters, groups, journal records) and every
// language's translations, checked against CP1251.
CodePageLoss textsOutsideCp1251();

// The build's one line about them for the log; empty when all fit or the
// image is written in Unicode.
QString codePageLossLogLine();

}  // namespace movra
