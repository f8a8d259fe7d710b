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

// A name from a file or a drive that is joined to a folder as one path part:
// not blank, no "/" or "\\", no drive letter (":"), no control characters, and
// not the part "." or "..". Dots elsewhere are ordinary characters ("x..y",
// "a.b"). *why receives refusedFileNameText(name).
bool isPlainFileName(const QString& name, QString* why = nullptr);
// The message for a name that is refused.
QString refusedFileNameText(const QString& name);

// True when path names folder itself or lies somewhere below it. Both are
// compared as canonical paths (symbolic links and ".." resolved), so a link
// inside the folder to a file elsewhere is not inside; a path or folder that
// does not exist is inside nothing.
bool isInsideFolder(const QString& path, const QString& folder);

}  // namespace movra
