#include "core/ui/status_panel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace movra {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

namespace {
int textWidth(const QFontMetrics& fm, const QString& t) {
    return fm.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, t).width();
}
}  // namespace

int StatusPanel::widthFor(const QString& text) const {
    // What QLabel adds around its text (frame, margins, the indent beside a
    // framed text), read off the size hint of a label like this one with a
    // one-letter text, so it stays right for any style and font.
    if (chromeFont_ != font() || chrome_ < 0) {
        QLabel probe(QStringLiteral("x"));
        probe.setFont(font());
        probe.setFrameStyle(frameStyle());
        probe.setMargin(margin());
        probe.setIndent(indent());
        chrome_ = probe.sizeHint().width() - textWidth(probe.fontMetrics(), probe.text());
        chromeFont_ = font();
    }
    return textWidth(fontMetrics(), text) + chrome_;
}

void StatusPanel::reserve(const QStringList& texts) {
    for (const QString& t : texts) reserved_ = std::max(reserved_, widthFor(t));
    updateGeometry();
}

QSize StatusPanel::sizeHint() const {
    const QSize own = QLabel::sizeHint();
    return {std::max({own.width(), reserved_, minimumWidth()}), own.height()};
}

bool StatusPanel::elided() const { return widthFor(text()) > width(); }

void StatusPanel::paintEvent(QPaintEvent* e) {
    if (!elided()) {
        QLabel::paintEvent(e);
        return;
    }
    // Only the frame from QFrame; the text elided into the room left.
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int indentPx = indent() >= 0 ? indent() : fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    const QRect textRect = r.adjusted(frameWidth() > 0 ? indentPx : 0, 0, 0, 0);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

bool StatusPanel::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* he = static_cast<QHelpEvent*>(e);
        if (elided()) QToolTip::showText(he->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

}  // namespace movra
