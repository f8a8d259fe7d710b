#include "core/project_file.h"
#include "core/recovery_file.h"

#include "core/close_checks.h"
#include "core/project_session.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/build_stamp.h"
#include "core/close_checks.h"
#include "core/console_tables.h"
#include "core/ini_section_update.h"
#include "core/key_decl.h"
#include "core/project_lock.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/owner_lock.h"
#include "platform/paths.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"
#include "platform/file_access.h"

namespace movra {

namespace {

ProjectFileState& stateStorage() {
    static ProjectFileState s;
    return s;
}

QString slashes(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

int lastSeparator(const QString& name) {
    for (int i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) return i;
    }
    return -1;
}

// Fills ProjectFiles from the lines; slots beyond the list are emptied so the
// project window never compares against an earlier project's lines.
void takeProjectFiles(ProjectFileState& st) {
    for (int i = 0; i < ProjectFilesCount; ++i)
        st.ProjectFiles[static_cast<std::size_t>(i)] = i < st.ProjectFileList.size() ? st.ProjectFileList.at(i) : QString();
}

void captionChanged() {
    if (projectHooks().captionChanged) projectHooks().captionChanged();
}

void reopenProjectWindow() {
    if (projectHooks().showProjectWindow) projectHooks().showProjectWindow(projectFileState().ProjectPath);
}

QString projectsDir() { return programDir() + QStringLiteral("/Projects"); }

// A member as the project file stores it: the path relative to the project
// folder, with "/" between folders: on this system a backslash is a
// character of a name. Older project files written with backslashes are
// still read (GetFullFileName takes either).
QString memberText(const QString& folder, const QString& file) { return QDir(folder).relativeFilePath(file); }

const QString kErrorTitle = QStringLiteral(u"Ошибка");

}  // namespace

QString newProjectName() { return QStringLiteral("NewProject.pjk"); }

ProjectFileState& projectFileState() { return stateStorage(); }

void resetProjectFileState() { stateStorage() = ProjectFileState{}; }

ProjectHooks& projectHooks() {
    static ProjectHooks h;
    return h;
}

QString projectCaption() {
    const auto& st = projectFileState();
    QString c = mainCaption() + QStringLiteral(" - ") + st.ProjectPath;
    if (st.Changed) c += QStringLiteral(" (*)");
    return c;
}

void setProjectChanged(bool changed) {
    projectFileState().Changed = changed;
    captionChanged();
}

QString fileExt(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < lastSeparator(name)) return {};
    return name.mid(dot);
}

QString filePath(const QString& name) { return name.left(lastSeparator(name) + 1); }

QString extractFileName(const QString& name) { return name.mid(lastSeparator(name) + 1); }

QString changeFileExt(const QString& name, const QString& ext) {
    const QString old = fileExt(name);
    return name.left(name.size() - old.size()) + ext;
}

// An ending no project's own files have: "<stem>.failed.log" would be the
// compile log of a project named "<stem>.failed" in the same folder.
QString failedCompileLogPath(const QString& projectPath) {
    return changeFileExt(projectPath, QStringLiteral(".log-failed"));
}

void applyBlankLineRule(QStringList& lines) {
    for (int i = 3; i < lines.size() - 1; ++i) {
        if (lines.at(i).isEmpty()) {
            lines[i] = lines.at(i + 1);
            lines[i + 1].clear();
        }
    }
}

namespace {

// What a member line names, however it is spelt (letter case, "./", either
// separator): two lines with one key name one file.
QString memberFileKey(const QString& projectPath, const QString& member) {
    return GetFullFileName(projectPath, member.trimmed()).toLower();
}

// The first language file named by two member lines (the same file, however
// its name is spelt: case, "./", another separator), as the damage to tell;
// "" when every language is listed once.
QString languageGivenTwice(const QString& path, const QStringList& lines) {
    std::vector<std::pair<QString, int>> seen;  // the file, the line that named it first
    for (int i = 3; i < lines.size(); ++i) {
        const QString member = lines.at(i).trimmed();
        if (member.isEmpty() || fileExt(member).compare(QStringLiteral(".lng"), Qt::CaseInsensitive) != 0) continue;
        const QString file = memberFileKey(path, member);
        const auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == file; });
        if (first == seen.end()) {
            seen.emplace_back(file, i + 1);
            continue;
        }
        return QStringLiteral(u"Файл проекта %1 поврежден: строка %2 \"%3\" называет тот же языковой файл, что и "
                              u"строка %4: язык был бы собран дважды. Удалите одну из строк.")
            .arg(QDir::toNativeSeparators(path))
            .arg(i + 1)
            .arg(lines.at(i))
            .arg(first->second);
    }
    return QString();
}

}  // namespace

QString projectFileDamage(const QString& path, const QByteArray& bytes, const QStringList& lines) {
    // Members read in the wrong encoding would name files that do not exist,
    // and a save would write the misread names back.
    const QString enc = foreignTextEncoding(bytes);
    if (!enc.isEmpty()) return foreignEncodingMessage(path, enc);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // A file cut short by a failed copy is often filled up with zero bytes.
        const bool control = std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
        if (control)
            return QStringLiteral(u"Файл проекта %1 поврежден: строка %2 \"%3\" содержит управляющие символы.")
                .arg(QDir::toNativeSeparators(path))
                .arg(i + 1)
                .arg(QString(line).replace(QChar(0), QLatin1Char('?')));
    }
    // A language is one section of every console image: the same file listed
    // twice would build as two languages, and the editor's save would write
    // one file for both rows.
    if (const QString twice = languageGivenTwice(path, lines); !twice.isEmpty()) return twice;
    // The program ends every line: a last line without its end that names no
    // file is the rest of a file cut short.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
        const QString last = lines.constLast();
        if (!last.trimmed().isEmpty() && !QFileInfo::exists(GetFullFileName(path, last)))
            return QStringLiteral(u"Файл проекта %1 оборван: последняя строка %2 \"%3\" не закончена "
                                  u"и такого файла нет.")
                .arg(QDir::toNativeSeparators(path))
                .arg(lines.size())
                .arg(last);
    }
    return QString();
}

bool loadProjectLines(const QString& path, QStringList& lines, QString* error) {
    QStringList tmp;
    // Nothing there, or a folder: the caller says so. A link or a FIFO is
    // named by the read, which neither follows nor waits on it.
    if (path.isEmpty()) return false;
    if (const PathKind kind = pathKind(path); kind == PathKind::Absent || kind == PathKind::Folder) return false;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    tmp = splitTextLines(bytes);
    const QString damage = projectFileDamage(path, bytes, tmp);
    if (!damage.isEmpty()) {
        if (error) *error = damage;
        return false;
    }
    // The whole list is taken from this read: a save compares with it.
    noteFileLoaded(path, bytes);
    applyBlankLineRule(tmp);
    lines = tmp;
    return true;
}

QString projectFolder(const QString& projectPath) {
    const QString p = slashes(projectPath);
    if (!p.contains(QLatin1Char('/'))) return projectsDir();
    return QDir::cleanPath(QFileInfo(p).absolutePath());
}

QString projectFolder() { return projectFolder(projectFileState().ProjectPath); }

