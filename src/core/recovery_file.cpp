#include "core/recovery_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>

#include "core/build_stamp.h"
#include "core/project_file.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/workstation_dir.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

namespace {
bool& stopFlag() {
    static bool on = false;
    return on;
}

// The recovery files of this stop, by kind (tag and extension): a window and
// then the main window may both keep the same edits (the setpoint values,
// the parameter changes); the same bytes are kept, and said, once.
struct KeptFile {
    QString path;
    QByteArray bytes;
};
QHash<QString, KeptFile>& keptThisStop() {
    static QHash<QString, KeptFile> kept;
    return kept;
}

// The recovery file whose data the window of `tag` holds (taken this
// session and not yet saved or dropped); empty when none.
QString takenRecoveryOf(const QString& tag);
void readRecoveryRecord(RecoveryFile& r);
// "yyyyMMdd_HHmmss" of a recovery file's name; empty when it holds none.
QString stampOfRecoveryName(const QString& path) {
    static const QRegularExpression stamp(QStringLiteral("_(\\d{8}_\\d{6})(?: \\(\\d+\\))?\\.[^.]+$"));
    const QRegularExpressionMatch m = stamp.match(QFileInfo(path).fileName());
    return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

namespace {
struct Opener {
    QString window;
    bool needsBuild = false;
    std::function<bool(const QString&)> open;
    std::function<QString()> savedFile;
};
// The files offered in this session: each once.
QSet<QString>& offered() {
    static QSet<QString> o;
    return o;
}
QHash<QString, Opener>& openers() {
    static QHash<QString, Opener> o;
    return o;
}
// The recovery file whose data a window took this session, by kind: retired
// once that window saves it.
QHash<QString, QString>& taken() {
    static QHash<QString, QString> t;
    return t;
}
const QString& recoveryInfix() {
    static const QString infix = QStringLiteral("_recovery_");
    return infix;
}
const QString& answeredInfix() {
    static const QString infix = QStringLiteral("_answered_recovery_");
    return infix;
}
}  // namespace

namespace {
// The record's lines of the saved file at `path` the data would replace:
// its bytes as this program last read or wrote them, which the window's
// data were made from. A file another program changed since is recorded as
// such (the data are older than that change), one the program never read or
// wrote as unknown.
QByteArray savedFileStateLines(const QString& path) {
    const FileStamp held = heldFileStamp(path);
    const FileStamp disk = FileStamp::ofDisk(path);
    // No such file at the stop: the data replace nothing, whether or not the
    // program ever looked for it (a calendar made and never saved).
    if (!disk.exists) return "sha256=\n";
    if (!held.taken) return "read=unknown\n";
    const QByteArray sha = disk.exists && pathKind(path) == PathKind::Regular ? fileSha256(path).toLatin1() : QByteArray();
    // Another program changed the file while the program held it, and a
    // later read (the build, another window) took that change in: the
    // window's data may be from the first read, older than that change, so
    // the re-read does not make them current.
    // Recorded as such: offered with that said, "Нет" by default.
    // Removed since: the data replace nothing.
    if (disk.sameAs(held) || !disk.exists)
        return "sha256=" + sha + '\n' + (disk.exists && fileReReadAfterAnOutsideChange(path) ? "reread=outside\n" : "");
    return "outside=" + sha + '\n';
}

// The SHA-256 of the file at `path` as it stands; empty when it is not a file.
QByteArray shaOrNothing(const QString& path) {
    return pathKind(path) == PathKind::Regular ? fileSha256(path).toLatin1() : QByteArray();
}

// The SHA-256 of a project file's or member's text with its line ends made
// LF: the same text checked out with other line ends is the same project. Empty when
// it is not a file.
QByteArray contentShaOrNothing(const QString& path) {
    QByteArray bytes;
    if (pathKind(path) != PathKind::Regular || readUserFile(path, bytes) != ReadOutcome::Read) return QByteArray();
    // CRs before a line end dropped: LF, CR LF and a CR LF file converted
    // once more (CR CR LF) are one text.
    QByteArray text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            qsizetype j = i;
            while (j < bytes.size() && bytes[j] == '\r') ++j;
            if (j < bytes.size() && bytes[j] == '\n') {
                i = j - 1;
                continue;
            }
        }
        text += bytes[i];
    }
    Sha256 hash;
    hash.add(text);
    return hash.hex().toLatin1();
}

// The record's lines of the project the stop was made in: its project file's
// bytes and each member file's, by the name the project file gives it. The
// path alone does not tell a project from another put in its place (a
// checkout, an unpacked copy); the firmware library is a program, not the
// project's data, and is rebuilt at will.
QByteArray projectStateLines(const QString& project) {
    QByteArray out = "project_sha256=" + contentShaOrNothing(project) + '\n';
    const QStringList& list = projectFileState().ProjectFileList;
    for (int i = 0; i < list.size(); ++i) {
        if (i == 1 || list[i].trimmed().isEmpty() || list[i].contains(QLatin1Char('\n'))) continue;
        out += "member=" + contentShaOrNothing(GetFullFileName(project, list[i])) + ' ' + list[i].toUtf8() + '\n';
    }
    return out;
}

// The user's file the data of a kind would replace, as the project stands
// now: what the kind's window names, else the project file for its member
// list and the project's ECO member for its parameter changes. Empty: none.
QString savedFileOfKind(const QString& tag) {
    if (const auto o = openers().constFind(tag); o != openers().cend() && o->savedFile) return o->savedFile();
    const ProjectFileState& pf = projectFileState();
    if (pf.ProjectPath.isEmpty() || pf.ProjectPath == newProjectName() || QFileInfo(pf.ProjectPath).isRelative())
        return QString();
    if (tag == QStringLiteral("project")) return pf.ProjectPath;
    if (tag == QStringLiteral("params")) {
        const int eco = IndexOfMember(pf.ProjectFileList, QStringLiteral(".eco"));
        if (eco >= 0 && !pf.ProjectFileList[eco].isEmpty()) return GetFullFileName(pf.ProjectPath, pf.ProjectFileList[eco]);
    }
    return QString();
}
}  // namespace

bool stopRequestedBySignal() { return stopFlag(); }

void setStopRequestedBySignal(bool on) {
    stopFlag() = on;
    keptThisStop().clear();
}

