#pragma once
// The console memory images that each firmware generation pass writes at its
// end (and the console setpoint tree window on demand): both targets, TMS320
// (2) first, then generic (1), in the layout the project settings choose.
#include <QString>

#include "core/main_state.h"

namespace movra {

// Single-language console images. True at once when "Нет  *.mem" is ticked;
// true when both targets were written. A generator's failure (a value that
// does not fit its field, a file that cannot be written) throws, a block that
// failed leaves its image unwritten, and nothing of the later target is
// written.
bool MakePultMemFiles(int mode);
// Multilingual console images (and Const.h when the project has languages):
// the TMS320 target, then (when it was written) the generic one, each right
// after its language sections are laid out; true when both were written,
// else "Ошибка создания файла описателя параметров" is shown once. `skipFwDescr` (the console tree
// window) takes units and limits of ordinary parameters from the parameter
// table instead of the last firmware pass.
bool MakePultMemFilesLang(int mode, int skipFwDescr);
// The label of the multilingual generator's step under way; cleared when the
// entry returns.
QString& langImageStep();

}  // namespace movra
