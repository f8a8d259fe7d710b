/*
 * Writes a project's parameter documents as Word files: the parameter table from the model, and
 * per-language versions laid out either as one table or as one card per parameter. Each parameter
 * is first turned into a ParamValueRow of texts (valueRow, through BuildParamRows or
 * BuildParamRowsLang), and those rows are then written into an opened template. In the table form,
 * fillSingleTable finds the "%1%" and "%2%" marks and FillWordParamRows gives each parameter a
 * copied data row. In the card form, MergeWordTemplatesLang first appends the card template to a
 * base document, and FillWordParamTable then walks its cells from "%1%". Progress, status text and
 * the Escape check go through documentExportHooks, and each is skipped when its hook is unset. A
 * template that is not a zip package is converted by LibreOffice in a temporary folder before it
 * is opened.
 */
#include "office/param_document.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_lookups.h"
#include "lang/lang_value_format.h"
#include "office/office_conventions.h"
#include "office/param_workbook.h"
#include "office/word_document.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// These are indexes into a DocTexts table. Entries ending in 0 start runs: four edit types from
// TxtEditType0, six header cells from TxtHeader0, nine access labels from TxtAccess0, and three
// long/short edit-word pairs from TxtEditLong0.
enum : int {
    TxtYes = 38, TxtNo = 39, TxtEditType0 = 41, TxtHeader0 = 45, TxtAccessYes = 51, TxtAccessNo = 52,
    TxtAccess0 = 53, TxtEditLong0 = 62, TxtCardGroup = 69, TxtCardEdit = 70, TxtCardView = 71, TxtCardEditable = 72,
    TxtCardMin = 73, TxtCardMax = 74, TxtCardDefault = 75, TxtCardDescription = 76, TxtCardNote = 77,
    TxtCardValue = 78, TxtCardManual = 79, TxtCardDiagrams = 80,
};

// CR starts a new line inside the current Word cell, for the multi-line texts below.
const QChar CR('\r');

QString notExported() { return QStringLiteral(u"Система параметров не экспортирована в файл DOC !"); }
QString listError() { return QStringLiteral(u"Ошибка расшифровки списка"); }

void progressBegin(int n) { if (documentExportHooks().progressBegin) documentExportHooks().progressBegin(n); }
void progressStep(int i) { if (documentExportHooks().progressStep) documentExportHooks().progressStep(i); }
void progressEnd() { if (documentExportHooks().progressEnd) documentExportHooks().progressEnd(); }
void status(const QString& s) { if (documentExportHooks().status) documentExportHooks().status(s); }
// With no escapePressed hook this is always false, so an export without hooks runs to the end.
bool escape() { return documentExportHooks().escapePressed && documentExportHooks().escapePressed(); }

// Surrounding spaces are dropped before parsing, and *ok is false for anything that is not a whole
// number.
int toInt(const QString& s, bool* ok) { return s.trimmed().toInt(ok); }

// The row's texts; `lang` < 0 for the parameter table.
ParamValueRow valueRow(const std::vector<TParam>& tbl, std::size_t i, const QStringList& unitNames,
                       const DocTexts& texts, int lang) {
    const TParam& p = tbl[i];
    // The low five bits of FLGPRM hold the format. Formats 0 and 1 are handled specially below.
    const int f = int(p.FLGPRM & 0x1F);
    ParamValueRow r;
    r.group = QString::number(p.IDGR);
    r.number = QString::number(p.IDPRM);
    r.name = p.FullName;
    // Language rows always take their help text. Rows of the parameter table take it only when the
    // format is not 0.
    r.help = (lang >= 0 || f != 0) ? p.OFSHLP : QString();
    // The next row's limits and default are passed along with this row's. After the last row they
    // are 0.
    const std::uint16_t nextLow = i + 1 < tbl.size() ? tbl[i + 1].LOWLIM : 0;
    const std::uint16_t nextHigh = i + 1 < tbl.size() ? tbl[i + 1].HIGHLIM : 0;
    const std::uint16_t nextDef = i + 1 < tbl.size() ? tbl[i + 1].DEFAULTSET : 0;
    // Format 1 writes the limits as plain numbers, and the other non-zero formats go through
    // PrmValueToStr. Format 0 leaves low empty, which paramDocNumber checks on the following row.
    if (f == 1) {
        r.low = QString::number(p.LOWLIM);
        r.high = QString::number(p.HIGHLIM);
    } else if (f != 0) {
        PrmValueToStr(r.low, p.LOWLIM, nextLow, int(i), true);
        PrmValueToStr(r.high, p.HIGHLIM, nextHigh, int(i), true);
    }
    // A unit index past the end of unitNames leaves the unit empty, with no error.
    if ((f != 0 || lang >= 0) && p.UNITRAZM < unitNames.size()) r.unit = unitNames[p.UNITRAZM];
    if (lang >= 0) PrmValueToStrLang(r.def, lang, p.DEFAULTSET, nextDef, int(i), true);
    else PrmValueToStr(r.def, p.DEFAULTSET, nextDef, int(i), true);
    r.format = paramFormatName(f);
    if (f != 0) {
        // Bits 5..10 give six yes/no flags, with bit b + 5 going to flags[b].
        for (int b = 0; b < 6; ++b) r.flags[std::size_t(b)] = (p.FLGPRM >> (5 + b)) & 1u ? texts[TxtYes] : texts[TxtNo];
        // Bits 14..16 give the edit type. Values 4..7 leave editType empty, while table rows take
        // the default texts and language rows take their own.
        const int e = int((p.FLGPRM >> 14) & 7u);
        if (e < 4) r.editType = lang >= 0 ? texts[std::size_t(TxtEditType0 + e)] : DopInfDefault()[std::size_t(TxtEditType0 + e)];
    }
    r.groupName = lang >= 0 ? GroupNameByNumberLang(lang, p.IDGR) : GroupNameByNumber(p.IDGR);
    return r;
}

