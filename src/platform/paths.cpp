#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace movra {

QString programDir() {
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString exeIniPath() { return workstationFile(QStringLiteral("movra.ini")); }

}  // namespace movra
