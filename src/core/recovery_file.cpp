#include "core/recovery_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "core/project_file.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/workstation_dir.h"
#include "platform/main_sink.h"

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

// True when a file of this kind kept earlier in the stop holds exactly what
// was just written to `file`; `file` is then removed.
bool keptAlready(const QString& kind, const QString& file) {
    QByteArray bytes;
    if (readUserFile(file, bytes) != ReadOutcome::Read) return false;
    const auto earlier = keptThisStop().constFind(kind);
    if (earlier != keptThisStop().cend() && earlier->bytes == bytes && earlier->path != file &&
        userFileHolds(earlier->path, bytes) && removeUserFile(file))
        return true;
    keptThisStop().insert(kind, {file, bytes});
    return false;
}
}  // namespace

bool stopRequestedBySignal() { return stopFlag(); }

void setStopRequestedBySignal(bool on) {
    stopFlag() = on;
    keptThisStop().clear();
}

bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write) {
    const QString project = projectFileState().ProjectPath;
    const QFileInfo info(project);
    // A project never saved has no folder of its own: its edits go home.
    const bool noFolder = project.isEmpty() || project == newProjectName() || info.isRelative();
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("movra") : info.completeBaseName();
    const QString name = base + QStringLiteral("_recovery_") + fileTag + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
    // The project's folder first (a project never saved: home); one that
    // cannot take the file (made read-only, a disk that is) hands it on to
    // the workstation's folder when MOVRA_HOME names one, then home.
    QStringList folders;
    if (!noFolder) folders << info.absolutePath();
    else folders << QDir::homePath();
    if (!qEnvironmentVariable("MOVRA_HOME").isEmpty()) folders << workstationDir();
    folders << QDir::homePath();
    folders.removeDuplicates();
    QString file;
    bool kept = false;
    for (const QString& folder : folders) {
        if (!writableFolder(folder)) continue;
        // Two stops within one second never write into one another's file.
        file = unusedFileName(QDir(folder).filePath(name));
        if (write && write(file)) {
            kept = true;
            break;
        }
    }
    // Written and said already in this stop: the first file holds it.
    if (kept && stopRequestedBySignal() && keptAlready(fileTag + extension, file)) return true;
    if (file.isEmpty()) file = QDir(folders.front()).filePath(name);
    QString text = kept ? QStringLiteral(u"Несохранённые %1 сохранены в файл восстановления %2")
                              .arg(what, QDir::toNativeSeparators(file))
                        : QStringLiteral(u"Несохранённые %1 не удалось сохранить в %2")
                              .arg(what, QDir::toNativeSeparators(file));
    if (kept && !noFolder && QFileInfo(file).absolutePath() != info.absolutePath())
        text += QStringLiteral(u" (папка проекта %1 недоступна для записи)").arg(QDir::toNativeSeparators(info.absolutePath()));
    mainSink().addLogLine(text, kept ? LogBlack : LogColor(0xFFFF0000));
    qWarning("movra: %s", qUtf8Printable(text));
    return kept;
}

int askToSaveEdits(const QString& question, const QString& title, int flags, const RecoveryPlan& plan) {
    if (stopRequestedBySignal()) {
        keepInRecoveryFile(plan.fileTag, plan.extension, plan.what, plan.write);
        return id::No;
    }
    return dialogs().messageBox(question, title, flags);
}

}  // namespace movra