const TListLang* language(int lang) {
    const auto& list = langTables().ListLang;
    // A negative or past-the-end index gives null, which every caller treats as failure.
    return lang >= 0 && std::size_t(lang) < list.size() ? &list[std::size_t(lang)] : nullptr;
}

// What a language lacks for its document, "" when nothing: the texts of the
// table's head and words, and the parameters' own texts (a project with
// parameters and a language with none would make a document of no rows).
QString missingTranslations(const TListLang& l) {
    QStringList missing;
    // The header texts count as missing only when every DopInf entry is blank after trimming.
    if (std::all_of(l.DopInf.begin(), l.DopInf.end(), [](const QString& t) { return t.trimmed().isEmpty(); }))
        missing << QStringLiteral(u"текстов заголовка таблицы");
    // An empty PrmUni counts as missing only when the project has parameters. When both texts are
    // lacking, they are joined with " и ".
    if (l.PrmUni.empty() && !model().TblParam.empty())
        missing << QStringLiteral(u"переводов параметров (в проекте их %1)").arg(model().TblParam.size());
    return missing.join(QStringLiteral(u" и "));
}

DocTexts langDocTexts(const TListLang& l) {
    DocTexts t;
    // Only the first DopInfCount entries of the language are copied.
    for (int i = 0; i < DopInfCount; ++i) t[std::size_t(i)] = l.DopInf[std::size_t(i)];
    return t;
}

bool valueLines(int lang, const ParamValueRow& row, std::size_t i, QStringList& lines) {
    bool okLo = false, okHi = false;
    // The value list is built from the low and high texts. If either is not a whole number, such
    // as the empty limits of a format-0 row, the list fails.
    const int lo = toInt(row.low, &okLo), hi = toInt(row.high, &okHi);
    if (!okLo || !okHi) return false;
    return lang >= 0 ? ValueListRowsLang(lang, int(i), lo, hi, lines) : ValueListRows(model().TblParam, int(i), lo, hi, lines);
}

void logFailure(const QString& why) {
    mainSink().showLogPanel();
    mainSink().addLogLine(why, LogBlack);
}

// A written document is named in the log pane, as a written workbook is.
void logWritten(const QString& path) {
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Документ записан в файл ") + QDir::toNativeSeparators(path), LogBlack);
}

// Escape counts from here until the export ends.
struct ExportScope {
    // exportBegin runs on construction and exportEnd on destruction, so every return from an
    // export calls exportEnd.
    ExportScope() { if (documentExportHooks().exportBegin) documentExportHooks().exportBegin(); }
    ~ExportScope() { if (documentExportHooks().exportEnd) documentExportHooks().exportEnd(); }
};

void insertLines(WordDocument& doc, const QStringList& lines) {
    // The first line is inserted as it is, and each later line after a CR, so all lines share one
    // cell. The cursor then moves on once, even for an empty list.
    for (qsizetype k = 0; k < lines.size(); ++k) WordInsertText(doc, k == 0 ? lines[k] : CR + lines[k], false);
    doc.nextCell();
}

}  // namespace

