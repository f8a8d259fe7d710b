/*
 * Keeps the list of chosen page heads that the choice window edits, and rebuilds the project's
 * language records when that choice is confirmed. Entries are appended from a catalogue line or
 * erased by index. ApplyLangChoice then unloads the keyboard layouts of dropped languages and
 * loads those of added ones. If names or order changed, it rebuilds ListLang and ListLangSaved
 * from deep copies of the old tables: records are matched by exact name, and unmatched ones are
 * built by InitNewLangRecord. Each step sets a marker that is shown in a dialog if an exception
 * escapes. NewLangFile then offers to load language files that already exist for the project's
 * languages.
 */
#include "lang/lang_choice.h"

#include <QFile>

#include <exception>
#include <thread>

#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/lang_lookups.h"
#include "lang/lang_project.h"
#include "lang/text_lists.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Uses the settings' wait callback when one is set, otherwise sleeps the calling thread; a WaitMs
// of zero or below returns at once.
void pause() {
    const LangChoiceSettings& s = langChoiceSettings();
    if (s.WaitMs <= 0) return;
    if (s.wait)
        s.wait(s.WaitMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(s.WaitMs));
}

// The table entry of a catalogue line: the table is read by line number.
std::uint32_t tableLayout(int line) { return line >= 0 && line < LangTableSize ? LangLayoutTable[std::size_t(line)] : 0; }
// A line outside 0..LangTableSize-1 gives 0, as tableLayout does.
std::int32_t tableCharset(int line) { return line >= 0 && line < LangTableSize ? LangCharsetTable[std::size_t(line)] : 0; }

// The first record of a table with exactly that name, else -1.
int recordOf(const std::vector<TListLang>& table, const QString& name) {
    // This is a linear scan with exact, case-sensitive comparison, so if two records share a name
    // the first one wins.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].PageHead.NameLang == name) return int(i);
    return -1;
}

}  // namespace

// A function-local static created on first use and shared by every caller, so a wait callback set
// once applies to every later confirmation.
LangChoiceSettings& langChoiceSettings() {
    static LangChoiceSettings s;
    return s;
}

// Looks only at the live ListLang, not at ListLangSaved.
bool IsProjectLanguage(const QString& name) { return recordOf(langTables().ListLang, name) >= 0; }

bool IsChosenLanguage(const std::vector<TLangPageHead>& chosen, const QString& name) {
    for (const TLangPageHead& h : chosen)
        if (h.NameLang == name) return true;
    return false;
}

void RemoveChosenLang(std::vector<TLangPageHead>& chosen, int index) {
    // A negative index or one past the end leaves the list untouched. Later entries move down one
    // place, but their RowLang values are left as they were.
    if (index < 0 || std::size_t(index) >= chosen.size()) return;
    chosen.erase(chosen.begin() + index);
}

bool AddChosenLang(std::vector<TLangPageHead>& chosen, LangCatalogue& c, int line) {
    if (line < 0 || line >= c.size()) return false;
    // Duplicates are found by catalogue name, so the same language can never be appended twice.
    if (IsChosenLanguage(chosen, c.Names[line])) return false;
    // Writes into the catalogue itself, so later lookups of this line also see the capitalized
    // name.
    if (c.NativeNames[line] == QStringLiteral(u"русский")) c.NativeNames[line] = QStringLiteral(u"Русский");
    TLangPageHead h;
    h.NameLang = c.Names[line];
    // The handle and character set come from the fixed table by line number, so catalogue line i
    // must correspond to table entry i.
    h.LayoutHandle = tableLayout(line);
    // RowLang is the position at the time of appending: with two languages already chosen, the new
    // one gets 2.
    h.RowLang = std::int32_t(chosen.size());
    h.NameEng = c.EngNames[line];
    h.NameNative = c.NativeNames[line];
    h.CodePageAnsi = c.CodePages[line];
    h.KeyboardLayout = c.LayoutIds[line];
    h.Abbrev = c.Abbrevs[line];
    h.IsoName = c.IsoNames[line];
    h.Shown = 1;
    h.Charset = tableCharset(line);
    chosen.push_back(h);
    return true;
}

void UnloadLanguageLayout(const LangCatalogue& c, const QString& name) {
    const int line = c.lineOf(name);
    if (line >= 0) UnloadKeyboardLayout(tableLayout(line));
}

void CopyLangRecord(const TListLang& src, TListLang& dst) {
    // copyLangTexts carries the counts and Shown; ReserveListLang then sizes every array from
    // those copied counts and can throw std::range_error for a message or head count above 255.
    dst = copyLangTexts(src);
    ReserveListLang(dst, false);
}

