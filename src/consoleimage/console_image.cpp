#include "consoleimage/console_image.h"

#include <exception>

#include "consoleimage/pult_image.h"
#include "consoleimage/pult_image_lang.h"
#include "core/project_model.h"
#include "gen/const_header.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

bool MakePultMemFiles(int /*mode*/) {
    if (consoleImageSettings().NoMemFiles) return true;
    const TProjectNastr& n = model().ProjectNastr;
    using Generator = bool (*)(int);
    const Generator generators[2][2][2] = {
        {{CreatePultMem, CreatePultMemAdr32}, {CreatePultMemID, CreatePultMemIDAdr32}},
        {{CreatePultMemSPO, CreatePultMemSPOAdr32}, {CreatePultMemSPOID, CreatePultMemSPOIDAdr32}}};
    const Generator g = generators[n.YesAddAttr ? 1 : 0][n.YesBaseID ? 1 : 0][n.CodAdrShbln ? 1 : 0];
    // A generator writes no image when one of its blocks failed; the first
    // target that fails ends the entry, so one failure is told once.
    pultImageIncomplete() = false;
    if (!g(2)) return false;
    const bool generic = g(1);
    return generic && !pultImageIncomplete();
}

bool MakePultMemFilesLang(int /*mode*/, int skipFwDescr) {
    if (consoleImageSettings().NoMemFiles) return true;
    const TProjectNastr& n = model().ProjectNastr;
    using Generator = bool (*)(int, bool, QString&);
    const Generator generators[2][2][2] = {
        {{CreatePultMemLang, CreatePultMemLangAdr32}, {CreatePultMemLangID, CreatePultMemLangIDAdr32}},
        {{CreatePultMemLangSPO, CreatePultMemLangSPOAdr32}, {CreatePultMemLangSPOID, CreatePultMemLangSPOIDAdr32}}};
    const Generator g = generators[n.YesAddAttr ? 1 : 0][n.YesBaseID ? 1 : 0][n.CodAdrShbln ? 1 : 0];
    // A generator writes no image when one of its blocks failed; the first
    // target that fails ends the entry, so one failure is told once.
    pultImageIncomplete() = false;
    QString& step = langImageStep();
    bool tms = false, generic = false;
    try {
        // Each target's sections are laid out right before its image.
        LayoutLangSections(2);
        tms = g(2, skipFwDescr != 0, step);
        if (tms) {
            LayoutLangSections(1);
            generic = g(1, skipFwDescr != 0, step);
        }
        QString error;
        if (!langTables().ListLang.empty() && !CreateConstH(&error))
            mainSink().addLogLine(QStringLiteral(u"Const.h не записан: ") + error, LogBlack);
    } catch (const std::exception& e) {
        mainSink().addLogLine(QStringLiteral(u"Образ пульта не сформирован (%1): ").arg(step) + QString::fromLocal8Bit(e.what()),
                              LogBlack);
    } catch (...) {
        mainSink().addLogLine(QStringLiteral(u"Образ пульта не сформирован (%1): неизвестная ошибка").arg(step), LogBlack);
    }
    const bool ok = tms && generic && !pultImageIncomplete();
    pultImageIncomplete() = false;
    if (!ok) dialogs().messageBox(QStringLiteral(u"Ошибка создания файла описателя параметров"), mainCaption(), mb::Ok);
    step.clear();
    return ok;
}

QString& langImageStep() {
    static QString step;
    return step;
}

}  // namespace movra
