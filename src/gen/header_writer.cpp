#include "gen/header_writer.h"

#include <QFileInfo>

#include "platform/file_access.h"
#include "platform/text_file.h"

namespace movra {

bool fileHoldsBytes(const QString& path, const QByteArray& bytes) {
    // Through the door (a FIFO or a link at the name holds nothing), in
    // pieces: a header of many megabytes is not read into memory beside it.
    return userFileHolds(path, bytes);
}

HeaderSave saveHeaderBytes(const QString& headerPath, const QByteArray& bytes, QString* error) {
    const bool existed = QFileInfo::exists(headerPath);
    // A header that cannot be read counts as different and is rewritten; when
    // that fails too, the failure is reported.
    if (existed && fileHoldsBytes(headerPath, bytes)) return HeaderSave::Unchanged;
    if (!writeFileAtomic(headerPath, bytes, error)) return HeaderSave::Failed;
    return existed ? HeaderSave::Replaced : HeaderSave::Created;
}

HeaderSave saveHeaderLines(const QString& headerPath, const QStringList& lines, QString* error) {
    return saveHeaderBytes(headerPath, joinTextLines(lines), error);
}

}  // namespace movra
