#include "gen/header_writer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "platform/text_file.h"

namespace movra {

bool fileHoldsBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Unbuffered: the pieces go straight into the local block.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || f.size() != bytes.size()) return false;
    char piece[64 * 1024];
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qint64 want = std::min<qint64>(sizeof piece, bytes.size() - at);
        const qint64 got = f.read(piece, want);
        if (got <= 0 || std::memcmp(piece, bytes.constData() + at, std::size_t(got)) != 0) return false;
        at += got;
    }
    // A file that grew since its size was taken differs too.
    return f.read(piece, 1) == 0;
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
