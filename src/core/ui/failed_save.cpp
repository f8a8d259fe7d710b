#include "core/ui/failed_save.h"

#include <QDir>

#include "platform/dialogs.h"

namespace movra {

QString failedSaveText(const QString& what, const QString& path, const QString& reason) {
    // "what" is of any gender and number ("Список", "Положение", "Настройки"):
    // the sentence is built so that no word has to agree with it.
    // A reason that names the file already (the writers' own sentences) is
    // not preceded by a second "не удалось записать файл …".
    const QString file = QDir::toNativeSeparators(path);
    QString text = what + QLatin1Char(':');
    if (reason.isEmpty() || !reason.contains(file)) text += QStringLiteral(u" не удалось записать файл ") + file;
    text += reason.isEmpty() ? QStringLiteral(".") : (reason.contains(file) ? QStringLiteral("\n") : QStringLiteral(":\n")) + reason;
    return text + QStringLiteral(u"\n\nЗакрыть окно без сохранения?");
}

bool closeWithoutSaving(const QString& what, const QString& path, const QString& reason) {
    return dialogs().messageBox(failedSaveText(what, path, reason), QStringLiteral(u"Предупреждение"),
                                mb::OkCancel | mb::IconWarning | mb::DefButton2) == id::Ok;
}

}  // namespace movra
