#pragma once
// The chart control of the graphs and quick-graphs windows: a QChartView whose
// owner draws its cursors over the plot and takes its mouse and wheel events
// first, and the colour helpers both windows share ("Фон заливки",
// "Видимость сетки", the complementary colours).
#include <QChartView>
#include <QColor>

#include <functional>

class QPainter;

namespace movra {

class GraphChartView : public QChartView {
    Q_OBJECT
public:
    explicit GraphChartView(QWidget* parent = nullptr);

    // Drawn over the plot in view coordinates after every repaint.
    std::function<void(QPainter&)> overlay;
    // Offered the events first; true when the owner took the event.
    std::function<bool(QMouseEvent*)> onPress, onMove, onRelease;
    std::function<bool(QWheelEvent*)> onWheel;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

// 0xFFFFFF minus the colour's RGB value.
QColor complementColor(const QColor& c);
// The look of the charts: background, grid and axis colours.
void styleChart(QChart* chart, const QColor& background, const QColor& axisColor, const QColor& gridColor);
// The complementary colours of the chart's background for its zoom rectangle,
// and, with axes, for the lines, grids and labels of its axes; titleFollows
// gives each axis title the colour of its labels.
void applyContrast(QChart* chart, bool withAxes, bool titleFollows);
// Shows or hides the grid of every axis of the chart.
void setChartGrid(QChart* chart, bool visible);

}  // namespace movra
