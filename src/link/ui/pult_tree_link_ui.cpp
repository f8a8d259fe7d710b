#include "link/ui/pult_tree_link_ui.h"

#include <exception>

#include "console/pult_tree.h"
#include "consoleimage/console_image.h"
#include "core/build_stamp.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "link/drive_file_threads.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// The tree window's console images: the multilingual entry with the units
// and limits of the parameter table, else the single-language one, whose
// generator failure (a value that does not fit, a file that cannot be
// written) is reported here instead of leaving the window's button.
bool makeTreeImages() {
    if (model().ProjectNastr.YesPoliLang) return MakePultMemFilesLang(0, 1);
    try {
        return MakePultMemFiles(0);
    } catch (const std::exception& e) {
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Ошибка создания файла описателя параметров: ") + QString::fromUtf8(e.what()),
                              LogBlack);
    } catch (...) {
    }
    dialogs().messageBox(QStringLiteral(u"Ошибка создания файла описателя параметров"), QStringLiteral(u"Ошибка"),
                         mb::IconError);
    return false;
}

// The images the tree writes replace those of the last build: the build's
// stamp takes them as its set's (else the next start would count the project
// as unbuilt) and keeps whether they hold edits not yet in the ECO file, so
// that a rebuild says it replaces them.
bool makeStampedTreeImages() {
    const QString project = projectFileState().ProjectPath;
    QString why;
    bool made = false;
    if (!rewriteStampedOutputs(project, [&] { return made = makeTreeImages(); }, PultTreeChanged(), &why) && made) {
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Отметка сборки не обновлена после записи образа пульта: ") + why,
                              LogColor(0xFFFF0000));
    }
    return made;
}

}  // namespace

void installPultTreeLink() {
    PultTreeHooks& h = pultTreeHooks();
    h.makeImages = makeStampedTreeImages;
    h.imagePath = [] { return pultImagePath(); };
    h.writerRunning = [] { return driveFileThreads().Tread_WriteForPult != nullptr; };
    h.startWrite = [](const QString& path, std::function<void(int)> done) {
        return StartWriteForPult(path, std::move(done));
    };
}

}  // namespace movra
