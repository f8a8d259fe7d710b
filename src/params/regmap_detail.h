#pragma once
// Helpers shared by the register-map file and the parameter pickers.
#include <QString>

#include <cstdint>
#include <vector>

#include "lang/lang_lookups.h"
#include "lang/lang_tables.h"
#include "params/regmap_model.h"

namespace movra {

class ReadProgressView;

namespace regmap_detail {

// The progress window of one operation: begun with its caption, ended on
// every path.
struct ProgressScope {
    ProgressScope(ReadProgressView* v, const QString& caption);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // "label 1" and the whole-number percentage done * 100 / total.
    void step(const QString& text, std::int64_t done, std::int64_t total);

    ReadProgressView* view;
    int lastPct = -1;
    QString lastText;
};

// Language langIndex of ListLang, or nullptr for the base texts.
const TListLang* language(int langIndex);
const TParamUni* langParam(const TListLang* lang, int index);
QString baseUnitText(int unit);
QString langUnitText(const TListLang& lang, int unit);

// Value counts of the text lists (base or one language) by the first list of
// each name, for loops over many entries.
class ListCounts {
public:
    explicit ListCounts(const TListLang* lang);
    int count(const QString& name) const;

private:
    FirstIndex<QString> first_;
    std::vector<int> counts_;
};

// CountText and MassText of an entry whose Frmt and IndexPrm are set.
void fillValueTexts(TSpisParam& e, int langIndex, const TListLang* lang, const ListCounts& counts,
                    const QString& listName);

}  // namespace regmap_detail
}  // namespace movra