DocumentExportHooks& documentExportHooks() {
    static DocumentExportHooks h;
    return h;
}

QString GroupNameByNumber(int group) {
    // The first group with a matching number wins. An unknown number gives an empty name.
    for (const TGroup& g : model().TblGroup)
        if (g.Gr == group) return g.Name;
    return QString();
}

QString GroupNameByNumberLang(int lang, int group) {
    const TListLang* l = language(lang);
    if (!l) return QString();
    for (const TGroupUni& g : l->GrpUni)
        if (g.Gr == group) return g.Name;
    return QString();
}

bool BuildParamRows(const std::vector<TParam>& tbl, const QStringList& unitNames, const DocTexts& texts,
                    std::vector<ParamValueRow>& rows) {
    rows.clear();
    rows.reserve(tbl.size());
    // There is no Escape check here, and the result is always true.
    for (std::size_t i = 0; i < tbl.size(); ++i) rows.push_back(valueRow(tbl, i, unitNames, texts, -1));
    return true;
}

bool BuildParamRowsLang(int lang, std::vector<ParamValueRow>& rows) {
    const TListLang* l = language(lang);
    if (!l) return false;
    const DocTexts texts = langDocTexts(*l);
    QStringList units;
    for (const QString& u : l->EdIzmText) units << u;
    // The rows are pre-sized, so after Escape the rows not reached stay default with an empty
    // name, and FillWordParamRows skips those.
    rows.assign(l->PrmUni.size(), ParamValueRow{});
    for (std::size_t i = 0; i < l->PrmUni.size(); ++i) {
        if (escape()) break;
        progressStep(int(i));
        rows[i] = valueRow(l->PrmUni, i, units, texts, lang);
    }
    // This returns true even when Escape cut the loop short. It returns false only for an unknown
    // language.
    return true;
}

bool ValueListRows(const std::vector<TParam>& tbl, int index, int low, int high, QStringList& lines) {
    lines.clear();
    if (index < 0 || std::size_t(index) >= tbl.size()) return false;
    const TParam& p = tbl[std::size_t(index)];
    // A parameter whose format is not 1 but that has Texts gets no list, and neither does a range
    // with high < low.
    if (((p.FLGPRM & 0x1F) != 1 && !p.Texts.empty()) || high < low) return false;
    // Each value from low to high gives one "k: text" line, so 0..2 gives three lines.
    for (int k = low; k <= high; ++k) {
        QString v;
        PrmValueToWideStr(v, std::uint16_t(k), 0, index, true, false);
        lines << QString::number(k) + QStringLiteral(": ") + v;
    }
    return true;
}

bool ValueListRowsLang(int lang, int index, int low, int high, QStringList& lines) {
    lines.clear();
    const TListLang* l = language(lang);
    if (!l || index < 0 || std::size_t(index) >= l->PrmUni.size()) return false;
    const TParam& p = l->PrmUni[std::size_t(index)];
    if (((p.FLGPRM & 0x1F) != 1 && !p.Texts.empty()) || high < low) return false;
    for (int k = low; k <= high; ++k) {
        QString v;
        PrmValueToStrLang2(v, lang, std::uint16_t(k), 0, index, true, false);
        lines << QString::number(k) + QStringLiteral(": ") + v;
    }
    return true;
}

QString paramDocNumber(const std::vector<ParamValueRow>& rows, std::size_t i) {
    const ParamValueRow& r = rows[i];
    bool okG = false, okN = false;
    int g = toInt(r.group, &okG), n = toInt(r.number, &okN);
    // If either part is not a number, both are taken as 0, so both get the leading zero.
    if (!okG || !okN) g = n = 0;
    // Group "3" and number "7" give "03.07". A number of 10 or more gets no padding.
    QString s = (g < 10 ? QStringLiteral("0") : QString()) + r.group + QChar('.') + (n < 10 ? QStringLiteral("0") : QString()) + r.number;
    // When the next row has an empty low (format 0), the number after this one is added in
    // brackets: n = 7 gives "03.07(08)", and n = 9 gives "(10)".
    if (i + 1 < rows.size() && rows[i + 1].low.isEmpty())
        s += QChar('(') + (n < 9 ? QStringLiteral("0") : QString()) + QString::number(n + 1) + QChar(')');
    return s;
}