namespace {
// Each case lookup said once a session: a member is resolved at every build.
void sayCaseLookupOnce(const QString& key, const QString& line, LogColor color = 0xFFFF0000) {
    static QMutex guard;
    static QSet<QString> said;
    {
        const QMutexLocker lock(&guard);
        if (said.contains(key)) return;
        said.insert(key);
    }
    mainSink().addLogLine(line, color);
}
// The project of folder `dir` whose file names `candidate` belongs to, when
// it is not the one `wanted` is named after: <Demo>_Trend.ini is project
// Demo.pjk's, never demo.pjk's. Empty when there is none.
// `*alike` is set when that project's name differs from ours only in
// letter case and the file is spelled after neither: COPY_TREND.INI is as
// much Copy.pjk's as copy.pjk's, so neither takes it.
QString otherProjectOwning(const QString& dir, const QString& wanted, const QString& candidate, bool* alike) {
    *alike = false;
    const QStringList projects = QDir(dir).entryList({QStringLiteral("*.pjk")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& pjk : projects) {
        const QString stem = QFileInfo(pjk).completeBaseName();
        if (!stem.isEmpty() && candidate.startsWith(stem) && !wanted.startsWith(stem)) return pjk;
    }
    for (const QString& pjk : projects) {
        const QString stem = QFileInfo(pjk).completeBaseName();
        if (!stem.isEmpty() && wanted.startsWith(stem, Qt::CaseInsensitive) && !wanted.startsWith(stem) &&
            !candidate.startsWith(wanted.left(stem.size())) &&
            projectStemSuffixes().contains(wanted.mid(stem.size()), Qt::CaseInsensitive)) {
            *alike = true;
            return pjk;
        }
    }
    return QString();
}
}  // namespace

QString resolvePathCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = absolute ? QStringLiteral("/") : QString();
    const auto join = [](const QString& at, const QString& part) {
        return at.isEmpty() ? part : (at.endsWith(QLatin1Char('/')) ? at + part : at + QLatin1Char('/') + part);
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString base = cur.isEmpty() ? QStringLiteral(".") : cur;
        QString next = join(cur, part);
        if (!QFileInfo::exists(next)) {
            // The exact name is not there: a name differing only in letter
            // case stands in for it only when it is the one such name, and
            // not a file of another project of the folder.
            const QStringList entries =
                QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            QStringList found;
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) found << e;
            if (found.isEmpty()) return path;
            const QString wanted = QDir::toNativeSeparators(QDir::cleanPath(path));
            if (found.size() > 1) {
                QStringList names;
                for (const QString& f : found) names << QDir::toNativeSeparators(join(cur, f));
                sayCaseLookupOnce(wanted, QStringLiteral(u"Файла %1 нет; есть файлы, чьи имена отличаются от него только "
                                                         u"регистром букв: %2. Ни один не взят вместо него: оставьте "
                                                         u"нужный под точным именем.")
                                              .arg(wanted, names.join(QStringLiteral(", "))));
                return path;
            }
            if (bool alike = false; i == parts.size() - 1)
                if (const QString owner = otherProjectOwning(base, part, found.first(), &alike); !owner.isEmpty()) {
                    const QString text =
                        alike ? QStringLiteral(u"Файла %1 нет; файл %2 (имя отличается только регистром букв) не взят "
                                               u"вместо него: он может быть и файлом проекта %3, чье имя отличается "
                                               u"только регистром букв. Назовите его точным именем нужного проекта.")
                              : QStringLiteral(u"Файла %1 нет; файл %2 (имя отличается только регистром "
                                               u"букв) - файл проекта %3 и вместо него не взят.");
                    sayCaseLookupOnce(wanted, text.arg(wanted, QDir::toNativeSeparators(join(cur, found.first())), owner));
                    return path;
                }
            next = join(cur, found.first());
            sayCaseLookupOnce(wanted, QStringLiteral(u"Файла %1 нет; взят %2: имя отличается только регистром букв.")
                                          .arg(wanted, QDir::toNativeSeparators(next)),
                              LogBlack);
        }
        cur = next;
    }
    return cur;
}

QString GetFullFileName(const QString& projectPath, const QString& member) {
    const QString m = slashes(member);
    QString full;
    if (QDir::isAbsolutePath(m)) full = m;
    else full = projectFolder(projectPath) + QLatin1Char('/') + m;
    return resolvePathCase(QDir::cleanPath(full));
}

