#pragma once
// Text boxes whose text is saved in CP1251 (names kept in the project's INI
// files): a character the code page cannot hold is refused where it is typed
// or pasted, with the code-page message, instead of becoming "?" in the file.
#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

namespace movra {

// Refuses an input holding a character outside CP1251 and passes the
// message to `tell` (by default a tool tip at the box it validates). Such
// characters a box was opened with (a text from an older file) stay until
// the user deletes them: only new ones are refused.
class Cp1251Validator : public QValidator {
public:
    Cp1251Validator(QObject* parent, QString field, std::function<void(const QString&)> tell = {});
    State validate(QString& input, int& pos) const override;
    // The field the message names (a box shared by several columns).
    void setField(const QString& field) { field_ = field; }
    // The text the box was opened with.
    void setBase(const QString& text);

private:
    QString field_;
    std::function<void(const QString&)> tell_;
    int baseLost_ = 0;  // characters outside CP1251 in the opening text
};

// Puts the validator on a box; `field` names it in the message.
void guardCp1251(QLineEdit* box, const QString& field, std::function<void(const QString&)> tell = {});

}  // namespace movra