QString paramDocRange(const QString& low, const QString& high, const QString& unit, const DocTexts& texts) {
    const QString lo = low + QStringLiteral("...");
    const QString hi = high.isEmpty() ? high : high + QChar(';');
    // A unit equal to the "no" text is left out. Otherwise it follows two spaces.
    const QString u = SameTrimmedWideText(unit, texts[TxtNo]) ? QString() : QStringLiteral("  ") + unit;
    // An empty high gives only the unit, or nothing at all.
    if (hi.isEmpty()) return u;
    // The parts are packed into lines of at most 16 characters. Low "0", high "100" and unit "mm"
    // give "0...100;  mm", which is 12 characters and fits on one line.
    if ((lo + hi + u).size() <= 16) return lo + hi + u;
    if ((lo + hi).size() <= 16) return lo + hi + CR + u;
    if ((hi + u).size() <= 16) return lo + CR + hi + u;
    return lo + CR + hi + CR + u;
}

QString paramDocAccessLabel(const std::array<QString, 6>& flags, const DocTexts& texts) {
    // Each flag becomes Y or N by matching the access yes/no texts, or '?' otherwise. The
    // six-letter key then selects one of nine labels, TxtAccess0 + k.
    static const char* const patterns[] = {"YYYYYY", "YYYYYN", "YYYYNN", "YYYNNN", "YYNNNN", "YNNNNN", "YNYNNN", "YNYNYN", "NNNNNN"};
    QString key;
    for (const QString& f : flags) {
        if (SameTrimmedWideText(f, texts[TxtAccessYes])) key += QChar('Y');
        else if (SameTrimmedWideText(f, texts[TxtAccessNo])) key += QChar('N');
        else key += QChar('?');
    }
    // Any key not listed, including every key that contains '?', gives the fixed text below.
    for (int k = 0; k < 9; ++k)
        if (key == QLatin1String(patterns[k])) return texts[std::size_t(TxtAccess0 + k)];
    return QStringLiteral(u"ХХХХХХ");
}

QString paramDocEditWord(const QString& editType, const DocTexts& texts) {
    // This needs an exact match, where paramCardEditWord compares trimmed texts. Both return a
    // single space when no type matches.
    for (int k = 0; k < 3; ++k)
        if (editType == texts[std::size_t(TxtEditLong0 + 2 * k)]) return texts[std::size_t(TxtEditLong0 + 2 * k + 1)];
    return QStringLiteral(" ");
}

QString paramCardEditWord(const QString& editType, const DocTexts& texts) {
    for (int k = 0; k < 3; ++k)
        if (SameTrimmedWideText(editType, texts[std::size_t(TxtEditLong0 + 2 * k)])) return texts[std::size_t(TxtEditLong0 + 2 * k + 1)];
    return QStringLiteral(" ");
}

ParamCardCells paramCardCells(const ParamValueRow& r, const DocTexts& texts, const QStringList& valueLines,
                              bool listFailed, int& prevGroup) {
    ParamCardCells c;  // index k holds cell k + 1
    auto label = [&](int entry) { return texts[std::size_t(entry)] + QChar(' '); };
    bool okG = false, okN = false;
    const int gv = toInt(r.group, &okG), nv = toInt(r.number, &okN);
    const int g = okG ? gv : -1;
    // The group heading is written only when the group changes. prevGroup is shared across calls
    // by reference. A group that is not a number counts as -1, the caller's starting value, so
    // such a group never gets a heading.
    if (g != prevGroup)
        c[0] = QString::number(g) + QStringLiteral("  ") + texts[TxtCardGroup] + QStringLiteral("   \"") + r.groupName +
               QStringLiteral("\"   ");
    else
        c[0] = QStringLiteral("   ");
    prevGroup = g;
    c[1] = ((okG ? gv : 0) < 10 ? QStringLiteral("0") : QString()) + r.group + QChar('.') +
           ((okN ? nv : 0) < 10 ? QStringLiteral("0") : QString()) + r.number;
    c[2] = r.name;
    const QString access = paramDocAccessLabel(r.flags, texts);
    // The text after '/' goes to the edit cell and the text before it to the view cell. A label
    // without '/' fills the edit cell and leaves the view cell empty.
    const qsizetype slash = access.indexOf(QChar('/'));
    c[3] = label(TxtCardEdit) + CR + (slash < 0 ? access : access.mid(slash + 1));
    c[4] = label(TxtCardView) + CR + (slash < 0 ? QString() : access.left(slash));
    c[5] = label(TxtCardEditable) + CR + paramCardEditWord(r.editType, texts);
    const QString unit = r.unit.trimmed().isEmpty() ? QString() : QChar('[') + r.unit + QChar(']');
    c[13] = label(TxtCardMin) + CR + r.low + unit;
    c[14] = label(TxtCardMax) + CR + r.high + unit;
    c[15] = label(TxtCardDefault) + CR + r.def;
    c[22] = label(TxtCardDescription);
    c[23] = r.help;
    c[25] = label(TxtCardNote);
    // Cells never assigned are skipped by FillWordParamTable, which only moves the cursor past
    // them. These cells are set to empty texts.
    c[26] = c[27] = QString();
    c[28] = label(TxtCardValue);
    c[29] = QString();
    // Only NtxtFrmt formats get a list of values. A failed list shows listError instead.
    if (r.format.contains(QLatin1String("NtxtFrmt"))) {
        if (listFailed) {
            c[29] = listError();
        } else {
            QStringList trimmed;
            for (const QString& l : valueLines) trimmed << l.trimmed();
            c[29] = trimmed.join(CR);
        }
    }
    c[31] = label(TxtCardManual);
    c[34] = label(TxtCardDiagrams);
    return c;
}

