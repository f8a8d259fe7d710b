#pragma once
// The known drive files of the project ([FileData] of <project>.ini, read at
// project load into MassFileGrafPrm) as the drive file windows edit them, and
// the entry being read, shared by the reading and the quick-read windows.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "core/project_settings.h"

namespace movra {

// The entry being read (the windows' shared globals).
struct DriveFileSelection {
    QString name;  // base name of the .bin file
    std::uint32_t words = 0;
    std::uint32_t fileNo = 0;
    bool indexed = false;
    bool noUserFunc = false;
    bool noGraf = false;
    // The next read was started by the quick-read window.
    bool quickRead = false;
    // The graph file the user function and the quick graphs take: the last
    // one read from the drive or chosen for the user function.
    QString graphName;
};
DriveFileSelection& driveFileSelection();
void resetDriveFileSelection();

// Writes [FileData] when <project>.ini exists: the section is rewritten in
// place with CountNumFile and CurrIndexFile, then every entry's [FileData<n>] (or,
// with `onlyCurrent`, the current entry's). An entry the read found damaged
// is written as it stood on disk, and a damaged CurrIndexFile too; a list
// whose count was damaged is not written at all. False when there is no file,
// the list was refused or the write failed (*error set then).
bool WriteFileDataIni(bool onlyCurrent = false, QString* error = nullptr);

// The lines of the list's sections [FileData<from>] .. (those the list read)
// that the list does not own: comments, keys other than its six, a key or a
// line it does not read, a section given more than once. Each is named
// ("[FileData2] My2=22"). A deletion that moves the later entries up into
// the sections before them would leave these lines with another entry (or
// drop them), so it is refused while there are any.
QStringList fileDataLinesNotOwned(std::size_t from);

// The selection from an entry of MassFileGrafPrm (false when out of range or
// damaged).
bool selectFileEntry(int index);
// The file is saved as <name>.bin: a name given with its ".bin" keeps one.
QString withoutBinExtension(const QString& name);

// The .bin path of a read: the project folder, the name and ".bin". Empty with
// *error when the name is not a plain file name.
QString driveFileBinPath(const QString& name, QString* error = nullptr);

// Where "Записать файл в привод" asks for its file: the folder "Projects" beside
// the program, or, when there is none, the open project's folder (where the
// drive files read and the setpoint files live).
QString driveFileWriteStartPath();

}  // namespace movra