namespace {
// A stop's recovery write asks nobody: a box its write would show (a full
// disk, a folder that went) is taken down as Esc would answer it, its text
// kept so the log names the failed place, and the data goes on to the next
// folder. Installed only while one write runs.
class StopWriteDialogs : public ScriptedDialogs {
public:
    int messageBox(const QString& text, const QString& caption, int flags) override {
        said << text;
        ScriptedDialogs::messageBox(text, caption, flags);
        return escapeAnswerOfFlags(flags);
    }
    int messageDlg(const QString& text, DlgKind kind, int buttons) override {
        said << text;
        ScriptedDialogs::messageDlg(text, kind, buttons);
        return escapeAnswerOfSet(buttons);
    }
    void showMessage(const QString& text) override { said << text; }
    QStringList said;
};
StopWriteDialogs*& writingNow() {
    static StopWriteDialogs* now = nullptr;
    return now;
}

// Writes one recovery file at `file`, its record first: a kill between the
// two leaves a record without data, never data without its record. False,
// with the reason, when the data was not written (nothing is left then).
bool writeRecoveryAt(const QString& file, const QByteArray& record,
                     const std::function<bool(const QString& path)>& write, QString& why, QString& recordNotWritten) {
    recordNotWritten.clear();
    QString recordWhy;
    const bool recorded = writeFileAtomic(recoveryOwnerPath(file), record, &recordWhy);
    if (!recorded) recordNotWritten = recordWhy;
    StopWriteDialogs quiet;
    Dialogs& before = dialogs();
    setDialogs(&quiet);
    writingNow() = &quiet;
    bool ok = false;
    try {
        ok = write && write(file);
    } catch (...) {
        ok = false;
    }
    writingNow() = nullptr;
    setDialogs(&before);
    if (ok && pathKind(file) == PathKind::Regular) return true;
    why = quiet.said.isEmpty() ? (recorded ? QStringLiteral(u"запись не удалась") : recordWhy)
                               : quiet.said.join(QStringLiteral("; ")).simplified();
    if (pathKind(file) == PathKind::Regular) removeUserFile(file);
    if (recorded) removeUserFile(recoveryOwnerPath(file));
    return false;
}
}  // namespace

void recoveryWriteRefused(const QString& why) {
    if (writingNow()) writingNow()->said << why;
    else mainSink().addLogLine(why, LogColor(0xFFFF0000));
}

bool keepInRecoveryFile(const RecoveryPlan& plan) {
    return keepInRecoveryFile(plan.fileTag, plan.extension, plan.what, plan.write, plan.savedFile);
}

bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write, const QString& savedFile) {
    const QString project = projectFileState().ProjectPath;
    const QFileInfo info(project);
    // A project never saved has no folder of its own: its edits go home.
    const bool noFolder = project.isEmpty() || project == newProjectName() || info.isRelative();
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("movra") : info.completeBaseName();
    // A kind no declaration names would be missed by every rule that walks
    // the kinds: kept all the same, and said.
    if (!recoveryKindDeclared(fileTag)) {
        const QString text = QStringLiteral(u"Вид файла восстановления «%1» не объявлен в программе: файл записан, но "
                                            u"при открытии проекта его вид не будет назван")
                                 .arg(fileTag);
        mainSink().addLogLine(text, LogColor(0xFFFF0000));
        qWarning("movra: %s", qUtf8Printable(text));
    }
    // Data the window took from an earlier recovery file is as old as that
    // file: the new one carries its stamp, so a saved file written since is
    // still said to be newer when it is offered.
    const QString origin = takenRecoveryOf(fileTag);
    const QString originStamp = origin.isEmpty() || !QFileInfo::exists(origin) ? QString() : stampOfRecoveryName(origin);
    const QString name = base + QStringLiteral("_recovery_") + fileTag + QLatin1Char('_') +
                         (originStamp.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                                : originStamp) +
                         extension;
    // The record: whose edits these are, and the bytes of the user's file
    // they would replace as it stands now, so an opening can tell them from
    // another project's (a "Сохранить как" over this one) and from data older
    // than a file saved since.
    QByteArray record = (noFolder ? project : info.absoluteFilePath()).toUtf8() + '\n';
    if (!noFolder) record += projectStateLines(info.absoluteFilePath());
    if (!savedFile.isEmpty()) {
        // A copy of the file as it stands now: made from these very bytes.
        const QString savedPath = QFileInfo(savedFile).absoluteFilePath();
        record += "saved=" + savedPath.toUtf8() + '\n' + "sha256=" + shaOrNothing(savedPath) + '\n';
    } else if (!originStamp.isEmpty()) {
        // Data taken from an earlier recovery was made from what that one
        // records, not from the file as it stands now.
        RecoveryFile o;
        o.path = origin;
        readRecoveryRecord(o);
        if (!o.savedPath.isEmpty()) {
            record += "saved=" + o.savedPath.toUtf8() + '\n';
            if (o.savedChangedOutside) record += "outside=" + o.savedSha.toLatin1() + '\n';
            else if (o.savedRecorded)
                record += "sha256=" + o.savedSha.toLatin1() + '\n' + (o.savedReReadAfterOutside ? "reread=outside\n" : "");
            else if (o.savedStateUnknown) record += "read=unknown\n";
        }
    } else if (const QString saved = savedFileOfKind(fileTag); !saved.isEmpty()) {
        const QString savedPath = QFileInfo(saved).absoluteFilePath();
        record += "saved=" + savedPath.toUtf8() + '\n';
        record += savedFileStateLines(savedPath);
    }
    // The project's folder first (a project never saved: home); one that
    // cannot take the file (made read-only, a full disk) hands it on to the
    // workstation's folder when MOVRA_HOME names one, then home. Each place
    // that failed is named.
    QStringList folders;
    if (!noFolder) folders << info.absolutePath();
    else folders << QDir::homePath();
    if (!qEnvironmentVariable("MOVRA_HOME").isEmpty()) folders << workstationDir();
    folders << QDir::homePath();
    folders.removeDuplicates();
    QString file;
    QString recordNotWritten;
    QStringList failedPlaces;
    bool kept = false;
    for (const QString& folder : folders) {
        // Two stops within one second never write into one another's file.
        const QString at = unusedFileName(QDir(folder).filePath(name));
        if (!writableFolder(folder)) {
            failedPlaces << QStringLiteral(u"%1 (папка недоступна для записи)").arg(QDir::toNativeSeparators(folder));
            continue;
        }
        QString why;
        // A recovery put elsewhere records what the places before it found,
        // so its offer says why it is not beside the project.
        const QByteArray here =
            failedPlaces.isEmpty() ? record : record + "away=" + failedPlaces.join(QStringLiteral("; ")).simplified().toUtf8() + '\n';
        if (writeRecoveryAt(at, here, write, why, recordNotWritten)) {
            file = at;
            kept = true;
            break;
        }
        failedPlaces << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(at), why);
    }
    const auto dropKept = [&] {
        removeUserFile(file);
        removeUserFile(recoveryOwnerPath(file));
    };
    // Nothing changed since the data was taken from its recovery file: that
    // file still holds it and stays; no second copy under a new name.
    if (kept && !originStamp.isEmpty()) {
        QByteArray bytes;
        if (readUserFile(file, bytes) == ReadOutcome::Read && userFileHolds(origin, bytes)) {
            dropKept();
            const QString text = QStringLiteral(u"Несохранённые %1 - те же данные, что в файле восстановления %2: он оставлен "
                                                u"и будет предложен при следующем открытии проекта")
                                     .arg(what, QDir::toNativeSeparators(origin));
            mainSink().addLogLine(text, LogBlack);
            qWarning("movra: %s", qUtf8Printable(text));
            return true;
        }
    }
    // Written and said already in this stop: the first file holds it.
    if (kept && stopRequestedBySignal()) {
        const QString kind = fileTag + extension;
        QByteArray bytes;
        const auto earlier = keptThisStop().constFind(kind);
        if (readUserFile(file, bytes) == ReadOutcome::Read && earlier != keptThisStop().cend() &&
            earlier->bytes == bytes && earlier->path != file && userFileHolds(earlier->path, bytes)) {
            dropKept();
            return true;
        }
        keptThisStop().insert(kind, {file, bytes});
    }
    const bool elsewhere = kept && !noFolder && QFileInfo(file).absolutePath() != info.absolutePath();
    QString text;
    if (kept)
        text = QStringLiteral(u"Несохранённые %1 сохранены в файл восстановления %2").arg(what, QDir::toNativeSeparators(file));
    else
        text = QStringLiteral(u"Несохранённые %1 не удалось сохранить: %2")
                   .arg(what, failedPlaces.isEmpty() ? QStringLiteral(u"нет папки для записи") : failedPlaces.join(QStringLiteral("; ")));
    if (elsewhere) {
        // The project's folder was tried first: said, with why it failed.
        const QStringList here = failedPlaces.filter(QDir::toNativeSeparators(info.absolutePath()));
        text += here.isEmpty() || here.front().contains(QStringLiteral(u"недоступна для записи"))
                    ? QStringLiteral(u" (папка проекта %1 недоступна для записи)").arg(QDir::toNativeSeparators(info.absolutePath()))
                    : QStringLiteral(u" (в папку проекта не записан: %1)").arg(here.join(QStringLiteral("; ")));
    } else if (kept && !failedPlaces.isEmpty()) {
        text += QStringLiteral(u" (не записан в %1)").arg(failedPlaces.join(QStringLiteral("; ")));
    }
    if (kept && !recordNotWritten.isEmpty())
        text += QStringLiteral(u"; не записано, чей это файл (%1): при открытии проекта он будет предложен только с "
                               u"предупреждением, а вне папки проекта не предложен, откройте его сами")
                    .arg(recordNotWritten);
    mainSink().addLogLine(text, kept ? LogBlack : LogColor(0xFFFF0000));
    qWarning("movra: %s", qUtf8Printable(text));
    return kept;
}