void WordInsertText(WordDocument& doc, const QString& text, bool moveOn) {
    // With moveOn false, the caller can add more text to the same cell.
    doc.insert(text);
    if (moveOn) doc.nextCell();
}

bool FillWordParamRows(WordDocument& doc, int n, const DocTexts& texts, int lang,
                       const std::vector<ParamValueRow>& rows) {
    bool rowUsed = false;
    // The loop stops at n or at the end of rows, whichever comes first.
    for (int i = 0; i < n && std::size_t(i) < rows.size(); ++i) {
        progressStep(i);
        if (escape()) break;
        const ParamValueRow& r = rows[std::size_t(i)];
        // Rows with an empty name, such as those not built after Escape, take no row in the
        // document.
        if (r.name.isEmpty()) continue;
        // Each parameter gets a copy of the template's data row, so no empty row trails.
        if (rowUsed && !doc.insertRowBelow()) return false;
        rowUsed = true;
        // If insertRowBelow fails, the fill ends with false at once. The number takes the first
        // cell. The name and its help share the second: the name, then a space, and on a new line
        // the help in braces.
        WordInsertText(doc, paramDocNumber(rows, std::size_t(i)), true);
        doc.insert(r.name);
        WordInsertText(doc, r.help.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" ") + CR + QChar('{') + r.help + QChar('}'), true);
        // List formats put one value per line in the range cell. Other formats put their formatted
        // range there.
        if (r.format.contains(QLatin1String("NtxtFrmt"))) {
            QStringList lines;
            if (!valueLines(lang, r, std::size_t(i), lines)) WordInsertText(doc, listError(), true);
            else insertLines(doc, lines);
        } else {
            WordInsertText(doc, paramDocRange(r.low, r.high, r.unit, texts), true);
        }
        WordInsertText(doc, r.def, true);
        WordInsertText(doc, paramDocAccessLabel(r.flags, texts), true);
        // The last cell gets no move, so the cursor stays in this row for the next insertRowBelow.
        doc.insert(paramDocEditWord(r.editType, texts));
    }
    // Nothing filled: the template's data row goes.
    if (!rowUsed) {
        // When every row was skipped, the template's data row is deleted, and deleteRow decides
        // the result.
        return doc.deleteRow();  // the cursor stands in the data row
    }
    return true;
}

namespace {

QString templateMissing(const QString& path) { return QStringLiteral(u"Файл шаблона ") + path + QStringLiteral(u" не найден!"); }

// Title and header, then the table fill; the cursor ends in the data row.
bool fillSingleTable(WordDocument& doc, const QString& title, const DocTexts& texts, int lang,
                     const std::vector<ParamValueRow>& rows) {
    // The "%1%" title mark is optional. A missing "%2%" header mark fails the fill.
    if (doc.find(QStringLiteral("%1%"))) WordInsertText(doc, title, false);
    if (!doc.find(QStringLiteral("%2%"))) return false;
    // The six header cells are filled from TxtHeader0 onwards. The cursor is then in the data row.
    for (int k = 0; k < 6; ++k) WordInsertText(doc, texts[std::size_t(TxtHeader0 + k)], true);
    return FillWordParamRows(doc, int(rows.size()), texts, lang, rows);
}

bool saveDocument(WordDocument& doc, const QString& path, const QString& statusText) {
    // (the failure goes to the log pane)
    doc.setZoom(75);
    // The status line is shown during the save and cleared whatever the outcome.
    status(statusText);
    QString why;
    const bool ok = doc.save(path, &why);
    status(QString());
    if (ok)
        logWritten(path);
    else
        logFailure(why);
    return ok;
}

}  // namespace

