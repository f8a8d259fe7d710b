#pragma once
// The four console INI files of a project: <project>_SPO.ini,
// <project>TroublShuting.ini, <project>_Trend.ini and <project>Dostup_ASU.ini.
// The project load and every build read them through ReadConsoleIni; the
// console-data editor writes them.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "platform/hook_list.h"
#include "platform/ini_keep.h"

namespace movra {

class IniFile;

// The readers that ReadConsoleIni and the project load run besides the
// console ones; set by their owners, skipped while unset.
struct ConsoleIniHooks {
    std::function<void()> readIniKonfigMapeReg;  // <project>KonfigMapeReg.ini
    std::function<void()> prepareEventULng;      // route slots of the alarm events
};
// Every hook of ConsoleIniHooks by name, for the start-up check.
HookList hookList(const ConsoleIniHooks& s);
ConsoleIniHooks& consoleIniHooks();

// ReadConsoleIni: the console INI files, once per opened project.
void ReadConsoleIni();
// Installs the project load's console step (ReadConsoleIni and the alarm
// routes) into the project hooks.
void installConsoleServices();

// The writers' progress window: its caption, the left text, the right text
// and the bar position (0..100). An empty function shows nothing.
using IniSaveProgress =
    std::function<void(const QString& caption, const QString& label1, const QString& label2, int position)>;

void ReadIniSPO(const QString& from = QString());
// Writes <project>_SPO.ini from the console tables, creating it when the
// project has none yet. True when written; a failed write is reported and
// leaves the old file whole.
// Each Read… with `from` reads that file (a recovery copy) in place of the
// project's own, by the same rules.
// Each Save… with `saveTo` writes its sections into that file instead (a
// recovery copy), and the project's own file stays as it is.
bool SaveIniSPO(const IniSaveProgress& progress = {}, const QString& saveTo = QString());

// <project>TroublShuting.ini: the troubleshooting routes and their text limits.
void ReadIniTroublShuting(const QString& from = QString());
bool SaveIniTroublShuting(const IniSaveProgress& progress = {}, const QString& saveTo = QString());
// <project>_Trend.ini: the saved kinds and column names of the console events
// (into DMassTrend_type, merged at the next rebuild) and the mechanism mask.
void ReadIniTrend(const QString& from = QString());
bool SaveIniTrend(const IniSaveProgress& progress = {}, const QString& saveTo = QString());
// <project>Dostup_ASU.ini: the SCADA access lists.
void ReadIniDostupASU(const QString& from = QString());
bool SaveIniDostupASU(const IniSaveProgress& progress = {}, const QString& saveTo = QString());

// A recovery file the console editor's close question kept when nobody could
// answer it (the tag of its kind: "console_settings", "console_troubleshooting",
// "console_asu", "console_events"): the suffix of the project's console file
// it stands for ("_SPO.ini"...); empty for a tag of no console file.
QString consoleRecoverySuffix(const QString& tag);
// Reads such a recovery file into the console tables as that file would be
// read, while what the read of the project's own file noted stays: the next
// save writes the recovered data into the project's file as changes. A
// recovery file that does not read whole takes nothing (the tables stay as
// they were): false with the reason in `why`.
bool ReadConsoleRecovery(const QString& tag, const QString& path, QString& why);

// An ID above 2147483647 as the console INI files write it: its unsigned
// decimal text (0..4294967295). False for anything else, negatives included.
bool parseUnsignedId(const QString& text, std::uint32_t& out);

// A count read from a console INI file that no well-formed file can hold
// (more rows than the section has keys, or more than the field takes) makes
// the file bad: it is reported once, and nothing is loaded from it, or (the
// settings file) nothing from that section on.
enum class BadIniOutcome { NothingLoaded, SectionAndRestSkipped };
void reportBadConsoleIni(const QString& path, const QString& section, const QString& key, const QString& value,
                         BadIniOutcome outcome = BadIniOutcome::NothingLoaded);

// Writes the sections of one console INI file from the console tables into
// an INI object (the writer of that file, without saving).
using ConsoleIniWrite = KeptIniWrite;

// The console INI files are kept by the rule of platform/ini_keep.h, each
// kind under its file's suffix ("_SPO.ini", "TroublShuting.ini"...): each
// reader forgets its file's record when it starts and notes, when it ends,
// what it left unloaded (empty for a clean read) with the tables as the read
// left them, so that a save writes only what changed and refuses a change
// that needs a section that was not loaded.
inline void clearUnloadedSections(const QString& suffix = {}) { forgetKeptIni(suffix); }
inline void noteUnloadedSections(const QString& suffix, const QString& path, const QStringList& sections,
                                 const ConsoleIniWrite& write) {
    noteKeptIniRead(suffix, path, sections, write);
}
inline QStringList unloadedSections(const QString& suffix) { return keptIniUnloaded(suffix); }
// The files kept by that rule whose last read found them bad, by path.
inline QStringList damagedConsoleIniFiles() { return keptIniDamagedFiles(); }
// Saves the sections `owned` of the console INI file `path` (kind `suffix`)
// as `write` makes them, by saveKeptIni. `alsoOwned` names further owned
// sections among those the file has (numbered ones whose count changes).
// The project's own file, once written, is a member of the project (its
// settings name it, as "Сохранить как" names those it copies): the build
// then refuses the project without it, whether the project is a copy or not.
bool saveConsoleIni(const QString& suffix, const QString& path, const QStringList& owned, const ConsoleIniWrite& write,
                    QString& error, const std::function<bool(const QString&)>& alsoOwned = {});
struct ConsoleTables;
// Copies the data of one section of a console file kind ("_SPO.ini"...)
// between two sets of tables.
void CopyConsoleSection(const QString& kind, const QString& section, ConsoleTables& to, const ConsoleTables& from);
void CopySpoSection(const QString& section, ConsoleTables& to, const ConsoleTables& from);
// The writer of a console file kind from the console tables (empty for
// another kind).
ConsoleIniWrite consoleIniWriter(const QString& kind);
ConsoleIniWrite spoIniWriter();
// Reads the kind's file again and takes from it only `sections` (ones the
// last read did not load): the tables of every other section, a window's
// unsaved edits in them included, stay as they are. Returns the sections
// taken; the others stay unloaded, with the new read's reason (told as any
// read tells it).
QStringList RereadConsoleSections(const QString& kind, const QStringList& sections);

// The warning of a console file that was not written: the head ("Настройки
// TroublShuting не сохранены!"), the file and the reason on lines of their own.
QString consoleIniNotSavedText(const QString& head, const QString& path, const QString& error);

}  // namespace movra
