#include "lang/ui/code_page_guard.h"

#include <QLineEdit>
#include <QToolTip>

#include "lang/code_page_check.h"

namespace movra {

Cp1251Validator::Cp1251Validator(QObject* parent, QString field, std::function<void(const QString&)> tell)
    : QValidator(parent), field_(std::move(field)), tell_(std::move(tell)) {}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    const QString why = cp1251FieldRefusal(input, field_);
    if (why.isEmpty()) return Acceptable;
    if (tell_) {
        tell_(why);
    } else if (auto* box = qobject_cast<QWidget*>(parent())) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box);
    }
    return Invalid;
}

void guardCp1251(QLineEdit* box, const QString& field, std::function<void(const QString&)> tell) {
    if (box) box->setValidator(new Cp1251Validator(box, field, std::move(tell)));
}

}  // namespace movra