// The counts come from the project model and tables. Src arrays always receive the project's
// texts. Only the source language (isSourceLangName) also receives them as its own texts; any
// other language gets empty strings in the same slots.
void InitNewLangRecord(TListLang& r, const TLangPageHead& head, int k, bool savedTable, QString& marker) {
    const ProjectModel& m = model();
    const ConsoleTables& c = consoleTables();
    const LangTables& t = langTables();
    // Starts from a default record, so nothing from a previous use of this slot survives.
    r = TListLang{};
    r.CountPrm = std::int32_t(m.TblParam.size());
    r.CountEdIzm = std::int32_t(m.TblEdIzm.size());
    r.CountGrp = std::int32_t(m.TblGroup.size());
    r.CountJrn = std::int32_t(m.TblJrnRecN.size());
    r.CountMess = t.MasMessPult.Count;
    r.CountHeadTab = std::int32_t(c.HeadTable.size());
    r.CountFiltr = kFiltrCount;
    r.CountSlowSost = std::int32_t(c.NameSlowSostSU.size());
    r.CountMapeReg = std::int32_t(t.NameStrTabW.size());
    r.CountTrShut = std::int32_t(c.NameWindLng.size());
    BuildListTextUni(m.TblParam, r.ListTextUni);
    r.PageHead = head;
    const bool source = isSourceLangName(head.NameLang);
    // For example, a group named "Pump" stays "Pump" for the source language and becomes "" for
    // any other.
    auto own = [source](const QString& s) { return source ? s : QString(); };

    // The caller passes its marker by reference, so after a throw it shows the last of these step
    // codes.
    marker = QStringLiteral("801");
    SetLangTextLengths(r);
    marker = QStringLiteral("802");
    // With fromListText the list value counts follow ListText; a message or head count above 255
    // throws out of this function.
    ReserveListLang(r, true);
    r.MessPult.Count = r.MessPultSrc.Count = std::uint8_t(r.CountMess);

    marker = QStringLiteral("803");
    // Each copy loop stops at the shorter of the project table and the reserved array.
    for (std::size_t i = 0; i < m.TblParam.size() && i < r.PrmUni.size(); ++i) {
        const TParam& p = m.TblParam[i];
        r.PrmNameSrc[i] = p.FullName;
        r.PrmHelpSrc[i] = p.OFSHLP;
        ParamToParamUni(p, r.PrmUni[i]);
        r.PrmUni[i].FullName = own(r.PrmUni[i].FullName);
        r.PrmUni[i].OFSHLP = own(r.PrmUni[i].OFSHLP);
    }
    for (std::size_t j = 0; j < r.ListTextUni.MListUni.size() && j < t.ListText.MListUni.size(); ++j) {
        const TTextUni& s = t.ListText.MListUni[j];
        TTextUni& l = r.ListTextUni.MListUni[j];
        l = s;
        // If the list's own texts disagree in count with its source texts, the source texts are
        // taken.
        if (l.Texts.size() != l.TextsSrc.size()) l.Texts = l.TextsSrc;
        // A non-source language keeps the same number of slots, all empty.
        if (!source) l.Texts.assign(l.TextsSrc.size(), QString());
    }
    for (std::size_t i = 0; i < m.TblEdIzm.size() && i < r.EdIzmText.size(); ++i) {
        r.EdIzmTextSrc[i] = m.TblEdIzm[i].Text;
        r.EdIzmCode[i] = m.TblEdIzm[i].Ident;
        r.EdIzmText[i] = own(m.TblEdIzm[i].Text);
    }
    for (std::size_t i = 0; i < m.TblGroup.size() && i < r.GrpUni.size(); ++i) {
        const TGroup& g = m.TblGroup[i];
        r.GrpNameSrc[i] = g.Name;
        r.GrpHelpSrc[i] = g.Help;
        r.GrpUni[i] = g;
        r.GrpUni[i].Name = own(g.Name);
        r.GrpUni[i].Help = own(g.Help);
    }
    for (std::size_t i = 0; i < m.TblJrnRecN.size() && i < r.JrnUni.size(); ++i) {
        const TJrnRecN& j = m.TblJrnRecN[i];
        r.JrnNameSrc[i] = j.Name;
        r.JrnHelpSrc[i] = j.Help;
        r.JrnUni[i] = j;
        r.JrnUni[i].Name = own(j.Name);
        r.JrnUni[i].Help = own(j.Help);
    }
    for (std::size_t i = 0; i < t.MasMessPult.Items.size() && i < r.MessPult.Items.size(); ++i) {
        const TDescriptorMessPultUni& d = t.MasMessPult.Items[i];
        r.MessPultSrc.Items[i] = d;
        r.MessPult.Items[i] = {d.Code, own(d.Text)};
    }

    marker = QStringLiteral("804");
    for (std::size_t i = 0; i < c.HeadTable.size() && i < r.HeadTab.Items.size(); ++i) {
        // One head that fails is reported and the others are still filled.
        try {
            const THeadTable& h = c.HeadTable[i];
            THeadTableLUni& e = r.HeadTab.Items[i];
            THeadTableLUni& es = r.HeadTabSrc.Items[i];
            if (savedTable) {
                // As if last saved with no heading: a new source language
                // shows its headings as changed until it is saved.
                e = {h.Name, QString(), h.NamePrm};
                // The saved form keeps the bare NameColumn on the source side and an empty own
                // heading.
                es = {h.Name, h.NameColumn, h.NamePrm};
                continue;
            }
            // When no parameter has that name (p is -1), the source heading stays empty, and the
            // source language's own heading falls back to the bare NameColumn.
            const int p = FindParamByName(h.Name);
            es = {h.Name, p >= 0 ? HeadingWithUnit(h.NameColumn, p, k) : QString(), h.NamePrm};
            e = {h.Name, source ? (p >= 0 ? HeadingWithUnit(h.NameColumn, p, 0) : h.NameColumn) : QString(), h.NamePrm};
        } catch (...) {
            // The message is the head index and the row, for example "3--1" for head 3 of row 1.
            dialogs().showMessage(QString::number(i) + QStringLiteral("--") + QString::number(k));
        }
    }

    marker = QStringLiteral("805");
    for (int i = 0; i < kFiltrCount && std::size_t(i) < r.FiltrName.size(); ++i) {
        const QString& name = c.FiltrTrend[std::size_t(i)].Name;
        r.FiltrNameSrc[std::size_t(i)] = name;
        r.FiltrName[std::size_t(i)] = own(name);
    }
    // Only the source language gets the fixed labels from DopInfSrc; the others get empty labels.
    for (int i = 0; i < DopInfCount; ++i) r.DopInf[std::size_t(i)] = own(t.DopInfSrc[std::size_t(i)]);

    // Fills a Src/own pair from a project list, stopping at the shortest of the three.
    auto pairs = [&](const std::vector<QString>& project, std::vector<QString>& text, std::vector<QString>& textSrc) {
        for (std::size_t i = 0; i < project.size() && i < text.size() && i < textSrc.size(); ++i) {
            textSrc[i] = project[i];
            text[i] = own(project[i]);
        }
    };
    marker = QStringLiteral("806");
    pairs(c.NameSlowSostSU, r.SlowSostName, r.SlowSostNameSrc);
    marker = QStringLiteral("807");
    pairs(t.NameStrTabW, r.MapeRegName, r.MapeRegNameSrc);
    marker = QStringLiteral("808");
    pairs(c.NameWindLng, r.TrShutText, r.TrShutTextSrc);
}

