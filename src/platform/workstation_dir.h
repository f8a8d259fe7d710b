#pragma once
// The folder of the workstation's own files (the program's INI file, holidays,
// exchange logs and protocol files): MOVRA_HOME when it is set (a read-only
// install and every test), otherwise the program's folder.
#include <QString>

namespace movra {

// The folder, without a trailing separator.
QString workstationDir();
// workstationDir() + "/" + name.
QString workstationFile(const QString& name);

}  // namespace movra
