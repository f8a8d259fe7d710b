#include "core/ui/failed_save.h"

#include <QDir>

#include "platform/dialogs.h"

namespace movra {

QString failedSaveText(const QString& what, const QString& path, const QString& reason) {
    // "what" is of any gender and number ("Список", "Положение", "Настройки"):
    // the sentence is built so that no word has to agree with it.
    QString text = what + QStringLiteral(u": не удалось записать файл ") + QDir::toNativeSeparators(path);
    text += reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + reason;
    return text + QStringLiteral(u"\n\nЗакрыть окно без сохранения?");
}

bool closeWithoutSaving(const QString& what, const QString& path, const QString& reason) {
    return dialogs().messageBox(failedSaveText(what, path, reason), QStringLiteral(u"Предупреждение"),
                                mb::OkCancel | mb::IconWarning | mb::DefButton2) == id::Ok;
}

}  // namespace movra
