/*
 * Thin entry points for the language build steps. The list-text builders run on the shared model's
 * TblParam and the language tables, message codes are checked for repeats, and the fixed console
 * labels are reset from DopInfDefault.
 */
#include "lang/lang_build_steps.h"

#include "lang/lang_data.h"
#include "lang/text_lists.h"

#include <map>

namespace movra {

void BuildListText() { BuildListText(model().TblParam, langTables().ListText); }

void BuildListTextFromStr(int index, const char16_t* langName) {
    BuildListTextFromStr(index != 0, QString::fromUtf16(langName), langTables().ListText, model().TblParam);
}

// Each code keeps the index of its first item, and every later item with that code is reported
// against that first one at workbook row index + 3. For example, items 0 and 4 sharing a code give
// rows 3 and 7.
QStringList MessageCodeFaults(const QString& file) {
    const TMasMessPult& mp = langTables().MasMessPult;
    // The workbook's messages stand from row 3 down, one a row.
    constexpr int kFirstRow = 3;
    QStringList out;
    std::map<int, std::size_t> first;
    for (std::size_t i = 0; i < mp.Items.size(); ++i) {
        const TDescriptorMessPultUni& d = mp.Items[i];
        const auto [it, fresh] = first.emplace(int(d.Code), i);
        if (fresh) continue;
        const TDescriptorMessPultUni& was = mp.Items[it->second];
        out << QStringLiteral(u"Файл %1: код сообщения %2 в строках %3 и %4 (\"%5\" и \"%6\")")
                   .arg(file)
                   .arg(d.Code)
                   .arg(int(it->second) + kFirstRow)
                   .arg(int(i) + kFirstRow)
                   .arg(was.Text, d.Text);
    }
    return out;
}

void CopyConsoleFixedTexts() { langTables().DopInfSrc = DopInfDefault(); }

}  // namespace movra