RecoveryPlan settingsFileRecovery(const QString& tag, const QString& file,
                                  std::function<bool(const QString& saveTo, QString* why)> saveTo) {
    RecoveryPlan plan{tag, QStringLiteral(".ini"), recoveryKindText(tag), [file, saveTo = std::move(saveTo)](const QString& path) {
                // The lines of the file that are not the window's come along,
                // so the recovery reads as the file would have after the save;
                // a file the program never writes over (another encoding) or
                // cannot read is left out, the window's own lines are not.
                QByteArray bytes;
                if (pathKind(file) != PathKind::Regular || !readFileBytes(file, bytes) || !foreignTextEncoding(bytes).isEmpty())
                    bytes.clear();
                QString why;
                if (!writeFileAtomic(path, bytes, &why) || !saveTo(path, &why)) {
                    recoveryWriteRefused(why);
                    return false;
                }
                return true;
            }};
    plan.savedFile = file;
    return plan;
}

int askToSaveEdits(const QString& question, const QString& title, int flags, const RecoveryPlan& plan) {
    if (stopRequestedBySignal()) {
        keepInRecoveryFile(plan);
        return id::No;
    }
    const int answer = dialogs().messageBox(question, title, flags);
    // "Нет": the window drops its edits, data it took from a recovery file
    // with them; that file stays to be offered again, and no later save of
    // other data retires it.
    if (answer == id::No) recoveryDataDropped(plan.fileTag);
    return answer;
}


