/*
 * Edits a firmware identification (vendor, product, version and subversion) held as the copy
 * ident_. "Применить" parses the fields, hands the result to onApply, writes the ver file of the
 * current project, asks whether to build the ECO file, and then closes the window. A close that
 * does not come from "Применить" asks about text typed and not applied. applied_ tells closeEvent
 * that the close comes after a successful apply. The subversion row is shown only when the window
 * was made with showSubVersion.
 */
#include "core/ui/ident_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/close_checks.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/ui/open_cell_edits.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {
// Clamps the field after every change, keeping the cursor where it was.
void clampField(QLineEdit* edit) {
    const QString clamped = clampVersionText(edit->text());
    // setText below fires textChanged again and calls this function again; that second call ends
    // here because the text is already clamped.
    if (clamped == edit->text()) return;
    const int cursor = edit->cursorPosition();
    edit->setText(clamped);
    // The cursor cannot pass the new end: a cursor at 6 in a text clamped to 4 characters moves to
    // 4.
    edit->setCursorPosition(std::min<int>(cursor, clamped.size()));
}
}  // namespace

IdentWindow::IdentWindow(const FirmwareIdent& ident, bool showSubVersion, QWidget* parent)
    : QWidget(parent), ident_(ident), showSubVersion_(showSubVersion) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral(u"Идентификация привода - команда $2B"));
    setAttribute(Qt::WA_DeleteOnClose);

    vendor_ = new QLineEdit(ident.VendorName, this);
    vendor_->setObjectName(QStringLiteral("EditVendor"));
    // The lengths bound what the user can type: 15 for the vendor, 30 for each other field.
    vendor_->setMaxLength(15);
    product_ = new QLineEdit(ident.ProductCode, this);
    product_->setObjectName(QStringLiteral("EditProduct"));
    product_->setMaxLength(30);
    version_ = new QLineEdit(versionText(ident.VerNumber, ident.VerDigits), this);
    version_->setObjectName(QStringLiteral("EditVersion"));
    version_->setMaxLength(30);
    // Digits and one point.
    version_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), version_));
    subVersion_ = new QLineEdit(QString::number(ident.VerSubNumber), this);
    subVersion_->setObjectName(QStringLiteral("EditSubVersion"));
    subVersion_->setMaxLength(30);
    subVersion_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), subVersion_));
    connect(version_, &QLineEdit::textChanged, this, [this] { clampField(version_); });
    connect(subVersion_, &QLineEdit::textChanged, this, [this] { clampField(subVersion_); });

    applyButton_ = new QPushButton(QStringLiteral(u"Применить"), this);
    applyButton_->setObjectName(QStringLiteral("btnApply"));
    connect(applyButton_, &QPushButton::clicked, this, [this] {
        // applied_ is set before close() so that closeEvent skips the question about unapplied
        // text, and it is reset if the close is refused, so that a later × asks again.
        if (!apply()) return;
        applied_ = true;
        if (!close()) applied_ = false;
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral(u"Производитель"), vendor_);
    form->addRow(QStringLiteral(u"Наименование изделия"), product_);
    form->addRow(QStringLiteral(u"Номер версии ПО"), version_);
    subVersionLabel_ = new QLabel(QStringLiteral(u"Номер подверсии ПО"), this);
    form->addRow(subVersionLabel_, subVersion_);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(applyButton_, 0, Qt::AlignRight);
    resize(480, 180);
}

