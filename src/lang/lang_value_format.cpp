/*
 * Turns a raw parameter value into text, using the parameter table and text lists of one language.
 * Each public entry point forwards to valueToTextLang. That function finds the language by its
 * index in ListLang and the parameter by its index. It then either takes the value's entry from
 * the text list named by the parameter's TextNet, or hands a numeric format and scale to the
 * shared formatter. A language or parameter index out of range gives false, or empty text, and the
 * model is never consulted.
 */
#include "lang/lang_value_format.h"

#include "core/project_model.h"
#include "core/value_format.h"
#include "core/value_format_detail.h"
#include "lang/lang_tables.h"

namespace movra {

namespace {

// Returns null for a negative or too-large index, so callers need no bounds check of their own.
const TListLang* language(int lang) {
    const auto& list = langTables().ListLang;
    if (lang < 0 || size_t(lang) >= list.size()) return nullptr;
    return &list[size_t(lang)];
}

// First text list of the language named name (with more than minCount entries
// when minCount >= 0).
const TTextUni* findList(const TListLang& l, const QString& name, int minCount) {
    for (const TTextUni& list : l.ListTextUni.MListUni) {
        // A minCount of -1 accepts any list of that name. A minCount of k needs at least k+1
        // texts, so entry k is sure to exist.
        if (list.Name == name && (minCount < 0 || list.Texts.size() > size_t(minCount))) return &list;
    }
    return nullptr;
}

// Raw to text over the parameter table of a language.
bool valueToTextLang(QString& text, int lang, std::uint16_t lo, std::uint16_t hi, int index, bool useBase,
                     bool second, bool byDrive) {
    detail::clearValueText(text);
    const TListLang* l = language(lang);
    if (!l || index < 0 || size_t(index) >= l->PrmUni.size()) return false;
    const TParamUni& p = l->PrmUni[size_t(index)];
    const int code = flgFormat(p.FLGPRM);
    if (code == NtxtFrmt) {
        // In the second style this returns true even when no list or entry is found, and the text
        // is left empty.
        if (second) {
            const TTextUni* list = findList(*l, p.TextNet, -1);
            if (list && lo < list->Texts.size()) text = list->Texts[lo];
            return true;
        }
        // Here the parameter's own Texts bound the value. For example, lo 3 with four texts
        // passes, and the list then needs more than three entries.
        if (lo >= p.Texts.size()) return false;
        const TTextUni* list = findList(*l, p.TextNet, lo);
        if (list) text = list->Texts[lo];
        return true;
    }
    const ProjectModel& m = model();
    // The second style takes its decimals from decimalsFromDriveFor; the first takes them from the
    // FLGPRM flags.
    const int d = second ? detail::decimalsFromDriveFor(m, index, p.FLGPRM) : flgDecimals(p.FLGPRM);
    // Only the int16 format gets a computed base scale. Every other code passes the
    // default-constructed one.
    detail::BaseScale scale;
    if (code == int16Frmt) {
        scale = detail::baseScale(m, p.FLGPRM, p.IDGR, p.IDPRM, useBase,
                             second ? detail::BaseRule::Drive : detail::BaseRule::Names, byDrive);
    }
    return detail::formatScaledValue(text, code, d, lo, hi, scale);
}

}  // namespace

bool PrmValueToStrLang(QString& text, int Lang, std::uint16_t Lo, std::uint16_t Hi, int Index,
                       bool UseBase) {
    return valueToTextLang(text, Lang, Lo, Hi, Index, UseBase, false, false);
}

bool PrmValueToStrLang2(QString& text, int Lang, std::uint16_t Lo, std::uint16_t Hi, int Index,
                        bool UseBase, bool ByDrive) {
    return valueToTextLang(text, Lang, Lo, Hi, Index, UseBase, true, ByDrive);
}

void GetLangListText(QString& text, int Lang, int Index, int ValueIndex) {
    detail::clearValueText(text);
    const TListLang* l = language(Lang);
    if (!l || Index < 0 || size_t(Index) >= l->PrmUni.size() || ValueIndex < 0) return;
    const TTextUni* list = findList(*l, l->PrmUni[size_t(Index)].TextNet, ValueIndex);
    if (list) text = list->Texts[size_t(ValueIndex)];
}

}  // namespace movra
