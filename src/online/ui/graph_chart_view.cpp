/*
 * Implements the chart control shared by the graph windows. Every mouse and wheel event is first
 * offered to the owner's callback, and it reaches QChartView's own handling (such as the
 * rubber-band zoom) only when that callback is unset or returns false. The owner's overlay is
 * painted over the plot after each repaint. The free helpers colour a chart's background and axes,
 * flip the axis colours to their complements, and switch the grids.
 */
#include "online/ui/graph_chart_view.h"

#include <QAbstractAxis>
#include <QChart>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace movra {

GraphChartView::GraphChartView(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    // The cursors follow the plot: the overlay must be redrawn with it.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

void GraphChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!overlay) return;
    // save and restore keep any pen or brush the overlay sets from carrying over into later
    // painting of the view.
    painter->save();
    overlay(*painter);
    painter->restore();
}

void GraphChartView::mousePressEvent(QMouseEvent* e) {
    // A callback that returns true swallows the event, so a cursor drag does not also start the
    // rubber-band zoom.
    if (onPress && onPress(e)) return;
    QChartView::mousePressEvent(e);
}

void GraphChartView::mouseMoveEvent(QMouseEvent* e) {
    if (onMove && onMove(e)) return;
    QChartView::mouseMoveEvent(e);
}

void GraphChartView::mouseReleaseEvent(QMouseEvent* e) {
    if (onRelease && onRelease(e)) return;
    QChartView::mouseReleaseEvent(e);
}

void GraphChartView::wheelEvent(QWheelEvent* e) {
    if (onWheel && onWheel(e)) return;
    QChartView::wheelEvent(e);
}

// The mask drops the alpha byte. For example, the grid green 0x008000 becomes 0xFF7FFF, and
// complementing it twice gives the original colour back.
QColor complementColor(const QColor& c) { return QColor::fromRgb(0xFFFFFFu - (c.rgb() & 0xFFFFFFu)); }

void styleChart(QChart* chart, const QColor& background, const QColor& axisColor, const QColor& gridColor) {
    chart->setBackgroundBrush(background);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->hide();
    for (QAbstractAxis* a : chart->axes()) {
        a->setLinePenColor(axisColor);
        a->setLabelsColor(axisColor);
        a->setGridLineColor(gridColor);
        a->setTitleBrush(axisColor);
    }
}

void applyContrast(QChart* chart, bool withAxes, bool titleFollows) {
    if (!withAxes) return;
    for (QAbstractAxis* a : chart->axes()) {
        a->setLinePenColor(complementColor(a->linePenColor()));
        a->setGridLineColor(complementColor(a->gridLineColor()));
        a->setLabelsColor(complementColor(a->labelsColor()));
        // This runs after the labels colour has been replaced, so the title takes the new,
        // complemented colour.
        if (titleFollows) a->setTitleBrush(a->labelsColor());
    }
}

void setChartGrid(QChart* chart, bool visible) {
    for (QAbstractAxis* a : chart->axes()) a->setGridLineVisible(visible);
}

}  // namespace movra
