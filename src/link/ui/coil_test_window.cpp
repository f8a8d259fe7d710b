#include "link/ui/coil_test_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/project_settings.h"
#include "link/link_state.h"
#include "platform/workstation.h"

namespace movra {

CoilTestWindow::CoilTestWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral(u"Проверка 5 функции MODBUS"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"Номер (hex)"), this), 0, 0);
    // Backspace, hexadecimal digits and the decimal separator, at most 4 characters.
    const QString sep = QRegularExpression::escape(QString(workstation().decimalSeparator));
    const QRegularExpression allowed(QStringLiteral("[0-9A-Fa-f") + sep + QStringLiteral("]{0,4}"));
    for (int i = 0; i < kCoilEdits; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit") + QString::number(i + 1));
        e->setProperty("tag", i);
        e->setMaxLength(4);
        e->setValidator(new QRegularExpressionValidator(allowed, e));
        e->installEventFilter(this);
        edits_[static_cast<std::size_t>(i)] = e;
        auto* zero = new QPushButton(QStringLiteral(u"Послать 0"), this);
        auto* one = new QPushButton(QStringLiteral(u"Послать 1"), this);
        zero->setProperty("tag", i);
        one->setProperty("tag", i);
        connect(zero, &QPushButton::clicked, this, [this, i] { send(i, false); });
        connect(one, &QPushButton::clicked, this, [this, i] { send(i, true); });
        grid->addWidget(e, i + 1, 0);
        grid->addWidget(zero, i + 1, 1);
        grid->addWidget(one, i + 1, 2);
    }
    resize(320, 300);
}

bool CoilTestWindow::send(int tag, bool on) {
    if (tag < 0 || tag >= kCoilEdits) return false;
    if (!CheckEthernet()) return false;
    std::uint16_t coil = 0;
    if (!parseCoilText(edits_[static_cast<std::size_t>(tag)]->text(), &coil)) return false;
    return SendWriteCoil(coil, coilValue(on));
}

void CoilTestWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const CoilTexts texts = readNumBits(projectIniPath());
    for (int i = 0; i < kCoilEdits; ++i) edits_[static_cast<std::size_t>(i)]->setText(texts[static_cast<std::size_t>(i)]);
}

bool CoilTestWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->text().isEmpty())
            edit->setText(QString::number(edit->property("tag").toInt()));
    return QWidget::eventFilter(watched, e);
}

void CoilTestWindow::closeEvent(QCloseEvent* e) {
    CoilTexts texts;
    for (int i = 0; i < kCoilEdits; ++i) texts[static_cast<std::size_t>(i)] = edits_[static_cast<std::size_t>(i)]->text();
    writeNumBits(projectIniPath(), texts);
    QWidget::closeEvent(e);
}

}  // namespace movra
