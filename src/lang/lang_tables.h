#pragma once
// The language tables of a multilingual project: per language its parameter
// table (one record per TblParam record, same order) and its value-text lists.
// The language files fill them; the value conversion reads them.
#include <QString>

#include <cstdint>
#include <vector>

#include "core/project_model.h"

namespace movra {

// One value-text list of a language: its name (the TextNet of the list
// parameters it belongs to) and its texts, text i for raw value i.
struct TTextListUni {
    QString Name;
    std::vector<QString> Texts;
};

// The text lists of one language, in the order of the parameter text lists.
struct TListTextUni {
    std::vector<TTextListUni> Lists;
};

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
    QString NameLang;  // "Русский" in it marks the source language
};

struct TListLang {
    QString Name;
    TLangPageHead PageHead;
    std::vector<TParamUni> TblParam;
    TListTextUni ListText;
    std::int32_t CountEdIzm = 0;
    std::vector<QString> EdIzmText;
    std::int32_t CountHeadTab = 0;
    TMasHeadTableUni HeadTab;
    TMasHeadTableUni HeadTabSrc;
    std::int32_t CountFiltr = 0;
    std::vector<QString> FiltrName;
    std::vector<QString> FiltrNameSrc;
    std::int32_t CountSlowSost = 0;
    std::vector<QString> SlowSostName;
    std::vector<QString> SlowSostNameSrc;
};

// The source language: the one whose name contains "Русский".
inline bool isSourceLanguage(const TListLang& l) { return l.PageHead.NameLang.contains(QStringLiteral(u"Русский")); }

struct LangTables {
    std::vector<TListLang> ListLang;
    std::vector<TListLang> ListLangSaved;

    void reset() {
        ListLang.clear();
        ListLangSaved.clear();
    }
};

inline LangTables& langTables() {
    static LangTables t;
    return t;
}

}  // namespace movra
