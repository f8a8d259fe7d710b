#pragma once
// The settings files of the workstation and of the project:
// - <exe>.ini (movra.ini in the workstation folder), section [Common];
// - <project>.ini: [Nastr] (the project settings), [SpezPrm] (special
//   parameters), [PrmVelmar] with its two list sections, [FileData] (drive
//   files), read in a fixed order; a missing key keeps its default. Every
//   section is read strictly: a value that is not a number of its
//   field, or past what the project window can set, is damage (named with
//   file, key and value, kept as on disk by the saves, and the build stops);
//   a <project>.ini saved in UTF-8 or UTF-16 is not read at all;
// - the console INI files, read once per opened project.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/strict_field.h"

namespace movra {

struct KeyDeclFile;
// The keys of the project settings file as its readers read them: [Nastr],
// [SpezPrm], the PC tool's lists ([PrmVelmar] counts, and the rows of
// [PrmVelmarCountMonitorPrm] and [PrmVelmarCountEditPrm], key: the row's
// number) and the drive-file list ([FileData], entries FileData<n>).
const KeyDeclFile& projectIniKeyDecls();

class IniFile;

// One drive file of [FileData].
struct TFileGrafPrm {
    QString NameFileForWrite;
    std::uint32_t KolWord = 0;
    std::uint32_t NumFile = 0;
    bool YesFileIndex = false;
    bool BlocUserFunc = false;
    bool BlocGraf = false;
    // A value of the entry (or its whole section) could not be read: the
    // entry is not offered for a read and is saved as it stands on disk, its
    // section's lines kept here (they move with the entry when one before it
    // is deleted; none when the section was missing).
    bool Damaged = false;
    QStringList Unloaded;

