/*
 * Lets the user write 0 or 1 to a drive coil, one row per coil number, and reports the drive's
 * answer in a status line. The coil numbers are loaded from the project's ini file the first time
 * the window is shown. That first state is kept in opened_ so that closing the window can hand
 * writeNumBits both the old and the current texts. Each button goes through send, which accepts
 * only one write at a time. The write's completion callback reaches the status label through a
 * QPointer, because the window deletes itself on close and the answer may arrive after that.
 */
#include "link/ui/coil_test_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/project_settings.h"
#include "link/link_state.h"
#include "platform/workstation.h"

namespace movra {

CoilTestWindow::CoilTestWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral(u"Проверка 5 функции MODBUS"));
    // The window is destroyed once closed, which is why send's callback holds a QPointer to the
    // label rather than this.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"Номер (hex)"), this), 0, 0);
    // Backspace, hexadecimal digits and the decimal separator, at most 4 characters.
    const QString sep = QRegularExpression::escape(QString(workstation().decimalSeparator));
    // The validator only limits which characters can be typed and how many (up to four). Whether
    // the text is really a coil number is decided by parseCoilText in send.
    const QRegularExpression allowed(QStringLiteral("[0-9A-Fa-f") + sep + QStringLiteral("]{0,4}"));
    for (int i = 0; i < kCoilEdits; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit") + QString::number(i + 1));
        // The row index kept in "tag" is what eventFilter puts back into an edit the user leaves
        // empty; row 3, for example, gets "3".
        e->setProperty("tag", i);
        e->setMaxLength(4);
        e->setValidator(new QRegularExpressionValidator(allowed, e));
        // Routes this edit's focus-out events to eventFilter.
        e->installEventFilter(this);
        edits_[static_cast<std::size_t>(i)] = e;
        auto* zero = new QPushButton(QStringLiteral(u"Послать 0"), this);
        auto* one = new QPushButton(QStringLiteral(u"Послать 1"), this);
        zero->setProperty("tag", i);
        one->setProperty("tag", i);
        // Each lambda captures its row index i by value, so every pair of buttons writes the coil
        // typed in its own row.
        connect(zero, &QPushButton::clicked, this, [this, i] { send(i, false); });
        connect(one, &QPushButton::clicked, this, [this, i] { send(i, true); });
        grid->addWidget(e, i + 1, 0);
        grid->addWidget(zero, i + 1, 1);
        grid->addWidget(one, i + 1, 2);
    }
    // What became of the last write: the drive's confirmation, its refusal or no answer.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("CoilStatus"));
    status_->setWordWrap(true);
    // The status line spans all three columns under the last row.
    grid->addWidget(status_, kCoilEdits + 1, 0, 1, 3);
    resize(320, 330);
}

bool CoilTestWindow::send(int tag, bool on) {
    // send is public, so an index outside the rows is refused before edits_ is indexed.
    if (tag < 0 || tag >= kCoilEdits) return false;
    // If CheckEthernet returns false, the method returns before touching the status line.
    if (!CheckEthernet()) return false;
    std::uint16_t coil = 0;
    const QString text = edits_[static_cast<std::size_t>(tag)]->text().trimmed();
    if (!parseCoilText(text, &coil)) {
        status_->setText(QStringLiteral(u"Номер «") + text + QStringLiteral(u"» не шестнадцатеричное число 0..FFFF"));
        return false;
    }
    // The prefix is built before sending so the callback can show it with the answer; text "1a"
    // sent as on gives "Катушка 1A = 1: ".
    const QString what = QStringLiteral(u"Катушка ") + text.toUpper() + (on ? QStringLiteral(" = 1: ") : QStringLiteral(" = 0: "));
    // Only one write waits for an answer at a time; a second press is refused with a message and
    // nothing is sent.
    if (coilWriteRunning()) {
        status_->setText(QStringLiteral(u"Предыдущая запись еще ждет ответа привода"));
        return false;
    }
    QPointer<QLabel> status(status_);
    const bool sent = SendWriteCoil(coil, coilValue(on), [status, what](const CoilWriteResult& r) {
        if (!status) return;
        status->setText(what + r.text);
        // A refusal or a missing answer is shown in red; a confirmation clears the style again.
        status->setStyleSheet(r.confirmed ? QString() : QStringLiteral("color: #b00000"));
    });
    // The "sent, waiting" text is shown only when SendWriteCoil reports that the request went out;
    // otherwise the status line keeps its previous text.
    if (sent) {
        status_->setText(what + QStringLiteral(u"отправлено, ждем ответа"));
        status_->setStyleSheet(QString());
    }
    return sent;
}

void CoilTestWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The edits are filled only on the first show, so hiding and showing the window again keeps
    // whatever the user has typed.
    if (filled_) return;
    filled_ = true;
    const QString path = projectIniPath();
    QStringList damaged;
    // readNumBits returns one text per edit and adds to damaged each stored value that is not a
    // coil number.
    opened_ = readNumBits(path, &damaged);
    for (int i = 0; i < kCoilEdits; ++i) edits_[static_cast<std::size_t>(i)]->setText(opened_[static_cast<std::size_t>(i)]);
    if (!damaged.isEmpty()) {
        // The edit shows its default in place of a text that is no coil
        // number: said, so that no one sends to it believing it stored.
        status_->setText(QStringLiteral(u"В [NumBits] файла %1 не номер катушки (шестнадцатеричное число 0..FFFF): %2. "
                                        u"В окне показан номер по умолчанию, в файле оставлено как есть.")
                             .arg(QDir::toNativeSeparators(path), damaged.join(QStringLiteral(", "))));
        status_->setStyleSheet(QStringLiteral("color: #b00000"));
    }
}

bool CoilTestWindow::eventFilter(QObject* watched, QEvent* e) {
    // When the user leaves an empty edit, its row index is put back as the text, so the row never
    // stays without a number.
    if (e->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->text().isEmpty())
            edit->setText(QString::number(edit->property("tag").toInt()));
    return QWidget::eventFilter(watched, e);
}

void CoilTestWindow::closeEvent(QCloseEvent* e) {
    CoilTexts texts;
    for (int i = 0; i < kCoilEdits; ++i) texts[static_cast<std::size_t>(i)] = edits_[static_cast<std::size_t>(i)]->text();
    // Nothing is written if the window was never shown, since opened_ was never filled and the
    // edits are still empty.
    if (filled_) writeNumBits(projectIniPath(), opened_, texts);
    stopCoilWrite();
    QWidget::closeEvent(e);
}

}  // namespace movra