const std::vector<RecoveryKindInfo>& recoveryKinds() {
    // The kinds the windows keep (the `what` of their recovery plans).
    static const std::vector<RecoveryKindInfo> kinds{
        {QStringLiteral("params"), QStringLiteral(u"изменения параметров (ECO файл)")},
        {QStringLiteral("project"), QStringLiteral(u"изменения проекта (список файлов проекта)")},
        {QStringLiteral("setpoints"), QStringLiteral(u"значения уставок")},
        {QStringLiteral("calendar"), QStringLiteral(u"изменения календаря")},
        {QStringLiteral("holidays"), QStringLiteral(u"праздники")},
        {QStringLiteral("baseid"), QStringLiteral(u"изменения списка базы ID параметров")},
        {QStringLiteral("settings"), QStringLiteral(u"настройки")},
        {QStringLiteral("variants"), QStringLiteral(u"названия исполнений")},
        {QStringLiteral("special"), QStringLiteral(u"специальные параметры")},
        {QStringLiteral("special_typed"), QStringLiteral(u"набранные группа и номер")},
        {QStringLiteral("dopprm_typed"), QStringLiteral(u"набранные параметры")},
        {QStringLiteral("pclists"), QStringLiteral(u"списки параметров")},
        {QStringLiteral("flagnames"), QStringLiteral(u"названия дополнительных флагов")},
        {QStringLiteral("funcorder"), QStringLiteral(u"порядок функций")},
        {QStringLiteral("ident"), QStringLiteral(u"поля идентификации привода")},
        {QStringLiteral("console_settings"), QStringLiteral(u"настройки пульта")},
        {QStringLiteral("console_troubleshooting"), QStringLiteral(u"маршруты неисправностей")},
        {QStringLiteral("console_asu"), QStringLiteral(u"данные доступа по АСУ")},
        {QStringLiteral("console_events"), QStringLiteral(u"данные событий")},
        {QStringLiteral("languages"), QStringLiteral(u"тексты языков (снимок окна)")},
        {QStringLiteral("link"), QStringLiteral(u"настройки связи (снимок окна)")},
        {QStringLiteral("route"), QStringLiteral(u"окно маршрута (снимок окна)")},
        {QStringLiteral("open_cells"), QStringLiteral(u"тексты, набранные в ячейках и не принятые")},
        {QStringLiteral("watch"), QStringLiteral(u"список наблюдения")},
        {QStringLiteral("placement"), QStringLiteral(u"размеры и положение окна")},
        {QStringLiteral("graph_settings"), QStringLiteral(u"настройки окна графиков")},
        {QStringLiteral("quick_graph_settings"), QStringLiteral(u"настройки быстрых графиков")},
        {QStringLiteral("regmap_settings"), QStringLiteral(u"настройки карты регистров")},
        {QStringLiteral("column_widths"), QStringLiteral(u"ширины столбцов таблицы")},
    };
    return kinds;
}

bool recoveryKindDeclared(const QString& tag) {
    const auto& kinds = recoveryKinds();
    return std::any_of(kinds.begin(), kinds.end(), [&](const RecoveryKindInfo& k) { return k.tag == tag; });
}

QString recoveryKindText(const QString& tag) {
    for (const RecoveryKindInfo& k : recoveryKinds())
        if (k.tag == tag) return k.what;
    return tag;
}

QString recoveryOwnerPath(const QString& recoveryPath) { return recoveryPath + QStringLiteral(".project"); }

namespace {
// "<name>.tmp<pid>-xxxxxx[.xxxxxx]": a write a kill cut short, not a recovery.
bool isTemporaryName(const QString& name) {
    static const QRegularExpression temporary(QStringLiteral("\\.tmp\\d+-[A-Za-z0-9]{6}(?:\\.[A-Za-z0-9]{6})?$"));
    return temporary.match(name).hasMatch();
}

// Recovery files in the project's folder whose project is no longer there
// (renamed or removed by hand): no opening would ever name them otherwise.
void nameRecoveriesWithoutTheirProject(const QString& projectPath) {
    const QFileInfo info(projectPath);
    if (projectPath.isEmpty() || projectPath == newProjectName() || info.isRelative()) return;
    static const QRegularExpression name(
        QStringLiteral("^(.+?)_recovery_(.+)_(\\d{8})_(\\d{6})(?: \\(\\d+\\))?(\\.[^.]+)$"));
    const QDir folder = info.absoluteDir();
    for (const QFileInfo& f : folder.entryInfoList({QStringLiteral("*_recovery_*")}, QDir::Files, QDir::Name)) {
        if (isTemporaryName(f.fileName()) || f.fileName().endsWith(QStringLiteral(".project"))) continue;
        const QRegularExpressionMatch m = name.match(f.fileName());
        // Answered files (<project>_answered_recovery_...) are no longer offered or named.
        if (!m.hasMatch() || m.captured(1).endsWith(QStringLiteral("_answered")) ||
            m.captured(1) == info.completeBaseName() ||
            QFileInfo::exists(folder.filePath(m.captured(1) + QStringLiteral(".pjk"))))
            continue;
        const QString day = m.captured(3), time = m.captured(4);
        const QString when = QStringLiteral("%1.%2.%3 %4:%5:%6")
                                 .arg(day.mid(6, 2), day.mid(4, 2), day.left(4), time.left(2), time.mid(2, 2), time.mid(4, 2));
        mainSink().addLogLine(
            QStringLiteral(u"Файл восстановления %1: несохранённые %2, записан при остановке программы %3, проекта %4.pjk "
                           u"в этой папке нет (переименован или удалён). Ни одна программа его не предложит: "
                           u"перенесите нужное вручную и удалите файл, когда он не нужен.")
                .arg(QDir::toNativeSeparators(f.absoluteFilePath()), recoveryKindText(m.captured(2)),
                     when, m.captured(1)),
            LogColor(0xFF0000FF));
        mainSink().showLogPanel();
    }
}

// The record beside a recovery file (recoveryOwnerPath): its project, and the
// saved file with its bytes when it names them. An older record holds the
// project's path alone.
void readRecoveryRecord(RecoveryFile& r) {
    QByteArray bytes;
    if (pathKind(recoveryOwnerPath(r.path)) != PathKind::Regular ||
        readUserFile(recoveryOwnerPath(r.path), bytes) != ReadOutcome::Read)
        return;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.front().trimmed().isEmpty()) return;
    r.owner = QFileInfo(lines.front().trimmed()).absoluteFilePath();
    bool sha = false;
    for (const QString& line : lines.mid(1)) {
        if (line.startsWith(QStringLiteral("saved="))) r.savedPath = line.mid(6).trimmed();
        else if (line.startsWith(QStringLiteral("away="))) r.awayBecause = line.mid(5).trimmed();
        else if (line.startsWith(QStringLiteral("sha256="))) {
            r.savedSha = line.mid(7).trimmed();
            sha = true;
        } else if (line.startsWith(QStringLiteral("outside="))) {
            r.savedSha = line.mid(8).trimmed();
            r.savedChangedOutside = true;
        } else if (line.trimmed() == QStringLiteral("read=unknown")) {
            r.savedStateUnknown = true;
        } else if (line.trimmed() == QStringLiteral("reread=outside")) {
            r.savedReReadAfterOutside = true;
        } else if (line.startsWith(QStringLiteral("project_sha256="))) {
            r.projectRecorded = true;
            r.projectSha = line.mid(15).trimmed();
        } else if (line.startsWith(QStringLiteral("member="))) {
            const QString rest = line.mid(7);
            const qsizetype space = rest.indexOf(QLatin1Char(' '));
            if (space >= 0) r.members.emplace_back(rest.mid(space + 1), rest.left(space));
        }
    }
    r.savedReReadAfterOutside = r.savedReReadAfterOutside && sha && !r.savedPath.isEmpty();
    r.savedChangedOutside = r.savedChangedOutside && !r.savedPath.isEmpty();
    r.savedStateUnknown = r.savedStateUnknown && !r.savedPath.isEmpty() && !sha && !r.savedChangedOutside;
    r.savedRecorded = !r.savedPath.isEmpty() && (sha || r.savedChangedOutside);
}

