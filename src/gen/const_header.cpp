/*
 * Builds the bytes of Const.h from the value-text lists of the first language and writes them as a
 * build output. TranslitRus maps each Cyrillic letter through the paired kLetters and kLatin
 * tables, and constEntryName turns a list text into an entry name. constHeaderBytes emits one
 * enumeration per list, in one of two shapes chosen by the project's VerForZuro07 setting. Every
 * line goes out either as CP1251 bytes or as UTF-8 of its CP1251 round trip, each ending in CR LF.
 * CreateConstH passes the bytes to writeBuildOutput, so inside an open build scope the file is
 * held until that scope commits.
 */
#include "gen/const_header.h"
#include "gen/build_output.h"

#include <QStringList>

#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/lib_templates.h"
#include "lang/lang_tables.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// The table in its order: "абвгдеёжзийклмнопрстуфхцчшщьыъэюя".
constexpr char16_t kLetters[] = u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя";
// Indexed in step with kLetters: entry k is the spelling of letter k. Both tables must keep 33
// items, the count TranslitRus loops over.
const char* const kLatin[] = {"a",  "b", "v",  "g",  "d",   "e", "jo", "zh", "z",  "i",  "jj",
                              "k",  "l", "m",  "n",  "o",   "p", "r",  "s",  "t",  "u",  "f",
                              "kh", "c", "ch", "sh", "shh", "\"", "y", "'",  "eh", "yu", "ya"};

// A text as the Windows code page holds it (what it cannot hold becomes "?").
QString throughAnsi(const QString& s) { return fromCp1251(toCp1251(s)); }

// The line's CP1251 bytes as they stand, followed by CR LF.
void addAnsi(QByteArray& out, const QString& line) { out += toCp1251(line) + "\r\n"; }
// The line goes through CP1251 first, so a UTF-8 line carries only characters the ANSI lines could
// carry as well.
void addUtf8(QByteArray& out, const QString& line) { out += throughAnsi(line).toUtf8() + "\r\n"; }

// Lower case for the Latin letters only, as the run time's LowerCase.
QString asciiLower(QString s) {
    // Only A to Z are shifted by 32 to a to z; Cyrillic letters stay as they are, unlike
    // QString::toLower.
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return s;
}

}  // namespace

QString TranslitRus(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        bool done = false;
        // Each character is compared with every letter in lower and upper form, and the first
        // match ends the search. Example: "Щ" matches the upper form of "щ" at k 26 and becomes
        // "SHH".
        for (int k = 0; k < 33 && !done; ++k) {
            const QChar lower(kLetters[k]);
            if (c == lower) {
                out += QLatin1String(kLatin[k]);
                done = true;
            } else if (c == lower.toUpper()) {
                // The whole spelling is upper-cased, so "Ж" gives "ZH", not "Zh"; the quote and
                // the apostrophe of the signs are unchanged by it.
                out += QString::fromLatin1(kLatin[k]).toUpper();
                done = true;
            }
        }
        // Latin letters, digits and anything outside the table pass through unchanged.
        if (!done) out += c;
    }
    return out;
}

QString constEntryName(const QString& text, int k) {
    QString name = QStringLiteral("_k") + TranslitRus(throughAnsi(text));
    // The "/c" pair is replaced before ToCIdent would make the slash a "_". Example: "Вход" with k
    // 3 gives "_kVkhod_3".
    name.replace(QStringLiteral("/c"), QStringLiteral("_s"));
    // Blanks, punctuation, the quote and apostrophe of the soft and hard
    // signs, and anything else a C identifier cannot hold become "_".
    return ToCIdent(name) + QLatin1Char('_') + QString::number(k);
}

QByteArray constHeaderBytes() {
    QByteArray out;
    addUtf8(out, QStringLiteral(u"//Файл автоматически сгенерирован в Мовра. Ручная коррекция приведет к ошибкам."));
    addAnsi(out, QString());
    addUtf8(out, QStringLiteral("#ifndef CONST_H "));
    addAnsi(out, QStringLiteral("#define CONST_H"));
    addAnsi(out, QString());
    const auto& langs = langTables().ListLang;
    // With VerForZuro07 set, each list becomes a namespace holding an enum whose type name is the
    // list name in ASCII lower case plus "_t", its entries indented 8 spaces; otherwise it becomes
    // a C typedef enum named after the list.
    const bool zuro = model().ProjectNastr.VerForZuro07 != 0;
    // With no languages only the comment and the guard lines are written.
    if (!langs.empty()) {
        for (const TTextUni& list : langs.front().ListTextUni.MListUni) {
            QString indent;
            if (zuro) {
                addAnsi(out, QStringLiteral("namespace ") + list.Name + QStringLiteral(" {"));
                addAnsi(out, QStringLiteral("    enum ") + asciiLower(list.Name) + QStringLiteral("_t {"));
                indent = QString(8, QLatin1Char(' '));
            } else {
                addAnsi(out, QStringLiteral("typedef enum\t{"));
            }
            for (std::size_t k = 0; k < list.Texts.size(); ++k) {
                const QString& text = list.Texts[k];
                // The name and its comma are padded to 40 columns; a longer name is not cut, and
                // the comment then follows it directly after two spaces.
                const QString line = (indent + constEntryName(text, int(k)) + QLatin1Char(',')).leftJustified(40);
                addUtf8(out, line + QStringLiteral("  //") + text);
            }
            if (zuro) {
                addAnsi(out, QStringLiteral("    };"));
                addAnsi(out, QStringLiteral("};"));
            } else {
                addAnsi(out, QLatin1Char('}') + list.Name + QLatin1Char(';'));
            }
            addAnsi(out, QString());
        }
    }
    addAnsi(out, QStringLiteral("#endif // #ifndef CONST_H"));
    return out;
}

// Inside an open scope writeBuildOutput holds the bytes and returns true; a temporary that could
// not be written fails the commit instead.
bool CreateConstH(QString* error) {
    return writeBuildOutput(projectFolder() + QStringLiteral("/Const.h"), constHeaderBytes(), error);
}

}  // namespace movra
