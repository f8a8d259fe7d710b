#include "core/ui/failed_save.h"

#include <QDir>

#include "core/recovery_file.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
const QString kCloseAnyway = QStringLiteral(u"\n\nЗакрыть окно без сохранения?");
}  // namespace

QString failedSaveText(const QString& what, const QString& path, const QString& reason) {
    // "what" is of any gender and number ("Список", "Положение", "Настройки"):
    // the sentence is built so that no word has to agree with it.
    // A reason that names the file already (the writers' own sentences) is
    // not preceded by a second "не удалось записать файл …".
    const QString file = QDir::toNativeSeparators(path);
    QString text = what + QLatin1Char(':');
    if (reason.isEmpty() || !reason.contains(file)) text += QStringLiteral(u" не удалось записать файл ") + file;
    text += reason.isEmpty() ? QStringLiteral(".") : (reason.contains(file) ? QStringLiteral("\n") : QStringLiteral(":\n")) + reason;
    return text + kCloseAnyway;
}

bool closeWithoutSaving(const QString& what, const QString& path, const QString& reason,
                        const RecoveryPlan& keepAtStop) {
    if (stopRequestedBySignal()) {
        // Nobody answers at a stop, and a close refused here would stop the
        // orderly end of the whole program: what was not written is said in
        // the log and on the standard error, and the window closes.
        QString text = failedSaveText(what, path, reason);
        text.chop(kCloseAnyway.size());
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        mainSink().addLogLine(text, 0xFFFF0000);
        qWarning("movra: %s", qUtf8Printable(text));
        if (keepAtStop.write)
            keepInRecoveryFile(keepAtStop);
        return true;
    }
    return dialogs().messageBox(failedSaveText(what, path, reason), QStringLiteral(u"Предупреждение"),
                                mb::OkCancel | mb::IconWarning | mb::DefButton2) == id::Ok;
}

}  // namespace movra
