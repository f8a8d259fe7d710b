#include "consoleimage/console_image.h"

#include "consoleimage/pult_image.h"
#include "core/project_model.h"
#include "gen/const_header.h"
#include "lang/lang_tables.h"
#include "platform/main_sink.h"

namespace movra {

ConsoleImageSettings& consoleImageSettings() {
    static ConsoleImageSettings s;
    return s;
}

bool MakePultMemFiles(int /*mode*/) {
    if (consoleImageSettings().NoMemFiles) return true;
    const TProjectNastr& n = model().ProjectNastr;
    if (n.YesAddAttr) {
        // The images that carry the console software's block are not written
        // by this version: say so rather than leave old files looking current.
        mainSink().addLogLine(QStringLiteral(u"Образ пульта с блоком данных СПО (YesAddAttr) не сформирован: "
                                             u"этот вариант пока не поддерживается"),
                              LogBlack);
        return false;
    }
    using Generator = bool (*)(int);
    const Generator generators[2][2] = {{CreatePultMem, CreatePultMemAdr32}, {CreatePultMemID, CreatePultMemIDAdr32}};
    const Generator g = generators[n.YesBaseID ? 1 : 0][n.CodAdrShbln ? 1 : 0];
    if (!g(2)) return false;
    return g(1);
}

bool MakePultMemFilesLang(int /*mode*/, int /*flag*/) {
    if (consoleImageSettings().NoMemFiles) return true;
    // The multilingual images are not written yet; the constants header of a
    // project with languages is.
    if (!langTables().ListLang.empty()) CreateConstH();
    return true;
}

}  // namespace movra
