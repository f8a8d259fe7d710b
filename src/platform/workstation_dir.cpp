/*
 * Gives the workstation folder: MOVRA_HOME when non-empty, tidied by cleanPath; else the
 * executable's folder once a Qt application exists; else the current directory.
 */
#include "platform/workstation_dir.h"

#include <QCoreApplication>
#include <QDir>

namespace movra {

QString workstationDir() {
    const QString home = qEnvironmentVariable("MOVRA_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString workstationFile(const QString& name) { return workstationDir() + QLatin1Char('/') + name; }

}  // namespace movra
