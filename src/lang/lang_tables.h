#pragma once
// The language tables of a multilingual project: per language its parameter
// table (one record per TblParam record, same order) and its value-text lists.
// The language files fill them; the value conversion reads them.
#include <QString>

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

struct TListLang {
    QString Name;
    std::vector<TParamUni> TblParam;
    TListTextUni ListText;
};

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
