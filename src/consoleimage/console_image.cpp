#include "consoleimage/console_image.h"

namespace movra {

bool MakePultMemFiles(int /*mode*/) { return true; }

bool MakePultMemFilesLang(int /*mode*/, int /*flag*/) { return true; }

}  // namespace movra
