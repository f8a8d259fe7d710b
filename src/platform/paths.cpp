#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace movra {

QString programDir() {
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString workstationDir() {
    const QString home = qEnvironmentVariable("MOVRA_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    return programDir();
}

QString workstationFile(const QString& name) { return workstationDir() + QLatin1Char('/') + name; }

QString exeIniPath() { return workstationFile(QStringLiteral("movra.ini")); }

}  // namespace movra
