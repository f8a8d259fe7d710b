/*
 * Attaches a validator to line edits that refuses any edit adding characters CP1251 cannot hold.
 * setBase records how many such characters the opening text already has. validate accepts any
 * input with no more than that many, so only new characters are refused.
 */
#include "lang/ui/code_page_guard.h"

#include <QLineEdit>
#include <QToolTip>

#include "lang/code_page_check.h"
#include "platform/cp1251.h"

namespace movra {

Cp1251Validator::Cp1251Validator(QObject* parent, QString field, std::function<void(const QString&)> tell)
    : QValidator(parent), field_(std::move(field)), tell_(std::move(tell)) {}

namespace {

// How many characters of the text CP1251 cannot hold.
int lostCount(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested as one character, so a character outside the basic plane
        // counts once.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!fitsCp1251(QStringView(text).mid(i, len))) ++n;
        i += len - 1;
    }
    return n;
}

}  // namespace

void Cp1251Validator::setBase(const QString& text) { baseLost_ = lostCount(text); }

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    if (lostCount(input) <= baseLost_) return Acceptable;
    const QString why = cp1251FieldRefusal(input, field_);
    if (tell_) {
        tell_(why);
    } else if (auto* box = qobject_cast<QWidget*>(parent())) {
        // Without a callback, the message shows as a tool tip just below the box that owns the
        // validator.
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box);
    }
    return Invalid;
}

void guardCp1251(QLineEdit* box, const QString& field, std::function<void(const QString&)> tell) {
    if (box) box->setValidator(new Cp1251Validator(box, field, std::move(tell)));
}

}  // namespace movra