bool openWordTemplate(WordDocument& doc, const QString& path, QString* why) {
    QFile f;
    QString refused;
    if (!openUserFile(path, f, QIODevice::ReadOnly, &refused)) {
        if (why) {
            *why = QStringLiteral(u"Файл шаблона ") + path + QStringLiteral(u" не читается!");
            // The open's own reason is added only for a path that exists but is not a regular
            // file.
            if (pathKind(path) != PathKind::Regular && pathKind(path) != PathKind::Absent) *why += u'\n' + refused;
        }
        return false;
    }
    // The first four bytes "PK\x03\x04" mark a zip package, which is what .docx is. A shorter file
    // reads fewer bytes and counts as not a package.
    const bool package = f.read(4) == QByteArrayLiteral("PK\x03\x04");
    f.close();
    if (package) return doc.open(path, why);
    // An older binary template: LibreOffice turns it into a package in a
    // private folder, with a profile of its own so a running office is not
    // disturbed; the arguments go to it as a list, never through a shell.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString saveAsDocx = QStringLiteral(u"Шаблон ") + path +
                               QStringLiteral(u" не является документом .docx, а LibreOffice для его преобразования не "
                                              u"установлен. Сохраните шаблон в формате .docx!");
    if (soffice.isEmpty()) {
        if (why) *why = saveAsDocx;
        return false;
    }
    QTemporaryDir work;
    const QString profile = work.filePath(QStringLiteral("profile")), outDir = work.filePath(QStringLiteral("out"));
    // Only the output folder is created here. The profile path is handed to LibreOffice through
    // UserInstallation.
    QDir().mkpath(outDir);
    // LibreOffice names the result after the file; a copy under a plain name
    // keeps odd template names out of its command line.
    const QString input = work.filePath(QStringLiteral("template.") + QFileInfo(path).suffix().toLower());
    QByteArray templateBytes;
    // A failure to read the template or to write the copy is reported as an unreadable template.
    if (readUserFile(path, templateBytes) != ReadOutcome::Read || !replaceFileBytes(input, templateBytes, nullptr, false)) {
        if (why) *why = QStringLiteral(u"Файл шаблона ") + path + QStringLiteral(u" не читается!");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                      QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("--outdir"), outDir,
                      input});
    // The wait is at most 180000 ms (three minutes). On a timeout the process is killed and given
    // 5 s more to end.
    const bool ran = p.waitForFinished(180000);
    if (!ran) p.kill(), p.waitForFinished(5000);
    const QString converted = QDir(outDir).filePath(QStringLiteral("template.docx"));
    // Success needs a normal exit, code 0 and the expected template.docx. Otherwise the merged
    // output of the process goes into the reason.
    if (!ran || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo::exists(converted)) {
        if (why)
            *why = QStringLiteral(u"Шаблон ") + path + QStringLiteral(u" не удалось преобразовать в .docx (") +
                   QString::fromLocal8Bit(p.readAll()).trimmed() + QStringLiteral(u"). Сохраните шаблон в формате .docx!");
        return false;
    }
    // The converted file is opened while work still exists, since QTemporaryDir removes its folder
    // when work goes out of scope.
    return doc.open(converted, why);
}

bool MergeWordTemplatesLang(int n, const QString& basePath, const QString& cardPath, const QString& out) {
    WordDocument base, card;
    QString why;
    // The base is opened directly, with no conversion, while the card template may be converted by
    // openWordTemplate.
    if (!base.open(basePath, &why)) {
        logFailure(why);
        dialogs().showMessage(QStringLiteral(u"Ошибка открытия файла ") + basePath + QChar('!'));
        return false;
    }
    if (!openWordTemplate(card, cardPath, &why)) {
        logFailure(why);
        dialogs().showMessage(QStringLiteral(u"Ошибка добавления шаблона 0 файлом") + cardPath + QChar('!'));
        return false;
    }
    // The callback reports progress k and returns whether Escape was pressed, so the append can
    // stop early. A negative result is a failure.
    const int made = base.appendBody(card, n, [](int k) {
        progressStep(k);
        return escape();
    }, &why);
    // On failure the log suggests removing footnotes and notes from the card template.
    if (made < 0) {
        logFailure(QStringLiteral(u"Шаблон ") + cardPath + QStringLiteral(u" не добавлен: ") + why +
                   QStringLiteral(u". Удалите сноски и примечания из шаблона!"));
        dialogs().showMessage(QStringLiteral(u"Ошибка добавления шаблона 0 файлом") + cardPath + QChar('!'));
        return false;
    }
    if (!base.save(out, &why)) {
        logFailure(why);
        dialogs().showMessage(QStringLiteral(u"Ошибка Сохранения файла ") + out + QChar('!'));
        return false;
    }
    return true;
}

