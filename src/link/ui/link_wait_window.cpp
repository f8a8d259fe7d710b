#include "link/ui/link_wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qt_dialogs.h"
#include "link/link_control.h"

namespace movra {
namespace {
QPointer<LinkWaitWindow> g_current;
}

LinkWaitWindow::LinkWaitWindow(bool lost, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormWait"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    buttonPanel_ = new QWidget(this);
    auto* bl = new QHBoxLayout(buttonPanel_);
    break_ = new QPushButton(QStringLiteral(u"Прервать"), buttonPanel_);
    break_->setObjectName(QStringLiteral("btBreak"));
    bl->addStretch();
    bl->addWidget(break_);
    bl->addStretch();
    connect(break_, &QPushButton::clicked, this, &QDialog::close);
    auto* l = new QVBoxLayout(this);
    l->addWidget(label_, 1);
    l->addWidget(buttonPanel_);
    if (lost) {
        setWindowTitle(QStringLiteral(u"Информация"));
        label_->setText(QStringLiteral(u"\n\rСвязь с контроллером потеряна! Ожидайте, идет восстановление соединения"));
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        label_->setPalette(p);
        setFixedSize(380, 130);
    } else {
        label_->setText(QStringLiteral(u"\n\rОжидайте!"));
        buttonPanel_->hide();
        setFixedSize(380, 80);
    }
}

void LinkWaitWindow::closed() {
    if (reported_) return;
    reported_ = true;
    linkControl().linkWaitClosed();
}

void LinkWaitWindow::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    closed();
}

void LinkWaitWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Minimizing the wait minimizes the whole program: the modal window would
    // otherwise leave a main window that takes no input.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
        parentWidget()->window()->showMinimized();
}

void LinkWaitWindow::done(int r) {
    QDialog::done(r);
    closed();
}

LinkWaitWindow* currentLinkWait() { return g_current.data(); }

void showLinkWait(QWidget* mainWindow) {
    auto* w = new LinkWaitWindow(linkControl().state.LinkLost != 0, mainWindow);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (mainWindow) {
        const QRect m = mainWindow->geometry();
        w->move(m.left() + (m.width() - w->width()) / 2, m.top() + m.height() / 5);
        // Only a program that is not the active one comes to the front, and a
        // modal window open over the main window (a file being read) stays
        // above it: raising the main window alone would hide it.
        bringProgramToFront(mainWindow);
    }
    g_current = w;
    w->exec();
}

void closeLinkWait() {
    if (!g_current) return;
    // Event 203 ends the reconnection: the window goes without breaking it off.
    LinkWaitWindow* w = g_current;
    g_current = nullptr;
    linkControl().state.LinkLost = 0;
    w->close();
}

}  // namespace movra
