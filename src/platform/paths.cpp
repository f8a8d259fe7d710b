#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace movra {

QString programDir() {
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString exeIniPath() { return workstationFile(QStringLiteral("movra.ini")); }

QString refusedFileNameText(const QString& name) {
    return QStringLiteral(u"Недопустимое имя файла \"") + name +
           QStringLiteral(u"\": имя не должно содержать папок, буквы диска и \"..\"!");
}

bool isPlainFileName(const QString& name, QString* why) {
    // Only a whole path part "." or ".." names another folder; separators are
    // refused, so the name is that one part. A ".." with blanks around it is
    // refused too: Windows drops such blanks.
    const QString part = name.trimmed();
    bool ok = !part.isEmpty() && part != QStringLiteral(".") && part != QStringLiteral("..");
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20) ok = false;
    if (!ok && why) *why = refusedFileNameText(name);
    return ok;
}

bool isInsideFolder(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    QString dir = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || dir.isEmpty()) return false;
    if (file == dir) return true;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return file.startsWith(dir);
}

}  // namespace movra
