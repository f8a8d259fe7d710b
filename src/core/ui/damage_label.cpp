#include "core/ui/damage_label.h"

#include <QLabel>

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

}  // namespace movra
