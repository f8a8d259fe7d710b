#pragma once
// A dense curve drawn as one vertical span per pixel column: the pixels the
// raster engine would set for each aliased one-pixel segment of the curve,
// gathered per column, then drawn once. A curve of thousands of long steep
// segments sets most of its pixels several times over when drawn line by
// line; as spans each pixel is set once, and the picture is the same.
//
// The segments are rasterised as the engine's fast line path does it for a
// solid pen one pixel wide with square or round caps, lines drawn one at a
// time (drawLines): 26.6 fixed-point end points, lines cut at one pixel around
// the device, each line covering its own pixels only. The painter's clip is
// left to the painter: the spans are drawn through it.
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QTransform>

#include <vector>

class QPainter;

namespace movra {

class ColumnSpans {
public:
    // Starts a curve on a device of this size (the paint engine's whole
    // target, whose edges cut the lines).
    void begin(QSize device);
    // One segment in the painter's coordinates and the painter's device
    // transform (a translation).
    void addSegment(const QPointF& p1, const QPointF& p2, const QTransform& toDevice);
    // The spans as vertical lines in device coordinates, each from its top
    // pixel to its bottom one; a column the curve left and came back to has
    // more than one. The gathering starts empty again.
    const QList<QLineF>& finish();

    // True when a curve drawn with this pen on this painter gives the same
    // pixels as spans: the raster engine, no antialiasing, a translation
    // only, an opaque solid one-pixel pen with caps.
    static bool suits(const QPainter& p, const QPen& pen);

private:
    void addLine(double x1, double y1, double x2, double y2);
    void addRun(int column, int row0, int row1);
    void emit(int column);

    QSize device_;
    std::vector<int> top_, bottom_;  // per column; top > bottom: nothing yet
    int first_ = 0, last_ = -1;      // the columns touched
    QList<QLineF> lines_;
};

// Curves drawn one over the other in this order, each as its spans (opaque,
// so a pixel shows the last curve that sets it): every span loses what the
// curves after it cover, so each pixel is set once for all curves.
void dropCoveredSpans(std::vector<QList<QLineF>>& curves, int width);

}  // namespace movra