bool ApplyLangChoice(const std::vector<TLangPageHead>& chosen, const LangCatalogue& c) {
    LangTables& t = langTables();
    // The editor's grids draw nothing from tables being rebuilt.
    const std::uint8_t busy = t.LangSaveBusy;
    // The destructor below restores the previous value on every exit, including the early return
    // and the catch.
    t.LangSaveBusy = 1;
    struct Restore {
        LangTables& t;
        std::uint8_t v;
        ~Restore() { t.LangSaveBusy = v; }
    } restore{t, busy};
    QString marker;
    try {
        marker = QStringLiteral("1");
        // Layouts are looked up by catalogue name, so a dropped language with no catalogue line
        // unloads nothing.
        for (const TListLang& r : t.ListLang)
            if (!IsChosenLanguage(chosen, r.PageHead.NameLang)) UnloadLanguageLayout(c, r.PageHead.NameLang);
        if (!chosen.empty() || !t.ListLang.empty())
            for (const TLangPageHead& h : chosen) {
                // Only languages not yet in the project have a layout loaded.
                if (IsProjectLanguage(h.NameLang)) continue;
                const int line = c.lineOf(h.NameLang);
                if (line >= 0) LoadKeyboardLayout(c.LayoutIds[line]);
            }

        marker = QStringLiteral("2");
        // The same names in the same order count as unchanged. [A,B] to [A,B] returns after one
        // pause and leaves the tables untouched, while [A,B] to [B,A] rebuilds them.
        bool unchanged = t.ListLang.size() == chosen.size();
        for (std::size_t i = 0; unchanged && i < chosen.size(); ++i)
            unchanged = t.ListLang[i].PageHead.NameLang == chosen[i].NameLang;

        marker = QStringLiteral("3");
        pause();
        if (unchanged) return true;

        marker = QStringLiteral("4");
        // The old records are copied before the tables are rewritten because slots are filled in
        // place. For [A,B] to [B,A], writing B into slot 0 first would lose A before slot 1 needs
        // it.
        std::vector<TListLang> a(t.ListLang.size());
        for (std::size_t i = 0; i < a.size(); ++i) CopyLangRecord(t.ListLang[i], a[i]);
        marker = QStringLiteral("5");
        std::vector<TListLang> b(t.ListLangSaved.size());
        marker = QStringLiteral("6");
        for (std::size_t i = 0; i < b.size(); ++i) CopyLangRecord(t.ListLangSaved[i], b[i]);

        // Shrinking drops rows past the new count, but their texts survive in a and b until the
        // end of this call.
        t.ListLang.resize(chosen.size());
        t.ListLangSaved.resize(chosen.size());

        marker = QStringLiteral("7");
        pause();
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const int from = recordOf(a, chosen[k].NameLang);
            if (from >= 0) {
                CopyLangRecord(a[std::size_t(from)], t.ListLang[k]);
            } else {
                pause();
                marker = QStringLiteral("8");
                // InitNewLangRecord moves the marker on to 801..808 as it goes.
                InitNewLangRecord(t.ListLang[k], chosen[k], int(k), false, marker);
            }
        }
        pause();
        marker = QStringLiteral("9");
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const int from = recordOf(b, chosen[k].NameLang);
            if (from >= 0) {
                CopyLangRecord(b[std::size_t(from)], t.ListLangSaved[k]);
            } else {
                marker = QStringLiteral("10");
                // Unmatched snapshot rows get the saved form of the column heads (savedTable
                // true).
                InitNewLangRecord(t.ListLangSaved[k], chosen[k], int(k), true, marker);
            }
        }
        return true;
    } catch (...) {
        // Shows the last marker reached, for example "806" when InitNewLangRecord threw while
        // filling the status-word pairs.
        dialogs().showMessage(marker);
        return false;
    }
}

