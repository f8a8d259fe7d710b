/*
 * Builds the value-text lists from the project's parameters. BuildListText collects the distinct
 * list names, and BuildListTextFromStr fills each named list from the first parameter that carries
 * that name.
 */
#include "lang/text_lists.h"

#include <QHash>

namespace movra {

namespace {

constexpr std::uint32_t TextListFormat = 1;

bool carriesList(const TParam& p) { return flgFormat(p.FLGPRM) == int(TextListFormat) && !p.Texts.empty(); }

}  // namespace

void BuildListText(const std::vector<TParam>& params, TListText& table) {
    std::vector<QString> names;
    QHash<QString, bool> seen;
    for (const TParam& p : params) {
        // A parameter with no texts never adds a name, and a repeated name keeps its first
        // position.
        if (!carriesList(p) || seen.contains(p.TextNet)) continue;
        seen.insert(p.TextNet, true);
        names.push_back(p.TextNet);
    }
    table.MListUni.resize(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) table.MListUni[k].Name = names[k];
}

void BuildListTextFromStr(bool copyAll, const QString& langName, TListText& table, const std::vector<TParam>& params) {
    BuildListText(params, table);
    // The first parameter of each list name.
    QHash<QString, std::size_t> first;
    // The first index is kept per name, matching the order in which BuildListText met the names.
    for (std::size_t i = 0; i < params.size(); ++i)
        if (carriesList(params[i]) && !first.contains(params[i].TextNet)) first.insert(params[i].TextNet, i);
    const bool copy = copyAll || isSourceLangName(langName);
    for (TTextUni& t : table.MListUni) {
        const auto it = first.constFind(t.Name);
        if (it == first.cend()) continue;
        const TParam& p = params[*it];
        t.Gr = p.IDGR;
        t.InGr = p.IDPRM;
        t.TextsSrc = p.Texts;
        // The source language gets full copies. Any other language starts with empty texts of the
        // same count, so four source texts give four empty strings.
        t.Texts = copy ? p.Texts : std::vector<QString>(p.Texts.size());
    }
}

}  // namespace movra