    bool operator==(const TFileGrafPrm&) const = default;
};

struct ProjectSettingsState {
    // [Common] of <exe>.ini: workstation settings, kept across projects on
    // purpose (the project reset leaves them).
    bool ReadGroup = false;       // "Читать по группам"
    bool Read67Command = true;    // "Обновлять систему параметров"
    // What the last read of [Common] found wrong in its shape (a key given
    // twice with other values, the section given again with others), and
    // the keys given twice, not taken, each with the text of what the
    // program kept instead: the write leaves their lines as they stand
    // unless the setting changed since.
    FieldReport CommonDamage;
    QHash<QString, QString> CommonUnread;
    // The two address lists of the maker's PC tool ([PrmVelmar]).
    std::vector<std::uint16_t> PrmVelmarMonitor;
    std::vector<std::uint16_t> PrmVelmarEdit;
    // [FileData].
    std::vector<TFileGrafPrm> MassFileGrafPrm;
    std::int32_t CurrIndexFile = 0;
    // What the last read of [Nastr] could not take, each value with its file
    // and key (the model keeps its value before the read for it; WriteNastr
    // keeps the value on disk), and the encoding of a <project>.ini saved in
    // UTF-8 or UTF-16 (then nothing of it was read).
    FieldReport NastrDamage;
    QString ProjectIniEncoding;
    // The damage of [Nastr] already written to the log since the project
    // was opened (a second read of the same damage says nothing more).
    QString NastrDamageSaid;
    // What the last read of [FileData] could not take. FileDataRefused: the
    // list itself (its count, or the whole file) could not be read, so no
    // save may write it; CurrIndexFileUnloaded: the raw text of a damaged
    // CurrIndexFile, saved as it stands until another entry is chosen.
    FieldReport FileDataDamage;
    bool FileDataRefused = false;
    QString CurrIndexFileUnloaded;
    // The entries [FileData0] .. [FileData<n-1>] the file holds as the list
    // was last read or written: a save of a shorter list erases the sections
    // past it (an entry the user deleted), and no other.
    std::size_t FileDataOnDisk = 0;
    // What the last read of [SpezPrm] and [PrmVelmar] could not take (a
    // damaged [SpezPrm] word is 0 in the model and keeps its text on disk).
    // PrmVelmarRefused: a list or its count was damaged, so the lists hold
    // only part of the file and no save may write them.
    FieldReport SpezPrmDamage;
    bool PrmVelmarRefused = false;
};
ProjectSettingsState& projectSettings();
void resetProjectSettings();

// --- <exe>.ini -------------------------------------------------------------
// Reads [Common] when the file exists: ReadGroup, Read67Command; returns the
// project named by Path, or "" when there is none ("?" or no file). A key
// given twice with other values is not taken (which one the user meant is
// not known): it is named in CommonDamage with the section's other faults of
// shape.
QString readWorkstationCommon();
// Rewrites [Common] (Path, ReadGroup, Read67Command as "True"/"False"),
// creating the file when needed. False with *error when it cannot be written.
bool writeWorkstationCommon(const QString& projectPath, QString* error = nullptr);

// --- <project>.ini ---------------------------------------------------------
// <project>.ini: the project path with ".ini" (an existing file whose name
// differs only in letter case is taken).
QString projectIniPath(const QString& projectPath);
QString projectIniPath();

// ReadNastr: [Nastr] in the key order of the table (IndexProj decides
// VerForZuro07). Nothing for an empty path or a missing file.
void ReadNastr(const QString& projectPath);
// ReadProjectIni: [Nastr] in the loader's order (the VerForZuro07 key wins over
// IndexProj), then [SpezPrm] and [PrmVelmar].
void ReadProjectIni();
void ReadProjectIni(const QString& projectPath);
// ReadFileDataIni: [FileData] into MassFileGrafPrm and CurrIndexFile, read
// strictly: a damaged entry keeps its lines (TFileGrafPrm::Unloaded), a
// damaged count refuses the list; the damage is in FileDataDamage.
void ReadFileDataIni();

// Writes [Nastr] with every key in table order, only when <project>.ini
// already exists or createMissing is set (the project window's OK, a project
// saved under a new name). A key the last read found damaged keeps its text
// on disk, and a repeated key or a second [Nastr] stays as it is. True when
// written; false when there is no file or the write failed (*error set then;
// a file in another encoding is never written).
// `saveTo` not empty: the project's settings file with these settings is
// written there instead (a recovery copy); the project's own stays as it is.
bool WriteNastr(const QString& projectPath, QString* error = nullptr, bool createMissing = false,
                const QString& saveTo = QString());

// The [Nastr] keys whose values the last read could not take.
QStringList nastrDamagedKeys();
// The damage of the last read of <project>.ini for a window: the encoding
// message, or one line per damaged value ("" when the read was sound).
QString projectSettingsDamageText();
// Reads [Nastr] of the project's INI file afresh and, when a value is
// damaged (or the file is in another encoding), says so naming file, key and
// value and returns true: the build stops before it uses a substitute.
// [SpezPrm] and [PrmVelmar], which go into the console image, are checked too.
bool refuseDamagedProjectSettings(const QString& projectPath);

// The text on disk of a [SpezPrm] key the last read of the open project's
// INI file found damaged (a save writes it back as it stands); a null string
// when the key was read.
QString spezPrmKeptText(const QString& key);
// The [SpezPrm] keys the last read of the open project's INI file could not
// take (their words are not offered for an edit).
QStringList spezPrmDamagedKeys();
// The damage of [SpezPrm] in `file` as the build's reading names it (a bad
// word, a key no project type has, a stray line), the values read into
// nothing: a window's check of the file as it stands now.
void readSpezPrmDamage(const IniFile& file, int indexProj, FieldReport& report);
// What the windows of [SpezPrm] and of the [PrmVelmar] lists show of the last
// read: the encoding message when the file was not read at all, else one line
// per damaged value of those sections; "" when the read was sound.
QString spezPrmDamageText();
QString prmVelmarDamageText();

// The project types of the project window's list, IndexProj order.
QStringList projectTypeNames();  // "Not", "RV57", "RV62", "OSK", "Pelta", "Zuro07_universal"

}  // namespace movra