void NewLangFile() {
    const LangTables& t = langTables();
    for (std::size_t i = 0; i < t.ListLang.size(); ++i) {
        const TLangPageHead& h = t.ListLang[i].PageHead;
        // Languages in the exclusion list are never offered.
        if (t.LangNamesExcluded.contains(h.NameLang)) continue;
        // The abbreviation becomes part of a path.
        if (!isValidLangAbbrev(h.Abbrev)) continue;
        const QString path = langFilePath(h.Abbrev);
        if (!QFile::exists(path)) continue;
        const int answer = dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" уже существует!") +
                                                    QStringLiteral(u" Подхватить данные?"),
                                                mainCaption(), mb::YesNo | mb::IconQuestion);
        // Answering No leaves the file and the refused list as they were.
        if (answer != id::Yes) continue;
        // A file the read refuses gives the row no text: a save must not
        // write the row's empty texts over the translations it holds.
        const auto refused = [&path] {
            // The path is added only once, however often it is refused.
            if (!langTables().LangFilesRefused.contains(path)) langTables().LangFilesRefused << path;
        };
        const QString kept = QStringLiteral(u"Файл %1 не будет перезаписан, пока он не исправлен или язык не убран "
                                            u"из проекта.")
                                 .arg(path);
        try {
            // Loads the file into row i; success takes the path off the refused list, so saves may
            // write it again.
            if (LoadLangFile(path, int(i))) {
                langTables().LangFilesRefused.removeAll(path);
            } else {
                refused();
                dialogs().messageBox(kept, mainCaption(), mb::Ok | mb::IconWarning);
            }
        } catch (const std::exception& e) {
            // A throw from the load counts as a refusal, and the exception text is shown before
            // the notice.
            refused();
            dialogs().messageBox(QString::fromUtf8(e.what()) + QLatin1Char('\n') + kept, mainCaption(),
                                 mb::Ok | mb::IconError);
        }
    }
}

}  // namespace movra
