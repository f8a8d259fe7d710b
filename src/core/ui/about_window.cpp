/*
 * Builds the About window: a cream panel holding the program's description and a version line,
 * with a close button under it. The version line comes from aboutVersionText, fed by the
 * MOVRA_VERSION macro when the build defines it. The window deletes itself once closed and reports
 * its activation and its closing through the activated and closed signals.
 */
#include "core/ui/about_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace movra {

QString aboutVersionText(const QString& version) {
    // A text of only spaces counts as empty and gets the notice instead of "Версия 0.00".
    if (version.trimmed().isEmpty()) return QStringLiteral("No version information found");
    const QStringList parts = version.split(QLatin1Char('.'));
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) v[i] = parts.at(i).toInt();
    return QString::asprintf("Версия %d.%.2d  ( Сборка %d.%.3d)", v[0], v[1], v[2], v[3]);
}

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral(u"Мовра"));
    // The widget is deleted after it closes, so anyone holding a pointer to it must let go on
    // closed().
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed single border without the border icons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240));  // cream
    panel->setPalette(pal);
    auto* text = new QLabel(QStringLiteral(
        u"Мовра предназначено для преобразования файлов списка соединений .net в код микропрограммы, "
        u"формирования описателей параметров, отладки микропрограммы."), panel);
    text->setWordWrap(true);
    version_ = new QLabel(panel);
    version_->setObjectName(QStringLiteral("Version"));
#ifdef MOVRA_VERSION
    version_->setText(aboutVersionText(QStringLiteral(MOVRA_VERSION)));
#else
    // Without the macro the window shows "No version information found" rather than a made-up
    // number.
    version_->setText(aboutVersionText(QString()));
#endif
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(text);
    pl->addSpacing(12);
    pl->addWidget(version_);

    auto* close = new QPushButton(QStringLiteral(u"Закрыть"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* l = new QVBoxLayout(this);
    l->addWidget(panel);
    l->addWidget(close, 0, Qt::AlignRight);
    // The size is fixed, so the description's wrapped lines must fit in 420×190.
    setFixedSize(420, 190);
}

QString AboutWindow::versionLabelText() const { return version_->text(); }

bool AboutWindow::event(QEvent* e) {
    // Emitted before the base class handles the event, for every activation, not only the first.
    if (e->type() == QEvent::WindowActivate) Q_EMIT activated();
    return QWidget::event(e);
}

void AboutWindow::closeEvent(QCloseEvent* e) {
    // Emitted before the base handler accepts the close, so receivers still see a live window.
    Q_EMIT closed();
    QWidget::closeEvent(e);
}

}  // namespace movra
