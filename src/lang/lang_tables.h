#pragma once
// The language tables of a multilingual project. One TListLang holds every
// console text of one language together with the source text it translates
// (the fields ending in Src), so that a translation can be found again after
// the project has changed. ListLang holds the project's languages in the order
// of the project's language entries; ListLangSaved is the copy as last loaded
// or saved, against which the language editor marks unsaved edits.
//
// Texts are wide (QString). U+0000 counts as no character: the language file
// stores only the other characters. Texts are kept unreserved (empty until
// assigned); only the array lengths follow the counts.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "core/project_model.h"

namespace movra {

// Stem of the language file names and of Language.ini.
inline constexpr char16_t LangFilePrefix[] = u"Language";
// The fixed labels every language carries translated.
inline constexpr int DopInfCount = 119;
// Part of a language name that marks the source language.
inline constexpr char16_t SourceLangMark[] = u"Русский";

// One value-text list: its name (the TextNet shared by its parameters), the
// group and number of the first parameter carrying it, and its texts in this
// language and in the source language (value i of the list is raw value i).
// The count of a list is the length of its text arrays.
struct TTextUni {
    QString Name;
    std::vector<QString> Texts;
    std::vector<QString> TextsSrc;
    std::uint8_t Gr = 0;
    std::uint8_t InGr = 0;
    bool operator==(const TTextUni&) const = default;
};
// The text lists of one language, in order of the first parameter naming them.
struct TListTextUni {
    std::vector<TTextUni> MListUni;
    bool operator==(const TListTextUni&) const = default;
};
// The project's own lists (ListText) have the same shape: the project's texts
// are held wide as well, so no separate 8-bit record is needed.
using TText = TTextUni;
using TListText = TListTextUni;

// One console message: its code and text.
struct TDescriptorMessPultUni {
    std::uint8_t Code = 0;
    QString Text;
    bool operator==(const TDescriptorMessPultUni&) const = default;
};
struct TMasMessPultUni {
    std::uint8_t Flag = 0;   // MasMessPult: YesMessPult at the last import
    std::uint8_t Count = 0;  // at most 255 messages
    std::vector<TDescriptorMessPultUni> Items;
    bool operator==(const TMasMessPultUni&) const = default;
};
using TMasMessPult = TMasMessPultUni;

// One journal column head in a language: key (the column name), heading
// text and the parameter's full name.
struct THeadTableLUni {
    QString Key;
    QString Heading;
    QString FullName;
    bool operator==(const THeadTableLUni&) const = default;
};
struct TMasHeadTableUni {
    std::uint8_t Count = 0;  // at most 255 columns
    std::vector<THeadTableLUni> Items;
    bool operator==(const TMasHeadTableUni&) const = default;
};

// Which language a record is.
struct TLangPageHead {
    QString NameLang;           // the key of a language; "Русский" in it marks the source language
    std::uint32_t LayoutHandle = 0;  // keyboard layout; not stored in the file
    QString NameEng;
    QString NameNative;
    QString KeyboardLayout;     // "0000" and four hexadecimal digits
    QString CodePageAnsi;       // decimal
    std::int32_t RowLang = 0;
    QString Abbrev;             // names the file Language<Abbrev>.lng
    // Column shown in the language editor; not stored in the file. A
    // language read or added is shown until the user unticks it.
    std::uint8_t Shown = 1;
    std::int32_t Charset = 0;
    QString IsoName;            // ISO 639 and ISO 3166 codes joined by "_"
    bool operator==(const TLangPageHead&) const = default;
};

// One help or message pointer of a language section: offset from its area
// and length in characters.
struct TPntLen {
    std::uint32_t Pnt = 0;
    std::uint16_t Len = 0;
    bool operator==(const TPntLen&) const = default;
};

// The header of one language section of the console image.
struct THeadOfLanguage {
    std::uint32_t SectSize = 0;  // in pointer units
    QString Name;
    QString NameLocal;
    QString Acronym;
    QString CodPageAnsi;
    std::uint32_t PntTxtPrm = 0, PntTxtGrp = 0, PntTxtMGrp = 0, PntTxtTxt = 0, PntTxtEdIzm = 0, PntTxtHelp = 0,
                  PntTxtJrn = 0, PntTxtMessP = 0;
    std::uint16_t LengthPntHelpMass = 0;
    std::uint16_t HelpMassTag = 0;
    std::vector<TPntLen> PntHelpMass;
    std::vector<TPntLen> PntMessPultMass;
    std::uint32_t PntTextColumnHead = 0, PntTextColumnSymName = 0, PntTextCheckBox = 0, PntTextSostStatus = 0,
                  PntTextNameEventUL = 0;
};

// The texts of one language section in slot order.
struct TSectionLanguage {
    THeadOfLanguage Head;
    std::vector<QString> TxtPrm, TxtGrp, TxtMGrp, TxtHelp, TxtTxt, TxtEdIzm, TxtJrn, TxtMessP, TxtColumnHead,
        TxtColumnSymName, TxtCheckBox, TxtSostStatus, TxtNameEventUL;
};

// Per parameter: text pointer, list pointer, and a field the image generator owns.
struct TSectPntPrm {
    std::uint32_t Text = 0;
    std::uint32_t List = 0;
    std::uint32_t Extra = 0;
};
// Per group, journal record or message: text pointer and a field the image generator owns.
struct TSectPnt {
    std::uint32_t Text = 0;
    std::uint32_t Extra = 0;
};

// One language.
struct TListLang {
    QString FileName;
    std::int32_t CountPrm = 0;
    std::int32_t CountEdIzm = 0;
    std::int32_t CountGrp = 0;
    std::int32_t CountJrn = 0;
    std::int32_t CountMess = 0;
    std::int32_t CountHeadTab = 0;
    std::int32_t CountFiltr = 0;
    std::int32_t CountSlowSost = 0;
    std::int32_t CountMapeReg = 0;
    std::int32_t CountTrShut = 0;
    // Text-length limits.
    std::int32_t LenPrmName = 0;
    std::int32_t LenSymbol = 0;
    std::int32_t LenName = 0;
    std::int32_t LenHelp = 0;
    std::int32_t LenText = 0;
    std::int32_t LenEdIzm = 0;
    std::int32_t LenMess = 0;
    TLangPageHead PageHead;
    std::vector<TParamUni> PrmUni;  // FullName and Help in this language
    std::vector<TParamUni> PrmUniRes;
    std::vector<QString> PrmNameSrc;
    TListTextUni ListTextUni;
    std::vector<QString> EdIzmText;
    std::vector<QString> EdIzmCode;
    std::vector<QString> EdIzmTextSrc;
    std::vector<QString> PrmHelpSrc;
    std::vector<TGroupUni> GrpUni;  // Gr = group number, IsMenu = kind, Parent = number in group
    std::vector<TMenuUUni> MenuUni;
    std::vector<QString> GrpNameSrc;
    std::vector<QString> GrpHelpSrc;
    std::vector<TJrnRecNUni> JrnUni;
    std::vector<QString> JrnNameSrc;
    std::vector<QString> JrnHelpSrc;
    TSectionLanguage SectionLang;
    std::vector<TSectPntPrm> SectPntPrm;
    std::vector<TSectPnt> SectPntGrp;
    std::vector<TSectPnt> SectPntJrn;
    std::vector<TSectPnt> SectPntMess;
    std::vector<std::uint16_t> SectHelpPrm;
    std::vector<std::uint16_t> SectHelpGrp;
    std::vector<std::uint16_t> SectHelpJrn;
    TMasMessPultUni MessPult;
    TMasMessPultUni MessPultSrc;
    TMasHeadTableUni HeadTab;
    TMasHeadTableUni HeadTabSrc;
    std::vector<QString> FiltrName;
    std::vector<QString> FiltrNameSrc;
    std::vector<QString> SlowSostName;
    std::vector<QString> SlowSostNameSrc;
    std::array<QString, DopInfCount> DopInf{};
    std::vector<QString> MapeRegName;
    std::vector<QString> MapeRegNameSrc;
    std::vector<QString> TrShutText;
    std::vector<QString> TrShutTextSrc;
};

// The source language: the one whose name contains "Русский".
inline bool isSourceLangName(const QString& name) { return name.contains(QStringView(SourceLangMark)); }
inline bool isSourceLanguage(const TListLang& l) { return isSourceLangName(l.PageHead.NameLang); }

struct LangTables {
    std::vector<TListLang> ListLang;
    std::vector<TListLang> ListLangSaved;
    // Languages of the language editor's mask: a save does not reload them.
    QStringList LangNamesExcluded;
    // The project's language entries (as listed) whose file the last load
    // refused: they have no row, and a save keeps them listed and untouched.
    QStringList LangFilesUnloaded;
    // Files (full paths) a language added again was to take its texts from,
    // refused by their read: a save never writes a row over one of them.
    QStringList LangFilesRefused;
    // The project's languages (names, in order) as last loaded or saved whole:
    // "Выбор языка" changes ListLang and ListLangSaved alike, so the removal
    // of a language shows only against this.
    QStringList LangSetSaved;
    // Language entries of the project at the last build.
    std::int32_t LangCount = 0;
    // 1 while the editor saves languages or applies a language choice.
    std::uint8_t LangSaveBusy = 0;
    // The project's value-text lists, rebuilt at every build.
    TListText ListText;
    // The console messages read from the message workbook.
    TMasMessPult MasMessPult;
    // The fixed labels in the source language, refreshed at every build.
    std::array<QString, DopInfCount> DopInfSrc{};
    // Names of the register-map tables that the parameter editors show.
    std::vector<QString> NameStrTabW;

    void reset() {
        ListLang.clear();
        ListLangSaved.clear();
        LangNamesExcluded.clear();
        LangFilesUnloaded.clear();
        LangFilesRefused.clear();
        LangSetSaved.clear();
        LangCount = 0;
        LangSaveBusy = 0;
        ListText = {};
        MasMessPult = {};
        DopInfSrc = {};
        NameStrTabW.clear();
    }
};

LangTables& langTables();
// While the languages are saved or chosen anew the tables are rebuilt under
// the windows: nothing is drawn from them meanwhile.
inline bool langTablesBusy() { return langTables().LangSaveBusy != 0; }

}  // namespace movra
