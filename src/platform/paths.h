#pragma once
// Where the program's own files live. The workstation folder (workstation_dir.h)
// holds <exe>.ini, the state holidays and the exchange logs.
#include <QString>

#include "platform/workstation_dir.h"

namespace movra {

// The program's folder (the folder of the running executable).
QString programDir();
// The workstation INI file (<exe>.ini of the program): workstationDir()/movra.ini.
QString exeIniPath();

}  // namespace movra