bool IdentWindow::apply() {
    ident_.VendorName = vendor_->text();
    ident_.ProductCode = product_->text();
    int number = 0, digits = 0, sub = 0, subDigits = 0;
    const auto notANumber = [this](const QString& t) {
        // declineEco runs before the error message is shown, and apply then reports failure.
        if (declineEco) declineEco();
        dialogs().messageBox(QLatin1Char('\'') + t + QStringLiteral("' is not a valid integer value"), mainCaption(),
                             mb::IconError);
        return false;
    };
    // The two texts are taken over even when a number is bad.
    if (!parseVersionText(version_->text(), number, digits)) {
        if (onApply) onApply(ident_);
        return notANumber(version_->text());
    }
    // The subversion must be a whole number: "3.1" may parse as version text, but the point makes
    // it invalid here.
    if (!parseVersionText(subVersion_->text(), sub, subDigits) || subVersion_->text().contains(QLatin1Char('.'))) {
        if (onApply) onApply(ident_);
        return notANumber(subVersion_->text());
    }
    ident_.VerNumber = number;
    ident_.VerDigits = digits;
    ident_.VerSubNumber = sub;
    // onApply receives the identification only once every field has been taken over.
    if (onApply) onApply(ident_);
    QString err;
    const QString path = verFilePath(projectFileState().ProjectPath);
    // A ver file that cannot be written is reported, but apply still goes on to the ECO question
    // and succeeds.
    if (!writeVerFile(path, ident_, &err)) {
        dialogs().messageBox(QStringLiteral(u"Файл - ") + path + QStringLiteral(u" не записан.\n") + err,
                             QStringLiteral(u"Ошибка"), mb::IconError);
    }
    const int answer = dialogs().messageBox(
        QStringLiteral(u"Сохранить изменения в ECO файле? После формирования ЕСО файла втяние его в cхему(Picad) и "
                       u"сформируйте новый *.net.\n\n") +
            ecoEditsWhereNote(),
        QStringLiteral(u"формирование ЕСО файла"), mb::YesNo | mb::IconQuestion);
    // "Да" builds the ECO file through createEco; "Нет" calls declineEco. Each of them runs only
    // when it has been set.
    if (answer == id::Yes) {
        if (createEco) createEco();
    } else if (declineEco) {
        declineEco();
    }
    return true;
}

bool IdentWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        Q_EMIT activated();
        // Each activation puts the focus back on "Применить".
        applyButton_->setFocus();
    }
    return QWidget::event(e);
}

void IdentWindow::showEvent(QShowEvent* e) {
    // Set at every show, so the subversion row follows showSubVersion_ however the window was laid
    // out before.
    subVersionLabel_->setVisible(showSubVersion_);
    subVersion_->setVisible(showSubVersion_);
    QWidget::showEvent(e);
}

bool IdentWindow::edited() const {
    // Compares each field with ident_ formatted as the constructor formatted it, so a field that
    // was only retyped to the same value is not an edit; the subversion counts only while it is
    // shown.
    return vendor_->text() != ident_.VendorName || product_->text() != ident_.ProductCode ||
           version_->text() != versionText(ident_.VerNumber, ident_.VerDigits) ||
           (showSubVersion_ && subVersion_->text() != QString::number(ident_.VerSubNumber));
}

void IdentWindow::closeEvent(QCloseEvent* e) {
    // Text typed and not applied is an edit: × (and the exit, another
    // project, a build, which close the window) ask about it; "Да" applies
    // it as "Применить" does, "Отмена" keeps the window and the text. Under
    // a stop signal the fields go into a recovery file.
    if (!applied_) {
        // If the open edits cannot be committed, the window stays open.
        if (!commitOpenEdits(this)) return e->ignore();
        if (edited()) {
            // The subversion is written even when its row is hidden, so the recovery file always
            // holds all four fields.
            const QStringList fields{QStringLiteral(u"Производитель=") + vendor_->text(),
                                     QStringLiteral(u"Наименование изделия=") + product_->text(),
                                     QStringLiteral(u"Номер версии ПО=") + version_->text(),
                                     QStringLiteral(u"Номер подверсии ПО=") + subVersion_->text()};
            // The writer holds its own copy of the fields, so it does not depend on the line edits
            // still existing when it runs.
            const int answer = askToSaveEdits(
                QStringLiteral(u"Идентификация привода изменена, но не применена. Применить изменения?"), windowTitle(),
                mb::YesNoCancel | mb::IconQuestion,
                {QStringLiteral("ident"), QStringLiteral(".txt"), QStringLiteral(u"поля идентификации привода"),
                 [fields](const QString& path) { return writeTextLines(path, fields, nullptr); }});
            if (answer == id::Cancel) return e->ignore();
            // "Да" applies as "Применить" does, and a failed apply keeps the window open; "Нет"
            // closes and drops the text.
            if (answer == id::Yes && !apply()) return e->ignore();
        }
    }
    // Emitted only when the close goes ahead, never for a close that was refused.
    Q_EMIT closed();
    QWidget::closeEvent(e);
}

}  // namespace movra
