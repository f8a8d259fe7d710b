#include "core/ui/damage_label.h"

#include <QDir>
#include <QLabel>

#include "platform/dialogs.h"
#include "platform/ini_keep.h"

namespace movra {

QLabel* makeDamageLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->hide();
    return label;
}

void showDamage(QLabel* label, const QString& damage, const QString& lead) {
    label->setVisible(!damage.isEmpty());
    label->setText(damage.isEmpty() || lead.isEmpty() ? damage : lead + QLatin1Char('\n') + damage);
}

bool askReplaceDamagedSections(const QString& kind) {
    const QString path = keptIniPath(kind);
    const QStringList sections = keptIniUnloaded(kind);
    if (sections.isEmpty()) return false;
    QStringList names;
    for (const QString& s : sections) names << QLatin1Char('[') + s + QLatin1Char(']');
    const QString text =
        QStringLiteral(u"Заменить в файле %1 секции %2 данными редактора?\n"
                       u"Эти секции при чтении не загружены (файл поврежден): редактор их данных не показывает, "
                       u"и всё, что в них записано в файле, будет потеряно при следующем сохранении.\n"
                       u"«Отмена» оставит их в файле такими, как они есть.")
            .arg(QDir::toNativeSeparators(path), names.join(QStringLiteral(", ")));
    if (dialogs().messageBox(text, QStringLiteral(u"Заменить поврежденные секции"),
                             mb::OkCancel | mb::DefButton2 | mb::IconWarning) != id::Ok)
        return false;
    replaceKeptIniSections(kind, sections);
    return true;
}

}  // namespace movra
