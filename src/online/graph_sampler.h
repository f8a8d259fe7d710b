#pragma once
// The headless part of the graphs window (TForm8): which net variables it
// offers, how one sample is read from the work memory, the points a chart
// keeps, its value range, the layout of the three charts and the range
// buttons. The window takes one sample per chart each time the function
// runner has made a step (WM_RefreshDebug), so samples count runner steps.
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace movra {

// ListNetVar: the net variables offered, as the watch window offers them
// (indices into the net-variable table of the project's address width).
std::vector<int> graphNetVarList();
// The name of entry `index` of that table ("" when there is none).
QString graphNetVarName(int index);
// Number of entries of that table.
int graphNetVarCount();

// The value of net variable `index` in the work memory (WorkMemVars), by its
// type: FLOAT, S32, S16 or BIT (0/1, read as the watch window reads it); any
// other type gives 0. False when there is no work memory, no such variable,
// or it lies outside the work memory.
bool readGraphValue(int index, double& value);

// Why a chart of net variable `index` has no trace, or "" when it can have
// one: the samples are the simulation's work memory, taken at each step of
// the function runner, so without a running runner (a drive on the link does
// not step it) or without a readable variable nothing is drawn.
QString graphChannelProblem(int index, bool runnerRunning, bool hasPoints);

// Points of one chart.
inline constexpr int OscilloscopePoints = 20;
inline constexpr int HistoryPoints = 2000;
inline constexpr int SquareMarkersBelow = 21;  // sample counter below which markers are squares

struct GraphChannel {
    int channel = -1;       // net-variable index, -1 for none
    QList<QPointF> points;  // x = sample counter, y = value
};

// Appends one sample and drops the oldest beyond the mode's limit.
void appendGraphSample(GraphChannel& ch, int counter, double value, bool oscilloscope);
// The left axis of a chart: 1.1 × the smallest and 1.1 × the largest y, the
// smallest at most 0 and the largest at least 0.
void graphValueRange(const QList<QPointF>& points, double& min, double& max);

// The three charts' places for a window of width w and height h; a hidden
// chart gets an empty rectangle.
std::array<QRect, 3> graphChartLayout(int w, int h, const std::array<bool, 3>& visible);

// UpDown1..UpDown6: tag +1 moves the maximum, −1 the minimum, by one tenth of
// the range; up is true for the upper arrow.
void graphRangeButton(double& min, double& max, int tag, bool up);

// The zoom limit: a range narrower than 0.05 is widened to 0.05 (true then).
bool limitZoomRange(double min, double& max);

}  // namespace movra
