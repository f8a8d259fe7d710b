#pragma once
// The quick-graphs window (TForm_QuickGraph): the records the plug-in holds in
// its graph channels (copied into QuickGraphStreams), shown through a movable,
// zoomable time window, with two cursors and per-channel controls.
#include <QColor>
#include <QImage>
#include <QTransform>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>
#include <vector>

#include "core/ui/shell_window.h"
#include "online/quick_graph_data.h"

class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPainter;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class QValueAxis;

namespace movra {

class GraphChartView;

// Draws the visible series over the chart's plot area exactly as the chart
// would draw them if they were added to it (same mapping, clip, order and
// pixels), in one call per series. `scratch` keeps its memory between calls.
void drawChartCurves(QPainter& p, const QChart& chart, const QValueAxis& x, const QValueAxis& y,
                     const std::vector<const QLineSeries*>& series, QList<QLineF>& scratch);

class QuickGraphWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit QuickGraphWindow(QWidget* parent = nullptr);
    ~QuickGraphWindow() override;

    // The opener's part once the quick-graph command has prepared the
    // streams: the window over the whole record, the value range measured,
    // cursor 2 in the middle, the curves drawn.
    void setupFromStreams();
    // The frame size stored for the project (invalid when none is): the
    // opener opens the window at it.
    QSize storedFrameSize() const { return storedSize_; }
    // The opener's last step: the placement the window opened with, which a
    // close writes back only where the user changed it.
    void noteOpenedPlacement();

    // InitGraphChannels: rebuilds every curve for the time window and range.
    void InitGraphChannels();
    // The wheel commands; the delta is the last one passed in.
    void ScrollTimeWindow();
    void ZoomTimeWindow();
    void ZoomValueAxis();
    void setWheelDelta(int delta) { wheelDelta_ = delta; }
    // "Zoom All".
    void zoomAll();
    // Updates the cursor readout.
    void DrawSlider();

    // What tests and the benchmark look at.
    TimeWindow& timeWindow() { return tw_; }
    double valueMin() const { return valMin_; }
    double valueMax() const { return valMax_; }
    QChart* chart(int i) const;
    GraphChartView* chartView(int i) const { return views_[std::size_t(i)]; }
    QLineSeries* series(int c) const { return series1_[std::size_t(c)]; }
    QComboBox* selectBox() const { return cbSelectGraf_; }
    QCheckBox* channelBox(int c) const;
    QLineEdit* coefficientEdit(int c) const;
    const QuickGraphSettings& settings() const { return settings_; }
    double cursor1() const { return cursor1_; }
    double cursor2() const { return cursor2_; }
    void setCursors(double c1, double c2);
    QString cursorLabel() const { return cursorText_; }
    QString deltaLabel() const { return deltaText_; }
    int threeChartMessages() const { return threeChartMessages_; }
    void btnBruchClick();
    void btnSetkaClick();

    QSize sizeHint() const override { return QSize(1100, 700); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct ChannelRow {
        QCheckBox* box = nullptr;
        QLineEdit* coef = nullptr;
        QSpinBox* width = nullptr;
        QToolButton* colour = nullptr;
    };
    void buildSidePanel();
    void clearSideControls();
    void createSideControls(int c, int row);
    // The axes of one chart: the value axis from the stored range, or from
    // `own` (a chart of its own in three-chart mode) when given.
    void setAxes(int chart, double largestTime, const QList<QPointF>* own = nullptr);
    void layoutCharts();
    void RecalcScreenValues();
    void curvesExtremes(double& max, double& min) const;
    void coefEntered(int c, bool rebuild);
    void showCoefficient(QLineEdit* e, double v);
    void drawCurves(int chart, QPainter& p);
    void drawCursors(int chart, QPainter& p);
    void repaintCharts();
    bool mousePress(int chart, QMouseEvent* e);
    bool mouseMove(int chart, QMouseEvent* e);
    bool mouseRelease(int chart, QMouseEvent* e);
    bool wheel(QWheelEvent* e);
    void mouseZoom(int chart, QRectF rect);
    void restorePlacement();
    // False with the reason when <project>.ini could not be written.
    // `saveTo`: a copy of the settings file written in its place (a stop's recovery).
    bool savePlacement(QString* error = nullptr, const QString& saveTo = QString());
    // The size the user gave the frame, into `to` (the window-state file or a
    // stop's copy of it); nothing when it is the size it opened at.
    bool saveSize(QString* error, const QString& to);
    QString placementFailedFile_;  // the file the last placement save could not write

    QSplitter* splitter_ = nullptr;
    QWidget* panel1_ = nullptr;  // side panel
    QWidget* panel2_ = nullptr;  // charts
    QWidget* rows_ = nullptr;
    std::array<GraphChartView*, 3> views_{};
    std::array<QValueAxis*, 3> axisX_{}, axisY_{};
    std::array<QLineSeries*, QuickGraphChannels> series1_{};
    std::array<QLineSeries*, 2> series23_{};
    std::array<ChannelRow, QuickGraphChannels> rowsOf_{};
    QComboBox* cbSelectGraf_ = nullptr;
    QToolButton* sbZoom_ = nullptr;
    QLineEdit* axisPos2_ = nullptr;  // cursor 1
    QLineEdit* axisPos_ = nullptr;   // cursor 2
    QSpinBox* se1_ = nullptr;
    QLabel* message_ = nullptr;

    QuickGraphSettings settings_;
    // The placement as stored and as the window opened with it.
    QSize storedSize_;
    QSize openedSize_;
    std::array<QString, 3> openedColors_{};
    int openedSe1_ = 1;
    TimeWindow tw_;
    double valMin_ = 0, valMax_ = 0, savedMin_ = 0, savedMax_ = 0;
    int wheelDelta_ = 0;
    bool firstBuild_ = false;
    bool settingsDamageTold_ = false;  // the settings' damage named at this opening
    // A refused coefficient's box is open: the focus it takes from the field
    // is no second refusal.
    bool refusingCoef_ = false;
    bool sideBuilt_ = false;
    int sideColumn_ = 60;
    int threeChartMessages_ = 0;
    double cursor1_ = 0, cursor2_ = 0;
    double readX_ = 0, readY_ = 0;
    bool haveReadout_ = false;
    QString cursorText_, deltaText_;
    int dragCursor_ = 0;     // 1 or 2 while a cursor is dragged
    int zoomChart_ = -1;     // chart of a zoom rectangle being drawn
    QPointF zoomFrom_, zoomTo_;
    std::array<int, 3> chartChannel_{{-1, -1, -1}};
    QList<QLineF> lines_;  // the segments of the curve being drawn
    // The curves of each chart as last drawn, and what they were drawn for.
    struct CurveLayer {
        QImage image;
        QTransform transform;
        QRectF plotArea;
        std::array<double, 4> ranges{};  // time and value axis, min and max
        bool dirty = true;
    };
    std::array<CurveLayer, 3> layers_;
};

}  // namespace movra
