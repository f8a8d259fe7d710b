#pragma once
// Where the program's own files live: the workstation folder holds <exe>.ini,
// the state holidays and the exchange logs. A read-only install (and every
// test) names another folder with the environment variable MOVRA_HOME.
#include <QString>

namespace movra {

// MOVRA_HOME when it is set and not empty, else the program's folder; no
// trailing separator.
QString workstationDir();
// The program's folder (the folder of the running executable).
QString programDir();
// workstationDir() + "/" + name.
QString workstationFile(const QString& name);
// The workstation INI file (<exe>.ini of the program): workstationDir()/movra.ini.
QString exeIniPath();

}  // namespace movra
