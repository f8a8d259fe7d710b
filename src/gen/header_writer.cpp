#include "gen/header_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "compiler/cp1251_append.h"
#include "platform/text_file.h"

namespace movra {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// The temporary file is written in place (it is ours and short-lived); the
// header itself only ever through writeFileAtomic.
bool writePlain(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        setError(error, QStringLiteral(u"Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
        f.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

// The lines in the code page, each ended by CR LF, as joinTextLines gives
// them; written straight into one array, since large headers have a line per
// word of the image.
QByteArray joinHeaderLines(const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& line : lines) total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QString& line : lines) {
        appendCp1251(out, line);
        out.append("\r\n", 2);
    }
    return out;
}

}  // namespace

bool CompareFiles(const QString& a, const QString& b, QString* error) {
    QByteArray x, y;
    if (!readFileBytes(a, x, error) || !readFileBytes(b, y, error)) return false;
    return x.size() == y.size() && x == y;
}

QString headerTempName(const QString& headerPath) {
    if (headerPath.endsWith(QLatin1String(".h"), Qt::CaseInsensitive))
        return headerPath.left(headerPath.size() - 2) + QStringLiteral("TMP") + headerPath.right(2);
    return headerPath + QStringLiteral("TMP");
}

HeaderSave saveHeaderLines(const QString& headerPath, const QStringList& lines, QString* error) {
    const QByteArray bytes = joinHeaderLines(lines);
    if (!QFileInfo::exists(headerPath))
        return writeFileAtomic(headerPath, bytes, error) ? HeaderSave::Created : HeaderSave::Failed;

    const QString tmp = headerTempName(headerPath);
    if (!writePlain(tmp, bytes, error)) return HeaderSave::Failed;
    // A header that cannot be read back counts as different and is rewritten;
    // when that fails too, the failure is reported.
    HeaderSave result = HeaderSave::Unchanged;
    if (!CompareFiles(headerPath, tmp))
        result = writeFileAtomic(headerPath, bytes, error) ? HeaderSave::Replaced : HeaderSave::Failed;
    QFile::remove(tmp);
    return result;
}

}  // namespace movra
