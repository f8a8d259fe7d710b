#include "link/ui/pult_tree_link_ui.h"

#include <exception>

#include "console/pult_tree.h"
#include "consoleimage/console_image.h"
#include "core/project_model.h"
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

}  // namespace

void installPultTreeLink() {
    PultTreeHooks& h = pultTreeHooks();
    h.makeImages = makeTreeImages;
    h.imagePath = [] { return pultImagePath(); };
    h.writerRunning = [] { return driveFileThreads().Tread_WriteForPult != nullptr; };
    h.startWrite = [](const QString& path, std::function<void(int)> done) {
        return StartWriteForPult(path, std::move(done));
    };
}

}  // namespace movra