int IndexOfMember(const QStringList& list, const QString& ext) {
    const QString want = fileExt(ext);
    for (int i = 0; i < list.size(); ++i)
        if (fileExt(list.at(i)).compare(want, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int IndexOfMember(const QString& ext) { return IndexOfMember(projectFileState().ProjectFileList, ext); }

int IndexOfLibraryMember(const QStringList& list) {
    for (int i = 0; i < list.size(); ++i) {
        const QString e = fileExt(list.at(i));
        if (e.compare(QStringLiteral(".dll"), Qt::CaseInsensitive) == 0 ||
            e.compare(QStringLiteral(".so"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString GetFileNameBin(bool cut, const QString& name) {
    if (!cut) return name;
    QString base = name;
    const int us = base.indexOf(QLatin1Char('_'));
    if (us >= 0) base = base.left(us);
    const QString folder = projectFolder() + QLatin1Char('/');
    if (!QFileInfo::exists(folder + base + QStringLiteral(".bin"))) return base;
    // Numbers go on past 32767 rather than hand out a name that is taken.
    for (qint64 n = 0;; ++n) {
        const QString cand = base + QLatin1Char('_') + QString::number(n);
        if (!QFileInfo::exists(folder + cand + QStringLiteral(".bin"))) return cand;
    }
}

bool loadProjectAtStartup(const QString& path, QString* error) {
    QStringList lines;
    if (!loadProjectLines(path, lines, error)) return false;
    auto& st = projectFileState();
    st.ProjectFileList = lines;
    st.ProjectPath = path;
    holdProjectLock(path);
    st.Changed = false;
    takeProjectFiles(st);
    captionChanged();
    return true;
}

namespace {

// freshSession: another project is opened, so everything of the one before
// goes first; the build re-reads the open project and keeps its state.
bool openProjectFile(const QString& path, bool freshSession) {
    // The list is read into a copy first: a file that cannot be read leaves
    // the open project as it was, so a later save cannot empty it.
    QStringList lines;
    QString why;
    if (!loadProjectLines(path, lines, &why)) {
        // A folder at the name is said as such (nothing there needs no reason).
        if (const PathKind kind = pathKind(path); why.isEmpty() && kind != PathKind::Absent) why = notReadableMessage(path, kind);
        dialogs().messageBox(QStringLiteral(u"Файл - ") + path + QStringLiteral(u" не прочитан.") +
                                 (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
                             kErrorTitle, mb::IconError);
        return false;
    }
    if (freshSession) {
        // The reset forgets what was known of the files read so far; the
        // project file just read is this project's.
        const FileStamp read = knownFileStamp(path);
        resetProjectSession();
        noteFileStamp(path, read);
    }
    auto& st = projectFileState();
    st.ProjectFileList = lines;
    st.ProjectPath = path;
    holdProjectLock(path);
    ReadProjectIni();
    if (projectHooks().readWindowSections) projectHooks().readWindowSections();
    // The console tables start again from their built-in state: nothing of the
    // project open before may reach this one's console data.
    resetConsoleTables();
    const auto& nastr = model().ProjectNastr;
    if (nastr.YesSPO_Zuro07) {
        if (projectHooks().readConsoleData) projectHooks().readConsoleData();
        mainSink().showProgress(QStringLiteral(u"Чтение настроечных данных флагов"), 1, 1);
    }
    st.Changed = false;
    captionChanged();
    takeProjectFiles(st);
    if (nastr.YesSPO_Zuro07 && nastr.YesBaseID) {
        mainSink().showProgress(QStringLiteral(u"Чтение файла базы ID Prm"), 1, 1);
        if (projectHooks().loadBaseIDFile) projectHooks().loadBaseIDFile(nastr.IndexProj);
    }
    return true;
}

}  // namespace

bool OpenProjectFile(const QString& path) { return openProjectFile(path, false); }

void noteProjectSetAtOpening(const QString& projectPath) {
    if (projectPath.isEmpty() || projectPath == newProjectName()) return;
    if (const QStringList missing = projectMembersMissing(projectPath, projectFileState().ProjectFileList);
        !missing.isEmpty()) {
        QStringList names;
        for (const QString& m : missing) names << QDir::toNativeSeparators(m);
        mainSink().addLogLine(QStringLiteral(u"В проекте %1 нет файлов: %2. Проект не будет собран, пока их нет.")
                                  .arg(QDir::toNativeSeparators(projectPath), names.join(QStringLiteral(", "))),
                              0xFFFF0000);
        mainSink().showLogPanel();
    }
    if (const BuildSetState set = checkBuildOutputs(projectPath); set.kind == BuildSetState::Mixed) {
        mainSink().addLogLine(set.text, 0xFFFF0000);
        mainSink().showLogPanel();
    }
    if (const SaveAsSetState cut = checkSaveAsSet(projectPath); cut.kind == SaveAsSetState::CutShort) {
        mainSink().addLogLine(cut.text, 0xFFFF0000);
        mainSink().showLogPanel();
        dialogs().messageBox(cut.text, mainCaption(), mb::Ok | mb::IconWarning);
    } else if (cut.kind == SaveAsSetState::Finished) {
        // Every file of that save stands: its record was only left behind
        // by a stop after the project file, and goes now.
        const QString stamp = saveAsStampPath(projectPath);
        QString why;
        if (removeUserFile(stamp, &why))
            mainSink().addLogLine(QStringLiteral(u"Сохранение проекта %1 было завершено: все его файлы на месте; "
                                                 u"оставшаяся отметка %2 удалена.")
                                      .arg(QDir::toNativeSeparators(projectPath), QDir::toNativeSeparators(stamp)),
                                  LogBlack);
        else
            mainSink().addLogLine(QStringLiteral(u"Отметка завершенного сохранения %1 не удалена (%2): удалите её сами.")
                                      .arg(QDir::toNativeSeparators(stamp), why),
                                  0xFFFF0000);
    }
    if (const LanguageSetState set = checkLanguageSet(projectPath, projectFileState().ProjectFileList); set.mixed) {
        mainSink().addLogLine(set.text, 0xFFFF0000);
        mainSink().showLogPanel();
        dialogs().messageBox(set.text, mainCaption(), mb::Ok | mb::IconWarning);
    }
}

bool OpenAnotherProject(const QString& path) { return openProjectFile(path, true); }

void resetProjectFile(bool newProject) {
    // A new project starts from nothing of the one before.
    if (newProject) resetProjectSession();
    auto& st = projectFileState();
    if (newProject) {
        st.ProjectFileList.clear();
        st.ProjectPath = newProjectName();
    }
    st.Changed = false;
    captionChanged();
}

void OpenProjectCommand() {
    auto& st = projectFileState();
    // The file is chosen before anything of the open project is let go: a
    // cancelled choice, or a file that is no project, keeps it as it is and
    // says so.
    // The program's "Projects" folder when it has one; else (a build tree, a
    // fresh install) the folder of the open project, not the home folder.
    QString start = projectsDir();
    if (!QFileInfo(start).isDir() && st.ProjectPath != newProjectName() && QFileInfo(st.ProjectPath).isAbsolute())
        start = QFileInfo(st.ProjectPath).absolutePath();
    const QString file = dialogs().openFileName(QString(), start, QStringLiteral(u"Файл проекта (*.pjk)|*.pjk"));
    const QString kept = st.ProjectPath == newProjectName()
                             ? QStringLiteral(u"Остается новый проект.")
                             : QStringLiteral(u"Остается открытым проект ") + QDir::toNativeSeparators(st.ProjectPath) +
                                   QLatin1Char('.');
    if (file.isEmpty()) {
        mainSink().addLogLine(QStringLiteral(u"Открытие проекта отменено. ") + kept, 0xFF000000);
        return;
    }
    if (fileExt(file) != QStringLiteral(".pjk")) {
        dialogs().messageBox(QStringLiteral(u"Файл ") + QDir::toNativeSeparators(file) +
                                 QStringLiteral(u" не является файлом проекта (*.pjk): проект не открыт. ") + kept,
                             kErrorTitle, mb::IconError);
        return;
    }
    st.ConsoleIniRead = false;
    if (projectHooks().saveOpenWindows) projectHooks().saveOpenWindows();
    // A debugging window that refuses to close keeps the current project.
    if (projectHooks().resetProject && !projectHooks().resetProject(false)) return;
    mainSink().setProgressVisible(true);
    if (OpenAnotherProject(file)) {
        mainSink().showProgress(QStringLiteral(u"Открытие проекта ") + st.ProjectPath, 1, 1);
        const QString folder = filePath(st.ProjectPath);
        if (folder.contains(QLatin1Char('.'))) {
            dialogs().messageBox(QStringLiteral(u"В пути файла проекта -\n\r (") + folder +
                                     QStringLiteral(u")\n\r есть \".\". Замените символ \".\" на \"_\"!"),
                                 kErrorTitle, mb::IconError);
        } else {
            reopenProjectWindow();
        }
    }
    mainSink().setProgressVisible(false);
}

void NewProjectCommand() {
    if (projectHooks().resetProject) projectHooks().resetProject(true);
    else resetProjectFile(true);
}

QString nonCp1251Message(const QString& text) {
    return QStringLiteral(u"Имя \"") + text +
           QStringLiteral(u"\" содержит символы, которых нет в кодировке Windows-1251. "
                          u"Переименуйте файл или папку.");
}

namespace {
bool refuseNonCp1251(const QString& file, const QStringList& lines) {
    // The project file is CP1251: a character it cannot hold would be written
    // as "?" and the member could never be found again.
    QStringList texts = lines;
    texts << file;
    for (const QString& text : texts) {
        if (fitsCp1251(text)) continue;
        dialogs().messageBox(QStringLiteral(u"Файл - ") + file + QStringLiteral(u" не записан.\n") +
                                 nonCp1251Message(text),
                             kErrorTitle, mb::IconError);
        return true;
    }
    return false;
}
}  // namespace

bool SaveProject() {
    auto& st = projectFileState();
    if (projectHooks().saveOpenWindows) projectHooks().saveOpenWindows();
    if (refuseNonCp1251(st.ProjectPath, st.ProjectFileList)) return false;
    // A project file that already lists these members is left as it is: its
    // line ends and time stamp stay, and a build changes nothing in it. A
    // blank member line the opening closed up reads as these members too, so
    // the file is not rewritten for it at every build.
    QStringList onDisk;
    if (QFileInfo::exists(st.ProjectPath) && readTextLines(st.ProjectPath, onDisk)) {
        if (onDisk == st.ProjectFileList) return true;
        applyBlankLineRule(onDisk);
        if (onDisk == st.ProjectFileList) return true;
    }
    QString err;
    if (!writeTextLines(st.ProjectPath, st.ProjectFileList, &err)) {
        // The writer's reason is a sentence that names the file already.
        dialogs().messageBox(err.isEmpty() ? QStringLiteral(u"Файл - ") + st.ProjectPath + QStringLiteral(u" не записан.")
                                           : err,
                             kErrorTitle, mb::IconError);
        return false;
    }
    return true;
}

const QStringList& projectStemSuffixes() {
    // Named after the project: its settings with the window sections, the
    // console tables, the watch and setpoint lists, the calendar.
    static const QStringList suffixes{QStringLiteral(".ini"),        QStringLiteral("_Trend.ini"),
                                      QStringLiteral("_SPO.ini"),    QStringLiteral("Dostup_ASU.ini"),
                                      QStringLiteral("TroublShuting.ini"), QStringLiteral("KonfigMapeReg.ini"),
                                      QStringLiteral(".wt"),         QStringLiteral(".rwp"),
                                      QStringLiteral("_Calendar.dta"), QStringLiteral(".dtu"),
                                      QStringLiteral("MessagePult.xlsx"), QStringLiteral("MessagePult.xls")};
    return suffixes;
}

namespace {
// The console data files named after the project: the build reads them when
// they are there and builds without them when not, so a copy that lost one
// would build other console images without a word.
const QStringList& consoleSuffixes() {
    static const QStringList suffixes{QStringLiteral("_Trend.ini"), QStringLiteral("_SPO.ini"),
                                      QStringLiteral("Dostup_ASU.ini"), QStringLiteral("TroublShuting.ini"),
                                      QStringLiteral("KonfigMapeReg.ini")};
    return suffixes;
}
const KeyDecl& consoleFilesKey() { return declaredKey(projectIniKeyDecls(), "ProjectFiles", "Console"); }
const QString& membersSection() {
    static const QString section = QString::fromLatin1(consoleFilesKey().section);
    return section;
}
const QString& consoleFilesKeyText() {
    static const QString key = QString::fromLatin1(consoleFilesKey().key);
    return key;
}
QString stemPath(const QString& projectPath, const QString& suffix) {
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + suffix;
}
}  // namespace

QStringList requiredConsoleFiles(const QString& projectPath, QStringList* unread) {
    QStringList out;
    const IniFile ini(projectIniPath(projectPath));
    const QString file = QFileInfo(projectIniPath(projectPath)).fileName();
    const auto refuse = [&](const QString& what) {
        if (unread) *unread << QStringLiteral(u"Файл %1: [%2] %3").arg(file, membersSection(), what);
    };
    // A key of the section the program does not write: the list it meant to
    // hold would be read as none, and a lost console file never missed.
    for (const QString& key : ini.readSection(membersSection()))
        if (key != consoleFilesKeyText())
            refuse(QStringLiteral(u"%1 = \"%2\": ключ программа не пишет (пишет %3) и не читает")
                       .arg(key, ini.readString(membersSection(), key, QString()), consoleFilesKeyText()));
    const QString listed = ini.readString(membersSection(), consoleFilesKeyText(), QString());
    if (listed.isEmpty()) return out;  // written so when the project has none
    QStringList seen;
    for (const QString& entry : listed.split(QLatin1Char(';'))) {
        // Only the names the program writes, each once: any other spelling
        // (another case, blanks, another separator) names no file the
        // build would miss.
        if (!consoleSuffixes().contains(entry) || seen.contains(entry)) {
            refuse(QStringLiteral(u"%1 = \"%2\": запись «%3» %4 (пишет: %5, через «;»): список файлов пульта проекта не "
                                  u"прочитан; исправьте запись")
                       .arg(consoleFilesKeyText(), listed, entry,
                            seen.contains(entry) ? QStringLiteral(u"повторена, программа так не пишет")
                                                 : QStringLiteral(u"программа не пишет"),
                            consoleSuffixes().join(QStringLiteral(", "))));
            continue;
        }
        seen << entry;
        out << stemPath(projectPath, entry);
    }
    return out;
}

bool recordConsoleFiles(const QString& projectPath, QString* error) {
    QStringList present;
    for (const QString& suffix : consoleSuffixes())
        if (pathKind(stemPath(projectPath, suffix)) == PathKind::Regular) present << suffix;
    IniFile ini(projectIniPath(projectPath));
    if (present.isEmpty() && !ini.sectionExists(membersSection())) return true;
    return replaceIniSectionAndSave(
        ini, membersSection(), [&](IniFile& f) { f.writeString(membersSection(), consoleFilesKeyText(), present.join(QLatin1Char(';'))); },
        error);
}

bool recordConsoleFile(const QString& projectPath, const QString& suffix, const QString& path, QString* error) {
    if (!consoleSuffixes().contains(suffix) || projectPath.isEmpty() ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(stemPath(projectPath, suffix)).absoluteFilePath())
        return true;
    const QString settings = projectIniPath(projectPath);
    if (pathKind(settings) != PathKind::Regular) return true;
    IniFile ini(settings);
    QStringList listed;
    for (const QString& entry :
         ini.readString(membersSection(), consoleFilesKeyText(), QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        listed << entry.trimmed();
    if (listed.contains(suffix)) return true;
    listed << suffix;
    return replaceIniSectionAndSave(
        ini, membersSection(),
        [&](IniFile& f) { f.writeString(membersSection(), consoleFilesKeyText(), listed.join(QLatin1Char(';'))); },
        error);
}

QStringList projectCaseClashes(const QString& projectPath) {
    QStringList out;
    const QFileInfo info(projectPath);
    const QString dir = info.absolutePath();
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& suffix : projectStemSuffixes()) {
        const QString wanted = info.completeBaseName() + suffix;
        if (entries.contains(wanted)) continue;
        QStringList found;
        for (const QString& e : entries)
            if (e.compare(wanted, Qt::CaseInsensitive) == 0) found << e;
        if (found.isEmpty()) continue;
        bool alike = false;
        const QString owner = found.size() == 1 ? otherProjectOwning(dir, wanted, found.first(), &alike) : QString();
        if (found.size() == 1 && !alike) continue;
        const QString where = QDir::toNativeSeparators(dir + QLatin1Char('/') + wanted);
        out << (alike ? QStringLiteral(u"Файл %1 проекта %2 стоит только как %3, а это имя отличается только регистром "
                                       u"букв и от имени файла проекта %4: чей он, не известно.")
                            .arg(where, QDir::toNativeSeparators(projectPath), found.first(), owner)
                      : QStringLiteral(u"Файл %1 проекта %2 стоит только под именами, отличающимися регистром букв: "
                                       u"%3; какой из них его, не известно.")
                            .arg(where, QDir::toNativeSeparators(projectPath), found.join(QStringLiteral(", "))));
    }
    return out;
}

QStringList projectMembersMissing(const QString& projectPath, const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (!line.isEmpty())
            if (const QString path = GetFullFileName(projectPath, line); pathKind(path) == PathKind::Absent) out << path;
    for (const QString& path : requiredConsoleFiles(projectPath))
        if (pathKind(path) == PathKind::Absent) out << path;
    return out;
}

std::vector<ProjectCompanion> projectCompanions(const QString& from, const QString& to) {
    std::vector<ProjectCompanion> out;
    if (from.isEmpty() || from == newProjectName()) return out;
    const QFileInfo src(from), dst(to);
    const QString fromFolder = src.absolutePath() + QLatin1Char('/');
    const QString toFolder = dst.absolutePath() + QLatin1Char('/');
    const QString fromStem = src.completeBaseName(), toStem = dst.completeBaseName();
    auto add = [&](const QString& source, const QString& target) {
        const QString found = resolvePathCase(source);
        if (QFileInfo(found).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return;
        if (!QFileInfo(found).isFile()) return;  // none, or no file to copy (a pipe, a folder)
        for (const ProjectCompanion& c : out)
            if (c.target == target) return;
        out.push_back({found, target});
    };
    for (const QString& s : projectStemSuffixes()) add(fromFolder + fromStem + s, toFolder + toStem + s);
    if (QDir(fromFolder) == QDir(toFolder)) return out;
    // Named alike for every project of the folder: the language list, the
    // Base ID file of the project's type, the workbooks the imports read and
    // the document templates.
    QStringList byName = {QStringLiteral("Language.ini")};
    const QStringList types = projectTypeNames();
    const int type = model().ProjectNastr.IndexProj;
    if (type >= 0 && type < types.size()) byName << types[type] + QStringLiteral("_BaseID_Prm.bin");
    for (const char* stem : {"SpisTrend", "TroublShuting", "Dostup_ASU", "DopFlagPrm", "DopPrmZuro07"})
        for (const char* ext : {".xlsx", ".xls"}) byName << QString::fromLatin1(stem) + QLatin1String(ext);
    byName << QStringLiteral("Param.docx") << QStringLiteral("Param.dot") << QStringLiteral("ParamN.dot")
           << QStringLiteral("_ParamN.docx");
    for (const QString& name : byName) add(fromFolder + name, toFolder + name);
    return out;
}

namespace {

// The files named after project `to` that project `from` has no counterpart
// of (a troubleshooting file of an earlier save under that name): left
// there, the new project would build with another project's data.
QStringList staleCompanions(const QString& from, const QString& to, const std::vector<ProjectCompanion>& companions) {
    QStringList out;
    const QFileInfo dst(to);
    const QString toFolder = dst.absolutePath() + QLatin1Char('/');
    for (const QString& suffix : projectStemSuffixes()) {
        const QString target = toFolder + dst.completeBaseName() + suffix;
        const bool copied = std::any_of(companions.begin(), companions.end(),
                                        [&](const ProjectCompanion& c) { return c.target == target; });
        const QString source = QFileInfo(from).absolutePath() + QLatin1Char('/') + QFileInfo(from).completeBaseName() + suffix;
        if (copied || QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) continue;
        if (pathKind(target) == PathKind::Regular) out << target;
    }
    return out;
}

// The files the project owns: its project file, its members, the files
// named after it and its stamps and build outputs.
QStringList ownedFiles(const QString& projectPath, const QStringList& lines) {
    QStringList out{projectPath};
    for (const QString& line : lines)
        if (!line.isEmpty()) out << GetFullFileName(projectPath, line);
    const QFileInfo info(projectPath);
    for (const QString& s : projectStemSuffixes()) out << info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + s;
    out << buildStampPath(projectPath) << languageSetStampPath(projectPath) << saveAsStampPath(projectPath)
        << stampedOutputFiles(projectPath);
    return out;
}

// A save whose target name makes one of its files a file of the open
// project (demo.pjk saved as demo_Trend.pjk writes demo_Trend.ini, the
// project's own trend table) would overwrite it: the pair, or empty.
// Compared without case, as the project's files are looked up.
QString clashWithOwnFiles(const QStringList& written, const QStringList& owned) {
    for (const QString& w : written)
        for (const QString& o : owned)
            if (QFileInfo(w).absoluteFilePath().compare(QFileInfo(o).absoluteFilePath(), Qt::CaseInsensitive) == 0)
                return QStringLiteral(u"файл %1, который записало бы сохранение, - это файл %2 открытого проекта")
                    .arg(QDir::toNativeSeparators(QFileInfo(w).absoluteFilePath()),
                         QDir::toNativeSeparators(QFileInfo(o).absoluteFilePath()));
    return QString();
}

// Copies the companions of the project saved as another. Targets already
// there are asked about once, all named, with the files of the target's name
// this project has none of: "Да" replaces the first and removes the others,
// "Нет" keeps them all (the rest is copied), "Отмена" stops before anything
// is written. What went where, and what was kept or failed, goes to the log.
// False when the user cancelled.
bool askAboutCompanions(const std::vector<ProjectCompanion>& companions, const QStringList& stale,
                        const QStringList& leftovers, const QStringList& oldBuild, const QString& leftBy,
                        const QStringList& recoveries, std::vector<bool>& copy, bool& removeStale) {
    copy.assign(companions.size(), true);
    removeStale = false;
    QStringList taken;
    for (std::size_t i = 0; i < companions.size(); ++i) {
        const QFileInfo t(companions[i].target);
        if (!t.exists() && !t.isSymLink()) continue;
        if (leftovers.contains(t.absoluteFilePath())) continue;  // replaced whatever the answer
        // Only a regular file is replaced; anything else keeps its place.
        if (!t.isFile() || t.isSymLink()) {
            copy[i] = false;
            continue;
        }
        taken << QDir::toNativeSeparators(companions[i].target);
    }
    auto listed = [](const QStringList& files) {
        QStringList names;
        for (const QString& f : files) names << QDir::toNativeSeparators(f);
        return names.join(QLatin1Char('\n')) + QLatin1Char('\n');
    };
    // Said even when nothing is asked: these go whatever the answer.
    QString always;
    if (!leftovers.isEmpty())
        always += QStringLiteral(u"Файлы, оставленные прерванным сохранением проекта %1 под этим именем (будут заменены "
                                 u"или удалены при любом ответе):\n")
                      .arg(QDir::toNativeSeparators(leftBy)) +
                  listed(leftovers);
    if (!oldBuild.isEmpty())
        always += QStringLiteral(u"Результаты сборки прежнего проекта с этим именем (будут удалены при любом ответе: "
                                 u"они собраны из другого проекта, новый проект нужно собрать):\n") +
                  listed(oldBuild);
    if (!recoveries.isEmpty())
        always += QStringLiteral(u"Файлы восстановления с этим именем (несохранённые данные прежнего проекта, не нового: "
                                 u"при любом ответе переименовываются в *_answered_recovery_* и не предлагаются):\n") +
                  listed(recoveries);
    if (taken.isEmpty() && stale.isEmpty()) {
        if (!always.isEmpty())
            for (const QString& line : always.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                mainSink().addLogLine(line, LogBlack);
        return true;
    }
    QString text = always;
    if (!taken.isEmpty())
        text += QStringLiteral(u"Файлы проекта уже есть в папке сохранения:\n") + taken.join(QLatin1Char('\n')) +
                QLatin1Char('\n');
    if (!stale.isEmpty()) {
        QStringList names;
        for (const QString& f : stale) names << QDir::toNativeSeparators(f);
        text += QStringLiteral(u"В папке сохранения есть файлы с именем нового проекта, которых у этого проекта нет "
                               u"(остались от другого проекта; сборка нового проекта взяла бы их данные):\n") +
                names.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    text += stale.isEmpty() ? QStringLiteral(u"\"Да\" - заменить их файлами этого проекта")
                            : QStringLiteral(u"\"Да\" - заменить их файлами этого проекта (лишние удалить)");
    text += QStringLiteral(u", \"Нет\" - оставить их как есть, \"Отмена\" - не сохранять проект.");
    const int answer =
        dialogs().messageBox(text, QStringLiteral(u"Сохранить как"), mb::YesNoCancel | mb::IconWarning | mb::DefButton2);
    if (answer == id::Cancel) return false;
    if (answer == id::No)
        for (std::size_t i = 0; i < companions.size(); ++i)
            if (QFileInfo(companions[i].target).isFile()) copy[i] = false;
    removeStale = answer == id::Yes;
    return true;
}

// Copies (and removes) as asked; what failed, each reason a sentence that
// names its file (each also logged). Empty when all went.
QStringList copyCompanions(const std::vector<ProjectCompanion>& companions, const std::vector<bool>& copy,
                    const QStringList& staleToRemove, QStringList& replaced) {
    QStringList failed;
    for (const QString& f : staleToRemove) {
        QString why;
        if (removeUserFile(f, &why)) {
            mainSink().addLogLine(QStringLiteral(u"Файл %1 удалён: у сохраняемого проекта такого файла нет")
                                      .arg(QDir::toNativeSeparators(f)),
                                  LogBlack);
            continue;
        }
        mainSink().addLogLine(QStringLiteral(u"Файл %1 не удалён: %2").arg(QDir::toNativeSeparators(f), why), 0xFFFF0000);
        failed << why;
    }
    for (std::size_t i = 0; i < companions.size(); ++i) {
        const QString src = QDir::toNativeSeparators(companions[i].source);
        const QString dst = QDir::toNativeSeparators(companions[i].target);
        if (!copy[i]) {
            // A link, a FIFO or a folder at the name is not the user's "Нет":
            // the new project lacks the file, and the user is told.
            if (const PathKind kind = pathKind(companions[i].target); kind != PathKind::Absent && kind != PathKind::Regular) {
                const QString why = notWritableMessage(companions[i].target, kind);
                mainSink().addLogLine(QStringLiteral(u"Файл %1 не скопирован: %2").arg(src, why), 0xFFFF0000);
                failed << why;
                continue;
            }
            mainSink().addLogLine(QStringLiteral(u"Файл %1 не скопирован: %2 оставлен как есть").arg(src, dst), LogBlack);
            continue;
        }
        QByteArray bytes;
        QString why;
        const bool wasThere = pathKind(companions[i].target) == PathKind::Regular;
        if (!readFileBytes(companions[i].source, bytes, &why) || !writeFileAtomic(companions[i].target, bytes, &why)) {
            mainSink().addLogLine(QStringLiteral(u"Файл %1 не скопирован в %2: %3").arg(src, dst, why), 0xFFFF0000);
            failed << why;
            continue;
        }
        // A workbook's twin is chosen by its time: the copy keeps the times.
        if (!copyModificationTime(companions[i].source, companions[i].target, &why))
            mainSink().addLogLine(QStringLiteral(u"Файлу %1 не задано время изменения %2: %3").arg(dst, src, why),
                                  0xFFFF0000);
        mainSink().addLogLine(QStringLiteral(u"Файл %1 скопирован в %2").arg(src, dst), LogBlack);
        if (wasThere) replaced << dst;
    }
    return failed;
}

}  // namespace

QString proposedSaveAsPath() {
    const auto& st = projectFileState();
    if (st.ProjectPath != newProjectName()) return st.ProjectPath;
    for (const QString& line : st.ProjectFileList) {
        if (fileExt(line) == QStringLiteral(".net"))
            return changeFileExt(GetFullFileName(st.ProjectPath, line), QStringLiteral(".pjk"));
    }
    return projectsDir() + QLatin1Char('/') + newProjectName();
}

bool SaveProjectAs() {
    auto& st = projectFileState();
    QString file = saveFileNameCompleted(QString(), proposedSaveAsPath(), QStringLiteral(u"Файл проекта(*.pjk)|*.pjk"));
    if (file.isEmpty()) return false;
    file = QFileInfo(file).absoluteFilePath();
    const bool sameFile = QFileInfo(st.ProjectPath).absoluteFilePath() == file;
    // A project another running copy has open is that copy's: saving over it
    // would change its files under it. Refused before anything is written.
    if (LockHolder holder; !sameFile && readOwnerLock(file, holder) && lockHolderAlive(holder) &&
                           (holder.pid != QCoreApplication::applicationPid() ||
                            (!holder.host.isEmpty() && holder.host != QSysInfo::machineHostName()))) {
        QString who = QStringLiteral(u"процесс %1").arg(holder.pid);
        if (!holder.host.isEmpty()) who += QStringLiteral(u" на компьютере %1").arg(holder.host);
        dialogs().messageBox(QStringLiteral(u"Проект не сохранен как %1: этот проект открыт другой копией программы (%2).\n"
                                            u"Ничего не записано. Закройте его в той копии или выберите другое имя.")
                                 .arg(QDir::toNativeSeparators(file), who),
                             kErrorTitle, mb::IconError);
        return false;
    }
    if (projectHooks().saveOpenWindows) projectHooks().saveOpenWindows();
    const QString newFolder = QFileInfo(file).absolutePath();
    QStringList lines;
    for (const QString& line : st.ProjectFileList) {
        // An empty slot stays empty: resolved, it would name the old folder.
        if (line.isEmpty()) lines << QString();
        else lines << memberText(newFolder, GetFullFileName(st.ProjectPath, line));
    }
    if (refuseNonCp1251(file, lines)) return false;
    // Languages of two saves copied under another name would make a project
    // that looks whole and builds the mix: refused until the set is whole.
    if (st.ProjectPath != newProjectName())
        if (const LanguageSetState set = checkLanguageSet(st.ProjectPath, st.ProjectFileList); set.mixed) {
            dialogs().messageBox(QStringLiteral(u"Проект не сохранен как %1: ничего не записано. %2")
                                     .arg(QDir::toNativeSeparators(file), set.text),
                                 kErrorTitle, mb::IconError);
            return false;
        }
    // Nor is a project whose own "Сохранить как" was cut short: the copy
    // would carry the two projects' files without the record naming them.
    if (const QString cut = interruptedSaveAsText(st.ProjectPath); !cut.isEmpty()) {
        dialogs().messageBox(
            QStringLiteral(u"Проект не сохранен как %1: ничего не записано. %2").arg(QDir::toNativeSeparators(file), cut),
            kErrorTitle, mb::IconError);
        return false;
    }
    // The project is the whole project: its companion files go with it.
    const std::vector<ProjectCompanion> companions = projectCompanions(st.ProjectPath, file);
    QStringList stale = staleCompanions(st.ProjectPath, file, companions);
    // What an interrupted save to this name left is another project's, not
    // the user's: replaced or removed whatever the answer. So is an earlier
    // project's build there (its image, headers and stamp), which would pass
    // as the new project's build.
    const QStringList leftovers = sameFile ? QStringList() : saveAsLeftovers(file);
    QStringList oldBuild = sameFile ? QStringList() : stampedOutputFiles(file);
    // So is the log its last failed compilation kept: beside the new project
    // it would read as that project's (first: the stamp goes last).
    if (const QString failedLog = failedCompileLogPath(file); !sameFile && pathKind(failedLog) == PathKind::Regular)
        oldBuild.prepend(failedLog);
    QString leftBy;
    if (!leftovers.isEmpty()) {
        QByteArray record;
        if (readUserFile(saveAsStampPath(file), record) == ReadOutcome::Read)
            for (const QByteArray& line : record.split('\n'))
                if (line.startsWith("from=")) leftBy = QString::fromUtf8(line.mid(5));
    }
    QStringList forcedRemove;
    for (const QString& f : leftovers)
        if (std::none_of(companions.begin(), companions.end(),
                         [&](const ProjectCompanion& c) { return QFileInfo(c.target).absoluteFilePath() == f; }))
            forcedRemove << f;
    stale.removeIf([&](const QString& f) { return leftovers.contains(QFileInfo(f).absoluteFilePath()); });
    // Nothing the save writes or removes may be a file of the open project.
    if (!sameFile) {
        QStringList written{file, projectIniPath(file), saveAsStampPath(file), buildStampPath(file)};
        for (const ProjectCompanion& c : companions) written << c.target;
        written << stale << leftovers << oldBuild;
        if (const QString clash = clashWithOwnFiles(written, ownedFiles(st.ProjectPath, st.ProjectFileList));
            !clash.isEmpty()) {
            dialogs().messageBox(QStringLiteral(u"Проект не сохранен как %1: ничего не записано: %2 %3. Выберите другое имя.")
                                     .arg(QDir::toNativeSeparators(file), clash, QDir::toNativeSeparators(st.ProjectPath)),
                                 kErrorTitle, mb::IconError);
            return false;
        }
    }
    std::vector<bool> copy;
    bool removeStale = false;
    // So are the recovery files a stop left there: another project's
    // unsaved data, which the opening of the copy would offer as its own.
    QStringList targetRecoveries;
    if (!sameFile)
        for (const RecoveryFile& r : recoveryFilesAtSaveAsTarget(file)) targetRecoveries << r.path;
    if (!askAboutCompanions(companions, stale, leftovers, oldBuild, leftBy, targetRecoveries, copy, removeStale))
        return false;
    for (std::size_t i = 0; i < companions.size(); ++i)
        if (leftovers.contains(QFileInfo(companions[i].target).absoluteFilePath())) copy[i] = true;
    const QStringList toRemove = (removeStale ? stale : QStringList()) + forcedRemove;
    const QString notSaved = QStringLiteral(u"Проект не сохранен как %1: ").arg(QDir::toNativeSeparators(file));
    // The target's recoveries are retired before anything is written: one
    // that cannot be renamed (its folder or the file itself refuses) would be
    // offered to the copy as its own, so the save stops here with the older
    // project whole. A save that fails later puts them back under their names
    // with the older project's files.
    std::vector<std::pair<QString, QString>> retired;
    struct PutBack {
        std::vector<std::pair<QString, QString>>& files;
        bool committed = false;
        ~PutBack() {
            if (!committed)
                for (const auto& [original, now] : files) unretireRecoveryFile(now, original);
        }
    } putBack{retired};
    for (const QString& r : targetRecoveries) {
        QString as, why;
        if (!retireRecoveryFile(r, QStringLiteral(u"остался от прежнего проекта %1 (сохранение как)").arg(QFileInfo(file).fileName()),
                                &as, &why)) {
            dialogs().messageBox(notSaved + QStringLiteral(u"файл восстановления прежнего проекта %1 не переименован (%2), "
                                                           u"и открытие копии предложило бы его как её данные. Ничего не "
                                                           u"записано. Переименуйте или удалите его сами либо выберите "
                                                           u"другое имя.")
                                                .arg(QDir::toNativeSeparators(r), why),
                                 kErrorTitle, mb::IconError);
            return false;
        }
        retired.emplace_back(r, as);
    }
    // The earlier build goes first, its stamp last: a kill between leaves a
    // stamp naming outputs that are gone, which no reader takes as built.
    for (const QString& f : oldBuild) {
        if (QString why; !removeUserFile(f, &why)) {
            dialogs().messageBox(notSaved + QStringLiteral(u"не удалён файл сборки прежнего проекта %1: %2\nОстальное не "
                                                           u"записано.")
                                                .arg(QDir::toNativeSeparators(f), why),
                                 kErrorTitle, mb::IconError);
            return false;
        }
        mainSink().addLogLine(QStringLiteral(u"Файл сборки прежнего проекта %1 удалён").arg(QDir::toNativeSeparators(f)),
                              LogBlack);
    }
    // The project file commits the set, so it is written last, in one
    // rename: a copy cut short (a kill, a full disk) leaves no new project
    // file at the target, and an older project there keeps its own project
    // file until the new one replaces it.
    const bool olderProject = !sameFile && pathKind(file) == PathKind::Regular;
    // A record is written for a save into a folder without the project too:
    // what a kill leaves there is then known to the next save to this name.
    const bool recorded = !sameFile;
    mainSink().showLogPanel();
    // Over an older project, its files are replaced one by one and its
    // project file last: a stamp names the set until the new project file
    // stands, so an opening of what a kill left says whose files it holds.
    std::vector<StampedOutput> incoming;
    QString newProject;
    if (recorded) {
        for (std::size_t i = 0; i < companions.size(); ++i)
            if (copy[i]) incoming.emplace_back(companions[i].target, fileSha256(companions[i].source));
        newProject =
            QString::fromLatin1(QCryptographicHash::hash(joinTextLines(lines), QCryptographicHash::Sha256).toHex());
        if (QString why;
            !writeSaveAsStamp(file, st.ProjectPath, incoming, toRemove, newProject, &why)) {
            dialogs().messageBox(notSaved + why + QStringLiteral(u"\nНичего не записано."), kErrorTitle, mb::IconError);
            return false;
        }
    }
    QStringList replaced;
    if (const QStringList failed = copyCompanions(companions, copy, toRemove, replaced);
        !failed.isEmpty()) {
        mainSink().addLogLine(notSaved + QStringLiteral(u"не все файлы проекта скопированы, файл проекта не записан."),
                              0xFFFF0000);
        QString text = notSaved + QStringLiteral(u"не скопированы файлы проекта:\n") + failed.join(QLatin1Char('\n')) +
                       QStringLiteral(u"\nФайл проекта не записан; открыт прежний проект.");
        if (olderProject) {
            text += QStringLiteral(u"\nФайл проекта %1, бывший в папке, оставлен как был.").arg(QDir::toNativeSeparators(file));
            if (const QStringList touched = replaced + toRemove + oldBuild; !touched.isEmpty())
                text += QStringLiteral(u" Его файлы уже заменены или удалены (см. журнал): %1.")
                            .arg(touched.join(QStringLiteral(", ")));
        }
        dialogs().messageBox(text, kErrorTitle, mb::IconError);
        return false;
    }
    // Past the copy an older project's files in the folder are replaced or
    // removed already: a refusal from here on says which, so the user does
    // not take the folder for the older project whole.
    const auto afterCopy = [&](const QString& text) {
        const QStringList touched = replaced + toRemove + oldBuild;
        if (!olderProject || touched.isEmpty()) return text;
        QStringList names;
        for (const QString& f : touched) names << QDir::toNativeSeparators(f);
        return text + QStringLiteral(u"\nФайл проекта %1, бывший в папке, оставлен как был, но его файлы уже заменены "
                                     u"или удалены: %2.")
                          .arg(QDir::toNativeSeparators(file), names.join(QStringLiteral(", ")));
    };
    // The settings of a project that had no <project>.ini yet (a new project)
    // would be lost at the next start: they go beside the saved project.
    bool settingsWritten = false;
    for (std::size_t i = 0; i < companions.size(); ++i)
        if (copy[i] && QFileInfo(companions[i].target).absoluteFilePath() == QFileInfo(projectIniPath(file)).absoluteFilePath())
            settingsWritten = true;
    if (!QFileInfo::exists(projectIniPath(file))) {
        QString why;
        if (!WriteNastr(file, &why, true) && !QFileInfo::exists(projectIniPath(file))) {
            dialogs().messageBox(afterCopy(notSaved + why), kErrorTitle, mb::IconError);
            return false;
        }
        settingsWritten = true;
    }
    // The console files it took are members of the copy: a copy that loses
    // one later refuses to build, naming it. (Settings the user kept at the
    // target are left as they are.)
    if (QString why; settingsWritten && !recordConsoleFiles(file, &why)) {
        dialogs().messageBox(afterCopy(notSaved + why), kErrorTitle, mb::IconError);
        return false;
    }
    // Nor does it have the language save stamp the source's settings name.
    if (QString why; settingsWritten && !sameFile && !forgetLanguageSetStamp(file, &why)) {
        dialogs().messageBox(afterCopy(notSaved + why), kErrorTitle, mb::IconError);
        return false;
    }
    // The settings are the copy's own now, not the source's bytes the
    // record named: it names what stands, so a save that gets past its
    // project file is known by every file.
    if (recorded && settingsWritten) {
        const QString settings = QFileInfo(projectIniPath(file)).absoluteFilePath();
        bool named = false;
        for (auto& [path, hash] : incoming)
            if (QFileInfo(path).absoluteFilePath() == settings) {
                hash = fileSha256(settings);
                named = true;
            }
        if (!named) incoming.emplace_back(settings, fileSha256(settings));
        if (QString why;
            !writeSaveAsStamp(file, st.ProjectPath, incoming, toRemove, newProject, &why)) {
            dialogs().messageBox(afterCopy(notSaved + why), kErrorTitle, mb::IconError);
            return false;
        }
    }
    QString err;
    if (!writeTextLines(file, lines, &err)) {
        dialogs().messageBox(afterCopy(QStringLiteral(u"Файл - ") + file + QStringLiteral(u" не записан.\n") + err), kErrorTitle,
                             mb::IconError);
        return false;
    }
    putBack.committed = true;
    if (QString why; recorded && pathKind(saveAsStampPath(file)) != PathKind::Absent &&
                     !removeUserFile(saveAsStampPath(file), &why))
        mainSink().addLogLine(QStringLiteral(u"Отметка сохранения %1 не удалена (%2): удалите её сами.")
                                  .arg(QDir::toNativeSeparators(saveAsStampPath(file)), why),
                              0xFFFF0000);
    mainSink().addLogLine(QStringLiteral(u"Проект %1 сохранен как %2")
                              .arg(QDir::toNativeSeparators(st.ProjectPath), QDir::toNativeSeparators(file)),
                          LogBlack);
    st.ProjectFileList = lines;
    st.PreviousPath = st.ProjectPath;
    st.ProjectPath = file;
    holdProjectLock(file);
    st.Changed = false;
    reopenProjectWindow();
    captionChanged();
    return true;
}

bool SaveCommand() {
    const bool ok = projectFileState().ProjectPath == newProjectName() ? SaveProjectAs() : SaveProject();
    // The change mark stays until the project really was written.
    if (ok) setProjectChanged(false);
    return ok;
}

QString memberFileFilter(int kind) {
    switch (kind) {
    case 0: return QStringLiteral(u"Файл NetList (*.net)|*.net");
    // The plug-in library is a shared object here; ".dll" names still load.
    case 1: return QStringLiteral(u"Файл Dll (*.dll)|*.dll;*.so");
    case 2: return QStringLiteral(u"Файл ECO (*.eco)|*.eco");
    case 3:
    case 4:
    case 5:
    case 6: return QStringLiteral(u"Файл Language (*.lng)|*.lng");
    default: return {};
    }
}

std::array<QString, ProjectFilesCount> projectWindowRows(const QStringList& list) {
    std::array<QString, ProjectFilesCount> rows{};
    const int net = IndexOfMember(list, QStringLiteral(".net"));
    const int lib = IndexOfLibraryMember(list);
    const int eco = IndexOfMember(list, QStringLiteral(".eco"));
    if (net >= 0) rows[0] = list.at(net);
    if (lib >= 0) rows[1] = list.at(lib);
    if (eco >= 0) rows[2] = list.at(eco);
    const int lng = IndexOfMember(list, QStringLiteral(".lng"));
    if (lng >= 0)
        for (int i = lng; i < list.size() && i < ProjectFilesCount; ++i) rows[static_cast<std::size_t>(i)] = list.at(i);
    return rows;
}

namespace {
bool requireProjectWindow(const ProjectWindowSelection* window) {
    if (window) return true;
    dialogs().messageBox(QStringLiteral(u"Откройте проект для просмотра!"), kErrorTitle, mb::IconError);
    return false;
}
}  // namespace

namespace {
// The ECO files a member list names, as the build would find them (any
// letter case of the extension: the build refuses a second one, or one
// spelled otherwise, rather than ignore it).
QStringList ecoMembers(const QStringList& list) {
    const QString project = projectFileState().ProjectPath;
    QStringList out;
    for (const QString& m : list)
        if (!m.trimmed().isEmpty() && fileExt(m).compare(QLatin1String(".eco"), Qt::CaseInsensitive) == 0)
            out << QFileInfo(GetFullFileName(project, m)).absoluteFilePath();
    return out;
}

// The member list becomes `next`. A change of its ECO member first lets go
// of the build made with the old one (after asking about its edits); false
// when the user kept things as they were.
bool takeMemberList(const QStringList& next) {
    auto& st = projectFileState();
    if (ecoMembers(st.ProjectFileList) != ecoMembers(next) && !leaveBuildForEcoMemberChange()) return false;
    st.ProjectFileList = next;
    reopenProjectWindow();
    setProjectChanged(true);
    return true;
}
}  // namespace

bool AddMemberFile(const ProjectWindowSelection* window) {
    if (!requireProjectWindow(window)) return false;
    auto& st = projectFileState();
    // Members live next to the project file: the dialog starts there.
    const QString file = dialogs().openFileName(QString(), projectFolder(), st.MemberFilter);
    if (file.isEmpty()) return false;
    const QString ext = fileExt(file);
    static const QStringList kAccepted = {QStringLiteral(".net"), QStringLiteral(".txt"), QStringLiteral(".TXT"),
                                          QStringLiteral(".eco"), QStringLiteral(".dll"), QStringLiteral(".lng"),
                                          QStringLiteral(".so")};
    if (!kAccepted.contains(ext)) {
        dialogs().messageBox(QStringLiteral(u"Файл - ") + file + QStringLiteral(u" не поддерживаемого формата."),
                             kErrorTitle, mb::IconError);
        return false;
    }
    // A member outside the project folder keeps its relative path, so it
    // still resolves; inside the folder this is the bare file name.
    const QString member = memberText(projectFolder(), QFileInfo(file).absoluteFilePath());
    if (!fitsCp1251(member)) {
        dialogs().messageBox(nonCp1251Message(member), kErrorTitle, mb::IconError);
        return false;
    }
    QStringList next = st.ProjectFileList;
    if (ext == QStringLiteral(".lng")) {
        // The same file under another spelling is the same language: listed
        // twice, the project would no longer open.
        const QString key = memberFileKey(st.ProjectPath, member);
        const auto same = std::find_if(st.ProjectFileList.begin(), st.ProjectFileList.end(), [&](const QString& m) {
            return !m.trimmed().isEmpty() && memberFileKey(st.ProjectPath, m) == key;
        });
        if (const int at = int(same - st.ProjectFileList.begin()); same != st.ProjectFileList.end()) {
            const int answer = dialogs().messageBox(
                QStringLiteral(u"В проект файл с расширением ") + ext + QStringLiteral(u" уже включен. Хотите заменить?"),
                QStringLiteral(u"Предупреждение"), mb::OkCancel | mb::IconWarning);
            if (answer != id::Ok) return false;
            next.removeAt(at);
        }
    }
    const int row = std::max(0, window->row);
    while (next.size() <= row) next << QString();
    next[row] = member;
    return takeMemberList(next);
}

bool RemoveMemberFile(const ProjectWindowSelection* window) {
    if (!requireProjectWindow(window)) return false;
    QStringList next = projectFileState().ProjectFileList;
    const int at = next.indexOf(window->text);
    if (at >= 0) next[at].clear();
    return takeMemberList(next);
}

bool ProjectFileMessage(std::intptr_t wParam, std::intptr_t lParam, const ProjectWindowSelection* window) {
    if (lParam >= 0 && lParam <= 6) projectFileState().MemberFilter = memberFileFilter(static_cast<int>(lParam));
    return wParam == 0 ? AddMemberFile(window) : RemoveMemberFile(window);
}

namespace {
const ProjectStateRegistrar kProjectFileUnit{
    "core.projectFile", session_order::ProjectFile, resetProjectFileState, [] {
        const ProjectFileState& s = projectFileState();
        return s.ProjectFileList.isEmpty() && s.ProjectPath == newProjectName() && !s.Changed && !s.ConsoleIniRead &&
               std::all_of(s.ProjectFiles.begin(), s.ProjectFiles.end(), [](const QString& f) { return f.isEmpty(); });
    }};
}  // namespace

HookList hookList(const ProjectHooks& s) {
    return {
        requiredHook("saveOpenWindows", s.saveOpenWindows),
        requiredHook("showProjectWindow", s.showProjectWindow),
        requiredHook("captionChanged", s.captionChanged),
        requiredHook("resetProject", s.resetProject),
        requiredHook("loadBaseIDFile", s.loadBaseIDFile),
        requiredHook("readConsoleData", s.readConsoleData),
        requiredHook("readWindowSections", s.readWindowSections),
    };
}

}  // namespace movra
