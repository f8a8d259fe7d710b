// The project loader on arbitrary files: the input up to the first NUL byte is
// the project file, the rest its settings file <project>.ini. After the load
// every member is resolved and the project window's rows are made.
#include "fuzz_support.h"

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    fuzz::clearRecords();
    model().reset();
    resetProjectFileState();
    resetProjectSettings();

    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype nul = bytes.indexOf('\0');
    const QString pjk = fuzz::writeScratch(QStringLiteral("fuzz.pjk"), nul < 0 ? bytes : bytes.left(nul));
    fuzz::writeScratch(QStringLiteral("fuzz.ini"), nul < 0 ? QByteArray() : bytes.mid(nul + 1));

    if (OpenProjectFile(pjk)) {
        const QStringList& list = projectFileState().ProjectFileList;
        for (const QString& member : list) {
            GetFullFileName(pjk, member);
            fileExt(member);
            filePath(member);
        }
        IndexOfLibraryMember(list);
        IndexOfMember(QStringLiteral(".net"));
        projectWindowRows(list);
        ReadFileDataIni();
        projectCaption();
    }
    return 0;
}