// Every recovery file named after the project, with whose it is: one beside
// the project is its own; one elsewhere belongs to the project its record
// names (none recorded: unknown, never offered).
std::vector<RecoveryFile> recoveryFilesNamedAs(const QString& projectPath) {
    std::vector<RecoveryFile> out;
    const QFileInfo info(projectPath);
    if (projectPath.isEmpty() || projectPath == newProjectName() || info.isRelative()) return out;
    const QString prefix = info.completeBaseName() + recoveryInfix();
    // <project>_recovery_<tag>_<yyyyMMdd>_<HHmmss>[ (n)]<extension>
    static const QRegularExpression tail(QStringLiteral("^(.+)_(\\d{8})_(\\d{6})(?: \\(\\d+\\))?(\\.[^.]+)$"));
    // Where a stop puts them: beside the project, else (its folder not
    // writable) the workstation's folder, else home.
    QStringList folders{info.absolutePath()};
    if (!qEnvironmentVariable("MOVRA_HOME").isEmpty()) folders << QFileInfo(workstationDir()).absoluteFilePath();
    folders << QFileInfo(QDir::homePath()).absoluteFilePath();
    folders.removeDuplicates();
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            if (!f.fileName().startsWith(prefix) || isTemporaryName(f.fileName()) ||
                f.fileName().endsWith(QStringLiteral(".project")))
                continue;
            const QString rest = f.fileName().mid(prefix.size());
            RecoveryFile r;
            r.path = f.absoluteFilePath();
            r.ours = f.absolutePath() == info.absolutePath();
            readRecoveryRecord(r);
            if (!r.owner.isEmpty())
                r.ours = r.owner == info.absoluteFilePath() ||
                         (QFileInfo(r.owner).canonicalFilePath() == info.canonicalFilePath() &&
                          !info.canonicalFilePath().isEmpty());
            if (const QRegularExpressionMatch m = tail.match(rest); m.hasMatch()) {
                r.tag = m.captured(1);
                r.extension = m.captured(4);
                r.when = QDateTime::fromString(m.captured(2) + m.captured(3), QStringLiteral("yyyyMMddHHmmss"));
                if (r.when.isValid()) r.written = r.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            } else {
                r.tag = rest.section(QLatin1Char('.'), 0, 0);
                r.extension = QLatin1Char('.') + f.suffix();
            }
            if (!r.when.isValid()) r.when = f.lastModified();
            out.push_back(r);
        }
    }
    return out;
}
}  // namespace

std::vector<RecoveryFile> recoveryFilesOf(const QString& projectPath) {
    std::vector<RecoveryFile> out = recoveryFilesNamedAs(projectPath);
    std::erase_if(out, [](const RecoveryFile& f) { return !f.ours; });
    return out;
}

std::vector<RecoveryFile> recoveryFilesAtSaveAsTarget(const QString& projectPath) {
    // Only the older project's own: one whose record names another project
    // (a stop of that one put it here, its folder full) is that project's
    // pending edits, and stays on offer to it.
    return recoveryFilesOf(projectPath);
}

bool recoverySavedFileUnchanged(const RecoveryFile& f, const QString& savedNow) {
    if (!f.savedRecorded) return true;
    // Its data are older than what another program wrote before the stop.
    if (f.savedChangedOutside) return false;
    const QString path = savedNow.isEmpty() ? f.savedPath : savedNow;
    // Gone since: the data replaces nothing newer (a file there at the stop
    // and gone now is a change of the project: recoveryProjectDifferences).
    if (pathKind(path) != PathKind::Regular) return true;
    return fileSha256(path) == f.savedSha;
}

RecoveryProjectChanges recoveryProjectDifferences(const RecoveryFile& f, const QString& projectPath,
                                                  const QString& savedNow) {
    RecoveryProjectChanges out;
    // Without a record the offer says so on its own.
    if (f.owner.isEmpty()) return out;
    if (!f.projectRecorded) {
        out.anotherProject << QStringLiteral(u"не записано, каким был проект при остановке (файл записан прежней версией программы)");
        return out;
    }
    const QString pjkName = QStringLiteral(u"файл проекта %1").arg(QFileInfo(projectPath).fileName());
    if (QString::fromLatin1(contentShaOrNothing(projectPath)) != f.projectSha) {
        // Members added since (an ECO recovery included as its log line
        // advised) leave the project the one the stop was made in; a member
        // the stop had that the project file no longer lists does not.
        QStringList lines;
        if (f.projectSha.isEmpty() || pathKind(projectPath) != PathKind::Regular || !loadProjectLines(projectPath, lines)) {
            out.anotherProject << (f.projectSha.isEmpty() ? QStringLiteral(u"%1 появился после остановки")
                                   : pathKind(projectPath) != PathKind::Regular
                                       ? QStringLiteral(u"%1 был при остановке и удалён после неё")
                                       : QStringLiteral(u"%1 изменён после остановки и не читается"))
                                      .arg(pjkName);
        } else {
            for (const auto& [name, sha] : f.members)
                if (!lines.contains(name))
                    out.anotherProject << QStringLiteral(u"%1 изменён после остановки: в нём нет файла %2, бывшего при остановке")
                                              .arg(pjkName, name);
        }
    }
    for (const auto& [name, atStop] : f.members) {
        const QString now = QString::fromLatin1(contentShaOrNothing(GetFullFileName(projectPath, name)));
        if (now == atStop) continue;
        out.changedSince << (atStop.isEmpty() ? QStringLiteral(u"%1 появился после остановки")
                             : now.isEmpty()  ? QStringLiteral(u"%1 был при остановке и удалён после неё")
                                              : QStringLiteral(u"%1 изменён после остановки"))
                                .arg(name);
    }
    const QString saved = savedNow.isEmpty() ? f.savedPath : savedNow;
    if (f.savedRecorded && !f.savedSha.isEmpty() && !saved.isEmpty() && pathKind(saved) != PathKind::Regular)
        out.anotherProject << QStringLiteral(u"файл %1 был при остановке и удалён после неё").arg(QDir::toNativeSeparators(saved));
    out.anotherProject.removeDuplicates();
    out.changedSince.removeDuplicates();
    return out;
}

