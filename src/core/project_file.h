#pragma once
// The project file *.pjk: one member file per line in fixed roles (0 netlist,
// 1 firmware plug-in library, 2 ECO file, 3 to 6 language files; other files
// such as the component library *.txt or a setpoint tree *.tre may follow),
// an empty line for an empty slot, CP1251 with CR LF. Members are names
// relative to the project file; "\\" and "/" are both accepted as separators.
#include <QString>
#include <QStringList>

#include <array>
#include <vector>
#include <cstdint>
#include <functional>

#include "platform/hook_list.h"

namespace movra {

// The name of a new, never saved project.
QString newProjectName();  // "NewProject.pjk"

constexpr int ProjectFilesCount = 10;

// The open project, as the main window holds it.
struct ProjectFileState {
    QStringList ProjectFileList;               // lines of the open project file
    QString ProjectPath = newProjectName();    // full path, or "NewProject.pjk"
    // The first lines of the project file as last loaded (index = line).
    std::array<QString, ProjectFilesCount> ProjectFiles{};
    // The member list was changed since it was loaded or saved: the main
    // window's caption ends with " (*)".
    bool Changed = false;
    // ReadConsoleIni already ran for the open project.
    bool ConsoleIniRead = false;
    // The filter of the member-file dialog, set by WM_ProjectFile.
    QString MemberFilter;
    // The path the open project had before "Сохранить как" gave it this one:
    // it is the same project, so what was said about it stays in the log.
    QString PreviousPath;
};
ProjectFileState& projectFileState();
void resetProjectFileState();

// What the project file code needs from the main window and its neighbours.
// Unset hooks are skipped.
struct ProjectHooks {
    std::function<void()> saveOpenWindows;                   // SaveOpenWindows
    std::function<void(const QString& path)> showProjectWindow;
    std::function<void()> captionChanged;                    // re-read projectCaption()
    std::function<bool(bool newProject)> resetProject;       // ResetProject
    std::function<void(int indexProj)> loadBaseIDFile;       // LoadBaseIDFile
    std::function<void()> readConsoleData;                   // the console INI files and alarm routes
    // The sections of <project>.ini that windows of higher layers write and
    // read back (the extra-flag names), right after the project settings.
    std::function<void()> readWindowSections;
};
// Every hook of ProjectHooks by name, for the start-up check.
HookList hookList(const ProjectHooks& s);
// Kept across projects on purpose: hooks installed at start-up.
ProjectHooks& projectHooks();

// "Мовра для создания микропрограмм - " + ProjectPath, with " (*)" while changed.
QString projectCaption();
void setProjectChanged(bool changed);

// Extension as ExtractFileExt: from the last point after the last separator
// ("\\", "/" or ":"), point included; empty when there is none.
QString fileExt(const QString& name);
// Folder part with its trailing separator (ExtractFilePath); "" when none.
QString filePath(const QString& name);
// The name without its folder (ExtractFileName).
QString extractFileName(const QString& name);
// The path with its extension replaced (ChangeFileExt).
QString changeFileExt(const QString& name, const QString& ext);
// The compile log a failed build keeps (a build holds <project>.log until it
// succeeds): a report of the project's last compilation, outside its stamped
// set of outputs.
QString failedCompileLogPath(const QString& projectPath);

// One pass from line 3: an empty line takes the text of the next one, which
// becomes empty. Lines 0 to 2 never move; the number of lines stays.
void applyBlankLineRule(QStringList& lines);

// Reads a project file into lines (blank-line rule applied). False with the
// reason in *error when the file cannot be read or is damaged
// (projectFileDamage): then nothing of it is taken.
bool loadProjectLines(const QString& path, QStringList& lines, QString* error = nullptr);
// Why the bytes of a project file cannot be taken as its member list, or ""
// when they can: saved in another encoding than CP1251 (UTF-8 with Cyrillic,
// UTF-16, a byte-order mark); a line holding control characters (a cut file
// filled up with zero bytes); a last line without its line end naming no
// existing file (the file was cut mid-name); a language file named by two
// member lines (it would build as two languages). `lines`: the bytes split into
// lines (splitTextLines), as the reader takes them.
QString projectFileDamage(const QString& path, const QByteArray& bytes, const QStringList& lines);

// The folder the project's members are resolved against: the project file's
// folder, or for a new project the projects folder of the program.
QString projectFolder(const QString& projectPath);
QString projectFolder();

// The full path of a member: the member joined to the project's folder, "."
// and ".." resolved, "\\" taken as a separator. When no file has that exact
// name, a file whose name differs only in letter case is taken. An absolute
// member stays as it is (only its case is looked up).
QString GetFullFileName(const QString& projectPath, const QString& member);
// Finds the file on disk when only the letter case of some part differs;
// returns path unchanged when it exists or nothing matches. A part with two
// or more names differing only in case, or a last part whose one such name is
// a file of another project of its folder (Demo_Trend.ini of Demo.pjk for
// demo_Trend.ini), is not resolved. What was taken or not, and why, is said
// once a session in the log.
QString resolvePathCase(const QString& path);

// The first line of the list whose extension equals ext's, case-insensitively;
// -1 when none.
int IndexOfMember(const QStringList& list, const QString& ext);
int IndexOfMember(const QString& ext);
// The plug-in library line: the first ".dll" or ".so" member; -1 when none.
int IndexOfLibraryMember(const QStringList& list);

// A free base name in the project folder for a file read from the drive.
QString GetFileNameBin(bool cut, const QString& name);

// Loads the project named in [Common] Path at start-up: the list, the
// blank-line rule, ProjectPath and ProjectFiles. False (nothing changed) when
// the file cannot be read; *error then says why when the file is there but
// unreadable or damaged (projectFileDamage).
bool loadProjectAtStartup(const QString& path, QString* error = nullptr);

// OpenProjectFile: loads a project and its settings. False, with the message
// shown and nothing changed, when the file cannot be read.
bool OpenProjectFile(const QString& path);
// The same for a project other than the open one: once the file is read,
// every registered project state goes back to its start-up state first
// (resetProjectSession), so nothing of the project before reaches this one.
bool OpenAnotherProject(const QString& path);

// The project file's part of the project reset: with newProject every registered
// project state is reset (resetProjectSession), the list is emptied and
// ProjectPath becomes "NewProject.pjk"; the change mark goes.
void resetProjectFile(bool newProject);

// "Открыть проект": everything after the main window's own menu and build flags.
void OpenProjectCommand();
// "Создать проект".
void NewProjectCommand();
// SaveProject: writes the list to ProjectPath. False (reported) on a failed write.
// The message for a file name or path that CP1251 cannot hold.
QString nonCp1251Message(const QString& text);
bool SaveProject();
// SaveProjectAs: asks for a file, rewrites the members relative to it, writes
// it with its companion files (projectCompanions; those already at the target
// asked about once, all named; each copy logged) and makes it the project.
// False when cancelled or the write failed.
bool SaveProjectAs();
// "Сохранить": SaveProject, or SaveProjectAs for a new project; the change
// mark goes when the project was written.
bool SaveCommand();
// A file that belongs to a project without being a member of it, and where
// it goes when the project is saved as another.
struct ProjectCompanion {
    QString source;
    QString target;
};
// The companion files of project `from` that exist as files, each with its
// name for project `to`: those named after the project (<project>.ini whole,
// the console tables, .wt, .rwp, the calendar, the setpoint file) always;
// when the folder changes also those named alike for the folder's projects
// (Language.ini, the Base ID file of the project's type, the workbooks the
// imports read, the document templates).
std::vector<ProjectCompanion> projectCompanions(const QString& from, const QString& to);
// The file-name endings of the files named after a project (<project>.ini,
// the console tables, .wt, .rwp, the calendar, the setpoint file).
const QStringList& projectStemSuffixes();
// The console data files the project's settings name as its members
// ([ProjectFiles] Console= of <project>.ini: "Сохранить как" records those it
// copied), as full paths. An entry or key of that section the program does
// not write (another spelling of a name, another separator, a name twice) is
// left out and, with `unread`, said there naming the file, key and entry.
QStringList requiredConsoleFiles(const QString& projectPath, QStringList* unread = nullptr);
// Records in <project>.ini the console data files beside the project; false
// with *error when the settings file could not be written.
bool recordConsoleFiles(const QString& projectPath, QString* error = nullptr);
// Adds one console data file (its suffix, "_SPO.ini") to those the settings
// name when `path` is the project's own file of that kind and it is not named
// yet; the others named stay. False with *error on a failed write.
bool recordConsoleFile(const QString& projectPath, const QString& suffix, const QString& path,
                       QString* error = nullptr);
// The members of a project that are not there: the listed lines and the
// required console files, as full paths.
QStringList projectMembersMissing(const QString& projectPath, const QStringList& lines);
// The files named after the project that stand only under another spelling
// no lookup may take as its own: one such file is as much another project's
// whose name differs from this one only in letter case, or two spellings
// stand. One sentence a file; the build refuses while any is there.
QStringList projectCaseClashes(const QString& projectPath);
// At opening: the log names the members the project lacks and a set of build
// outputs that are not of one build.
void noteProjectSetAtOpening(const QString& projectPath);
// The proposed file of the save-as dialog.
QString proposedSaveAsPath();

// The filter of the member-file dialog for a file kind 0 to 6.
QString memberFileFilter(int kind);

// What the project window shows: 10 rows (rows 0 to 2 the first netlist,
// library and ECO member; from the first language line on, line i in row i).
std::array<QString, ProjectFilesCount> projectWindowRows(const QStringList& list);

// The project window as the member commands see it; nullptr when it is closed.
struct ProjectWindowSelection {
    int row = 0;           // the selected row, the target line
    QString text;          // the selected cell's text
};

// WM_ProjectFile: sets the filter by lParam, then wParam 0 adds a member into
// the selected row, any other value removes the selected member. True when
// the list changed (the project window was reopened, the caption marked).
bool ProjectFileMessage(std::intptr_t wParam, std::intptr_t lParam, const ProjectWindowSelection* window);
bool AddMemberFile(const ProjectWindowSelection* window);
bool RemoveMemberFile(const ProjectWindowSelection* window);

}  // namespace movra