bool FillWordParamTable(WordDocument& doc, int n, const std::vector<ParamValueRow>& rows, int lang, const QString& out) {
    const TListLang* l = language(lang);
    if (!l) return false;
    const DocTexts texts = langDocTexts(*l);
    doc.startOfDocument();
    // The cards start at the "%1%" mark. Without it, the function returns false and nothing is
    // saved.
    if (!doc.find(QStringLiteral("%1%"))) return false;
    int prevGroup = -1;
    bool cellsLeft = true;
    // The loop also stops once nextCell reports that no cell is left.
    for (int i = 0; i < n && std::size_t(i) < rows.size() && cellsLeft; ++i) {
        if (escape()) break;
        progressStep(i);
        const ParamValueRow& r = rows[std::size_t(i)];
        QStringList lines;
        // listFailed is true only for an NtxtFrmt row whose value list cannot be built.
        const bool listFailed = r.format.contains(QLatin1String("NtxtFrmt")) && !valueLines(lang, r, std::size_t(i), lines);
        const ParamCardCells cells = paramCardCells(r, texts, lines, listFailed, prevGroup);
        for (const auto& c : cells) {
            // The cards end where the merge stopped (Escape): the rest is left out.
            if (!cellsLeft) break;
            if (c) doc.insert(*c);
            // A false from nextCell means the document has run out of cells, so the remaining
            // cards are dropped.
            cellsLeft = doc.nextCell();
        }
    }
    status(QStringLiteral(u"   Запись заполненного шаблона  в файл ") + out + QChar('!'));
    QString why;
    // The document is saved with whatever was filled, even after Escape.
    const bool saved = doc.save(out, &why);
    status(QString());
    if (saved)
        logWritten(out);
    else
        logFailure(why);
    return saved;
}

bool ExportParamToWord(QString* written) {
    const ExportScope scope;
    const QString dir = projectFolder() + QLatin1Char('/');
    // The output is "<project base name>_Param.docx" in the project folder, or the first free
    // numbered name beside it.
    const QString tpl = dir + QStringLiteral("Param.docx");
    // A document written before (perhaps edited since) is kept: a free name beside it.
    const QString out = unusedFileName(
        QDir::cleanPath(dir + QFileInfo(projectFileState().ProjectPath).completeBaseName() + QStringLiteral("_Param.docx")));
    // A dangling link is something, not a missing file: the open names it.
    if (pathKind(tpl) == PathKind::Absent) {
        // Only an Absent path counts as a missing template. Other kinds go on to the open, which
        // reports them.
        dialogs().showMessage(templateMissing(tpl));
        return false;
    }
    QStringList units;
    for (const TEdIzm& e : model().TblEdIzm) units << e.Text;
    std::vector<ParamValueRow> rows;
    const DocTexts& texts = DopInfDefault();
    if (!BuildParamRows(model().TblParam, units, texts, rows)) return false;
    // At most 65535 rows are written. Any rows past that are dropped.
    if (rows.size() > 65535) rows.resize(65535);
    WordDocument doc;
    QString why;
    if (!openWordTemplate(doc, tpl, &why)) {
        dialogs().showMessage(why);
        return false;
    }
    progressBegin(int(rows.size()));
    const bool filled = fillSingleTable(doc, QStringLiteral(u"Таблица параметров"), texts, -1, rows);
    // A failed fill is shown, but the document is still saved with what was written.
    if (!filled) dialogs().messageBox(notExported(), mainCaption(), mb::Ok | mb::IconError);
    const bool saved = saveDocument(doc, QDir::cleanPath(out), QStringLiteral(u"    Запись данных  шаблона  в файл ") + out + QChar('!'));
    // Every way out has told the user once: a failed write, logged, gets its box here.
    if (!saved && filled) dialogs().messageBox(notExported(), mainCaption(), mb::Ok | mb::IconError);
    progressEnd();
    // *written gets the cleaned path, and only when the save succeeded.
    if (saved && written) *written = QDir::cleanPath(out);
    return saved;
}

