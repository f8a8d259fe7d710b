// "Собрать все" on a project whose netlist is the input: the reader, the
// compiler, the derived tables, the firmware image and the headers, then the
// simulated firmware started on the result. The project file names the
// netlist and the simulated firmware of a normal build (MOVRA_SIMFW, else
// <source>/build/plugin/movra_simfw.so); an odd input length builds with
// 32-bit addresses.
#include "fuzz_support.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include "pipeline/build_command.h"
#include "core/project_file.h"

using namespace movra;

namespace {

QString simfw() {
    QString path = qEnvironmentVariable("MOVRA_SIMFW");
    if (path.isEmpty()) path = QStringLiteral(MOVRA_SOURCE_DIR "/build/plugin/movra_simfw.so");
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no simulated firmware at %s (set MOVRA_SIMFW)\n", qPrintable(path));
        std::exit(2);
    }
    return QFileInfo(path).absoluteFilePath();
}

void setUp() {
    static const bool done = [] {
        buildSettings().initPauseMs = 0;
        installBuildServices();
        projectHooks().resetProject = [](bool newProject) { return ResetProject(newProject); };
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    setUp();
    static const QString library = simfw();
    fuzz::clearRecords();
    const QString pjk = fuzz::writeScratch(QStringLiteral("drive.pjk"),
                                           QByteArray("drive.net\r\n") + library.toLocal8Bit() + "\r\n");
    fuzz::writeScratch(QStringLiteral("drive.ini"),
                       QByteArray("[Nastr]\r\nIndexProj=1\r\nYesPoliLang=0\r\nCodAdrShbln=") +
                           (size % 2 ? "1" : "0") + "\r\nYesBaseID=0\r\n");
    fuzz::writeScratch(QStringLiteral("drive.net"), fuzz::bytesOf(data, size));
    if (OpenProjectFile(pjk)) N29Click();
    ResetProjectModel();
    return 0;
}
