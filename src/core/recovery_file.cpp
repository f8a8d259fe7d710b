#include "core/recovery_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/project_file.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
bool& stopFlag() {
    static bool on = false;
    return on;
}
}  // namespace

bool stopRequestedBySignal() { return stopFlag(); }

void setStopRequestedBySignal(bool on) { stopFlag() = on; }

bool keepInRecoveryFile(const QString& fileTag, const QString& extension, const QString& what,
                        const std::function<bool(const QString& path)>& write) {
    const QString project = projectFileState().ProjectPath;
    const QFileInfo info(project);
    // A project never saved has no folder of its own: its edits go home.
    const bool noFolder = project.isEmpty() || project == newProjectName() || info.isRelative();
    const QDir dir = noFolder ? QDir::home() : info.dir();
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("movra") : info.completeBaseName();
    const QString wanted = dir.filePath(base + QStringLiteral("_recovery_") + fileTag + QLatin1Char('_') +
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension);
    // Two stops within one second never write into one another's file.
    const QString file = unusedFileName(wanted);
    const bool kept = write && write(file);
    const QString text = kept ? QStringLiteral(u"Несохранённые %1 сохранены в файл восстановления %2")
                                    .arg(what, QDir::toNativeSeparators(file))
                              : QStringLiteral(u"Несохранённые %1 не удалось сохранить в %2")
                                    .arg(what, QDir::toNativeSeparators(file));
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
