#include "platform/text_file.h"

#include <QDir>

#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"

namespace movra {
namespace {

QString decode(QByteArrayView bytes, TextEncoding enc) {
    if (enc == TextEncoding::Utf8) return QString::fromUtf8(bytes);
    return fromCp1251(bytes);
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

QStringList splitTextLines(const QByteArray& bytes, TextEncoding enc) {
    QByteArrayView view(bytes);
    // A UTF-8 file may begin with a byte order mark; it is not part of the text.
    if (enc == TextEncoding::Utf8 && view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = view.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = view[i];
        if (c != '\r' && c != '\n') continue;
        lines.append(decode(view.sliced(start, i - start), enc));
        if (c == '\r' && i + 1 < n && view[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(decode(view.sliced(start), enc));
    return lines;
}

QByteArray joinTextLines(const QStringList& lines, TextEncoding enc) {
    QByteArray out;
    for (const QString& line : lines) {
        out += enc == TextEncoding::Utf8 ? line.toUtf8() : toCp1251(line);
        out += "\r\n";
    }
    return out;
}

bool readFileBytes(const QString& path, QByteArray& bytes, QString* error) {
    // Through the door: a link, a FIFO or a folder at the name is refused, naming it.
    switch (readUserFile(path, bytes, error)) {
    case ReadOutcome::Read: return true;
    case ReadOutcome::Absent:
        setError(error, QStringLiteral(u"Не удалось открыть файл %1: файл не найден").arg(QDir::toNativeSeparators(path)));
        return false;
    case ReadOutcome::Refused: break;
    }
    return false;
}

bool readTextLines(const QString& path, QStringList& lines, QString* error, TextEncoding enc) {
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    lines = splitTextLines(bytes, enc);
    return true;
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error, const FileStamp* read,
                     const QString& detail) {
    if (path.isEmpty()) {
        setError(error, QStringLiteral(u"Не задано имя файла"));
        return false;
    }
    // A link, a FIFO or a folder at the name is not replaced (and not asked about).
    if (!writableTarget(path, error)) return false;
    // A file another program saved since this one read it is not replaced
    // without a question.
    if (!confirmFileReplace(path, read, error, detail)) return false;
    // A temporary file beside the target, renamed over it: on any failure the
    // old file is left as it was.
    if (!replaceFileBytes(path, bytes, error)) return false;
    noteFileWritten(path, bytes);
    return true;
}

bool writeTextLines(const QString& path, const QStringList& lines, QString* error, TextEncoding enc) {
    return writeFileAtomic(path, joinTextLines(lines, enc), error);
}

}  // namespace movra
