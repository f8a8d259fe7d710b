#include "lang/lang_build_steps.h"

namespace movra {

void ResetLangData() {}
void BuildListText() {}
void BuildListTextFromStr(int, const char16_t*) {}
void ImportMessagePultXls() {}
void CopyConsoleFixedTexts() {}
bool PrepareLangData(bool, int) { return true; }
void FreeListLang() {}

}  // namespace movra