bool retireRecoveryFile(const QString& path, const QString& why, QString* retiredAs, QString* failure) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype at = name.indexOf(recoveryInfix());
    if (at < 0) return false;
    const QString target =
        unusedFileName(info.dir().filePath(name.left(at) + answeredInfix() + name.mid(at + recoveryInfix().size())));
    QString error;
    // Renamed in its folder, never copied: a rename needs no free space, so a
    // full disk cannot keep a refused or answered recovery on offer. The data
    // stays on disk under a name nothing offers.
    const bool moved = renameUserFile(path, target, &error);
    // Its record of whose it is goes with it.
    if (moved && pathKind(recoveryOwnerPath(path)) == PathKind::Regular) {
        if (QString why2; !renameUserFile(recoveryOwnerPath(path), recoveryOwnerPath(target), &why2))
            mainSink().addLogLine(QStringLiteral(u"Отметка проекта %1 не переименована (%2): удалите её сами.")
                                      .arg(QDir::toNativeSeparators(recoveryOwnerPath(path)), why2),
                                  LogColor(0xFFFF0000));
    }
    for (auto it = taken().begin(); it != taken().end();) it = it.value() == path ? taken().erase(it) : std::next(it);
    if (moved && retiredAs) *retiredAs = target;
    if (!moved && failure) *failure = error;
    if (moved)
        mainSink().addLogLine(QStringLiteral(u"Файл восстановления %1 %2: переименован в %3 и больше не предлагается.")
                                  .arg(QDir::toNativeSeparators(path), why, QFileInfo(target).fileName()),
                              LogBlack);
    else
        mainSink().addLogLine(QStringLiteral(u"Файл восстановления %1 %2, но не переименован (%3): удалите его сами.")
                                  .arg(QDir::toNativeSeparators(path), why, error),
                              LogColor(0xFFFF0000));
    return moved;
}

bool unretireRecoveryFile(const QString& retired, const QString& original) {
    if (!renameUserFile(retired, original)) return false;
    if (pathKind(recoveryOwnerPath(retired)) == PathKind::Regular)
        renameUserFile(recoveryOwnerPath(retired), recoveryOwnerPath(original));
    mainSink().addLogLine(QStringLiteral(u"Файл восстановления %1 возвращён под прежнее имя: сохранение не состоялось.")
                              .arg(QDir::toNativeSeparators(original)),
                          LogBlack);
    return true;
}

namespace {
QString takenRecoveryOf(const QString& tag) { return taken().value(tag); }
}  // namespace

void recoveryDataSaved(const QString& tag) {
    const auto it = taken().constFind(tag);
    if (it == taken().cend()) return;
    const QString path = it.value();
    taken().remove(tag);
    if (QFileInfo::exists(path)) retireRecoveryFile(path, QStringLiteral(u"перенесён и сохранён"));
}

void recoveryDataDropped(const QString& tag) {
    const auto it = taken().constFind(tag);
    if (it == taken().cend()) return;
    const QString path = it.value();
    taken().remove(tag);
    if (QFileInfo::exists(path))
        mainSink().addLogLine(QStringLiteral(u"Данные файла восстановления %1 не сохранены: файл оставлен и будет "
                                             u"предложен при следующем открытии проекта.")
                                  .arg(QDir::toNativeSeparators(path)),
                              LogBlack);
}

void registerRecoveryOpener(const QString& tag, const QString& window, bool needsBuild,
                            std::function<bool(const QString& path)> open, std::function<QString()> savedFile) {
    if (!recoveryKindDeclared(tag))
        qWarning("movra: a recovery opener for the undeclared kind \"%s\"", qUtf8Printable(tag));
    if (!open && !savedFile) {
        openers().remove(tag);
        return;
    }
    openers().insert(tag, {window, needsBuild, std::move(open), std::move(savedFile)});
}

namespace {
// The saved file the recovered data would replace, when it is newer than
// the recovery: its time ("15.12.2026 06:10:02"); empty otherwise.
QString savedFileNewer(const RecoveryFile& f, const QString& saved) {
    if (saved.isEmpty()) return QString();
    const QFileInfo s(saved);
    if (!s.isFile() || !f.when.isValid() || s.lastModified() <= f.when) return QString();
    return s.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}
}  // namespace

