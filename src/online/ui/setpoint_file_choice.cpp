/*
 * Asks which of the drive's three setpoint files a transfer uses, numbered 4 to 6, with the first
 * ticked at the start. chooseSetpointDriveFile shows the dialog modally and returns the ticked
 * file's number, or 0 when it is cancelled. A chooser installed by setSetpointDriveFileChooser is
 * asked instead, and then no dialog is shown.
 */
#include "online/ui/setpoint_file_choice.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

#include "core/ui/dialog_buttons.h"

namespace movra {

namespace {
// A function-local static, so it exists on first use; while it is empty the dialog is shown.
std::function<int(const QString&)>& chooser() {
    static std::function<int(const QString&)> f;
    return f;
}
}  // namespace

SetpointFileChoice::SetpointFileChoice(const QString& caption, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(caption);
    auto* frame = new QGroupBox(this);
    auto* fl = new QVBoxLayout(frame);
    const char16_t* texts[] = {u"Заводские уставки", u"Пользовательские уставки №1", u"Пользовательские уставки №2"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(QString::fromUtf16(texts[i]), frame);
        fl->addWidget(buttons_[i]);
    }
    buttons_[0]->setChecked(true);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral(u"Отмена"));
    // Enter takes the file chosen.
    enterPressesNoButton(this, box->button(QDialogButtonBox::Ok));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addWidget(box);
}

// Button i maps to file 4 + i; with no button ticked the answer falls back to 4.
int SetpointFileChoice::UstFileNo() const {
    for (int i = 0; i < 3; ++i)
        if (buttons_[i]->isChecked()) return 4 + i;
    return 4;
}

// A number outside 4–6, such as 0 or 7, gives null.
QRadioButton* SetpointFileChoice::choice(int fileNo) const {
    return fileNo >= 4 && fileNo <= 6 ? buttons_[fileNo - 4] : nullptr;
}

int chooseSetpointDriveFile(const QString& caption, QWidget* parent) {
    // The installed chooser's answer is returned as it is, without a range check.
    if (chooser()) return chooser()(caption);
    SetpointFileChoice d(caption, parent);
    return d.exec() == QDialog::Accepted ? d.UstFileNo() : 0;
}

void setSetpointDriveFileChooser(std::function<int(const QString&)> f) { chooser() = std::move(f); }

}  // namespace movra
