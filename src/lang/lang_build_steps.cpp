#include "lang/lang_build_steps.h"

#include "lang/lang_data.h"
#include "lang/text_lists.h"

namespace movra {

void BuildListText() { BuildListText(model().TblParam, langTables().ListText); }

void BuildListTextFromStr(int index, const char16_t* langName) {
    BuildListTextFromStr(index != 0, QString::fromUtf16(langName), langTables().ListText, model().TblParam);
}

void CopyConsoleFixedTexts() { langTables().DopInfSrc = DopInfDefault(); }

}  // namespace movra