int offerRecoveryFiles(const QString& projectPath, bool built) {
    std::vector<RecoveryFile> files = recoveryFilesNamedAs(projectPath);
    const QString projectFolder = QFileInfo(projectPath).absolutePath();
    // Another project's of the same name (or of none recorded): named, whose
    // it is said, never offered here.
    for (const RecoveryFile& f : files) {
        if (built || f.ours) continue;
        const QString whose = f.owner.isEmpty()
                                  ? QStringLiteral(u"не записано, какого проекта с этим именем (файл без отметки проекта)")
                                  : QStringLiteral(u"принадлежит другому проекту с тем же именем: %1")
                                        .arg(QDir::toNativeSeparators(f.owner));
        mainSink().addLogLine(QStringLiteral(u"Файл восстановления %1 (%2) %3; здесь он не предлагается.")
                                  .arg(QDir::toNativeSeparators(f.path), recoveryKindText(f.tag), whose),
                              LogColor(0xFF0000FF));
        mainSink().showLogPanel();
    }
    std::erase_if(files, [](const RecoveryFile& f) { return !f.ours; });
    if (!built) nameRecoveriesWithoutTheirProject(projectPath);
    // Made from another state of the file its data would replace (that file
    // saved or replaced since): older than it, named and never offered.
    const auto staleText = [](const RecoveryFile& f) {
        const QString savedNow = savedFileOfKind(f.tag);
        if (recoverySavedFileUnchanged(f, savedNow)) return QString();
        const QString saved = savedNow.isEmpty() ? f.savedPath : savedNow;
        if (f.savedChangedOutside)
            return QStringLiteral(u" Он не предлагается: файл %1, который он заменил бы, до остановки изменила другая "
                                  u"программа, после того как окно его прочитало: данные файла восстановления сделаны из "
                                  u"прежнего содержания файла и стерли бы это изменение. Нужное из него перенесите вручную "
                                  u"и удалите его, когда он не нужен.")
                .arg(QDir::toNativeSeparators(saved));
        return QStringLiteral(u" Он не предлагается: файл %1, который он заменил бы, изменён после остановки (записан %2), "
                              u"данные файла восстановления старее. Нужное из него перенесите вручную и удалите его, "
                              u"когда он не нужен.")
            .arg(QDir::toNativeSeparators(saved),
                 QFileInfo(saved).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    };
    // What differs from the project the stop was made in, as it stood when
    // the project was opened: saves made in this session before a build
    // are not taken for another project's.
    static QHash<QString, RecoveryProjectChanges> differsAtOpening;
    const auto differs = [&](const RecoveryFile& f) {
        if (built && differsAtOpening.contains(f.path)) return differsAtOpening.value(f.path);
        const RecoveryProjectChanges d = recoveryProjectDifferences(f, projectPath, savedFileOfKind(f.tag));
        differsAtOpening.insert(f.path, d);
        return d;
    };
    // Another project only when what it lists or the saved file says so; a
    // member whose text changed since is named as such, the data older.
    const auto differsText = [](const RecoveryProjectChanges& d) {
        QStringList parts;
        if (!d.anotherProject.isEmpty())
            parts << QStringLiteral(u"ВНИМАНИЕ: проект не тот, в котором файл восстановления записан: %1. Данные могут быть "
                                    u"другого проекта с этим именем или сделаны из прежнего его состояния.")
                         .arg(d.anotherProject.join(QStringLiteral("; ")));
        if (!d.changedSince.isEmpty())
            parts << QStringLiteral(u"ВНИМАНИЕ: файлы проекта изменены после остановки: %1. Данные файла восстановления "
                                    u"сделаны из прежнего их содержания.")
                         .arg(d.changedSince.join(QStringLiteral("; ")));
        return parts.join(QLatin1Char(' '));
    };
    // A recovery the project took in as its own member (an ECO recovery
    // included as advised): its data are the project's already; it is never
    // compared with itself nor told to be included.
    const auto isMember = [](const RecoveryFile& f) {
        const QString saved = savedFileOfKind(f.tag);
        if (saved.isEmpty()) return false;
        const QFileInfo a(saved), b(f.path);
        return a.absoluteFilePath() == b.absoluteFilePath() ||
               (!a.canonicalFilePath().isEmpty() && a.canonicalFilePath() == b.canonicalFilePath());
    };
    for (const RecoveryFile& f : files) {
        if (built) break;
        const auto opener = openers().constFind(f.tag);
        QString line = QStringLiteral(u"Файл восстановления %1: несохранённые %2")
                           .arg(QDir::toNativeSeparators(f.path), recoveryKindText(f.tag));
        if (!f.written.isEmpty()) line += QStringLiteral(u", записан при остановке программы %1").arg(f.written);
        if (QFileInfo(f.path).absolutePath() != projectFolder)
            line += f.awayBecause.isEmpty()
                        ? QStringLiteral(u" (не в папке проекта: при остановке она не приняла его)")
                        : QStringLiteral(u" (не в папке проекта: при остановке там не удалось записать: %1)").arg(f.awayBecause);
        if (f.owner.isEmpty())
            line += QStringLiteral(u" (не записано, каким проектом и из какого файла он сделан)");
        if (isMember(f)) {
            line += QStringLiteral(u". Он включён в проект как его файл: сборка и окна берут его данные из него.");
            mainSink().addLogLine(line, LogColor(0xFF0000FF));
            continue;
        }
        if (const QString stale = staleText(f); !stale.isEmpty()) {
            line += QLatin1Char('.') + stale;
        } else if (opener != openers().cend() && opener->open) {
            line += QStringLiteral(u". Его можно открыть в окне «%1»%2.")
                        .arg(opener->window, opener->needsBuild ? QStringLiteral(u" (после сборки проекта)") : QString());
            if (opener->savedFile && !f.savedRecorded)
                if (const QString newer = savedFileNewer(f, opener->savedFile()); !newer.isEmpty())
                    line += QStringLiteral(u" Сохранённый файл %1 новее (записан %2).")
                                .arg(QDir::toNativeSeparators(opener->savedFile()), newer);
        } else if (f.tag == QStringLiteral("params")) {
            line += QStringLiteral(u". Чтобы сборка взяла изменения, включите его в проект как файл *.eco.");
            // Without a record of the ECO file's bytes, its time says whether
            // the ECO file was saved since.
            if (const QString eco = savedFileOfKind(f.tag); !f.savedRecorded && !eco.isEmpty())
                if (const QString newer = savedFileNewer(f, eco); !newer.isEmpty())
                    line += QStringLiteral(u" Файл ECO проекта %1 новее (записан %2).").arg(QDir::toNativeSeparators(eco), newer);
        } else if (f.tag.startsWith(QStringLiteral("console_"))) {
            line += QStringLiteral(u". Ни одно окно не открывает его: это секции файла данных пульта в его формате; "
                                   u"перенесите нужные секции в файл пульта проекта в текстовом редакторе (программа "
                                   u"закрыта) и удалите файл, когда он не нужен.");
        } else if (f.savedRecorded && !f.savedPath.isEmpty()) {
            // A copy of a settings file with the window's own save made into it.
            const QString saved = QDir::toNativeSeparators(f.savedPath);
            line += pathKind(f.savedPath) == PathKind::Regular
                        ? QStringLiteral(u". Ни одно окно не открывает его: это копия файла %1 с несохранёнными данными "
                                         u"окна; файл с остановки не изменился, и её можно скопировать на его место "
                                         u"(программа закрыта). Удалите файл восстановления, когда он не нужен.")
                              .arg(saved)
                        : QStringLiteral(u". Ни одно окно не открывает его: это копия файла %1 с несохранёнными данными "
                                         u"окна; файла %1 сейчас нет. Перенесите нужное вручную и удалите файл "
                                         u"восстановления, когда он не нужен.")
                              .arg(saved);
        } else {
            line += QStringLiteral(u". Ни одно окно не открывает его: это текстовая копия данных окна для просмотра; "
                                   u"перенесите нужное вручную и удалите файл, когда он не нужен.");
        }
        if (const RecoveryProjectChanges d = differs(f); d.any()) line += QLatin1Char(' ') + differsText(d);
        mainSink().addLogLine(line, LogColor(0xFF0000FF));
    }
    if (!files.empty() && !built) mainSink().showLogPanel();
    if (stopRequestedBySignal()) return int(files.size());
    // Two stops may each have kept the same kind: the newest is offered first.
    std::vector<RecoveryFile> offers = files;
    std::erase_if(offers, [&](const RecoveryFile& f) { return isMember(f) || !staleText(f).isEmpty(); });
    std::stable_sort(offers.begin(), offers.end(),
                     [](const RecoveryFile& a, const RecoveryFile& b) { return a.when > b.when; });
    const auto stopTime = [](const RecoveryFile& f) {
        return f.written.isEmpty() ? f.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : f.written;
    };
    for (const RecoveryFile& f : offers) {
        // A stop arrived while a question was on screen: nobody answers the
        // rest, and each stays for the next session.
        if (stopRequestedBySignal()) break;
        const auto opener = openers().constFind(f.tag);
        if (opener == openers().cend() || !opener->open || opener->needsBuild != built || offered().contains(f.path))
            continue;
        offered().insert(f.path);
        const QString saved = opener->savedFile ? opener->savedFile() : QString();
        // A recorded file's bytes said it is the one the data was made from;
        // without a record only the times can tell.
        const QString newer = f.savedRecorded ? QString() : savedFileNewer(f, saved);
        QString text = QStringLiteral(u"Найден файл восстановления\n%1\nс несохранёнными данными: %2")
                           .arg(QDir::toNativeSeparators(f.path), recoveryKindText(f.tag));
        if (!f.written.isEmpty()) text += QStringLiteral(u" (остановка программы %1)").arg(f.written);
        text += QLatin1Char('.');
        // The others of its kind, each with its time: the user tells them apart.
        QStringList others;
        for (const RecoveryFile& o : offers)
            if (o.tag == f.tag && o.path != f.path)
                others << QStringLiteral(u"%1 (остановка %2, %3)")
                              .arg(QDir::toNativeSeparators(o.path), stopTime(o),
                                   o.when > f.when ? QStringLiteral(u"новее") : QStringLiteral(u"старее"));
        if (!others.isEmpty())
            text += QStringLiteral(u"\nДругие файлы восстановления того же вида:\n") + others.join(QLatin1Char('\n')) +
                    QStringLiteral(u"\n\"Нет\" отклоняет только этот файл.");
        // A window holding another recovery's data this session: taking this
        // one would replace it there.
        const auto held = taken().constFind(f.tag);
        const bool replacesTaken = held != taken().cend() && held.value() != f.path && QFileInfo::exists(held.value());
        if (replacesTaken)
            text += QStringLiteral(u"\n\nВНИМАНИЕ: окно «%1» уже открыло данные файла восстановления\n%2\n"
                                   u"\"Да\" заменит их данными этого файла.")
                        .arg(opener->window, QDir::toNativeSeparators(held.value()));
        // Older than what was saved since: taking it would put old data over
        // newer, so the question says so and "Нет" is its default.
        if (!newer.isEmpty())
            text += QStringLiteral(u"\n\nВНИМАНИЕ: сохранённый файл\n%1\nзаписан позже (%2): данные файла "
                                   u"восстановления старее сохранённых и заменят их в окне.")
                        .arg(QDir::toNativeSeparators(saved), newer);
        // Written before a recovery recorded whose it is: it may be another
        // project's of this name (one a "Сохранить как" replaced).
        // The program never read the file the data would replace: they may
        // be older than it.
        if (f.savedStateUnknown)
            text += QStringLiteral(u"\n\nВНИМАНИЕ: не записано, из какого содержания файла\n%1\nсделаны данные (программа "
                                   u"его не читала): они могут быть старее его и заменят его в окне.")
                        .arg(QDir::toNativeSeparators(saved.isEmpty() ? f.savedPath : saved));
        if (f.savedReReadAfterOutside)
            text += QStringLiteral(u"\n\nВНИМАНИЕ: файл\n%1\nбыл изменён другой программой, пока программа держала его "
                                   u"данные, и перечитан: данные восстановления могут быть сделаны из прежнего содержания, "
                                   u"старее его, и заменят его в окне.")
                        .arg(QDir::toNativeSeparators(saved.isEmpty() ? f.savedPath : saved));
        if (f.owner.isEmpty())
            text += QStringLiteral(u"\n\nВНИМАНИЕ: в файле не записано, каким проектом и из какого файла он сделан: он "
                                   u"может быть данными другого проекта с этим именем.");
        const RecoveryProjectChanges d = differs(f);
        if (d.any()) text += QStringLiteral("\n\n") + differsText(d);
        text += QStringLiteral(u"\n\nОткрыть его в окне «%1»? Открытые данные не сохранены, пока их не сохранят в окне.\n"
                               u"\"Нет\" - файл больше не предлагается (он переименовывается).\n"
                               u"\"Отмена\" - файл остаётся и будет предложен при следующем открытии проекта.")
                    .arg(opener->window);
        const bool warn =
            !newer.isEmpty() || replacesTaken || f.owner.isEmpty() || f.savedStateUnknown || f.savedReReadAfterOutside ||
            d.any();
        const int answer = dialogs().messageBox(text, QStringLiteral(u"Файл восстановления"),
                                                mb::YesNoCancel | (warn ? mb::IconWarning | mb::DefButton2 : mb::IconQuestion));
        // Only an explicit "Нет" retires the file: Esc, closing the box or a
        // stop that answered it for the user keeps it for the next session.
        if (stopRequestedBySignal()) break;
        if (answer == id::Yes) {
            // Taken before the window opens: a modal window saves (and so
            // retires the file) or drops the data before open returns.
            const QString before = taken().value(f.tag);
            taken().insert(f.tag, f.path);
            if (!opener->open(f.path) && taken().value(f.tag) == f.path) {
                if (before.isEmpty()) taken().remove(f.tag);
                else taken().insert(f.tag, before);
            }
        } else if (answer == id::No) {
            retireRecoveryFile(f.path, QStringLiteral(u"отклонён"));
        } else {
            mainSink().addLogLine(QStringLiteral(u"Файл восстановления %1 оставлен без ответа: он будет предложен при "
                                                 u"следующем открытии проекта.")
                                      .arg(QDir::toNativeSeparators(f.path)),
                                  LogBlack);
        }
    }
    return int(files.size());
}

}  // namespace movra