bool ExportParamToWordLang(int lang, QString* written) {
    const ExportScope scope;
    const TListLang* l = language(lang);
    if (!l) return false;
    const QString english = l->PageHead.NameEng;
    // NameEng becomes part of the output file name, so it is checked before anything else.
    if (!isSafeLangAbbrev(english)) {
        dialogs().showMessage(QStringLiteral(u"Недопустимое английское имя языка \"") + english +
                              QStringLiteral(u"\": оно не может быть частью имени файла!"));
        return false;
    }
    // A language that lacks texts is both logged and shown, and no document is made.
    if (const QString missing = missingTranslations(*l); !missing.isEmpty()) {
        const QString text = QStringLiteral(u"Документ для языка \"%1\" не записан: в языковом файле %2 нет %3.")
                                 .arg(english, QDir::toNativeSeparators(l->FileName), missing);
        logFailure(text);
        dialogs().showMessage(text);
        return false;
    }
    // A non-zero grid option picks the single-table template Param.dot. Zero picks the card
    // template ParamN.dot and the merge route below.
    const bool grid = mainState().WordGridOption.load() != 0;
    const QString dir = projectFolder() + QLatin1Char('/');
    const QString tpl = dir + (grid ? QStringLiteral("Param.dot") : QStringLiteral("ParamN.dot"));
    const QString out = unusedFileName(QDir::cleanPath(dir + QFileInfo(projectFileState().ProjectPath).completeBaseName() +
                                                       QStringLiteral("_Param") + english + QStringLiteral(".docx")));
    // A dangling link is something, not a missing file: the open names it.
    if (pathKind(tpl) == PathKind::Absent) {
        dialogs().showMessage(templateMissing(tpl));
        return false;
    }
    std::vector<ParamValueRow> rows;
    progressBegin(int(l->PrmUni.size()));
    status(QStringLiteral(u"Формирование данных...Для прерывания процесса нажмите ESC!"));
    const bool built = BuildParamRowsLang(lang, rows);
    progressEnd();
    status(QString());
    if (!built) return false;
    // Card route: "_ParamN.docx" in the project folder is the base, the merged result is written
    // to out, and out is then reopened and filled.
    if (!grid) {
        const int n = int(rows.size());
        progressBegin(n);
        status(QStringLiteral(u" Идет клонирование шаблона") + tpl + QStringLiteral(u" в файл ") + out +
               QStringLiteral(u"! Для прерывания процесса нажмите ESC!"));
        if (!MergeWordTemplatesLang(n, dir + QStringLiteral("_ParamN.docx"), tpl, out)) {
            dialogs().showMessage(QStringLiteral(u"Ошибка формирования суммарного файла шаблонов - ") + out + QChar('!'));
        } else {
            WordDocument doc;
            QString why;
            status(QStringLiteral(u"  Идет заполнение данными файла ") + out + QStringLiteral(u" по шаблону ") + tpl +
                   QStringLiteral(u"! Для прерывания процесса нажмите ESC!"));
            if (!doc.open(out, &why)) logFailure(why);
            // A failed open leaves why non-empty, which skips the fill and shows the box.
            if (!why.isEmpty() || !FillWordParamTable(doc, n, rows, lang, out))
                dialogs().messageBox(notExported(), mainCaption(), mb::Ok | mb::IconError);
            else if (written)
                *written = out;
        }
        progressEnd();
        status(QString());
        // The card route returns true whether or not a document was written. Failures are shown by
        // box or log, and *written is set only on success.
        return true;
    }
    const DocTexts texts = langDocTexts(*l);
    WordDocument doc;
    QString why;
    if (!openWordTemplate(doc, tpl, &why)) {
        // The template cannot be used: said plainly, as the user must act on it.
        dialogs().showMessage(why);
        // This still returns true, like every path after the language checks.
        return true;
    }
    status(QStringLiteral(u"  Идет заполнение данными файла ") + out + QStringLiteral(u" по шаблону ") + tpl +
           QStringLiteral(u"! Для прерывания процесса нажмите ESC!"));
    progressBegin(int(rows.size()));
    // A failed fill is reported, but the save is still attempted with what was filled.
    if (!fillSingleTable(doc, QStringLiteral(u"Таблица"), texts, lang, rows))
        dialogs().messageBox(notExported(), mainCaption(), mb::Ok | mb::IconError);
    if (saveDocument(doc, out, QStringLiteral(u"   Запись данных  шаблона  в файл ") + out + QChar('!')) && written)
        *written = out;
    progressEnd();
    status(QString());
    // True here does not mean the document was saved. Only *written tells that.
    return true;
}

}  // namespace movra
