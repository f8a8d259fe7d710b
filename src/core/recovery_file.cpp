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
    const QDir dir = project.isEmpty() ? QDir::home() : info.dir();
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("movra") : info.completeBaseName();
    const QString wanted = dir.filePath(base + QStringLiteral("_recovery_") + fileTag + QLatin1Char('_') +
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension);
    // Two stops within one second never write into one another's file.
    const QString file = unusedFileName(wanted);
    const bool kept = write(file);
    const QString text = kept ? QStringLiteral(u"Несохранённые %1 сохранены в файл восстановления %2")
                                    .arg(what, QDir::toNativeSeparators(file))
                              : QStringLiteral(u"Несохранённые %1 не удалось сохранить в %2")
                                    .arg(what, QDir::toNativeSeparators(file));
    mainSink().addLogLine(text, kept ? LogBlack : LogColor(0xFFFF0000));
    qWarning("movra: %s", qUtf8Printable(text));
    return kept;
}

}  // namespace movra
